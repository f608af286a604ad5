#pragma once
// A thin RAII layer over the SQLCipher C API: a connection, its prepared statements (which are also the
// readers of their rows) and transactions. sqlite3.h stays out of every header.
//
// Statements take their parameters by name with the prefix ("@Id"). A parameter that a statement names but
// that was never bound, or was bound to an unset value, makes the statement fail before it runs. Every step
// honours a stop token: it is tested before the step, and a long step, or a wait for another connection's
// lock, ends with OperationCanceledError when it is requested.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/db/value.h"

namespace tavrel::core::storage::db {

class Connection;
class Transaction;

// What the layer above keeps with a handle while it uses it (the storage layer: its prepared statements). The
// db layer carries it along with the handle and never looks into it.
class HandleAttachment {
protected:
    HandleAttachment() = default;
    ~HandleAttachment() = default;
};

namespace detail {
struct ConnectionImpl;
struct StatementHandle;
}  // namespace detail

struct OpenOptions {
    // How long a statement waits for a lock held by another connection; the call's stop token ends the wait.
    int BusyTimeoutMilliseconds = 30000;
    // Create the file when it does not exist.
    bool Create = true;
    bool ReadOnly = false;
};

// One prepared statement. After Step() returned true, the column getters read the current row.
// A statement must be destroyed before its connection.
class Statement {
public:
    Statement();  // out of line: the handle's deleter needs the complete type
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // ArgumentError when the statement has no parameter of that name.
    void Bind(std::string_view name, const Value& value);
    // By the parameter's position, from 1 (the number of a "?NNN" parameter).
    void Bind(int index, const Value& value);
    void Bind(const Params& params);
    void ClearBindings();
    int ParameterCount() const;

    // Runs to the next row; false when the statement is done. OperationCanceledError when the token is
    // triggered, InvalidOperationError when a parameter has no value, DatabaseError for engine failures.
    bool Step(std::stop_token stop = {});
    bool Next(std::stop_token stop = {}) { return Step(stop); }
    // Runs to completion and returns the number of rows changed.
    int Execute(std::stop_token stop = {});
    // Makes the statement ready to run again; the bindings stay.
    void Reset();

    int ColumnCount() const;
    std::string ColumnName(int ordinal) const;
    ValueKind ColumnKind(int ordinal) const;
    bool IsNull(int ordinal) const;
    // The plain getters fail with InvalidOperationError on a NULL. GetInt32 fails with FormatError on a
    // stored integer outside the 32-bit range, GetBlob with FormatError on a value that is not a blob.
    std::string GetString(int ordinal) const;
    // The same text without a copy; it lasts until the statement steps or is reset.
    std::string_view GetText(int ordinal) const;
    std::int32_t GetInt32(int ordinal) const;
    std::int64_t GetInt64(int ordinal) const;
    double GetDouble(int ordinal) const;
    Value::Blob GetBlob(int ordinal) const;
    // The cell as it is stored; NULL gives the database null.
    Value GetValue(int ordinal) const;

    std::string_view Sql() const;
    explicit operator bool() const { return handle_ != nullptr; }

private:
    friend class Connection;
    explicit Statement(std::unique_ptr<detail::StatementHandle> handle);
    void RequireRow(int ordinal) const;
    void RequireValue(int ordinal) const;

    std::unique_ptr<detail::StatementHandle> handle_;
};

// Rows are read through the statement that produced them.
using Reader = Statement;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an encrypted database: the passphrase is handed to SQLCipher, then the schema is read once so that
    // an unencrypted file or a wrong passphrase fails here (DatabaseError) and is never used in plain text.
    // When a -wal lies beside the file, the passphrase is first tried through a connection that cannot write,
    // so that a failed open leaves the file, its -wal and its -shm as they were.
    static Connection OpenEncrypted(const std::filesystem::path& path, std::string_view passphrase,
                                    const OpenOptions& options = {});
    // Opens a plain SQLite file (for files that are not ours to encrypt, such as imported outline files).
    static Connection OpenPlain(const std::filesystem::path& path, const OpenOptions& options = {});

    bool IsOpen() const;
    // Closes the handle; statements still open keep it alive until they go.
    void Close() noexcept;

    // ArgumentError when the text holds more than one statement.
    Statement Prepare(std::string_view sql);
    // Runs one statement; returns the number of rows changed.
    int Execute(std::string_view sql, const Params& params = {}, std::stop_token stop = {});
    // Runs every statement of the text in order and stops at the first failure.
    void ExecuteScript(std::string_view sql, std::stop_token stop = {});
    // The first column of the first row, or the database null when there is no row.
    Value Scalar(std::string_view sql, const Params& params = {}, std::stop_token stop = {});
    // A bound statement ready to be stepped through its rows.
    Statement Query(std::string_view sql, const Params& params = {}, std::stop_token stop = {});

    // Begins a transaction, or a savepoint when one is already open.
    Transaction BeginTransaction(std::stop_token stop = {});

    // Whether the table of the main database has a column of exactly that name.
    bool ColumnExists(std::string_view table, std::string_view column, std::stop_token stop = {});

    bool InTransaction() const;
    // While on, a transaction begun inside another one joins it: no savepoint, and its commit and rollback
    // leave the outer transaction to decide alone. For work that is kept whole or not at all (the engine
    // keeps an encrypted copy of each page a savepoint changes).
    void SetJoinNestedTransactions(bool join);
    bool JoinsNestedTransactions() const;
    // Follows the pages of the database's log as the engine tells them after each commit (LogPages), in place
    // of the engine's own checkpoint, which that report serves: it is off until `PRAGMA wal_autocheckpoint`
    // sets it again.
    void FollowLogPages();
    // The pages the log held after the last commit since FollowLogPages; 0 before any.
    std::int64_t LogPages() const;
    // Statements of this connection that have not been destroyed yet (the transactions' own aside).
    bool HasOpenStatements() const;
    std::int64_t LastInsertRowId() const;

    // How long a statement waits for a lock held by another connection (OpenOptions gives the first value).
    std::chrono::milliseconds BusyTimeout() const;
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    // What the layer above keeps for this handle while it uses it (not owned); none unless set. The handle
    // takes it along when it moves.
    HandleAttachment* Attachment() const;
    void SetAttachment(HandleAttachment* attachment) noexcept;

private:
    friend class Transaction;
    explicit Connection(std::unique_ptr<detail::ConnectionImpl> impl);
    static Connection OpenImpl(const std::filesystem::path& path, std::string_view passphrase, bool encrypted,
                               const OpenOptions& options);
    detail::ConnectionImpl& Impl() const;

    std::unique_ptr<detail::ConnectionImpl> impl_;
};

// Rolls back in its destructor unless it was committed. Nested inside another transaction it is a savepoint,
// or joins the outer one (SetJoinNestedTransactions). Its control statements are prepared once per
// connection.
class Transaction {
public:
    Transaction(Connection& connection, std::stop_token stop = {});
    ~Transaction();
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit(std::stop_token stop = {});
    void Rollback() noexcept;
    bool IsActive() const { return connection_ != nullptr; }

private:
    Connection* connection_ = nullptr;
    bool savepoint_ = false;
    bool joined_ = false;
};

// The write transactions committed by this process's connections so far: it grows with every save.
std::uint64_t CommittedWrites();

// The text quoted as an SQL identifier ("name", with inner quotes doubled).
std::string QuoteIdentifier(std::string_view name);

}  // namespace tavrel::core::storage::db

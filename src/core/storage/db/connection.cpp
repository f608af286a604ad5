/*
 * Wraps SQLite connections, prepared statements and transactions, turning engine result codes into
 * exceptions. Opening a connection applies the key, installs the handlers and reads the schema
 * once, so a wrong key fails there and not at the first query. Statements and transactions work
 * through the connection's ConnectionImpl, which stays at one heap address because the handlers
 * and the statement handles keep raw pointers to it. While the engine works for a call, a
 * StopScope puts that call's token into the ConnectionImpl, where the busy and progress handlers
 * look for it. A transaction begins for real, as a savepoint or as part of the outer one,
 * depending on the state it finds.
 */
#include "core/storage/db/connection.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/common/errors.h"
#include "core/storage/db/failure_kind.h"
#include "core/storage/db/sqlite_internal.h"

namespace tavrel::core::storage::db {
namespace detail {

void ThrowEngineError(sqlite3* db, int rc, const std::stop_token* stop) {
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF gives 5,
    // SQLITE_BUSY. Both handlers end the engine's work with one of these two codes, so together
    // with a triggered token they mean a cancellation.
    const int primary = rc & 0xFF;
    if ((primary == SQLITE_INTERRUPT || primary == SQLITE_BUSY) && stop && stop->stop_requested())
        throw OperationCanceledError();
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int code = db ? sqlite3_extended_errcode(db) : rc;
    // The connection keeps the code of its latest failed call, which may be another one; when the
    // primary codes differ, rc is the one to report.
    if ((code & 0xFF) != (rc & 0xFF)) code = rc;
    throw DatabaseError(message, code, FailureKind(code, db ? sqlite3_system_errno(db) : 0));
}

}  // namespace detail

namespace {

using detail::ConnectionImpl;
using detail::StatementHandle;

// Shared by all connections of the process. Relaxed order is enough, because the number guards no
// other memory.
std::atomic<std::uint64_t> gCommittedWrites{0};

// Counts each write transaction as it commits (the engine calls it for those alone).
int CountCommit(void*) {
    gCommittedWrites.fetch_add(1, std::memory_order_relaxed);
    // Any other result would make the engine turn the commit into a rollback.
    return 0;
}

// Lets a running step end early when its token is triggered.
int ProgressHandler(void* context) {
    auto* impl = static_cast<ConnectionImpl*>(context);
    // A result other than 0 ends the running step with SQLITE_INTERRUPT. Outside a StopScope there
    // may be no token, hence the null check.
    return impl->stop && impl->stop->stop_requested() ? 1 : 0;
}

// Waits for a lock that another connection holds, in short steps up to the busy timeout, and gives up as soon
// as the running call's token is triggered. (The engine's own timeout sleeps without looking at the token.)
int BusyHandler(void* context, int attempt) {
    using std::chrono::milliseconds;
    constexpr milliseconds kLongestStep{10};
    auto* impl = static_cast<ConnectionImpl*>(context);
    const auto now = std::chrono::steady_clock::now();
    // Attempt 0 starts a new wait; later attempts for the same lock measure from this moment.
    if (attempt == 0) impl->busySince = now;
    // Returning 0 makes the engine give up with SQLITE_BUSY, which ThrowEngineError turns into a
    // cancellation when it gets the same token.
    if (impl->stop && impl->stop->stop_requested()) return 0;
    const auto left = impl->busyTimeout - std::chrono::duration_cast<milliseconds>(now - impl->busySince);
    if (left <= milliseconds::zero()) return 0;
    // The steps are 1, 2, 4 and 8 ms, then 10 ms. With a timeout of 20 ms and exact sleeps, the
    // first four use 15 ms, and the fifth is cut to the 5 ms left.
    const milliseconds step = attempt < 4 ? milliseconds(1 << attempt) : kLongestStep;
    std::this_thread::sleep_for(std::min(step, left));
    return 1;
}

// Makes a call's token visible to the handlers while the engine works for that call.
class StopScope {
public:
    // Keeps the address of the token, not a copy, so the token must outlive the scope.
    StopScope(ConnectionImpl& impl, const std::stop_token& stop) : impl_(impl), saved_(impl.stop) {
        impl.stop = &stop;
    }
    // Puts back the earlier pointer instead of null, because scopes nest: Connection::Execute
    // opens one, and each Step inside it opens another.
    ~StopScope() { impl_.stop = saved_; }
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    ConnectionImpl& impl_;
    const std::stop_token* saved_;
};

// False when the passphrase certainly does not read the file as a database, found without any write to the
// file or its side files. A normal connection that fails its key check still merges a -wal into the file
// when it closes, and marks its reads in the -shm, so the key is tried this way first. Any other outcome
// (the key reads it, or the check could not run) leaves the answer to the normal open.
bool MayBeReadWith(const std::string& file, std::string_view passphrase) {
    sqlite3_vfs* vfs = detail::ReadOnlyVfs();
    if (!vfs) return true;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, vfs->zName);
    struct Closer {
        // The engine can hand back a handle even when opening fails, so it is closed on every way
        // out; closing a null handle does nothing.
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK) return true;
    // Setting the key does not test it. A wrong key shows at the first read, the SELECT below.
    if (sqlite3_key_v2(db, "main", passphrase.data(), static_cast<int>(passphrase.size())) != SQLITE_OK) return true;
    // Exclusive mode from the first read on keeps the log index out of the -shm. While another connection has
    // the database open, the exclusive lock is refused and the check ends undecided.
    if (sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return true;
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Just SQLITE_NOTADB counts as a refusal. A busy or failing read gives true, and the normal
    // open then reports its own error.
    return (rc & 0xFF) != SQLITE_NOTADB;
}

bool HasContentAndLog(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A missing or empty file has no content that a key could fail to read, so the check
    // beforehand is skipped.
    if (ec || size == 0) return false;
    return std::filesystem::exists(path.string() + "-wal", ec);
}

// The engine reports a wrong key and a foreign file with the same code, so the message for an
// encrypted database has to name both.
[[noreturn]] void ThrowNotADatabase(bool encrypted, int code) {
    throw DatabaseError(encrypted ? "The database cannot be read: it is not encrypted with this key, or it is not a "
                                    "database."
                                  : "The file is not a database.",
                        code, DatabaseFailure::NotADatabase);
}

// SQL comments are not blank here: for "-- end" this returns false, and the caller must let the
// engine decide whether a statement follows. An empty range is blank.
bool IsBlankSql(const char* p, const char* end) {
    for (; p < end; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Prepares the first statement of [sql, end); sets `tail` to what follows. Null for a text without statements.
sqlite3_stmt* PrepareFirst(ConnectionImpl& impl, const char* sql, const char* end, const char** tail) {
    sqlite3_stmt* stmt = nullptr;
    // The length is passed because the text need not end in a zero byte. `tail` may be null when
    // the caller does not need the rest.
    int rc = sqlite3_prepare_v2(impl.db, sql, static_cast<int>(end - sql), &stmt, tail);
    if (rc != SQLITE_OK) {
        if (stmt) sqlite3_finalize(stmt);
        detail::ThrowEngineError(impl.db, rc, impl.stop);
    }
    return stmt;
}

std::unique_ptr<StatementHandle> MakeHandle(ConnectionImpl& impl, sqlite3_stmt* stmt) {
    auto h = std::make_unique<StatementHandle>();
    h->connection = &impl;
    h->stmt = stmt;
    // The engine's count is the highest parameter number, not the number of distinct ones: a
    // statement with just ?3 gets three flags, and Step asks for a value for all three.
    h->bound.assign(static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt)), false);
    return h;
}

}  // namespace

// ---- Statement ----

Statement::Statement() = default;
Statement::Statement(std::unique_ptr<detail::StatementHandle> handle) : handle_(std::move(handle)) {}
Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

void Statement::Bind(std::string_view name, const Value& value) {
    if (!handle_) throw InvalidOperationError("The statement is not prepared.");
    // The prefix is part of the name the engine knows, so "id" would not find "@id". Numbered
    // names such as "?1" are refused here too; those go through the overload with an index.
    if (name.empty() || (name[0] != '@' && name[0] != ':' && name[0] != '$'))
        throw ArgumentError(fmt::format("The parameter name '{}' lacks its prefix.", name));
    // The engine needs a text ending in a zero byte, which a string_view does not promise.
    std::string n(name);
    int index = sqlite3_bind_parameter_index(handle_->stmt, n.c_str());
    if (index == 0) throw ArgumentError(fmt::format("The statement has no parameter {}.", name));
    Bind(index, value);
}

// Indexes start at 1, so the flag of parameter n is bound[n - 1]. A statement that has been
// stepped must be Reset first, or the engine refuses the new value.
void Statement::Bind(int index, const Value& value) {
    if (!handle_) throw InvalidOperationError("The statement is not prepared.");
    if (index < 1 || index > static_cast<int>(handle_->bound.size()))
        throw ArgumentError(fmt::format("The statement has no parameter {}.", index));
    sqlite3_stmt* s = handle_->stmt;
    int rc = SQLITE_OK;
    switch (value.Kind()) {
        // Unset takes a value away: the engine holds NULL, but the flag is cleared, so the first
        // Step of a run refuses the statement. An explicit Null below counts as a value.
        case ValueKind::Unset:
            rc = sqlite3_bind_null(s, index);
            handle_->bound[static_cast<std::size_t>(index - 1)] = false;
            if (rc != SQLITE_OK) detail::ThrowEngineError(handle_->connection->db, rc);
            return;
        case ValueKind::Null: rc = sqlite3_bind_null(s, index); break;
        case ValueKind::Integer: rc = sqlite3_bind_int64(s, index, value.AsInteger()); break;
        case ValueKind::Real: rc = sqlite3_bind_double(s, index, value.AsReal()); break;
        case ValueKind::Text: {
            const std::string& t = value.AsText();
            // SQLITE_TRANSIENT makes the engine copy the bytes, so the caller's value may change
            // or end before the statement runs.
            rc = sqlite3_bind_text64(s, index, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case ValueKind::Blob: {
            const auto& b = value.AsBlob();
            // An empty vector may have a null data pointer, which the engine would bind as NULL; a
            // zeroblob of length 0 keeps the value an empty blob.
            rc = b.empty() ? sqlite3_bind_zeroblob(s, index, 0)
                           : sqlite3_bind_blob64(s, index, b.data(), b.size(), SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK) detail::ThrowEngineError(handle_->connection->db, rc);
    handle_->bound[static_cast<std::size_t>(index - 1)] = true;
}

void Statement::Bind(const Params& params) {
    // Parameters missing from `params` keep what they had, and when one fails, those bound before
    // it stay bound.
    for (const auto& [name, value] : params) Bind(name, value);
}

void Statement::ClearBindings() {
    if (!handle_) return;
    sqlite3_clear_bindings(handle_->stmt);
    // The flags go together with the engine's values; otherwise Step would accept parameters that
    // have been reset to NULL.
    handle_->bound.assign(handle_->bound.size(), false);
}

int Statement::ParameterCount() const { return handle_ ? static_cast<int>(handle_->bound.size()) : 0; }

bool Statement::Step(std::stop_token stop) {
    if (!handle_) throw InvalidOperationError("The statement is not prepared.");
    if (stop.stop_requested()) throw OperationCanceledError();
    StatementHandle& h = *handle_;
    // Checked once per run, before its first step, because the engine itself would silently read
    // an unbound parameter as NULL.
    if (!h.started) {
        for (std::size_t i = 0; i < h.bound.size(); ++i)
            if (!h.bound[i]) {
                // A plain "?" has no name, so its number stands in for it in the message.
                const char* name = sqlite3_bind_parameter_name(h.stmt, static_cast<int>(i + 1));
                throw InvalidOperationError(
                    fmt::format("The parameter {} has no value.", name ? name : std::to_string(i + 1)));
            }
        h.started = true;
    }
    int rc;
    {
        StopScope scope(*h.connection, stop);
        rc = sqlite3_step(h.stmt);
    }
    if (rc == SQLITE_ROW) {
        h.hasRow = true;
        return true;
    }
    // Cleared on the end and on errors alike, so the column getters refuse to read after the last
    // row.
    h.hasRow = false;
    if (rc == SQLITE_DONE) return false;
    try {
        // The scope above has ended and put back the earlier token, so this call's own token is
        // passed along.
        detail::ThrowEngineError(h.connection->db, rc, &stop);
    } catch (...) {
        // The error has been read by now. The reset ends the failed run, and clearing `started`
        // makes the next Step check the parameters again.
        sqlite3_reset(h.stmt);
        h.started = false;
        throw;
    }
}

int Statement::Execute(std::stop_token stop) {
    if (!handle_) throw InvalidOperationError("The statement is not prepared.");
    sqlite3* db = handle_->connection->db;
    // The difference of the running totals includes rows changed by triggers and foreign key
    // actions: deleting 2 rows that cascade to 3 others returns 5. A plain SELECT returns 0, and
    // its rows are dropped.
    int before = sqlite3_total_changes(db);
    while (Step(stop)) {
    }
    return sqlite3_total_changes(db) - before;
}

// The bound values and their flags stay, so the statement can run again after changing just some
// of them. The engine's result is ignored because it repeats the error of the last step.
void Statement::Reset() {
    if (!handle_) return;
    sqlite3_reset(handle_->stmt);
    handle_->started = false;
    handle_->hasRow = false;
}

int Statement::ColumnCount() const { return handle_ ? sqlite3_column_count(handle_->stmt) : 0; }

std::string Statement::ColumnName(int ordinal) const {
    // Needs no row, just a prepared statement; without a handle the count is 0, so every ordinal
    // is refused.
    if (ordinal < 0 || ordinal >= ColumnCount())
        throw ArgumentError(fmt::format("The statement has no column {}.", ordinal));
    const char* n = sqlite3_column_name(handle_->stmt, ordinal);
    return n ? n : "";
}

void Statement::RequireRow(int ordinal) const {
    // hasRow is set when a step yields a row and cleared by the next step without one or by Reset.
    if (!handle_ || !handle_->hasRow) throw InvalidOperationError("The reader stands on no row.");
    if (ordinal < 0 || ordinal >= sqlite3_column_count(handle_->stmt))
        throw ArgumentError(fmt::format("The row has no column {}.", ordinal));
}

// The engine would turn NULL into 0 or an empty text without a word, so the typed getters stop
// here; GetValue and IsNull accept NULL.
void Statement::RequireValue(int ordinal) const {
    RequireRow(ordinal);
    if (sqlite3_column_type(handle_->stmt, ordinal) == SQLITE_NULL)
        throw InvalidOperationError(fmt::format("The column {} holds NULL.", ordinal));
}

ValueKind Statement::ColumnKind(int ordinal) const {
    RequireRow(ordinal);
    // This is the kind of the value in the current row, not the declared column type; it may
    // differ from row to row.
    switch (sqlite3_column_type(handle_->stmt, ordinal)) {
        case SQLITE_INTEGER: return ValueKind::Integer;
        case SQLITE_FLOAT: return ValueKind::Real;
        case SQLITE_TEXT: return ValueKind::Text;
        case SQLITE_BLOB: return ValueKind::Blob;
        default: return ValueKind::Null;
    }
}

bool Statement::IsNull(int ordinal) const { return ColumnKind(ordinal) == ValueKind::Null; }

std::string Statement::GetString(int ordinal) const { return std::string(GetText(ordinal)); }

// The view points into the engine's memory and ends with the next Step, Reset or the statement
// itself; GetString makes a copy that lasts.
std::string_view Statement::GetText(int ordinal) const {
    RequireValue(ordinal);
    const unsigned char* t = sqlite3_column_text(handle_->stmt, ordinal);
    // Asked after the text, because fetching it may convert the value: the integer 1234 becomes a
    // text of 4 bytes.
    int n = sqlite3_column_bytes(handle_->stmt, ordinal);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n))
             : std::string_view();
}

std::int32_t Statement::GetInt32(int ordinal) const {
    std::int64_t v = GetInt64(ordinal);
    // A value such as 2147483648 throws instead of wrapping to a negative number.
    if (v < INT32_MIN || v > INT32_MAX)
        throw FormatError(fmt::format("The column {} holds {}, outside the range of a 32-bit integer.", ordinal, v));
    return static_cast<std::int32_t>(v);
}

std::int64_t Statement::GetInt64(int ordinal) const {
    RequireValue(ordinal);
    // The engine converts other kinds: the text "42" reads as 42, and "abc" as 0. Ask ColumnKind
    // first where that matters.
    return sqlite3_column_int64(handle_->stmt, ordinal);
}

double Statement::GetDouble(int ordinal) const {
    RequireValue(ordinal);
    return sqlite3_column_double(handle_->stmt, ordinal);
}

Value::Blob Statement::GetBlob(int ordinal) const {
    RequireValue(ordinal);
    // Without this check the engine would hand out the bytes of a text as if they were a blob.
    if (sqlite3_column_type(handle_->stmt, ordinal) != SQLITE_BLOB)
        throw FormatError(fmt::format("The column {} does not hold a blob.", ordinal));
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle_->stmt, ordinal));
    int n = sqlite3_column_bytes(handle_->stmt, ordinal);
    // For a blob of length 0 the engine returns a null pointer, so this gives an empty blob and
    // not an error.
    return p ? Value::Blob(p, p + n) : Value::Blob();
}

Value Statement::GetValue(int ordinal) const {
    switch (ColumnKind(ordinal)) {
        case ValueKind::Integer: return Value(static_cast<long long>(sqlite3_column_int64(handle_->stmt, ordinal)));
        case ValueKind::Real: return Value(sqlite3_column_double(handle_->stmt, ordinal));
        case ValueKind::Text: return Value(GetString(ordinal));
        case ValueKind::Blob: return Value(GetBlob(ordinal));
        default: return Value(Null);
    }
}

std::string_view Statement::Sql() const {
    if (!handle_) return {};
    // The text as it was prepared, with parameter names and not their values.
    const char* s = sqlite3_sql(handle_->stmt);
    return s ? std::string_view(s) : std::string_view();
}

// ---- Connection ----

Connection::Connection() = default;
Connection::Connection(std::unique_ptr<detail::ConnectionImpl> impl) : impl_(std::move(impl)) {}
Connection::~Connection() = default;
// Moving hands over the pointer and leaves the ConnectionImpl in place, so open statements and
// installed handlers keep working.
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

detail::ConnectionImpl& Connection::Impl() const {
    // Covers a connection that was never opened, was moved from, or has no engine handle any more.
    if (!impl_ || !impl_->db) throw InvalidOperationError("The connection is not open.");
    return *impl_;
}

Connection Connection::OpenEncrypted(const std::filesystem::path& path, std::string_view passphrase,
                                     const OpenOptions& options) {
    if (passphrase.empty()) throw ArgumentError("An encrypted database needs a passphrase.");
    return OpenImpl(path, passphrase, true, options);
}

Connection Connection::OpenPlain(const std::filesystem::path& path, const OpenOptions& options) {
    return OpenImpl(path, {}, false, options);
}

Connection Connection::OpenImpl(const std::filesystem::path& path, std::string_view passphrase, bool encrypted,
                                const OpenOptions& options) {
    std::string file = path.string();
    // Runs before the normal open, since a -wal could be merged into the file even when the key
    // turns out wrong.
    if (encrypted && HasContentAndLog(path) && !MayBeReadWith(file, passphrase))
        ThrowNotADatabase(true, SQLITE_NOTADB);

    auto impl = std::make_unique<ConnectionImpl>();
    // Without the engine's mutex, the connection and its statements must not be used by two
    // threads at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= options.ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // The engine does not accept the create flag together with read-only, so ReadOnly wins.
    if (options.Create && !options.ReadOnly) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &impl->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc);
        throw DatabaseError(fmt::format("Cannot open the database file {}: {}", file, message), rc,
                            FailureKind(rc, impl->db ? sqlite3_system_errno(impl->db) : 0));
    }
    sqlite3_extended_result_codes(impl->db, 1);
    if (encrypted) {
        // Must come before anything reads the file. Success here says nothing about whether the
        // key fits.
        rc = sqlite3_key_v2(impl->db, "main", passphrase.data(), static_cast<int>(passphrase.size()));
        if (rc != SQLITE_OK) throw DatabaseError("The database key could not be applied.", rc);
    }
    impl->busyTimeout = std::chrono::milliseconds(options.BusyTimeoutMilliseconds);
    // Installed before the schema read below, so that read already waits for a lock up to the busy
    // timeout.
    sqlite3_busy_handler(impl->db, &BusyHandler, impl.get());
    // The engine calls the handler about once per 1000 of its virtual machine instructions, which
    // sets how soon a long step notices its token.
    sqlite3_progress_handler(impl->db, 1000, &ProgressHandler, impl.get());
    sqlite3_commit_hook(impl->db, &CountCommit, nullptr);

    // Read the schema once: with a wrong key, or over a file that is not encrypted, this is where it fails.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(impl->db, "SELECT count(*) FROM sqlite_master", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        // One row is what this query yields on success, so it becomes OK for the test below.
        if (rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    if (check) sqlite3_finalize(check);
    if (rc != SQLITE_OK) {
        int code = sqlite3_extended_errcode(impl->db);
        if ((code & 0xFF) == SQLITE_NOTADB) ThrowNotADatabase(encrypted, code);
        if (!code) code = rc;
        throw DatabaseError(sqlite3_errmsg(impl->db), code,
                            FailureKind(code, sqlite3_system_errno(impl->db)));
    }
    return Connection(std::move(impl));
}

bool Connection::IsOpen() const { return impl_ && impl_->db; }

void Connection::Close() noexcept {
    if (impl_) impl_->Close();
}

Statement Connection::Prepare(std::string_view sql) {
    ConnectionImpl& impl = Impl();
    const char* begin = sql.data();
    const char* end = begin + sql.size();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = PrepareFirst(impl, begin, end, &tail);
    if (!stmt) throw ArgumentError("The text holds no statement.");
    Statement result(MakeHandle(impl, stmt));
    // A blank rest needs no second look. Otherwise it is compiled to tell a comment from a
    // statement: "SELECT 1; -- done" passes, while "SELECT 1; SELECT 2" throws. A rest that does
    // not compile throws the engine's error.
    if (tail && !IsBlankSql(tail, end)) {
        const char* rest = nullptr;
        sqlite3_stmt* more = PrepareFirst(impl, tail, end, &rest);
        if (more) {
            sqlite3_finalize(more);
            throw ArgumentError("The text holds more than one statement.");
        }
    }
    return result;
}

int Connection::Execute(std::string_view sql, const Params& params, std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    // Opened before Prepare, because compiling may have to read the schema and wait for a lock.
    StopScope scope(Impl(), stop);
    Statement s = Prepare(sql);
    s.Bind(params);
    return s.Execute(stop);
}

void Connection::ExecuteScript(std::string_view sql, std::stop_token stop) {
    ConnectionImpl& impl = Impl();
    const char* p = sql.data();
    const char* end = p + sql.size();
    // Each statement is compiled after the one before it has run, so an INSERT can use a table the
    // script has just created. No transaction is opened here: after a failure, earlier statements
    // stay done unless the caller holds one.
    while (p < end && !IsBlankSql(p, end)) {
        if (stop.stop_requested()) throw OperationCanceledError();
        const char* tail = nullptr;
        StopScope scope(impl, stop);
        sqlite3_stmt* stmt = PrepareFirst(impl, p, end, &tail);
        if (!stmt) break;  // only comments remain
        // Nothing is bound, so a script statement with a parameter fails at its first Step.
        Statement s(MakeHandle(impl, stmt));
        s.Execute(stop);
        p = tail;
    }
}

Value Connection::Scalar(std::string_view sql, const Params& params, std::stop_token stop) {
    Statement s = Query(sql, params, stop);
    // No row and a row holding NULL both come back as Null, so a caller cannot tell them apart.
    // Further rows are not read.
    if (!s.Step(stop) || s.ColumnCount() == 0) return Value(Null);
    return s.GetValue(0);
}

Statement Connection::Query(std::string_view sql, const Params& params, std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    // This scope covers preparing alone and ends with the call; the caller passes a token again to
    // each Step.
    StopScope scope(Impl(), stop);
    Statement s = Prepare(sql);
    s.Bind(params);
    return s;
}

Transaction Connection::BeginTransaction(std::stop_token stop) { return Transaction(*this, stop); }

bool Connection::ColumnExists(std::string_view table, std::string_view column, std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    ConnectionImpl& impl = Impl();
    std::string t(table), c(column);
    // Looks in the main schema, not in temporary or attached ones. For a view the engine reports
    // an error, so the answer is false.
    int rc = sqlite3_table_column_metadata(impl.db, "main", t.c_str(), c.c_str(), nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    if (rc == SQLITE_ERROR) return false;  // no such table or column
    detail::ThrowEngineError(impl.db, rc);
}

// The engine leaves autocommit mode at any BEGIN, so one run through Execute counts as well.
bool Connection::InTransaction() const { return sqlite3_get_autocommit(Impl().db) == 0; }

// Read when a Transaction begins; those already begun keep the way they chose.
void Connection::SetJoinNestedTransactions(bool join) { Impl().joinNested = join; }

bool Connection::JoinsNestedTransactions() const { return Impl().joinNested; }

void Connection::FollowLogPages() {
    ConnectionImpl& impl = Impl();
    impl.logPages = 0;
    sqlite3_wal_hook(
        impl.db,
        [](void* follower, sqlite3*, const char*, int pages) {
            static_cast<ConnectionImpl*>(follower)->logPages = pages;
            return SQLITE_OK;
        },
        &impl);
}

// The size of the log after this connection's latest commit to it, or 0 when none has come since
// FollowLogPages.
std::int64_t Connection::LogPages() const { return Impl().logPages; }

bool Connection::HasOpenStatements() const {
    // Open means not finalized, whether or not it is running. Statements that IsControl recognizes
    // are passed over.
    const ConnectionImpl& impl = Impl();
    for (sqlite3_stmt* s = sqlite3_next_stmt(impl.db, nullptr); s; s = sqlite3_next_stmt(impl.db, s))
        if (!impl.IsControl(s)) return true;
    return false;
}

std::int64_t Connection::LastInsertRowId() const { return sqlite3_last_insert_rowid(Impl().db); }

std::chrono::milliseconds Connection::BusyTimeout() const { return Impl().busyTimeout; }

// BusyHandler reads the field at every attempt, so the engine need not be told. Its own
// busy_timeout setting would replace that handler.
void Connection::SetBusyTimeout(std::chrono::milliseconds timeout) { Impl().busyTimeout = timeout; }

HandleAttachment* Connection::Attachment() const { return impl_ ? impl_->attachment : nullptr; }

void Connection::SetAttachment(HandleAttachment* attachment) noexcept {
    if (impl_) impl_->attachment = attachment;
}

// ---- Transaction ----

namespace {

// Savepoints share one name: nested transactions end in the reverse order of their beginning, and the
// engine resolves the name to the innermost savepoint.
constexpr std::string_view kControlSql[ConnectionImpl::kControlCount] = {
    "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK", "SAVEPOINT tavrel_sp", "RELEASE tavrel_sp", "ROLLBACK TO tavrel_sp"};

// Runs a kept control statement, failing like Connection::Execute does.
void RunControl(ConnectionImpl& impl, ConnectionImpl::Control which, const std::stop_token& stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    StopScope scope(impl, stop);
    // A reference to the kept slot: the first use compiles the statement into it, and later uses
    // step the same one again.
    sqlite3_stmt*& s = impl.control[which];
    if (!s) {
        // The enum value is the index, so the order of the texts must match
        // ConnectionImpl::Control.
        const std::string_view sql = kControlSql[which];
        s = PrepareFirst(impl, sql.data(), sql.data() + sql.size(), nullptr);
    }
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(s);
        return;
    }
    try {
        detail::ThrowEngineError(impl.db, rc, &stop);
    } catch (...) {
        // Leaves the kept statement ready for another try, for instance after a COMMIT that found
        // the database busy.
        sqlite3_reset(s);
        throw;
    }
}

}  // namespace

Transaction::Transaction(Connection& connection, std::stop_token stop) {
    detail::ConnectionImpl& impl = connection.Impl();
    // An open transaction makes this one nested: a savepoint, or no statement at all when joining.
    // Otherwise BEGIN IMMEDIATE takes the write lock now, so waiting for another writer happens
    // here and not at the first write.
    savepoint_ = connection.InTransaction();
    joined_ = savepoint_ && impl.joinNested;
    if (!joined_) RunControl(impl, savepoint_ ? ConnectionImpl::kSavepoint : ConnectionImpl::kBegin, stop);
    // Holds the address of the Connection object itself, so that object must not be moved or
    // destroyed while the transaction is active.
    connection_ = &connection;
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      savepoint_(other.savepoint_),
      joined_(other.joined_) {}

// Leaving the scope without a successful Commit undoes the work, also when an exception passes
// through.
Transaction::~Transaction() { Rollback(); }

void Transaction::Commit(std::stop_token stop) {
    if (!connection_) throw InvalidOperationError("The transaction is no longer active.");
    // A joined transaction leaves everything to the outer one. Releasing a savepoint does not make
    // its changes lasting either; they still fall if the outer transaction rolls back.
    if (!joined_)
        RunControl(connection_->Impl(), savepoint_ ? ConnectionImpl::kRelease : ConnectionImpl::kCommit,
                   stop);
    // Reached on success alone: after a failed or cancelled commit the transaction stays active,
    // to be tried again or rolled back.
    connection_ = nullptr;
}

void Transaction::Rollback() noexcept {
    if (!connection_) return;
    Connection* c = std::exchange(connection_, nullptr);
    // A joined transaction has no savepoint of its own to return to, so its changes stay until the
    // outer one decides.
    if (joined_ || !c->IsOpen()) return;
    ConnectionImpl& impl = *c->impl_;
    // Nothing to do when the engine has already rolled back on its own after an error; other failures are
    // ignored.
    if (sqlite3_get_autocommit(impl.db) != 0) return;
    const std::stop_token none;  // a rollback is never cut short
    try {
        if (savepoint_) {
            RunControl(impl, ConnectionImpl::kRollbackTo, none);
            // ROLLBACK TO undoes the changes but keeps the savepoint. Without the release, an
            // outer transaction's RELEASE would hit this leftover, since both share one name.
            RunControl(impl, ConnectionImpl::kRelease, none);
        } else {
            RunControl(impl, ConnectionImpl::kRollback, none);
        }
    } catch (...) {
    }
}

// Compare two readings to learn whether anything was committed between them. The hook runs before
// the engine has finished the commit, so one that fails after it is counted too.
std::uint64_t CommittedWrites() { return gCommittedWrites.load(std::memory_order_relaxed); }

std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char ch : name) {
        // A quote inside the name is doubled: a"b becomes "a""b". This form is for names of tables
        // and columns; values belong in parameters.
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

}  // namespace tavrel::core::storage::db

#pragma once
// Private to the db layer: the engine handles behind Connection and Statement.
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <stop_token>
#include <string_view>
#include <vector>

namespace tavrel::core::storage::db {
class HandleAttachment;
}

namespace tavrel::core::storage::db::detail {

struct ConnectionImpl {
    sqlite3* db = nullptr;
    // The token of the call that is running, read by the progress and busy handlers.
    const std::stop_token* stop = nullptr;
    // How long one call waits for a lock held by another connection, and since when the current wait runs.
    std::chrono::milliseconds busyTimeout{0};
    std::chrono::steady_clock::time_point busySince;
    // The transaction control statements, prepared on first use and finalized before the handle closes.
    enum Control { kBegin, kCommit, kRollback, kSavepoint, kRelease, kRollbackTo, kControlCount };
    sqlite3_stmt* control[kControlCount] = {};
    // Transactions begun inside another one join it instead of opening a savepoint.
    bool joinNested = false;
    // What the layer above keeps for the handle while it uses it.
    HandleAttachment* attachment = nullptr;
    // The pages of the log after the last commit, while the connection follows them.
    std::int64_t logPages = 0;

    ConnectionImpl() = default;
    ConnectionImpl(const ConnectionImpl&) = delete;
    ConnectionImpl& operator=(const ConnectionImpl&) = delete;
    ~ConnectionImpl() { Close(); }
    void Close() noexcept {
        for (sqlite3_stmt*& s : control) {
            if (s) sqlite3_finalize(s);
            s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    bool IsControl(const sqlite3_stmt* s) const {
        for (const sqlite3_stmt* c : control)
            if (c == s) return true;
        return false;
    }
};

struct StatementHandle {
    ConnectionImpl* connection = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::vector<bool> bound;  // one flag per parameter, index 0 is parameter 1
    bool started = false;
    bool hasRow = false;

    StatementHandle() = default;
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    ~StatementHandle() {
        if (stmt) sqlite3_finalize(stmt);
    }
};

// A file system through which no file can change (read_only_vfs.cpp), for trying a key before the normal
// open; null when it could not be set up.
sqlite3_vfs* ReadOnlyVfs();

// Throws the error of a failed call: OperationCanceledError for an interrupt or a given-up lock wait that the
// token asked for, DatabaseError with the engine's message and extended code otherwise.
[[noreturn]] void ThrowEngineError(sqlite3* db, int rc, const std::stop_token* stop = nullptr);

}  // namespace tavrel::core::storage::db::detail

#pragma once
// Keeps one repository's keyed database handle between operations, with the statements prepared on it, so
// that an operation pays neither SQLCipher's key derivation nor a fresh prepare. ClearAll discards every kept
// handle of the process; run it before the database files are deleted. A handle that is in use during
// ClearAll is closed when it comes back.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/storage/database/statement_cache.h"
#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

class ConnectionPool {
public:
    struct Lease {
        db::Connection Connection;  // not open when nothing was kept
        std::uint64_t Generation = 0;
    };

    static std::shared_ptr<ConnectionPool> Create();
    static void ClearAll() noexcept;

    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The kept handle (not open when none is kept) for the one user of the pool; its statements go with it.
    Lease Take();
    // Keeps the handle for the next Take, unless the pools were cleared since it was taken or it is left in
    // a transaction or with statements open beside the kept ones; then it is closed with its statements.
    void Return(db::Connection connection, std::uint64_t generation) noexcept;
    // The taken handle is being closed instead of returned: its statements go first.
    void Discard() noexcept;
    // The statements of the taken handle, for its user only.
    StatementCache& Statements() { return statements_; }
    void Clear() noexcept;
    bool HasIdle() const;

private:
    ConnectionPool() = default;

    mutable std::mutex mutex_;
    std::optional<db::Connection> idle_;
    std::uint64_t idleGeneration_ = 0;
    bool taken_ = false;
    StatementCache statements_;  // of the one handle, idle or taken
};

}  // namespace tavrel::core::storage

#pragma once
// Keeps one repository's keyed database handle between operations, so that an operation does not pay
// SQLCipher's key derivation on every open. ClearAll discards every kept handle of the process; run it before
// the database files are deleted. A handle that is in use during ClearAll is closed when it comes back.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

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

    Lease Take();
    // Keeps the handle for the next Take, unless the pools were cleared since it was taken or it is left in
    // a transaction or with statements open; then it is closed.
    void Return(db::Connection connection, std::uint64_t generation) noexcept;
    void Clear() noexcept;
    bool HasIdle() const;

private:
    ConnectionPool() = default;

    mutable std::mutex mutex_;
    std::optional<db::Connection> idle_;
    std::uint64_t idleGeneration_ = 0;
};

}  // namespace tavrel::core::storage

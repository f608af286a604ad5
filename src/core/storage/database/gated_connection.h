#pragma once
// The connection that SqliteRidedorudureRepository::Open hands out: the database connection together with
// the process-wide gate it holds. Disposing it (explicitly, or by destruction) first closes the connection
// (or hands its handle back to the repository's pool) and then gives the gate back, exactly once however
// often and from however many threads it is disposed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

class ConnectionGate;
class ConnectionPool;

class GatedSqliteConnection {
public:
    GatedSqliteConnection(db::Connection connection, ConnectionGate& gate,
                          std::shared_ptr<ConnectionPool> pool, std::uint64_t generation);
    // Another use of a connection that a holder of the gate keeps open: disposing it closes nothing and
    // gives no gate back.
    static GatedSqliteConnection Borrowing(db::Connection& connection);
    ~GatedSqliteConnection();
    GatedSqliteConnection(GatedSqliteConnection&& other) noexcept;
    GatedSqliteConnection& operator=(GatedSqliteConnection&&) = delete;
    GatedSqliteConnection(const GatedSqliteConnection&) = delete;
    GatedSqliteConnection& operator=(const GatedSqliteConnection&) = delete;

    db::Connection& Db() { return borrowed_ ? *borrowed_ : connection_; }
    db::Connection& operator*() { return Db(); }
    db::Connection* operator->() { return &Db(); }

    // Closes (or pools) the connection, then gives the gate back. Later calls do nothing.
    void Dispose() noexcept;
    // Gives the gate back once; every later call does nothing.
    void ReleaseGate() noexcept;
    // The handle is closed on disposal instead of being kept for the next open.
    void Discard() noexcept { keep_ = false; }
    // Sets one of the engine's settings (a pragma taking an integer) for this hold only: each setting held is
    // put back on disposal, before the gate is given back, and a handle whose setting cannot be put back is
    // closed instead of kept. A borrowed connection's settings are its holder's: nothing changes. Call it
    // outside a transaction.
    void HoldSetting(std::string_view pragma, std::int64_t value);
    // Lets the commits of this hold skip waiting for the disk (synchronous = NORMAL), a held setting. Call it
    // at most once.
    void DeferFlush();

private:
    GatedSqliteConnection() = default;

    db::Connection connection_;
    db::Connection* borrowed_ = nullptr;
    ConnectionGate* gate_ = nullptr;
    std::shared_ptr<ConnectionPool> pool_;
    std::uint64_t generation_ = 0;
    bool keep_ = true;
    std::vector<std::pair<std::string, std::int64_t>> heldSettings_;  // each held pragma and its value before
    std::atomic<int> disposed_{0};
    std::atomic<int> released_{0};
};

}  // namespace tavrel::core::storage

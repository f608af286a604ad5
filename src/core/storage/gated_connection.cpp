/*
 * Ties a connection to the gate slot it occupies and, when there is a pool, to the pool's
 * statement cache. Dispose takes this apart in a fixed order: detach the statements, return or
 * close the connection, release the gate. The two atomic flags make each half happen once, and a
 * move passes both duties to the new object.
 */
#include "core/storage/gated_connection.h"

#include "core/storage/connection_gate.h"
#include "core/storage/connection_pool.h"
#include "core/storage/statement_cache.h"

namespace tavrel::core::storage {

GatedSqliteConnection::GatedSqliteConnection(db::Connection connection, ConnectionGate& gate,
                                             std::shared_ptr<ConnectionPool> pool, std::uint64_t generation)
    : connection_(std::move(connection)), gate_(&gate), pool_(std::move(pool)), generation_(generation) {
    if (pool_) StatementCache::Attach(connection_, &pool_->Statements());
}

GatedSqliteConnection GatedSqliteConnection::Borrow(db::Connection& held) {
    GatedSqliteConnection borrowed;
    // Only the address is kept, so `held` must outlive the borrowed wrapper.
    borrowed.use_ = &held;
    return borrowed;
}

// An owning wrapper's use_ points into itself and has to be aimed at the new member, while a
// borrowed one keeps its outside target. Exchanging the flags to 1 leaves the source with nothing
// to close or release.
GatedSqliteConnection::GatedSqliteConnection(GatedSqliteConnection&& other) noexcept
    : connection_(std::move(other.connection_)),
      use_(other.use_ == &other.connection_ ? &connection_ : other.use_),
      gate_(other.gate_),
      pool_(std::move(other.pool_)),
      generation_(other.generation_),
      keep_(other.keep_),
      disposed_(other.disposed_.exchange(1)),
      released_(other.released_.exchange(1)) {
    StatementCache::Detach(other.connection_);
    if (pool_ && disposed_.load() == 0) StatementCache::Attach(connection_, &pool_->Statements());
}

GatedSqliteConnection::~GatedSqliteConnection() { Dispose(); }

void GatedSqliteConnection::Dispose() noexcept {
    // Only the first disposal closes and releases, so the gate is never free while the connection still
    // closes.
    if (disposed_.exchange(1) != 0) return;
    StatementCache::Detach(connection_);
    if (pool_ && keep_) {
        pool_->Return(std::move(connection_), generation_);
    } else {
        if (pool_) pool_->Discard();
        connection_.Close();
    }
    ReleaseGate();
}

void GatedSqliteConnection::ReleaseGate() noexcept {
    if (released_.exchange(1) == 0 && gate_) gate_->Release();
}

}  // namespace tavrel::core::storage

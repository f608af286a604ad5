/*
 * Keeps at most one idle handle per pool and uses a process-wide generation number to tell stale
 * ones. Take notes the generation in the lease, and Return keeps the handle only if the number is
 * still the same. The cached statements belong to that one handle, so they are cleared before it
 * closes.
 */
#include "core/storage/database/connection_pool.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tavrel::core::storage {
namespace {

// A handle taken at generation 1 and returned after ClearAll has made it 2 is closed, not kept.
std::atomic<std::uint64_t> gGeneration{1};

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<ConnectionPool>> pools;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

}  // namespace

std::shared_ptr<ConnectionPool> ConnectionPool::Create() {
    std::shared_ptr<ConnectionPool> pool(new ConnectionPool());
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.pools, [](const auto& w) { return w.expired(); });
    r.pools.push_back(pool);
    return pool;
}

void ConnectionPool::ClearAll() noexcept {
    // Raised before the pools are cleared: a handle that comes back meanwhile is either refused by
    // its old number or already idle and dropped by Clear.
    gGeneration.fetch_add(1);
    // Strong references are gathered under the registry lock and cleared after it is released, so
    // closing handles does not hold up Create.
    std::vector<std::shared_ptr<ConnectionPool>> live;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (auto& w : r.pools)
            if (auto p = w.lock()) live.push_back(std::move(p));
    }
    for (auto& p : live) p->Clear();
}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool::Lease ConnectionPool::Take() {
    Lease lease;
    std::lock_guard lock(mutex_);
    lease.Generation = gGeneration.load();
    if (idle_ && idleGeneration_ == lease.Generation) {
        lease.Connection = std::move(*idle_);
    } else {
        statements_.Clear();  // they belong to a handle that is gone
    }
    // Also closes an idle handle of an older generation, whose statements were cleared just above.
    idle_.reset();
    taken_ = true;
    return lease;
}

void ConnectionPool::Return(db::Connection connection, std::uint64_t generation) noexcept {
    std::lock_guard lock(mutex_);
    taken_ = false;
    statements_.ResetAll();
    try {
        // Open statements bar the handle only when the cache is empty; while it holds kept
        // statements, this test does not apply.
        const bool strays = statements_.Empty() && connection.HasOpenStatements();
        if (connection.IsOpen() && !connection.InTransaction() && !strays &&
            generation == gGeneration.load()) {
            idle_ = std::move(connection);
            idleGeneration_ = generation;
            return;
        }
    } catch (...) {
    }
    statements_.Clear();  // before `connection` closes
}

void ConnectionPool::Discard() noexcept {
    std::lock_guard lock(mutex_);
    taken_ = false;
    statements_.Clear();
}

void ConnectionPool::Clear() noexcept {
    // Declared before the lock, so it is destroyed after it: the handle closes with the mutex free
    // and its statements already gone.
    std::optional<db::Connection> gone;
    std::lock_guard lock(mutex_);
    if (!taken_) statements_.Clear();  // a taken handle's statements go when it comes back
    gone = std::move(idle_);
    idle_.reset();
}

bool ConnectionPool::HasIdle() const {
    std::lock_guard lock(mutex_);
    return idle_.has_value();
}

}  // namespace tavrel::core::storage

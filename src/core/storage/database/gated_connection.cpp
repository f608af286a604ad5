#include "core/storage/database/gated_connection.h"

#include <algorithm>
#include <string>

#include "core/storage/database/connection_gate.h"
#include "core/storage/database/connection_pool.h"

namespace tavrel::core::storage {
namespace {

constexpr std::int64_t kNormal = 1;  // the engine's synchronous = NORMAL

}  // namespace

GatedSqliteConnection::GatedSqliteConnection(db::Connection connection, ConnectionGate& gate,
                                             std::shared_ptr<ConnectionPool> pool, std::uint64_t generation)
    : connection_(std::move(connection)), gate_(&gate), pool_(std::move(pool)), generation_(generation) {
    if (pool_) connection_.SetAttachment(&pool_->Statements());
}

GatedSqliteConnection GatedSqliteConnection::Borrowing(db::Connection& connection) {
    GatedSqliteConnection c;
    c.borrowed_ = &connection;
    c.released_ = 1;  // the gate stays with its holder
    return c;
}

GatedSqliteConnection::GatedSqliteConnection(GatedSqliteConnection&& other) noexcept
    : connection_(std::move(other.connection_)),
      borrowed_(other.borrowed_),
      gate_(other.gate_),
      pool_(std::move(other.pool_)),
      generation_(other.generation_),
      keep_(other.keep_),
      heldSettings_(std::move(other.heldSettings_)),
      disposed_(other.disposed_.exchange(1)),
      released_(other.released_.exchange(1)) {}

GatedSqliteConnection::~GatedSqliteConnection() { Dispose(); }

void GatedSqliteConnection::Dispose() noexcept {
    // Only the first disposal closes and releases, so the gate is never free while the connection still
    // closes.
    if (disposed_.exchange(1) != 0 || borrowed_) return;
    for (auto it = heldSettings_.rbegin(); it != heldSettings_.rend() && keep_; ++it) {
        try {
            connection_.ExecuteScript("PRAGMA " + it->first + " = " + std::to_string(it->second) + ";");
        } catch (...) {
            keep_ = false;  // a fresh handle has the engine's own settings
        }
    }
    connection_.SetAttachment(nullptr);
    if (pool_ && keep_) {
        pool_->Return(std::move(connection_), generation_);
    } else {
        if (pool_) pool_->Discard();
        connection_.Close();
    }
    ReleaseGate();
}

void GatedSqliteConnection::HoldSetting(std::string_view pragma, std::int64_t value) {
    if (borrowed_) return;  // its holder's setting
    const std::string name(pragma);
    // Not cancelled: a stop here would cost the kept handle for settings that take no time.
    const bool held = std::any_of(heldSettings_.begin(), heldSettings_.end(),
                                  [&](const auto& setting) { return setting.first == name; });
    if (!held) heldSettings_.emplace_back(name, Db().Scalar("PRAGMA " + name).AsInteger());
    Db().ExecuteScript("PRAGMA " + name + " = " + std::to_string(value) + ";");
}

void GatedSqliteConnection::DeferFlush() {
    if (borrowed_) return;
    if (Db().Scalar("PRAGMA synchronous").AsInteger() <= kNormal) return;  // never stricter than it is
    HoldSetting("synchronous", kNormal);
}

void GatedSqliteConnection::ReleaseGate() noexcept {
    if (released_.exchange(1) == 0 && gate_) gate_->Release();
}

}  // namespace tavrel::core::storage

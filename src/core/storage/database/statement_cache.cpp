/*
 * Lends out prepared statements kept per connection. A CachedStatement takes one from the cache
 * attached to its connection, or prepares its own when there is no cache or the kept one is
 * already lent, and its destructor gives a kept one back. Statements looked up by text and by slot
 * are stored apart, so a text used both ways is prepared for each.
 */
#include "core/storage/database/statement_cache.h"

#include <atomic>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

std::atomic<std::size_t>& SlotCount() {
    static std::atomic<std::size_t> count{0};
    return count;
}

}  // namespace

// The counter is shared by the whole process: the first object gets slot 0, the next 1, even for
// an equal text.
SlottedSql::SlottedSql(std::string sql) : sql_(std::move(sql)), slot_(SlotCount()++) {}

StatementCache::Kept* StatementCache::Lend(Kept& kept) {
    // A text run again while its statement is still lent gets null here, and Take then prepares a
    // separate one, so the outer run keeps its position and bindings.
    if (kept.InUse) return nullptr;
    kept.InUse = true;
    return &kept;
}

void StatementCache::GiveBack(Kept& kept) noexcept {
    kept.Statement.Reset();
    kept.Statement.ClearBindings();
    kept.InUse = false;
}

StatementCache::Kept* StatementCache::TakeKept(db::Connection& connection, std::string_view sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(std::string(sql), std::make_unique<Kept>(Kept{connection.Prepare(sql)}))
                 .first;
    return Lend(*it->second);
}

StatementCache::Kept* StatementCache::TakeKept(db::Connection& connection, const SlottedSql& sql) {
    // Growing moves only the pointers, so a Kept already lent stays at its address. With 2 slots,
    // slot 5 resizes to 6 and leaves 2 to 4 null.
    if (sql.Slot() >= slots_.size()) slots_.resize(sql.Slot() + 1);
    std::unique_ptr<Kept>& kept = slots_[sql.Slot()];
    if (!kept) kept = std::make_unique<Kept>(Kept{connection.Prepare(sql.Sql())});
    return Lend(*kept);
}

void StatementCache::ResetAll() noexcept {
    for (auto& [sql, kept] : statements_) kept->Statement.Reset();
    for (auto& kept : slots_)
        if (kept) kept->Statement.Reset();
}

void StatementCache::Clear() noexcept {
    // A live CachedStatement points into these entries, so none may be lent when they go.
    statements_.clear();
    slots_.clear();
}

bool StatementCache::Empty() const {
    if (!statements_.empty()) return false;
    for (const auto& kept : slots_)
        if (kept) return false;
    return true;
}

bool StatementCache::AnyInUse() const {
    for (const auto& [sql, kept] : statements_)
        if (kept->InUse) return true;
    for (const auto& kept : slots_)
        if (kept && kept->InUse) return true;
    return false;
}

template <class Text>
void CachedStatement::Take(db::Connection& connection, const Text& sql, const db::Params& params,
                           std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    if (StatementCache* cache = StatementCache::Of(connection)) kept_ = cache->TakeKept(connection, sql);
    if (kept_) {
        statement_ = &kept_->Statement;
    } else {
        if constexpr (std::is_same_v<Text, SlottedSql>)
            own_.emplace(connection.Prepare(sql.Sql()));
        else
            own_.emplace(connection.Prepare(sql));
        statement_ = &*own_;
    }
    try {
        if (!params.empty()) statement_->Bind(params);
    } catch (...) {
        // The destructor does not run when a constructor throws: without this, a failed bind would
        // leave the statement marked in use.
        if (kept_) StatementCache::GiveBack(*kept_);
        throw;
    }
}

CachedStatement::CachedStatement(db::Connection& connection, std::string_view sql, const db::Params& params,
                                 std::stop_token stop) {
    Take(connection, sql, params, stop);
}

CachedStatement::CachedStatement(db::Connection& connection, const SlottedSql& sql, const db::Params& params,
                                 std::stop_token stop) {
    Take(connection, sql, params, stop);
}

CachedStatement::~CachedStatement() {
    if (kept_) StatementCache::GiveBack(*kept_);
}

}  // namespace tavrel::core::storage

#include "core/storage/statement_cache.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

struct Attachments {
    std::mutex mutex;
    std::vector<std::pair<const db::Connection*, StatementCache*>> list;
};

Attachments& TheAttachments() {
    static Attachments a;
    return a;
}

}  // namespace

db::Statement* StatementCache::Take(db::Connection& connection, std::string_view sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(std::string(sql), Kept{connection.Prepare(sql)}).first;
    if (it->second.InUse) return nullptr;
    it->second.InUse = true;
    return &it->second.Statement;
}

void StatementCache::Give(db::Statement& statement) noexcept {
    statement.Reset();
    statement.ClearBindings();
    for (auto& [sql, kept] : statements_)
        if (&kept.Statement == &statement) kept.InUse = false;
}

void StatementCache::ResetAll() noexcept {
    for (auto& [sql, kept] : statements_) kept.Statement.Reset();
}

void StatementCache::Clear() noexcept { statements_.clear(); }

bool StatementCache::AnyInUse() const {
    for (const auto& [sql, kept] : statements_)
        if (kept.InUse) return true;
    return false;
}

StatementCache* StatementCache::Of(const db::Connection& connection) {
    Attachments& a = TheAttachments();
    std::lock_guard lock(a.mutex);
    for (const auto& [c, cache] : a.list)
        if (c == &connection) return cache;
    return nullptr;
}

void StatementCache::Attach(const db::Connection& connection, StatementCache* cache) {
    Attachments& a = TheAttachments();
    std::lock_guard lock(a.mutex);
    std::erase_if(a.list, [&](const auto& e) { return e.first == &connection; });
    if (cache) a.list.emplace_back(&connection, cache);
}

void StatementCache::Detach(const db::Connection& connection) noexcept {
    Attachments& a = TheAttachments();
    std::lock_guard lock(a.mutex);
    std::erase_if(a.list, [&](const auto& e) { return e.first == &connection; });
}

CachedStatement::CachedStatement(db::Connection& connection, std::string_view sql, const db::Params& params,
                                 std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    cache_ = StatementCache::Of(connection);
    statement_ = cache_ ? cache_->Take(connection, sql) : nullptr;
    if (!statement_) {
        cache_ = nullptr;
        own_.emplace(connection.Prepare(sql));
        statement_ = &*own_;
    }
    try {
        statement_->Bind(params);
    } catch (...) {
        if (cache_) cache_->Give(*statement_);
        throw;
    }
}

CachedStatement::~CachedStatement() {
    if (cache_) cache_->Give(*statement_);
}

}  // namespace tavrel::core::storage

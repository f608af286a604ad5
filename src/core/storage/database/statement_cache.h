#pragma once
// Prepared statements kept with a repository's kept handle, so an operation prepares a statement text once
// per handle instead of once per call. A store reaches them through CachedStatement, which takes the cache of
// the connection it is given (the connection that the database object handed out) or prepares afresh for any
// other connection. A statement is reset and unbound after each use.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

// A statement text that a frequent operation runs: it has a slot of its own in every cache, so its kept
// statement is found by the slot instead of by its text. Made once (a static or a member of a static).
class SlottedSql {
public:
    explicit SlottedSql(std::string sql);
    SlottedSql(const SlottedSql&) = delete;
    SlottedSql& operator=(const SlottedSql&) = delete;

    const std::string& Sql() const { return sql_; }
    std::size_t Slot() const { return slot_; }

private:
    std::string sql_;
    std::size_t slot_;
};

// The attachment of a kept handle (db::HandleAttachment): nothing else is attached to a handle, so the
// attachment of a connection is always a cache.
class StatementCache final : public db::HandleAttachment {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Resets every kept statement, so none holds a read snapshot while the handle waits in the pool.
    void ResetAll() noexcept;
    // Finalises every kept statement; run before their handle closes.
    void Clear() noexcept;
    bool Empty() const;
    // Whether a kept statement is taken and not yet given back (reset).
    bool AnyInUse() const;

    // The cache of the statements of a connection; none for a connection that has none. Set by the gated
    // connection for the time it is in use.
    static StatementCache* Of(const db::Connection& connection) {
        return static_cast<StatementCache*>(connection.Attachment());
    }

private:
    friend class CachedStatement;
    struct Kept {
        db::Statement Statement;
        bool InUse = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    static Kept* Lend(Kept& kept);
    static void GiveBack(Kept& kept) noexcept;

    Kept* TakeKept(db::Connection& connection, std::string_view sql);
    Kept* TakeKept(db::Connection& connection, const SlottedSql& sql);

    std::unordered_map<std::string, std::unique_ptr<Kept>, Hash, std::equal_to<>> statements_;
    std::vector<std::unique_ptr<Kept>> slots_;  // by SlottedSql::Slot, null until first used
};

// One statement run on a connection: the kept one of its text when the connection has a cache, else one
// prepared for this use. The parameters are bound on construction (a token already triggered fails first,
// with OperationCanceledError); the statement is reset and unbound when this goes.
class CachedStatement {
public:
    CachedStatement(db::Connection& connection, std::string_view sql, const db::Params& params,
                    std::stop_token stop = {});
    // The statement of a slotted text; parameters not given here are bound by the caller (by position).
    CachedStatement(db::Connection& connection, const SlottedSql& sql, const db::Params& params,
                    std::stop_token stop = {});
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    db::Statement& operator*() { return *statement_; }
    db::Statement* operator->() { return statement_; }

private:
    template <class Text>
    void Take(db::Connection& connection, const Text& sql, const db::Params& params, std::stop_token stop);

    StatementCache::Kept* kept_ = nullptr;
    std::optional<db::Statement> own_;
    db::Statement* statement_ = nullptr;
};

}  // namespace tavrel::core::storage

#pragma once
// Prepared statements kept with a repository's kept handle, so an operation prepares a statement text once
// per handle instead of once per call. A store reaches them through CachedStatement, which takes the cache of
// the connection it is given (the connection that the database object handed out) or prepares afresh for any
// other connection. A statement is reset and unbound after each use.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The kept statement of the text, prepared on the connection on first use; null while it is in use
    // (a caller then prepares one of its own).
    db::Statement* Take(db::Connection& connection, std::string_view sql);
    void Give(db::Statement& statement) noexcept;
    // Resets every kept statement, so none holds a read snapshot while the handle waits in the pool.
    void ResetAll() noexcept;
    // Finalises every kept statement; run before their handle closes.
    void Clear() noexcept;
    bool Empty() const { return statements_.empty(); }
    // Whether a kept statement is taken and not yet given back (reset).
    bool AnyInUse() const;

    // The cache of the statements of a connection; none for a connection that has none. Set by the gated
    // connection for the time it is in use.
    static StatementCache* Of(const db::Connection& connection);
    static void Attach(const db::Connection& connection, StatementCache* cache);
    static void Detach(const db::Connection& connection) noexcept;

private:
    struct Kept {
        db::Statement Statement;
        bool InUse = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Kept, Hash, std::equal_to<>> statements_;
};

// One statement run on a connection: the kept one of its text when the connection has a cache, else one
// prepared for this use. The parameters are bound on construction (a token already triggered fails first,
// with OperationCanceledError); the statement is reset and unbound when this goes.
class CachedStatement {
public:
    CachedStatement(db::Connection& connection, std::string_view sql, const db::Params& params,
                    std::stop_token stop = {});
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    db::Statement& operator*() { return *statement_; }
    db::Statement* operator->() { return statement_; }

private:
    StatementCache* cache_ = nullptr;
    std::optional<db::Statement> own_;
    db::Statement* statement_ = nullptr;
};

}  // namespace tavrel::core::storage

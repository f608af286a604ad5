// The sync engine's reads of the change-tracking tables, the removal of pushed outbox entries and the pull
// cursor. Each operation holds its own connection (and so the gate) from start to end; every read fails as a
// whole on a malformed stored value.
#include <memory>

#include "core/storage/change_statements.h"
#include "core/storage/repository.h"
#include "core/storage/value_text.h"

namespace tavrel::core::storage {
namespace {

using namespace change;

// GetSyncOutbox reads these columns by position, 0 to 6, so the list and its ordinals must change
// together. Sorting by clock value puts the oldest change first.
constexpr std::string_view kReadOutbox =
    R"(SELECT "EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload" )"
    R"(FROM "sync_outbox" ORDER BY "HlcTimestamp")";
// Only the entry that was pushed, or an older one: an entry stamped after the push read the outbox carries a
// greater clock value and stays queued.
constexpr std::string_view kRemovePushedEntry =
    R"(DELETE FROM "sync_outbox" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId )"
    R"(AND "HlcTimestamp" <= @HlcTimestamp)";
// The key columns are not selected, as GetSyncState already has them from its caller.
constexpr std::string_view kReadState =
    R"(SELECT "HlcTimestamp", "UpdatedBy" FROM "sync_state" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
constexpr std::string_view kReadTombstone =
    R"(SELECT "HlcTimestamp", "DeletedBy" FROM "sync_tombstone" )"
    R"(WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
constexpr std::string_view kReadStateHlcs = R"(SELECT "EntityType", "EntityId", "HlcTimestamp" FROM "sync_state")";
constexpr std::string_view kReadTombstoneHlcs =
    R"(SELECT "EntityType", "EntityId", "HlcTimestamp" FROM "sync_tombstone")";
// Unlike kReadTombstoneHlcs this also selects who deleted, which GetTombstones reads at position
// 3.
constexpr std::string_view kReadTombstones =
    R"(SELECT "EntityType", "EntityId", "HlcTimestamp", "DeletedBy" FROM "sync_tombstone")";
constexpr std::string_view kReadCursor = R"(SELECT "Cursor" FROM "sync_cursor" WHERE "Scope" = @Scope)";
// OR REPLACE makes a row that collides on a unique key give way to the new one instead of failing
// the statement.
constexpr std::string_view kWriteCursor =
    R"(INSERT OR REPLACE INTO "sync_cursor" ("Scope", "Cursor") VALUES (@Scope, @Cursor))";

// Expects the entity type, entity id and clock value at positions 0, 1 and 2, which both callers'
// statements supply. An empty table gives an empty map.
HlcMap ReadHlcMap(db::Connection& c, std::string_view sql, std::stop_token stop) {
    HlcMap map;
    db::Reader r = c.Query(sql, {}, stop);
    while (r.Next(stop)) map[ChangeKey{r.GetString(0), r.GetString(1)}] = r.GetInt64(2);  // a later row wins
    return map;
}

}  // namespace

// Copies the whole outbox into memory, so the returned entries do not depend on the connection
// that is released on return.
std::vector<SyncOutboxEntry> SqliteRidedorudureRepository::GetSyncOutbox(std::stop_token stop) {
    // Declared before the reader: locals are destroyed in reverse order, so the reader goes away
    // while its connection still exists.
    GatedSqliteConnection c = Open(stop);
    std::vector<SyncOutboxEntry> entries;
    db::Reader r = c->Query(kReadOutbox, {}, stop);
    while (r.Next(stop)) {
        SyncOutboxEntry e;
        e.EntityType = r.GetString(0);
        e.EntityId = r.GetString(1);
        // A throw here or in the reads below leaves the method at once, and the entries gathered
        // so far are discarded with it.
        e.Operation = ParseSyncOperation(r.GetString(2));
        e.HlcTimestamp = r.GetInt64(3);
        e.UpdatedBy = ReadGuid(r, 4);
        e.CreatedAt = ReadDateTimeOffset(r, 5);
        // A NULL payload leaves the pointer unset, while a stored blob of zero bytes gives a
        // pointer to an empty vector. Copies of the entry share the bytes, which are const for
        // that reason.
        if (Bytes payload = ReadNullableBlob(r, 6))
            e.Payload = std::make_shared<const std::vector<std::uint8_t>>(std::move(*payload));
        entries.push_back(std::move(e));
    }
    return entries;
}

// Matches on the clock value as well as the key. If an entry was pushed at clock 100 and the row
// has since been restamped 120, the test 120 <= 100 fails and the newer change waits for the next
// push.
void SqliteRidedorudureRepository::RemoveOutboxEntries(std::span<const PushedOutboxKey> pushed,
                                                       std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed: all or none of the call
    for (const PushedOutboxKey& k : pushed) {
        // Built anew for each key, so one entry's clock value never carries over to the next
        // statement.
        db::Params p = KeyParams(k.EntityType, k.EntityId);
        p.emplace_back(std::string(kHlcParam), static_cast<long long>(k.HlcTimestamp));
        Exec(*c, &tx, stop, kRemovePushedEntry, p);
    }
    tx.Commit(stop);
}

// No value means that no state row exists for this key. The result repeats the caller's type and
// id, and just the clock value and the updating id come from the row.
std::optional<SyncStateEntry> SqliteRidedorudureRepository::GetSyncState(std::string_view entityType,
                                                                         std::string_view entityId,
                                                                         std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Reader r = c->Query(kReadState, KeyParams(entityType, entityId), stop);
    if (!r.Next(stop)) return std::nullopt;
    return SyncStateEntry{std::string(entityType), std::string(entityId), r.GetInt64(0), ReadGuid(r, 1)};
}

// Same shape as GetSyncState, but against the tombstones: no value means no recorded deletion for
// the key, and the id read is that of the deleter.
std::optional<SyncTombstoneEntry> SqliteRidedorudureRepository::GetSyncTombstone(std::string_view entityType,
                                                                                 std::string_view entityId,
                                                                                 std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Reader r = c->Query(kReadTombstone, KeyParams(entityType, entityId), stop);
    if (!r.Next(stop)) return std::nullopt;
    return SyncTombstoneEntry{std::string(entityType), std::string(entityId), r.GetInt64(0), ReadGuid(r, 1)};
}

// One query covers all keys, which spares a caller that compares many entities a GetSyncState call
// for each.
HlcMap SqliteRidedorudureRepository::GetAllSyncStateHlcs(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    return ReadHlcMap(*c, kReadStateHlcs, stop);
}

HlcMap SqliteRidedorudureRepository::GetAllSyncTombstoneHlcs(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    return ReadHlcMap(*c, kReadTombstoneHlcs, stop);
}

// The statement has no ORDER BY, so callers must not rely on the order of the list.
std::vector<SyncTombstoneEntry> SqliteRidedorudureRepository::GetTombstones(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    std::vector<SyncTombstoneEntry> list;
    db::Reader r = c->Query(kReadTombstones, {}, stop);
    while (r.Next(stop)) list.push_back({r.GetString(0), r.GetString(1), r.GetInt64(2), ReadGuid(r, 3)});
    return list;
}

// A scope without a row and a scope whose stored cursor is 0 look the same to the caller.
std::int64_t SqliteRidedorudureRepository::GetSyncCursor(std::string_view scope, std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Value v = c->Scalar(kReadCursor, {{"@Scope", std::string(scope)}}, stop);
    return v.IsInteger() ? v.AsInteger() : 0;  // no row, NULL, a real or a text: 0, never converted
}

// A single statement is atomic in SQLite by itself, so no transaction is opened. The value is
// written without comparing it to the stored one, so a smaller value moves the cursor back.
void SqliteRidedorudureRepository::SetSyncCursor(std::string_view scope, std::int64_t value, std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    c->Execute(kWriteCursor, {{"@Scope", std::string(scope)}, {"@Cursor", static_cast<long long>(value)}}, stop);
}

}  // namespace tavrel::core::storage

// The change log: local stamps, the stamping switch, the sync engine's reads and writes of the
// change-tracking tables and the record of an applied remote change. The change-tracking tables are
// referenced by nothing, so replacing a row there deletes nothing else. Every read fails as a whole on a
// malformed stored value.
#include "core/storage/change_log.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "core/storage/statement_cache.h"
#include "core/storage/value_text.h"

namespace tavrel::core::storage {
namespace {
// These names must match the placeholders in the statement texts below letter for letter, because
// SQLite binds by name here and the compiler cannot check the two against each other.
inline constexpr std::string_view kEntityTypeParam = "@EntityType";
inline constexpr std::string_view kEntityIdParam = "@EntityId";
inline constexpr std::string_view kHlcParam = "@HlcTimestamp";
inline constexpr std::string_view kActorParam = "@Actor";

// First statement of the local upsert stamp and of the remote upsert.
inline constexpr std::string_view kRemoveTombstone =
    R"(DELETE FROM "sync_tombstone" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
// First statement of the local delete stamp and of the remote delete.
inline constexpr std::string_view kRemoveState =
    R"(DELETE FROM "sync_state" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
// Last statement of both remote applies: the key's pending change is superseded by the remote one.
inline constexpr std::string_view kRemoveOutboxEntry =
    R"(DELETE FROM "sync_outbox" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";

// Both views are copied into owned strings, so the list does not depend on the caller's text
// staying alive. Every statement that addresses one key starts from this list.
inline db::Params KeyParams(std::string_view entityType, std::string_view entityId) {
    return {{std::string(kEntityTypeParam), std::string(entityType)},
            {std::string(kEntityIdParam), std::string(entityId)}};
}

// The key, the clock value and the actor text, in this order.
inline db::Params RecordParams(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                               std::string actorText) {
    // The local stamps rely on getting a plain list back: they append further parameters to it and
    // bind it a second time for the outbox.
    db::Params p = KeyParams(entityType, entityId);
    p.emplace_back(std::string(kHlcParam), static_cast<long long>(hlc));
    p.emplace_back(std::string(kActorParam), std::move(actorText));
    return p;
}

// OR REPLACE makes a repeated stamp of the same key overwrite the earlier row instead of failing
// on it.
constexpr std::string_view kWriteState =
    R"(INSERT OR REPLACE INTO "sync_state" ("EntityType", "EntityId", "HlcTimestamp", "UpdatedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";
constexpr std::string_view kWriteTombstone =
    R"(INSERT OR REPLACE INTO "sync_tombstone" ("EntityType", "EntityId", "HlcTimestamp", "DeletedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";
// One pending entry per key: a later stamp replaces the earlier entry whatever its operation.
constexpr std::string_view kQueueUpsert =
    R"(INSERT OR REPLACE INTO "sync_outbox" )"
    R"(("EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload") )"
    R"(VALUES (@EntityType, @EntityId, 'Upsert', @HlcTimestamp, @Actor, @CreatedAt, @Payload))";
// The operation and the NULL payload are written into the text, so a delete binds no @Payload.
// ReadOutboxEntry later leaves the Payload of such an entry unset.
constexpr std::string_view kQueueDelete =
    R"(INSERT OR REPLACE INTO "sync_outbox" )"
    R"(("EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload") )"
    R"(VALUES (@EntityType, @EntityId, 'Delete', @HlcTimestamp, @Actor, @CreatedAt, NULL))";

constexpr std::string_view kCreatedAtParam = "@CreatedAt";
constexpr std::string_view kPayloadParam = "@Payload";

// Statements of the remote applies alone (the local stamps write their records with texts of their own).
constexpr std::string_view kRemoteWriteState =
    R"(REPLACE INTO "sync_state" ("EntityType", "EntityId", "HlcTimestamp", "UpdatedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";
// In SQLite, REPLACE is another spelling of INSERT OR REPLACE, so this has the same effect as
// kWriteTombstone.
constexpr std::string_view kRemoteWriteTombstone =
    R"(REPLACE INTO "sync_tombstone" ("EntityType", "EntityId", "HlcTimestamp", "DeletedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";

// Entries come out with the oldest clock value first. The column order is a contract with
// ReadOutboxEntry, which reads by position.
constexpr std::string_view kReadOutbox =
    R"(SELECT "EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload" )"
    R"(FROM "sync_outbox" ORDER BY "HlcTimestamp")";
// Only the entry that was pushed, or an older one: an entry stamped after the push read the outbox carries a
// greater clock value and stays queued.
constexpr std::string_view kRemovePushedEntry =
    R"(DELETE FROM "sync_outbox" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId )"
    R"(AND "HlcTimestamp" <= @HlcTimestamp)";
// GetSyncState reads these two columns by position. The key is not selected, because the caller
// already has it.
constexpr std::string_view kReadState =
    R"(SELECT "HlcTimestamp", "UpdatedBy" FROM "sync_state" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
constexpr std::string_view kReadTombstone = R"(SELECT "HlcTimestamp", "DeletedBy" FROM "sync_tombstone" )"
                                            R"(WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
constexpr std::string_view kReadStateHlcs =
    R"(SELECT "EntityType", "EntityId", "HlcTimestamp" FROM "sync_state")";
// With two arguments, SQLite's max is a scalar function that gives NULL as soon as one argument is
// NULL, so each side needs its own coalesce. A key with state 40 and no tombstone gives max(40, 0)
// = 40; without the coalesce it would give NULL, which ReadLocalHlc turns into 0. A key with
// neither record gives 0.
constexpr std::string_view kReadLocalHlc =
    R"(SELECT max(coalesce((SELECT "HlcTimestamp" FROM "sync_state" )"
    R"(WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId), 0), )"
    R"(coalesce((SELECT "HlcTimestamp" FROM "sync_tombstone" )"
    R"(WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId), 0)))";
// The columns must stay in the same order as in kReadOutbox, since one function reads the rows of
// both.
constexpr std::string_view kReadOutboxEntry =
    R"(SELECT "EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload" )"
    R"(FROM "sync_outbox" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
constexpr std::string_view kReadTombstoneHlcs =
    R"(SELECT "EntityType", "EntityId", "HlcTimestamp" FROM "sync_tombstone")";
constexpr std::string_view kReadTombstones =
    R"(SELECT "EntityType", "EntityId", "HlcTimestamp", "DeletedBy" FROM "sync_tombstone")";
constexpr std::string_view kReadCursor = R"(SELECT "Cursor" FROM "sync_cursor" WHERE "Scope" = @Scope)";
constexpr std::string_view kWriteCursor =
    R"(INSERT OR REPLACE INTO "sync_cursor" ("Scope", "Cursor") VALUES (@Scope, @Cursor))";

// Turns the current row into an entry, so the caller must have advanced the reader with a
// successful Next. Positions 0 to 6 follow the select lists of kReadOutbox and kReadOutboxEntry; a
// column added to one of them has to be added to the other and here.
SyncOutboxEntry ReadOutboxEntry(db::Reader& r) {
    SyncOutboxEntry e;
    e.EntityType = r.GetString(0);
    e.EntityId = r.GetString(1);
    e.Operation = ParseSyncOperation(r.GetString(2));
    e.HlcTimestamp = r.GetInt64(3);
    e.UpdatedBy = ReadGuid(r, 4);
    e.CreatedAt = ReadDateTimeOffset(r, 5);
    // The bytes are moved into a shared, constant buffer, so copies of the entry share one
    // payload. A NULL column leaves the pointer empty, which is how a delete, or an upsert stamped
    // without an entity, shows.
    if (Bytes payload = ReadNullableBlob(r, 6))
        e.Payload = std::make_shared<const std::vector<std::uint8_t>>(std::move(*payload));
    return e;
}

// Takes an open connection rather than opening one, so that ApplyRemote can read the value inside
// its own transaction, while GetLocalHlc uses it on its own.
std::int64_t ReadLocalHlc(db::Connection& c, std::string_view entityType, std::string_view entityId,
                          std::stop_token stop) {
    db::Value v = c.Scalar(kReadLocalHlc, KeyParams(entityType, entityId), stop);
    return v.IsInteger() ? v.AsInteger() : 0;
}

// The statement passed in must select the entity type, the entity id and the clock value in this
// order.
HlcMap ReadHlcMap(db::Connection& c, std::string_view sql, std::stop_token stop) {
    HlcMap map;
    db::Reader r = c.Query(sql, {}, stop);
    while (r.Next(stop)) map[ChangeKey{r.GetString(0), r.GetString(1)}] = r.GetInt64(2);  // a later row wins
    return map;
}

}  // namespace

// Runs one statement and drops its row count. The transaction pointer is used only for the check
// below: the stamps pass null because the transaction, if there is one, belongs to their caller.
void ChangeLog::Exec(db::Connection& connection, const db::Transaction* transaction, std::stop_token stop,
                     std::string_view sql, const db::Params& parameters) {
    // Once a transaction has ended, SQLite would commit each further statement by itself, so part
    // of a group could stay behind. Throwing first prevents that.
    if (transaction && !transaction->IsActive())
        throw InvalidOperationError("The transaction is no longer active.");
    // The statement is reset when it goes out of scope, on every path, before an error reaches the caller.
    CachedStatement statement(connection, sql, parameters, stop);
    statement->Execute(stop);  // the count of changed rows is not used
}

// Records a local save in three steps: drop the key's tombstone, write its state, queue it for
// sending. It opens no transaction, so the steps hold together only if the caller has one open on
// this connection, as RecordLocalUpsert does.
void ChangeLog::StampUpsert(db::Connection& connection, std::string_view entityType,
                            std::string_view entityId, const Guid& actor, std::stop_token stop,
                            changes::EntityRef entity) {
    // Checked before the clock is asked, so a suppressed stamp uses up no clock value and writes
    // nothing.
    if (IsStampingSuppressed()) return;
    // One clock value serves both the state row and the outbox entry. Two calls to Next would give
    // them different values, and the outbox entry would no longer match the state it announces.
    const std::int64_t hlc = database_.Hlc().Next();
    std::string actorText = ToText(actor);
    std::string createdAt = ToText(database_.WallClock().UtcNow());
    // Serialised before any statement runs, so a payload that cannot be written leaves nothing behind.
    db::Value payload =
        entity.HasValue() ? db::Value(changes::SyncJson::SerializeObject(entity)) : db::Value(db::Null);

    // Removing the tombstone together with writing the state keeps a key from having both records,
    // so it counts as either present or deleted.
    Exec(connection, nullptr, stop, kRemoveTombstone, KeyParams(entityType, entityId));
    db::Params record = RecordParams(entityType, entityId, hlc, std::move(actorText));
    Exec(connection, nullptr, stop, kWriteState, record);
    // The list is extended only now because kWriteState names four parameters, while kQueueUpsert
    // names these two as well.
    record.emplace_back(std::string(kCreatedAtParam), std::move(createdAt));
    record.emplace_back(std::string(kPayloadParam), std::move(payload));
    Exec(connection, nullptr, stop, kQueueUpsert, record);
}

// The mirror of StampUpsert: the state row goes, a tombstone takes its place and a delete is
// queued under the same clock value. It needs the caller's transaction in the same way.
void ChangeLog::StampDelete(db::Connection& connection, std::string_view entityType,
                            std::string_view entityId, const Guid& actor, std::stop_token stop) {
    if (IsStampingSuppressed()) return;
    const std::int64_t hlc = database_.Hlc().Next();
    std::string actorText = ToText(actor);
    std::string createdAt = ToText(database_.WallClock().UtcNow());

    Exec(connection, nullptr, stop, kRemoveState, KeyParams(entityType, entityId));
    db::Params record = RecordParams(entityType, entityId, hlc, std::move(actorText));
    Exec(connection, nullptr, stop, kWriteTombstone, record);
    // Only the creation time is added, as kQueueDelete has no payload parameter.
    record.emplace_back(std::string(kCreatedAtParam), std::move(createdAt));
    Exec(connection, nullptr, stop, kQueueDelete, record);
}

// Stamps an upsert in a transaction of its own, for callers without an open one. On a thread with
// stamping suppressed, the transaction commits without having written anything.
void ChangeLog::RecordLocalUpsert(std::string_view entityType, std::string_view entityId, const Guid& actor,
                                  changes::EntityRef entity, std::stop_token stop) {
    // The connection is declared before the transaction, so it is destroyed after it. A rollback
    // in the transaction's destructor therefore still has its connection.
    GatedSqliteConnection c = database_.Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed
    StampUpsert(*c, entityType, entityId, actor, stop, entity);
    tx.Commit(stop);
}

void ChangeLog::RecordLocalDelete(std::string_view entityType, std::string_view entityId, const Guid& actor,
                                  std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Transaction tx(*c, stop);
    StampDelete(*c, entityType, entityId, actor, stop);
    tx.Commit(stop);
}

// Feeds the same clock from which the local stamps take their values, without touching any table.
void ChangeLog::ObserveRemoteHlc(std::int64_t hlc) { database_.Hlc().ObserveRemote(hlc); }

// The common body of the four remote applies. removeSql deletes the opposite record and writeSql
// writes the new one, so the caller must pass a matching pair: tombstone removal with a state
// write, or state removal with a tombstone write. Without expectedLocal no comparison is made, and
// the call either returns true or throws.
bool ChangeLog::ApplyRemote(std::string_view removeSql, std::string_view writeSql,
                            std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                            const Guid& actor, std::optional<std::int64_t> expectedLocal, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed
    // The comparison runs inside the transaction that writes, so the value checked is the one the
    // writes replace.
    if (expectedLocal) {
        const std::int64_t local = ReadLocalHlc(*c, entityType, entityId, stop);
        // Refuses when the key has changed since the caller looked, or when the remote change is
        // not newer; a tie keeps the local record. With expectedLocal 50 and hlc 70, a local value
        // of 50 is applied and a local value of 60 is refused; with hlc 50, a local 50 is refused
        // too. The early return rolls the transaction back and leaves the clock alone.
        if (local != *expectedLocal || local >= hlc) return false;
    }
    const db::Params key = KeyParams(entityType, entityId);
    Exec(*c, &tx, stop, removeSql, key);
    // The remote change keeps its own clock value and actor rather than getting a new local stamp.
    // A later GetLocalHlc for the key gives this value.
    Exec(*c, &tx, stop, writeSql, RecordParams(entityType, entityId, hlc, ToText(actor)));
    // Unlike kRemovePushedEntry, this removes the pending entry whatever its clock value.
    Exec(*c, &tx, stop, kRemoveOutboxEntry, key);
    tx.Commit(stop);
    // Only after the commit, and while the gate is still held.
    database_.Hlc().ObserveRemote(hlc);
    return true;
}

// The result is ignored because, without an expected value, ApplyRemote has no path that returns
// false.
void ChangeLog::ApplyRemoteUpsert(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                                  const Guid& actor, std::stop_token stop) {
    ApplyRemote(kRemoveTombstone, kRemoteWriteState, entityType, entityId, hlc, actor, std::nullopt, stop);
}

void ChangeLog::ApplyRemoteDelete(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                                  const Guid& actor, std::stop_token stop) {
    ApplyRemote(kRemoveState, kRemoteWriteTombstone, entityType, entityId, hlc, actor, std::nullopt, stop);
}

// expectedLocal is the value GetLocalHlc gave when the caller made its decision; for a key with no
// record that is 0, so a first remote change with hlc 5 passes, since 0 equals 0 and is below 5.
// False means nothing was written and the caller has to look at the key again.
bool ChangeLog::TryApplyRemoteUpsert(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                                     const Guid& actor, std::int64_t expectedLocal, std::stop_token stop) {
    return ApplyRemote(kRemoveTombstone, kRemoteWriteState, entityType, entityId, hlc, actor, expectedLocal,
                       stop);
}

// The expected value covers tombstones as well as states, so a delete is also refused when the key
// already has a tombstone with an equal or greater clock value.
bool ChangeLog::TryApplyRemoteDelete(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                                     const Guid& actor, std::int64_t expectedLocal, std::stop_token stop) {
    return ApplyRemote(kRemoveState, kRemoteWriteTombstone, entityType, entityId, hlc, actor, expectedLocal,
                       stop);
}

// The larger of the state's and the tombstone's clock values, or 0 when the key has neither. The
// outbox is not consulted.
std::int64_t ChangeLog::GetLocalHlc(std::string_view entityType, std::string_view entityId,
                                    std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    return ReadLocalHlc(*c, entityType, entityId, stop);
}

std::optional<SyncOutboxEntry> ChangeLog::GetOutboxEntry(std::string_view entityType, std::string_view entityId,
                                                         std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    // The reader is declared after the connection and so is destroyed first, which ends the
    // statement before the connection is given up.
    db::Reader r = c->Query(kReadOutboxEntry, KeyParams(entityType, entityId), stop);
    if (!r.Next(stop)) return std::nullopt;
    return ReadOutboxEntry(r);
}

// The greatest clock value in the three change-tracking tables, or 0 when they are all empty. The
// outbox is included besides the two record tables.
std::int64_t ChangeLog::ReadMaxHlc(db::Connection& connection, std::stop_token stop) {
    // The text is built on the first call and reused; C++ makes the initialisation of a local
    // static safe when several threads arrive at once.
    static const std::string sql = [] {
        std::string s = "SELECT max(m) FROM (";
        const std::string_view tables[] = {kSyncStateTable, kSyncTombstoneTable, kSyncOutboxTable};
        // Each table gives one row, NULL when it is empty. The outer max is the aggregate form,
        // which skips NULLs, so no coalesce is needed: 30, NULL and 45 give 45. Three NULLs give
        // NULL, which the last line of the method turns into 0.
        for (std::size_t i = 0; i < 3; ++i)
            s += (i ? " UNION ALL " : "") + std::string("SELECT max(\"HlcTimestamp\") AS m FROM ") +
                 db::QuoteIdentifier(tables[i]);
        return s + ")";
    }();
    db::Value v = connection.Scalar(sql, {}, stop);
    return v.IsInteger() ? v.AsInteger() : 0;
}

// ---- Stamping switch ----

ChangeLog::StampSuppression ChangeLog::SuppressSyncStamping() {
    // Suppression belongs to the calling thread alone; other threads go on stamping. The guard
    // remembers this thread's id, so it lifts the right entry even if it is destroyed on another
    // thread.
    std::thread::id self = std::this_thread::get_id();
    SetSuppressed(self, true);
    return StampSuppression(this, self);
}

// Looks for the calling thread in the shared list, under the mutex because other threads may be
// adding or removing themselves at that moment.
bool ChangeLog::IsStampingSuppressed() const {
    std::lock_guard lock(suppressionMutex_);
    return std::find(suppressed_.begin(), suppressed_.end(), std::this_thread::get_id()) != suppressed_.end();
}

// A thread is listed at most once and no count is kept, so guards do not nest: the end of the
// first one lifts the suppression for its thread. Setting a state that already holds does nothing.
void ChangeLog::SetSuppressed(std::thread::id thread, bool suppressed) {
    std::lock_guard lock(suppressionMutex_);
    auto it = std::find(suppressed_.begin(), suppressed_.end(), thread);
    if (suppressed && it == suppressed_.end()) suppressed_.push_back(thread);
    if (!suppressed && it != suppressed_.end()) suppressed_.erase(it);
}

// The source loses its owner, so of all the guards a suppression was moved through, only the last
// one lifts it.
ChangeLog::StampSuppression::StampSuppression(StampSuppression&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), thread_(other.thread_) {}

ChangeLog::StampSuppression::~StampSuppression() {
    // The owner is a plain pointer, so the ChangeLog has to outlive its guards.
    if (owner_) owner_->SetSuppressed(thread_, false);
}

// ---- The sync engine's reads and writes ----

std::vector<SyncOutboxEntry> ChangeLog::GetSyncOutbox(std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    std::vector<SyncOutboxEntry> entries;
    db::Reader r = c->Query(kReadOutbox, {}, stop);
    while (r.Next(stop)) entries.push_back(ReadOutboxEntry(r));
    return entries;
}

// Clears what the engine has sent, by key and by the clock value it had read. If an entry was read
// at 70 and the key was saved again at 90 meanwhile, the delete asks for values up to 70, matches
// nothing, and the newer entry waits for the next push.
void ChangeLog::RemoveOutboxEntries(std::span<const PushedOutboxKey> pushed, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed: all or none of the call
    for (const PushedOutboxKey& k : pushed) {
        db::Params p = KeyParams(k.EntityType, k.EntityId);
        p.emplace_back(std::string(kHlcParam), static_cast<long long>(k.HlcTimestamp));
        Exec(*c, &tx, stop, kRemovePushedEntry, p);
    }
    tx.Commit(stop);
}

// Gives no value when the key has no state row, which is also the case after a delete. The key in
// the result is the caller's own, not read back.
std::optional<SyncStateEntry> ChangeLog::GetSyncState(std::string_view entityType, std::string_view entityId,
                                                      std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Reader r = c->Query(kReadState, KeyParams(entityType, entityId), stop);
    if (!r.Next(stop)) return std::nullopt;
    return SyncStateEntry{std::string(entityType), std::string(entityId), r.GetInt64(0), ReadGuid(r, 1)};
}

// The counterpart of GetSyncState for deleted keys; an upsert of the key, local or remote, removes
// what it would find.
std::optional<SyncTombstoneEntry> ChangeLog::GetSyncTombstone(std::string_view entityType,
                                                              std::string_view entityId,
                                                              std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Reader r = c->Query(kReadTombstone, KeyParams(entityType, entityId), stop);
    if (!r.Next(stop)) return std::nullopt;
    return SyncTombstoneEntry{std::string(entityType), std::string(entityId), r.GetInt64(0), ReadGuid(r, 1)};
}

// Loads the clock values of all states in one query, so that a caller comparing many keys need not
// ask for them one by one. Keys whose last change was a delete are found in
// GetAllSyncTombstoneHlcs instead.
HlcMap ChangeLog::GetAllSyncStateHlcs(std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    return ReadHlcMap(*c, kReadStateHlcs, stop);
}

HlcMap ChangeLog::GetAllSyncTombstoneHlcs(std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    return ReadHlcMap(*c, kReadTombstoneHlcs, stop);
}

// The statement has no ORDER BY, so callers must not count on any order.
std::vector<SyncTombstoneEntry> ChangeLog::GetTombstones(std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    std::vector<SyncTombstoneEntry> list;
    db::Reader r = c->Query(kReadTombstones, {}, stop);
    while (r.Next(stop)) list.push_back({r.GetString(0), r.GetString(1), r.GetInt64(2), ReadGuid(r, 3)});
    return list;
}

// Since 0 stands for a scope without a cursor, a stored 0 and a missing one look the same to the
// caller.
std::int64_t ChangeLog::GetSyncCursor(std::string_view scope, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Value v = c->Scalar(kReadCursor, {{"@Scope", std::string(scope)}}, stop);
    return v.IsInteger() ? v.AsInteger() : 0;  // no row, NULL, a real or a text: 0, never converted
}

// Replaces the scope's cursor without comparing it to the old value, so it can also be set back. A
// single statement is atomic in SQLite, hence no explicit transaction.
void ChangeLog::SetSyncCursor(std::string_view scope, std::int64_t value, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    c->Execute(kWriteCursor, {{"@Scope", std::string(scope)}, {"@Cursor", static_cast<long long>(value)}},
               stop);
}

}  // namespace tavrel::core::storage

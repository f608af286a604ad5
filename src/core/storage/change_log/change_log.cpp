// The change log: local stamps, the stamping switch, the sync engine's reads and writes of the
// change-tracking tables and the record of an applied remote change. The change-tracking tables are
// referenced by nothing, so replacing a row there deletes nothing else. A row is replaced by a delete and a
// plain insert, not INSERT OR REPLACE: inside a transaction the engine keeps an encrypted copy of every page
// that a statement able to fail halfway changes, and neither of these can. Every read fails as a whole on a
// malformed stored value.
#include "core/storage/change_log/change_log.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/database/database.h"
#include "core/storage/database/statement_cache.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {
// The placeholders in the SQL below must spell these names exactly, since the values are bound by
// name and not by position.
inline constexpr std::string_view kEntityTypeParam = "@EntityType";
inline constexpr std::string_view kEntityIdParam = "@EntityId";
inline constexpr std::string_view kHlcParam = "@HlcTimestamp";
inline constexpr std::string_view kActorParam = "@Actor";

// Deleting a key that has no row is no error and changes nothing, so this and the two deletes
// below run without a check that the row exists.
const SlottedSql kRemoveTombstone{std::string(
    R"(DELETE FROM "sync_tombstone" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)")};
const SlottedSql kRemoveState{
    std::string(R"(DELETE FROM "sync_state" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)")};
const SlottedSql kRemoveOutboxEntry{
    std::string(R"(DELETE FROM "sync_outbox" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)")};

// Both texts are copied into the pairs, so the result stays valid after the caller's views have
// gone.
inline db::Params KeyParams(std::string_view entityType, std::string_view entityId) {
    return {{std::string(kEntityTypeParam), std::string(entityType)},
            {std::string(kEntityIdParam), std::string(entityId)}};
}

// The key, the clock value and the actor text, in this order.
inline db::Params RecordParams(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                               std::string actorText) {
    db::Params p = KeyParams(entityType, entityId);
    // std::int64_t is long on some platforms and long long on others; the cast gives the bound
    // value the same type on all of them.
    p.emplace_back(std::string(kHlcParam), static_cast<long long>(hlc));
    p.emplace_back(std::string(kActorParam), std::move(actorText));
    return p;
}

// @Actor fills "UpdatedBy" here and "DeletedBy" in the tombstone insert. With that one name, the
// pairs from RecordParams fit both statements, and ApplyRemote can pick either table with the same
// record.
const SlottedSql kWriteState{
    std::string(R"(INSERT INTO "sync_state" ("EntityType", "EntityId", "HlcTimestamp", "UpdatedBy") )"
                R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))")};
const SlottedSql kWriteTombstone{
    std::string(R"(INSERT INTO "sync_tombstone" ("EntityType", "EntityId", "HlcTimestamp", "DeletedBy") )"
                R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))")};
// One pending entry per key: a later stamp replaces the earlier entry whatever its operation.
const SlottedSql kQueueUpsert{std::string(
    R"(INSERT INTO "sync_outbox" )"
    R"(("EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload") )"
    R"(VALUES (@EntityType, @EntityId, 'Upsert', @HlcTimestamp, @Actor, @CreatedAt, @Payload))")};
// Operation and payload are literals, so a delete entry needs one pair more than the record,
// @CreatedAt, while the upsert entry above also needs @Payload.
const SlottedSql kQueueDelete{std::string(
    R"(INSERT INTO "sync_outbox" )"
    R"(("EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload") )"
    R"(VALUES (@EntityType, @EntityId, 'Delete', @HlcTimestamp, @Actor, @CreatedAt, NULL))")};

// The state and tombstone inserts have no placeholder for these two, so the stamps add them to the
// record after those inserts have run.
constexpr std::string_view kCreatedAtParam = "@CreatedAt";
constexpr std::string_view kPayloadParam = "@Payload";

// ReadOutboxEntry reads the columns by index, so this list and the one in kReadOutboxEntry must
// keep the same seven columns in the same order. Entries with equal clock values come in no fixed
// order.
const SlottedSql kReadOutbox{std::string(
    R"(SELECT "EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload" )"
    R"(FROM "sync_outbox" ORDER BY "HlcTimestamp")")};
// Only the entry that was pushed, or an older one: an entry stamped after the push read the outbox carries a
// greater clock value and stays queued.
const SlottedSql kRemovePushedEntry{
    std::string(R"(DELETE FROM "sync_outbox" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId )"
                R"(AND "HlcTimestamp" <= @HlcTimestamp)")};
const SlottedSql kReadState{std::string(
    R"(SELECT "HlcTimestamp", "UpdatedBy" FROM "sync_state" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)")};
const SlottedSql kReadTombstone{
    std::string(R"(SELECT "HlcTimestamp", "DeletedBy" FROM "sync_tombstone" )"
                R"(WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)")};
// ReadHlcMap expects type, id and clock value in this order, here and in kReadTombstoneHlcs.
const SlottedSql kReadStateHlcs{
    std::string(R"(SELECT "EntityType", "EntityId", "HlcTimestamp" FROM "sync_state")")};
// SQLite's max() with two arguments gives NULL as soon as one of them is NULL, so each missing
// record is turned into 0 first. With a state at 50 and no tombstone this is max(50, 0) = 50;
// without coalesce it would be NULL, which ReadInteger reports as 0.
const SlottedSql kReadLocalHlc{
    std::string(R"(SELECT max(coalesce((SELECT "HlcTimestamp" FROM "sync_state" )"
                R"(WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId), 0), )"
                R"(coalesce((SELECT "HlcTimestamp" FROM "sync_tombstone" )"
                R"(WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId), 0)))")};
// Two scalar subqueries without an outer FROM give exactly one row for any key, with NULL in the
// column of a missing record. So "no record" can be told from a stored 0, which kReadLocalHlc
// cannot do. The numbered placeholders occur twice each but are bound once.
const SlottedSql kReadKeyHlcs{
    std::string(R"(SELECT (SELECT "HlcTimestamp" FROM "sync_state" )"
                R"(WHERE "EntityType" = ?1 AND "EntityId" = ?2), )"
                R"((SELECT "HlcTimestamp" FROM "sync_tombstone" )"
                R"(WHERE "EntityType" = ?1 AND "EntityId" = ?2))")};
const SlottedSql kReadOutboxEntry{std::string(
    R"(SELECT "EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload" )"
    R"(FROM "sync_outbox" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)")};
const SlottedSql kReadTombstoneHlcs{
    std::string(R"(SELECT "EntityType", "EntityId", "HlcTimestamp" FROM "sync_tombstone")")};
const SlottedSql kReadTombstones{
    std::string(R"(SELECT "EntityType", "EntityId", "HlcTimestamp", "DeletedBy" FROM "sync_tombstone")")};
const SlottedSql kReadCursor{std::string(R"(SELECT "Cursor" FROM "sync_cursor" WHERE "Scope" = @Scope)")};
// OR REPLACE acts through a uniqueness constraint that covers "Scope"; without one, each write
// would add a row instead of replacing the scope's old one.
const SlottedSql kWriteCursor{
    std::string(R"(INSERT OR REPLACE INTO "sync_cursor" ("Scope", "Cursor") VALUES (@Scope, @Cursor))")};

// The reader must stand on a row, so callers come here after Next has returned true. The values
// are copied out, and the entry outlives the statement.
SyncOutboxEntry ReadOutboxEntry(db::Reader& r) {
    SyncOutboxEntry e;
    e.EntityType = r.GetString(0);
    e.EntityId = r.GetString(1);
    // The text is one of the two literals that the queue statements write, 'Upsert' or 'Delete'; a
    // change to either has to be made in the parser as well.
    e.Operation = ParseSyncOperation(r.GetString(2));
    e.HlcTimestamp = r.GetInt64(3);
    e.UpdatedBy = ReadGuid(r, 4);
    e.CreatedAt = ReadDateTimeOffset(r, 5);
    // A NULL payload, as in every delete entry queued here, leaves the field at its default.
    // Otherwise the bytes are moved into a shared constant buffer, so copying an entry does not
    // copy its payload.
    if (Bytes payload = ReadNullableBlob(r, 6))
        e.Payload = std::make_shared<const std::vector<std::uint8_t>>(std::move(*payload));
    return e;
}

// The integer of the first column of the first row, 0 when there is none or it holds no integer.
std::int64_t ReadInteger(db::Connection& c, const SlottedSql& sql, const db::Params& params,
                         std::stop_token stop) {
    // The kind is checked before the value is fetched, since SQLite would otherwise convert: a
    // stored text '12' gives 0 here, not 12. NULL gives 0 in the same way.
    CachedStatement r(c, sql, params, stop);
    if (!r->Next(stop) || r->ColumnKind(0) != db::ValueKind::Integer) return 0;
    return r->GetInt64(0);
}

std::int64_t ReadLocalHlc(db::Connection& c, std::string_view entityType, std::string_view entityId,
                          std::stop_token stop) {
    // Each name occurs twice in the statement, but SQLite treats equal names as one parameter, so
    // two pairs fill all four places.
    return ReadInteger(c, kReadLocalHlc, KeyParams(entityType, entityId), stop);
}

HlcMap ReadHlcMap(db::Connection& c, const SlottedSql& sql, std::stop_token stop) {
    HlcMap map;
    CachedStatement r(c, sql, {}, stop);
    while (r->Next(stop))
        map[ChangeKey{r->GetString(0), r->GetString(1)}] = r->GetInt64(2);  // a later row wins
    return map;
}

// The reads of one call in one read transaction, not each statement in one of its own (which costs a
// read lock of the log each), unless the connection has a transaction open already. Takes no write lock.
class ReadTransaction {
public:
    // SQLite refuses a BEGIN inside an open transaction, hence the test first. A plain BEGIN is
    // deferred: it locks nothing until the first read, and the reads after that see the same state
    // of the database. If BEGIN throws, the destructor does not run, so no ROLLBACK is sent for a
    // transaction that was never opened.
    ReadTransaction(db::Connection& connection, std::stop_token stop)
        : connection_(connection), own_(!connection.InTransaction()) {
        if (own_) connection_.Execute("BEGIN", {}, stop);
    }
    // A transaction that was already open belongs to the caller and is left alone. An exception
    // must not leave a destructor, which would end the program, so a failed ROLLBACK is swallowed.
    // No stop token is passed, so a cancelled read still closes its transaction.
    ~ReadTransaction() {
        if (!own_) return;
        try {
            connection_.Execute("ROLLBACK");  // it changed nothing
        } catch (...) {
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    // Held by reference, so the connection must outlive this object.
    db::Connection& connection_;
    bool own_;
};

// Text is a SlottedSql for the fixed statements above and a string_view for the free SQL that Exec
// passes on. The transaction is used for the check alone; the statement goes to the connection, so
// a null pointer means "no check", not "no transaction".
template <class Text>
void Run(db::Connection& connection, const db::Transaction* transaction, std::stop_token stop,
         const Text& sql, const db::Params& parameters) {
    if (transaction && !transaction->IsActive())
        throw InvalidOperationError("The transaction is no longer active.");
    // The statement is reset when it goes out of scope, on every path, before an error reaches the caller.
    CachedStatement statement(connection, sql, parameters, stop);
    statement->Execute(stop);  // the count of changed rows is not used
}

// The key's row of one table replaced by the record.
void Replace(db::Connection& connection, std::stop_token stop, const SlottedSql& remove,
             const SlottedSql& insert, const db::Params& key, const db::Params& record) {
    // Key and record are separate because the delete has placeholders for the key alone. The two
    // statements are not atomic by themselves: a failure of the insert leaves the old row gone
    // unless the caller's transaction is rolled back.
    Run(connection, nullptr, stop, remove, key);
    Run(connection, nullptr, stop, insert, record);
}

}  // namespace

void ChangeLog::Exec(db::Connection& connection, const db::Transaction* transaction, std::stop_token stop,
                     std::string_view sql, const db::Params& parameters) {
    Run(connection, transaction, stop, sql, parameters);
}

void ChangeLog::StampUpsert(db::Connection& connection, std::string_view entityType,
                            std::string_view entityId, const Guid& actor, std::stop_token stop,
                            changes::EntityRef entity) {
    // Tested before the clock is asked, so a suppressed stamp uses up no clock value.
    if (IsStampingSuppressed()) return;
    // The one value goes into both the sync state and the outbox entry, so the two agree on when
    // the change was made.
    const std::int64_t hlc = database_.Hlc().Next();
    std::string actorText = ToText(actor);
    std::string createdAt = ToText(database_.WallClock().UtcNow());
    // Serialised before any statement runs, so a payload that cannot be written leaves nothing behind.
    db::Value payload =
        entity.HasValue() ? db::Value(changes::SyncJson::SerializeObject(entity)) : db::Value(db::Null);

    // The steps leave the key with a state, no tombstone and one outbox entry. They are five
    // statements, and without a transaction open on the connection each would commit alone, so a
    // failure midway could leave a state with nothing queued. RecordLocalUpsert opens a
    // transaction for this reason.
    const db::Params key = KeyParams(entityType, entityId);
    Run(connection, nullptr, stop, kRemoveTombstone, key);
    db::Params record = RecordParams(entityType, entityId, hlc, std::move(actorText));
    Replace(connection, stop, kRemoveState, kWriteState, key, record);
    // The same record now serves the outbox insert, extended by the two values that the state
    // insert could not take.
    record.emplace_back(std::string(kCreatedAtParam), std::move(createdAt));
    record.emplace_back(std::string(kPayloadParam), std::move(payload));
    Replace(connection, stop, kRemoveOutboxEntry, kQueueUpsert, key, record);
}

// The mirror of StampUpsert: the state goes, the tombstone is replaced, and a pending upsert of
// the key gives way to the delete. An entity created and deleted before a push thus leaves one
// 'Delete' entry.
void ChangeLog::StampDelete(db::Connection& connection, std::string_view entityType,
                            std::string_view entityId, const Guid& actor, std::stop_token stop) {
    if (IsStampingSuppressed()) return;
    const std::int64_t hlc = database_.Hlc().Next();
    std::string actorText = ToText(actor);
    std::string createdAt = ToText(database_.WallClock().UtcNow());

    const db::Params key = KeyParams(entityType, entityId);
    Run(connection, nullptr, stop, kRemoveState, key);
    db::Params record = RecordParams(entityType, entityId, hlc, std::move(actorText));
    Replace(connection, stop, kRemoveTombstone, kWriteTombstone, key, record);
    // No payload pair is added, since kQueueDelete has no placeholder for one.
    record.emplace_back(std::string(kCreatedAtParam), std::move(createdAt));
    Replace(connection, stop, kRemoveOutboxEntry, kQueueDelete, key, record);
}

void ChangeLog::RecordLocalUpsert(std::string_view entityType, std::string_view entityId, const Guid& actor,
                                  changes::EntityRef entity, std::stop_token stop) {
    // Declared before the transaction, so it is destroyed after it: a rollback still has its
    // connection. The other methods that open a transaction rely on the same order.
    GatedSqliteConnection c = database_.Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed
    // With stamping suppressed for this thread this writes nothing, and an empty transaction is
    // committed.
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

// Takes effect at once, tied to no transaction, unlike the observation at the end of ApplyRemote.
void ChangeLog::ObserveRemoteHlc(std::int64_t hlc) { database_.Hlc().ObserveRemote(hlc); }

// The stored clock values are not compared with hlc, so the caller must have decided that the
// remote change wins. Example: a key with a state at 40 and an outbox entry at 45 gets a remote
// delete at 50; the state is removed, a tombstone at 50 written and the entry dropped. GetLocalHlc
// then gives 50.
void ChangeLog::ApplyRemote(bool isDelete, std::string_view entityType, std::string_view entityId,
                            std::int64_t hlc, const Guid& actor, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed
    const db::Params key = KeyParams(entityType, entityId);
    Run(*c, nullptr, stop, isDelete ? kRemoveState : kRemoveTombstone, key);
    Replace(*c, stop, isDelete ? kRemoveTombstone : kRemoveState, isDelete ? kWriteTombstone : kWriteState,
            key, RecordParams(entityType, entityId, hlc, ToText(actor)));
    // Dropped whatever its clock value, since the remote record has taken the place of the local
    // change; left queued, that change would still be pushed.
    Run(*c, nullptr, stop, kRemoveOutboxEntry, key);
    tx.Commit(stop);
    // Only once the record is kept (inside a run, when the run commits), and while the gate is still held.
    database_.ObserveRemoteHlcOnCommit(hlc);
}

void ChangeLog::ApplyRemoteUpsert(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                                  const Guid& actor, std::stop_token stop) {
    ApplyRemote(false, entityType, entityId, hlc, actor, stop);
}

void ChangeLog::ApplyRemoteDelete(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                                  const Guid& actor, std::stop_token stop) {
    ApplyRemote(true, entityType, entityId, hlc, actor, stop);
}

std::int64_t ChangeLog::GetLocalHlc(std::string_view entityType, std::string_view entityId,
                                    std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    return ReadLocalHlc(*c, entityType, entityId, stop);
}

std::optional<SyncOutboxEntry> ChangeLog::GetOutboxEntry(std::string_view entityType, std::string_view entityId,
                                                         std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    // Declared after the connection, so the statement is released first. The other reads keep this
    // order too.
    CachedStatement r(*c, kReadOutboxEntry, KeyParams(entityType, entityId), stop);
    if (!r->Next(stop)) return std::nullopt;
    return ReadOutboxEntry(*r);
}

// ---- Stamping switch ----

ChangeLog::StampSuppression ChangeLog::SuppressSyncStamping() {
    std::thread::id self = std::this_thread::get_id();
    // A second guard on the same thread adds nothing to the list, yet its end removes the thread's
    // single entry: stamping resumes while the first guard still exists. Guards of one thread must
    // therefore not be nested.
    SetSuppressed(self, true);
    return StampSuppression(this, self);
}

// The list holds the threads that are suspended now, so a linear search is enough. The lock is
// needed even for this read, because other threads may be adding or removing themselves.
bool ChangeLog::IsStampingSuppressed() const {
    std::lock_guard lock(suppressionMutex_);
    return std::find(suppressed_.begin(), suppressed_.end(), std::this_thread::get_id()) != suppressed_.end();
}

// Repeating a call changes nothing: a thread is in the list at most once, so a single erase is
// enough to resume it.
void ChangeLog::SetSuppressed(std::thread::id thread, bool suppressed) {
    std::lock_guard lock(suppressionMutex_);
    auto it = std::find(suppressed_.begin(), suppressed_.end(), thread);
    if (suppressed && it == suppressed_.end()) suppressed_.push_back(thread);
    if (!suppressed && it != suppressed_.end()) suppressed_.erase(it);
}

// The source loses its owner, so its destructor does nothing and stamping resumes when the last
// holder goes, not when the moved-from guard does.
ChangeLog::StampSuppression::StampSuppression(StampSuppression&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), thread_(other.thread_) {}

// Resumes the thread stored in the guard, not the one running the destructor, so a guard destroyed
// on another thread still frees the right entry. The ChangeLog must outlive its guards.
ChangeLog::StampSuppression::~StampSuppression() {
    if (owner_) owner_->SetSuppressed(thread_, false);
}

// ---- The sync engine's reads and writes ----

std::vector<SyncOutboxEntry> ChangeLog::GetSyncOutbox(std::stop_token stop) {
    // The entries are read into memory in full, so the connection is given back before the caller
    // starts to push them.
    GatedSqliteConnection c = database_.Open(stop);
    std::vector<SyncOutboxEntry> entries;
    CachedStatement r(*c, kReadOutbox, {}, stop);
    while (r->Next(stop)) entries.push_back(ReadOutboxEntry(*r));
    return entries;
}

void ChangeLog::RemoveOutboxEntries(std::span<const PushedOutboxKey> pushed, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed: all or none of the call
    // Example: an entry pushed at 50 is removed if the row still says 50, but kept if a stamp has
    // meanwhile replaced it with one at 60. A key that has no entry left is skipped without an
    // error.
    for (const PushedOutboxKey& k : pushed) {
        db::Params p = KeyParams(k.EntityType, k.EntityId);
        p.emplace_back(std::string(kHlcParam), static_cast<long long>(k.HlcTimestamp));
        Run(*c, &tx, stop, kRemovePushedEntry, p);
    }
    tx.Commit(stop);
}

std::optional<SyncStateEntry> ChangeLog::GetSyncState(std::string_view entityType, std::string_view entityId,
                                                      std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    CachedStatement r(*c, kReadState, KeyParams(entityType, entityId), stop);
    if (!r->Next(stop)) return std::nullopt;
    // The key is taken from the arguments, since the query selects just the clock value and the
    // actor.
    return SyncStateEntry{std::string(entityType), std::string(entityId), r->GetInt64(0), ReadGuid(*r, 1)};
}

std::optional<SyncTombstoneEntry> ChangeLog::GetSyncTombstone(std::string_view entityType,
                                                              std::string_view entityId,
                                                              std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    CachedStatement r(*c, kReadTombstone, KeyParams(entityType, entityId), stop);
    if (!r->Next(stop)) return std::nullopt;
    return SyncTombstoneEntry{std::string(entityType), std::string(entityId), r->GetInt64(0),
                              ReadGuid(*r, 1)};
}

HlcMap ChangeLog::GetAllSyncStateHlcs(std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    // A deleted key is missing from this map, because a delete stamp or remote delete removes its
    // state; its value is in the tombstone map instead.
    return ReadHlcMap(*c, kReadStateHlcs, stop);
}

HlcMap ChangeLog::GetAllSyncTombstoneHlcs(std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    return ReadHlcMap(*c, kReadTombstoneHlcs, stop);
}

std::vector<KeyHlcs> ChangeLog::GetKeyHlcs(std::span<const ChangeKey> keys, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    // Placed between the connection and the statements of the loop: each statement is released
    // before the ROLLBACK, and the ROLLBACK runs before the connection goes.
    ReadTransaction read(*c, stop);
    std::vector<KeyHlcs> values;
    values.reserve(keys.size());
    for (const ChangeKey& key : keys) {
        CachedStatement r(*c, kReadKeyHlcs, {}, stop);
        r->Bind(1, key.EntityType);
        r->Bind(2, key.EntityId);
        // The result can be ignored because the query yields one row for any key.
        r->Next(stop);
        // Added before the columns are looked at, so a key without records still has its place and
        // the result matches the keys index by index. A key given twice gets two equal elements.
        KeyHlcs& v = values.emplace_back();
        // A NULL leaves the field at its default, which marks the record as missing.
        if (!r->IsNull(0)) v.State = r->GetInt64(0);
        if (!r->IsNull(1)) v.Tombstone = r->GetInt64(1);
    }
    return values;
}

std::vector<SyncTombstoneEntry> ChangeLog::GetTombstones(std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    std::vector<SyncTombstoneEntry> list;
    CachedStatement r(*c, kReadTombstones, {}, stop);
    while (r->Next(stop)) list.push_back({r->GetString(0), r->GetString(1), r->GetInt64(2), ReadGuid(*r, 3)});
    return list;
}

std::int64_t ChangeLog::GetSyncCursor(std::string_view scope, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    // A stored cursor of 0 and a missing one look the same to the caller.
    return ReadInteger(*c, kReadCursor, {{"@Scope", std::string(scope)}}, stop);  // else 0, never converted
}

void ChangeLog::SetSyncCursor(std::string_view scope, std::int64_t value, std::stop_token stop) {
    GatedSqliteConnection c = database_.Open(stop);
    // A single statement is atomic in SQLite, so no transaction is opened here. The value is
    // stored as given, even if it is lower than the old cursor.
    Run(*c, nullptr, stop, kWriteCursor,
        {{"@Scope", std::string(scope)}, {"@Cursor", static_cast<long long>(value)}});
}

}  // namespace tavrel::core::storage

// Local change stamps: the clock value, the sync state or tombstone, and one pending outbox entry per key,
// written on the connection of the operation that changed the entity. The change-tracking tables are
// referenced by nothing, so replacing a row there deletes nothing else.
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/storage/change_statements.h"
#include "core/storage/repository.h"
#include "core/storage/value_text.h"

namespace tavrel::core::storage {
namespace {

using namespace change;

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
constexpr std::string_view kQueueDelete =
    R"(INSERT OR REPLACE INTO "sync_outbox" )"
    R"(("EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload") )"
    R"(VALUES (@EntityType, @EntityId, 'Delete', @HlcTimestamp, @Actor, @CreatedAt, NULL))";

constexpr std::string_view kCreatedAtParam = "@CreatedAt";
constexpr std::string_view kPayloadParam = "@Payload";

}  // namespace

void SqliteRidedorudureRepository::Exec(db::Connection& connection, const db::Transaction* transaction,
                                        std::stop_token stop, std::string_view sql, const db::Params& parameters) {
    // The statement is released when it goes out of scope, on every path, before an error reaches the caller.
    db::Statement statement = connection.Prepare(sql);
    if (transaction && !transaction->IsActive())
        throw InvalidOperationError("The transaction is no longer active.");
    statement.Bind(parameters);
    statement.Execute(stop);  // tests the token before it runs anything; the count of changed rows is not used
}

void SqliteRidedorudureRepository::StampUpsert(db::Connection& connection, std::string_view entityType,
                                               std::string_view entityId, const Guid& actor, std::stop_token stop,
                                               sync::EntityRef entity) {
    if (IsStampingSuppressed()) return;
    const std::int64_t hlc = clock_.Next();
    std::string actorText = ToText(actor);
    std::string createdAt = ToText(SystemClock().UtcNow());
    // Serialised before any statement runs, so a payload that cannot be written leaves nothing behind.
    db::Value payload = entity.HasValue() ? db::Value(sync::SyncJson::SerializeObject(entity)) : db::Value(db::Null);

    Exec(connection, nullptr, stop, kRemoveTombstone, KeyParams(entityType, entityId));
    db::Params record = RecordParams(entityType, entityId, hlc, std::move(actorText));
    Exec(connection, nullptr, stop, kWriteState, record);
    record.emplace_back(std::string(kCreatedAtParam), std::move(createdAt));
    record.emplace_back(std::string(kPayloadParam), std::move(payload));
    Exec(connection, nullptr, stop, kQueueUpsert, record);
}

void SqliteRidedorudureRepository::StampDelete(db::Connection& connection, std::string_view entityType,
                                               std::string_view entityId, const Guid& actor, std::stop_token stop) {
    if (IsStampingSuppressed()) return;
    const std::int64_t hlc = clock_.Next();
    std::string actorText = ToText(actor);
    std::string createdAt = ToText(SystemClock().UtcNow());

    Exec(connection, nullptr, stop, kRemoveState, KeyParams(entityType, entityId));
    db::Params record = RecordParams(entityType, entityId, hlc, std::move(actorText));
    Exec(connection, nullptr, stop, kWriteTombstone, record);
    record.emplace_back(std::string(kCreatedAtParam), std::move(createdAt));
    Exec(connection, nullptr, stop, kQueueDelete, record);
}

void SqliteRidedorudureRepository::RecordLocalUpsert(std::string_view entityType, std::string_view entityId,
                                                     const Guid& actor, sync::EntityRef entity, std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed
    StampUpsert(*c, entityType, entityId, actor, stop, entity);
    tx.Commit(stop);
}

void SqliteRidedorudureRepository::RecordLocalDelete(std::string_view entityType, std::string_view entityId,
                                                     const Guid& actor, std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Transaction tx(*c, stop);
    StampDelete(*c, entityType, entityId, actor, stop);
    tx.Commit(stop);
}

}  // namespace tavrel::core::storage

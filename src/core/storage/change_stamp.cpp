// Local change stamps: the clock value, the sync state or tombstone, and one pending outbox entry per key.
// The change-tracking tables are referenced by nothing, so replacing a row there deletes nothing else.
#include "core/common/clock.h"
#include "core/storage/repository.h"
#include "core/storage/value_text.h"

namespace tavrel::core::storage {
namespace {

constexpr std::string_view kRemoveTombstone =
    R"(DELETE FROM "sync_tombstone" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
constexpr std::string_view kRemoveState =
    R"(DELETE FROM "sync_state" WHERE "EntityType" = @EntityType AND "EntityId" = @EntityId)";
constexpr std::string_view kWriteState =
    R"(INSERT OR REPLACE INTO "sync_state" ("EntityType", "EntityId", "HlcTimestamp", "UpdatedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";
constexpr std::string_view kWriteTombstone =
    R"(INSERT OR REPLACE INTO "sync_tombstone" ("EntityType", "EntityId", "HlcTimestamp", "DeletedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";
constexpr std::string_view kQueueUpsert =
    R"(INSERT OR REPLACE INTO "sync_outbox" )"
    R"(("EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload") )"
    R"(VALUES (@EntityType, @EntityId, 'Upsert', @HlcTimestamp, @Actor, @CreatedAt, @Payload))";
constexpr std::string_view kQueueDelete =
    R"(INSERT OR REPLACE INTO "sync_outbox" )"
    R"(("EntityType", "EntityId", "Operation", "HlcTimestamp", "UpdatedBy", "CreatedAt", "Payload") )"
    R"(VALUES (@EntityType, @EntityId, 'Delete', @HlcTimestamp, @Actor, @CreatedAt, NULL))";

db::Params KeyParams(std::string_view entityType, std::string_view entityId) {
    return {{"@EntityType", std::string(entityType)}, {"@EntityId", std::string(entityId)}};
}

}  // namespace

void SqliteRidedorudureRepository::StampUpsert(db::Connection& connection, std::string_view entityType,
                                               std::string_view entityId, const Guid& actor, std::stop_token stop,
                                               sync::EntityRef entity) {
    if (IsStampingSuppressed()) return;
    const std::int64_t hlc = clock_.Next();
    const std::string actorText = ToText(actor);
    const std::string createdAt = ToText(SystemClock().UtcNow());
    db::Value payload = entity.HasValue() ? db::Value(sync::SyncJson::SerializeObject(entity)) : db::Value(db::Null);

    const db::Params key = KeyParams(entityType, entityId);
    connection.Execute(kRemoveTombstone, key, stop);
    db::Params state = key;
    state.push_back({"@HlcTimestamp", hlc});
    state.push_back({"@Actor", actorText});
    connection.Execute(kWriteState, state, stop);
    db::Params outbox = state;
    outbox.push_back({"@CreatedAt", createdAt});
    outbox.push_back({"@Payload", std::move(payload)});
    connection.Execute(kQueueUpsert, outbox, stop);
}

void SqliteRidedorudureRepository::StampDelete(db::Connection& connection, std::string_view entityType,
                                               std::string_view entityId, const Guid& actor, std::stop_token stop) {
    if (IsStampingSuppressed()) return;
    const std::int64_t hlc = clock_.Next();
    const std::string actorText = ToText(actor);
    const std::string createdAt = ToText(SystemClock().UtcNow());

    const db::Params key = KeyParams(entityType, entityId);
    connection.Execute(kRemoveState, key, stop);
    db::Params tombstone = key;
    tombstone.push_back({"@HlcTimestamp", hlc});
    tombstone.push_back({"@Actor", actorText});
    connection.Execute(kWriteTombstone, tombstone, stop);
    db::Params outbox = tombstone;
    outbox.push_back({"@CreatedAt", createdAt});
    connection.Execute(kQueueDelete, outbox, stop);
}

}  // namespace tavrel::core::storage

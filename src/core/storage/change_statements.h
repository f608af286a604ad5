#pragma once
// Private to the change-tracking files: the statements that the local stamps, the remote applies and the
// outbox removal share, and the one parameter name of each role (entity type, entity id, clock value, actor).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/storage/db/value.h"

namespace tavrel::core::storage::change {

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

inline db::Params KeyParams(std::string_view entityType, std::string_view entityId) {
    return {{std::string(kEntityTypeParam), std::string(entityType)},
            {std::string(kEntityIdParam), std::string(entityId)}};
}

// The key, the clock value and the actor text, in this order.
inline db::Params RecordParams(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                               std::string actorText) {
    db::Params p = KeyParams(entityType, entityId);
    p.emplace_back(std::string(kHlcParam), static_cast<long long>(hlc));
    p.emplace_back(std::string(kActorParam), std::move(actorText));
    return p;
}

}  // namespace tavrel::core::storage::change

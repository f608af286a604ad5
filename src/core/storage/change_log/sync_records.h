#pragma once
// The change-tracking rows of one entity as immutable values: a pending outbox entry, the sync state of a live
// entity and the tombstone of a deleted one. The key of each is (EntityType, EntityId), compared exactly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"

namespace tavrel::core::storage {

enum class SyncOperation : std::int32_t { Upsert = 0, Delete = 1 };

// The operation's member name, as the outbox stores it.
std::string_view SyncOperationName(SyncOperation op);
// Exact, case-sensitive; ArgumentError for any other text.
SyncOperation ParseSyncOperation(std::string_view text);

// A payload buffer shared by every copy of a record and never written after the record is built; records
// compare payloads by identity, not by content.
using PayloadBuffer = std::shared_ptr<const std::vector<std::uint8_t>>;

struct SyncOutboxEntry {
    std::string EntityType;
    std::string EntityId;
    SyncOperation Operation = SyncOperation::Upsert;
    std::int64_t HlcTimestamp = 0;
    Guid UpdatedBy;
    Instant CreatedAt;      // compared by the moment it names, whatever its offset
    PayloadBuffer Payload;  // none for a delete

    friend bool operator==(const SyncOutboxEntry& a, const SyncOutboxEntry& b) {
        return a.EntityType == b.EntityType && a.EntityId == b.EntityId && a.Operation == b.Operation &&
               a.HlcTimestamp == b.HlcTimestamp && a.UpdatedBy == b.UpdatedBy && a.CreatedAt.SameMoment(b.CreatedAt) &&
               a.Payload == b.Payload;
    }
    // For diagnostics only: never shows the payload bytes.
    std::string ToString() const;
};

struct SyncStateEntry {
    std::string EntityType;
    std::string EntityId;
    std::int64_t HlcTimestamp = 0;
    Guid UpdatedBy;

    friend bool operator==(const SyncStateEntry&, const SyncStateEntry&) = default;
    std::string ToString() const;
};

struct SyncTombstoneEntry {
    std::string EntityType;
    std::string EntityId;
    std::int64_t HlcTimestamp = 0;
    Guid DeletedBy;

    friend bool operator==(const SyncTombstoneEntry&, const SyncTombstoneEntry&) = default;
    std::string ToString() const;
};

}  // namespace tavrel::core::storage

template <>
struct std::hash<tavrel::core::storage::SyncOutboxEntry> {
    std::size_t operator()(const tavrel::core::storage::SyncOutboxEntry& e) const noexcept;
};
template <>
struct std::hash<tavrel::core::storage::SyncStateEntry> {
    std::size_t operator()(const tavrel::core::storage::SyncStateEntry& e) const noexcept;
};
template <>
struct std::hash<tavrel::core::storage::SyncTombstoneEntry> {
    std::size_t operator()(const tavrel::core::storage::SyncTombstoneEntry& e) const noexcept;
};

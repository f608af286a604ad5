/*
 * Turns change records into diagnostic text and hash values, and maps an operation to and from its
 * stored name. Each hash feeds the fields that the record's equality compares into one running
 * seed, so equal records get equal hashes. A field that equality ignores must stay out of the
 * hash, or two equal records could land in different buckets.
 */
#include "core/storage/change_log/sync_records.h"

#include <fmt/format.h>

#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

// Depends on order, because the seed so far is shifted into each step: swapping an entity type and
// an entity id generally gives another hash.
void Combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

}  // namespace

std::string_view SyncOperationName(SyncOperation op) {
    switch (op) {
        case SyncOperation::Upsert: return "Upsert";
        case SyncOperation::Delete: return "Delete";
    }
    // Reached only by a value cast from a number outside the enum. The empty view is the signal on
    // which ToString falls back.
    return {};
}

SyncOperation ParseSyncOperation(std::string_view text) {
    if (text == "Upsert") return SyncOperation::Upsert;
    if (text == "Delete") return SyncOperation::Delete;
    throw ArgumentError(fmt::format("'{}' is not a sync operation.", text));
}

std::string SyncOutboxEntry::ToString() const {
    std::string_view op = SyncOperationName(Operation);
    // An operation without a name is shown by its number, so a value of 7 prints as "7" instead of
    // failing.
    std::string opText = op.empty() ? std::to_string(static_cast<std::int32_t>(Operation)) : std::string(op);
    return fmt::format(
        "SyncOutboxEntry {{ EntityType = {}, EntityId = {}, Operation = {}, HlcTimestamp = {}, UpdatedBy = {}, "
        "CreatedAt = {}, Payload = {} }}",
        EntityType, EntityId, opText, HlcTimestamp, UpdatedBy.ToString(), CreatedAt.ToIsoString(),
        Payload ? "byte[]" : "");
}

std::string SyncStateEntry::ToString() const {
    return fmt::format("SyncStateEntry {{ EntityType = {}, EntityId = {}, HlcTimestamp = {}, UpdatedBy = {} }}",
                       EntityType, EntityId, HlcTimestamp, UpdatedBy.ToString());
}

std::string SyncTombstoneEntry::ToString() const {
    return fmt::format("SyncTombstoneEntry {{ EntityType = {}, EntityId = {}, HlcTimestamp = {}, DeletedBy = {} }}",
                       EntityType, EntityId, HlcTimestamp, DeletedBy.ToString());
}

}  // namespace tavrel::core::storage

using namespace tavrel::core::storage;

std::size_t std::hash<SyncOutboxEntry>::operator()(const SyncOutboxEntry& e) const noexcept {
    std::size_t h = 0;
    Combine(h, std::hash<std::string>()(e.EntityType));
    Combine(h, std::hash<std::string>()(e.EntityId));
    Combine(h, std::hash<std::int32_t>()(static_cast<std::int32_t>(e.Operation)));
    Combine(h, std::hash<std::int64_t>()(e.HlcTimestamp));
    Combine(h, std::hash<tavrel::Guid>()(e.UpdatedBy));
    // UTC ticks, because equality compares the moment: 12:00+02:00 and 10:00Z are equal and must
    // hash alike.
    Combine(h, std::hash<std::int64_t>()(e.CreatedAt.UtcTicks()));
    // Hashes the buffer's address, as equality compares the pointers. Two buffers with the same
    // bytes make two different records; a missing payload hashes as a null pointer.
    Combine(h, std::hash<const void*>()(e.Payload.get()));
    return h;
}

std::size_t std::hash<SyncStateEntry>::operator()(const SyncStateEntry& e) const noexcept {
    std::size_t h = 0;
    Combine(h, std::hash<std::string>()(e.EntityType));
    Combine(h, std::hash<std::string>()(e.EntityId));
    Combine(h, std::hash<std::int64_t>()(e.HlcTimestamp));
    Combine(h, std::hash<tavrel::Guid>()(e.UpdatedBy));
    return h;
}

std::size_t std::hash<SyncTombstoneEntry>::operator()(const SyncTombstoneEntry& e) const noexcept {
    std::size_t h = 0;
    Combine(h, std::hash<std::string>()(e.EntityType));
    Combine(h, std::hash<std::string>()(e.EntityId));
    Combine(h, std::hash<std::int64_t>()(e.HlcTimestamp));
    Combine(h, std::hash<tavrel::Guid>()(e.DeletedBy));
    return h;
}

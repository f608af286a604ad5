#pragma once
// The values that the change-tracking queries hand to the sync engine: change keys, the map from a key to its
// clock value, and the key of an outbox entry that was pushed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/storage/change_log/sync_records.h"

namespace tavrel::core::storage {

// (entity-type text, entity-id text); both compare exactly, letter case included.
struct ChangeKey {
    std::string EntityType;
    std::string EntityId;

    friend bool operator==(const ChangeKey&, const ChangeKey&) = default;
};

struct ChangeKeyHash {
    std::size_t operator()(const ChangeKey& k) const noexcept {
        std::size_t h = std::hash<std::string>{}(k.EntityType);
        return h ^ (std::hash<std::string>{}(k.EntityId) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};

// Every key of one change-tracking table with its clock value.
using HlcMap = std::unordered_map<ChangeKey, std::int64_t, ChangeKeyHash>;

// The clock values of one key's records: its sync state's and its tombstone's, none for a record it lacks.
struct KeyHlcs {
    std::optional<std::int64_t> State;
    std::optional<std::int64_t> Tombstone;

    friend bool operator==(const KeyHlcs&, const KeyHlcs&) = default;
};

// An outbox entry that a push delivered: its key and the clock value it carried when it was read. Removing it
// spares a newer entry that a local change left under the same key after the read.
struct PushedOutboxKey {
    std::string EntityType;
    std::string EntityId;
    std::int64_t HlcTimestamp = 0;

    static PushedOutboxKey Of(const SyncOutboxEntry& e) { return {e.EntityType, e.EntityId, e.HlcTimestamp}; }
};

}  // namespace tavrel::core::storage

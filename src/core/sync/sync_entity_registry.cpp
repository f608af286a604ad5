/*
 * Builds the lookup from an entity's type text to its adapter, which the push uses to decide what
 * it may send and the pull to read and apply changes.
 */
#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/sync/sync_entity_adapter.h"
#include "core/sync/sync_store_adapter.h"

namespace tavrel::core::sync {

SyncEntityRegistry::SyncEntityRegistry(std::vector<std::unique_ptr<SyncEntityAdapter>> adapters)
    : adapters_(std::move(adapters)) {
    for (const auto& adapter : adapters_) {
        if (!adapter) throw ArgumentError("A sync entity adapter is missing.");
        std::string type(adapter->EntityType());
        if (type.empty()) throw ArgumentError("A sync entity adapter has no entity type.");
        // The map holds plain pointers into adapters_; moving the registry keeps them valid,
        // because the adapters themselves stay where they are.
        if (!byType_.emplace(type, adapter.get()).second)
            throw ArgumentError(fmt::format("The entity type '{}' has a second sync entity adapter.", type));
        knownTypes_.push_back(std::move(type));
    }
}

SyncEntityRegistry SyncEntityRegistry::Default() {
    SyncAdapterList adapters;
    AddPeopleSyncAdapters(adapters);
    AddMeetingSyncAdapters(adapters);
    AddRosterSyncAdapters(adapters);
    AddCommunicationSyncAdapters(adapters);
    AddFieldServiceAndTerritorySyncAdapters(adapters);
    return SyncEntityRegistry(std::move(adapters));
}

// Null is an ordinary answer for an unknown type, and callers skip such a change.
const SyncEntityAdapter* SyncEntityRegistry::TryGet(std::string_view entityType) const {
    auto it = byType_.find(entityType);
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace tavrel::core::sync

#pragma once
// Slot templates: the duty slots that roster generation puts into the generated events of one meeting kind.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/rosters.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ISlotTemplateStore {
public:
    virtual ~ISlotTemplateStore() = default;
    virtual std::optional<entities::SlotTemplate> FindSlotTemplate(const Guid& id,
                                                                   std::stop_token stop = {}) = 0;
    // Every template of the kind, active and inactive, in the order first stored.
    virtual std::vector<entities::SlotTemplate> GetSlotTemplatesForEventType(entities::EventType eventType,
                                                                             std::stop_token stop = {}) = 0;
    // ArgumentError for a template without a cadence; nothing is written then.
    virtual void SaveSlotTemplate(const entities::SlotTemplate& slotTemplate, std::stop_token stop = {}) = 0;
    virtual void DeleteSlotTemplate(const Guid& id, std::stop_token stop = {}) = 0;
};

class SlotTemplateStore : public ISlotTemplateStore, public StoreBase {
public:
    SlotTemplateStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::SlotTemplate> FindSlotTemplate(const Guid& id, std::stop_token stop) override;
    std::vector<entities::SlotTemplate> GetSlotTemplatesForEventType(entities::EventType eventType,
                                                                     std::stop_token stop) override;
    void SaveSlotTemplate(const entities::SlotTemplate& slotTemplate, std::stop_token stop) override;
    void DeleteSlotTemplate(const Guid& id, std::stop_token stop) override;

    // A new template with a new cadence from the row, by column position.
    static entities::SlotTemplate MapSlotTemplate(const db::Reader& row);
};

}  // namespace tavrel::core::storage

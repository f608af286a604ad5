#pragma once
// Ridedorudure events with the visit plans.
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/events.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IEventsStore {
public:
    virtual ~IEventsStore() = default;

    // Every event, in start-date order.
    virtual std::vector<entities::RidedorudureEvent> GetAllRidedorudureEvents(std::stop_token stop = {}) = 0;
    // Inserts or replaces the event and stamps it, in one transaction. InvalidOperationError, before anything
    // is written, for an event without a name.
    virtual void SaveRidedorudureEvent(const entities::RidedorudureEvent& event,
                                       std::stop_token stop = {}) = 0;
    virtual void DeleteRidedorudureEvent(const Guid& id, std::stop_token stop = {}) = 0;
};

class EventsStore : public IEventsStore, public StoreBase {
public:
    EventsStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::RidedorudureEvent> GetAllRidedorudureEvents(std::stop_token stop) override;
    void SaveRidedorudureEvent(const entities::RidedorudureEvent& event, std::stop_token stop) override;
    void DeleteRidedorudureEvent(const Guid& id, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage

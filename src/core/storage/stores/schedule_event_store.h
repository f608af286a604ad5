#pragma once
// Generated duty rosters: schedule events with their assignment slots. An event and its slots are one change
// document: a save stamps the event with every slot as its payload, and a change of a single slot stamps the
// parent event again on the connection that the slot operation holds. Slots have no change records of their
// own.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/rosters.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IScheduleEventStore {
public:
    virtual ~IScheduleEventStore() = default;
    // The event with its slots, or none.
    virtual std::optional<entities::ScheduleEvent> FindScheduleEvent(const Guid& id,
                                                                     std::stop_token stop = {}) = 0;
    // The events dated from `from` to `to`, both included, each with its slots; by date, then kind.
    virtual std::vector<entities::ScheduleEvent> GetScheduleEventsInRange(Date from, Date to,
                                                                          std::stop_token stop = {}) = 0;
    // Writes the event row and every slot (each under its own ScheduleEventId), deletes the event's other
    // stored slots and stamps the event with its slots, in one transaction. UpdatedAt/UpdatedBy as given.
    virtual void SaveScheduleEvent(const entities::ScheduleEvent& event, std::stop_token stop = {}) = 0;
    // Deletes the event's slots and the event and tombstones the event alone (also when nothing was stored).
    virtual void DeleteScheduleEvent(const Guid& id, std::stop_token stop = {}) = 0;
    // Writes the slot row and stamps its stored parent event again (nothing when the event is not stored).
    virtual void SaveAssignmentSlot(const entities::AssignmentSlot& slot, std::stop_token stop = {}) = 0;
    // Deletes the slot and stamps its parent event again; an unknown id changes and stamps nothing.
    virtual void DeleteAssignmentSlot(const Guid& id, std::stop_token stop = {}) = 0;
};

class ScheduleEventStore : public IScheduleEventStore, public StoreBase {
public:
    ScheduleEventStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::ScheduleEvent> FindScheduleEvent(const Guid& id, std::stop_token stop) override;
    std::vector<entities::ScheduleEvent> GetScheduleEventsInRange(Date from, Date to,
                                                                  std::stop_token stop) override;
    void SaveScheduleEvent(const entities::ScheduleEvent& event, std::stop_token stop) override;
    void DeleteScheduleEvent(const Guid& id, std::stop_token stop) override;
    void SaveAssignmentSlot(const entities::AssignmentSlot& slot, std::stop_token stop) override;
    void DeleteAssignmentSlot(const Guid& id, std::stop_token stop) override;

    // Row readers by column position: the event without slots, and one slot.
    static entities::ScheduleEvent MapScheduleEvent(const db::Reader& row);
    static entities::AssignmentSlot MapAssignmentSlot(const db::Reader& row);

private:
    // Steps on the connection the calling operation holds; none of them opens one.
    static std::vector<entities::AssignmentSlot> LoadSlotsForEvent(db::Connection& c, const Guid& eventId,
                                                                   std::stop_token stop);
    static void UpsertSlot(db::Connection& c, const entities::AssignmentSlot& slot, std::stop_token stop);
    static void PruneSlots(db::Connection& c, const Guid& eventId,
                           const std::vector<entities::AssignmentSlot>& keep, std::stop_token stop);
    static std::optional<entities::ScheduleEvent> FindOn(db::Connection& c, const Guid& id,
                                                         std::stop_token stop);
    void RestampParentEvent(db::Connection& c, const Guid& eventId, std::stop_token stop);
};

}  // namespace tavrel::core::storage

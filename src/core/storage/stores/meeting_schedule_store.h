#pragma once
// The standing weekly schedule of each kind of meeting, one row per event type.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/entities/meetings.h"
#include "core/storage/db/connection.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IMeetingScheduleStore {
public:
    virtual ~IMeetingScheduleStore() = default;

    virtual std::optional<entities::RidedorudureMeetingSchedule> FindRidedorudureMeetingSchedule(
        entities::EventType eventType, std::stop_token stop = {}) = 0;
    // Every stored schedule, active or not.
    virtual std::vector<entities::RidedorudureMeetingSchedule> GetAllRidedorudureMeetingSchedules(
        std::stop_token stop = {}) = 0;
    virtual void SaveRidedorudureMeetingSchedule(const entities::RidedorudureMeetingSchedule& schedule,
                                                 std::stop_token stop = {}) = 0;
    // Tombstones the key (the event type's digits) also when there was no row.
    virtual void DeleteRidedorudureMeetingSchedule(entities::EventType eventType, std::stop_token stop = {}) = 0;
};

class MeetingScheduleStore : public IMeetingScheduleStore, public StoreBase {
public:
    MeetingScheduleStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::RidedorudureMeetingSchedule> FindRidedorudureMeetingSchedule(
        entities::EventType eventType, std::stop_token stop) override;
    std::vector<entities::RidedorudureMeetingSchedule> GetAllRidedorudureMeetingSchedules(
        std::stop_token stop) override;
    void SaveRidedorudureMeetingSchedule(const entities::RidedorudureMeetingSchedule& schedule,
                                         std::stop_token stop) override;
    void DeleteRidedorudureMeetingSchedule(entities::EventType eventType, std::stop_token stop) override;

    // The schedule of the row the reader stands on. Event type and weekday are taken unchecked; a start time
    // that reads as no time of day gives none.
    static entities::RidedorudureMeetingSchedule MapRidedorudureMeetingSchedule(const db::Reader& row);
};

}  // namespace tavrel::core::storage

#pragma once
// The meeting-task rota: one person per (date, duty type, position), several positions per duty and date.
#include <cstdint>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/meetings.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IMeetingTaskStore {
public:
    virtual ~IMeetingTaskStore() = default;

    // The rows dated from `from` to `to`, both included.
    virtual std::vector<entities::MeetingTaskAssignment> GetMeetingTaskAssignmentsInRange(
        Date from, Date to, std::stop_token stop = {}) = 0;
    // Inserts the row of the assignment's (date, duty type, position) or replaces its person and change values.
    virtual void SaveMeetingTaskAssignment(const entities::MeetingTaskAssignment& assignment,
                                           std::stop_token stop = {}) = 0;
    // Removes the row of that key and tombstones the key, also when there was no row.
    virtual void DeleteMeetingTaskAssignment(Date date, const Guid& dutyTypeId, std::int32_t position,
                                             std::stop_token stop = {}) = 0;
};

class MeetingTaskStore : public IMeetingTaskStore, public StoreBase {
public:
    MeetingTaskStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::MeetingTaskAssignment> GetMeetingTaskAssignmentsInRange(Date from, Date to,
                                                                                  std::stop_token stop) override;
    void SaveMeetingTaskAssignment(const entities::MeetingTaskAssignment& assignment, std::stop_token stop) override;
    void DeleteMeetingTaskAssignment(Date date, const Guid& dutyTypeId, std::int32_t position,
                                     std::stop_token stop) override;
};

}  // namespace tavrel::core::storage

#pragma once
// The attendance counts of each meeting date. There is no delete.
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/entities/meetings.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IMeetingAttendanceStore {
public:
    virtual ~IMeetingAttendanceStore() = default;

    // The rows dated from `from` to `to`, both included; an absent count stays absent.
    virtual std::vector<entities::MeetingAttendance> GetMeetingAttendanceInRange(Date from, Date to,
                                                                                 std::stop_token stop = {}) = 0;
    virtual void SaveMeetingAttendance(const entities::MeetingAttendance& attendance, std::stop_token stop = {}) = 0;
};

class MeetingAttendanceStore : public IMeetingAttendanceStore, public StoreBase {
public:
    MeetingAttendanceStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::MeetingAttendance> GetMeetingAttendanceInRange(Date from, Date to,
                                                                         std::stop_token stop) override;
    void SaveMeetingAttendance(const entities::MeetingAttendance& attendance, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage

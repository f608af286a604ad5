#pragma once
// What roster generation needs of a store family that the repository does not hand out yet: the meeting
// schedules. Callers pass their source of them.
#include <stop_token>
#include <vector>

#include "core/entities/meetings.h"

namespace tavrel::core::scheduling {

class IMeetingScheduleSource {
public:
    virtual ~IMeetingScheduleSource() = default;
    // Every stored meeting schedule (one per meeting kind), in store order.
    virtual std::vector<entities::RidedorudureMeetingSchedule> GetAllRidedorudureMeetingSchedules(
        std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::scheduling

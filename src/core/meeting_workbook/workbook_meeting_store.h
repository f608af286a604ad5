#pragma once
// The two midweek-programme operations the workbook import writes through.
#include <optional>
#include <stop_token>

#include "core/common/date_time.h"
#include "core/entities/meetings.h"

namespace tavrel::core::meeting_workbook {

class IWorkbookMeetingStore {
public:
    virtual ~IWorkbookMeetingStore() = default;
    // The meeting stored for the week date with all its stored parts, or none.
    virtual std::optional<entities::LifeAndMinistryMeeting> FindLifeAndMinistryMeeting(Date weekStart,
                                                                                     std::stop_token stop = {}) = 0;
    // Replaces the meeting row of its week date and every stored part of that week by the meeting's parts.
    virtual void SaveLifeAndMinistryMeeting(const entities::LifeAndMinistryMeeting& meeting,
                                            std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::meeting_workbook

/*
 * Builds text keys for meeting records from their identifying fields alone, so editing another
 * field leaves the key unchanged.
 */
#include "core/entities/meetings.h"

#include <fmt/format.h>

#include "core/common/text_forms.h"

namespace tavrel::core::entities {

std::string KeyText(const LifeAndMinistryMeeting& meeting) { return meeting.WeekStart.ToIsoString(); }

// Position keeps apart several people on the same duty and date: positions 1 and 2 give keys that
// differ only in the last part.
std::string KeyText(const MeetingTaskAssignment& a) {
    return fmt::format("{}{}{}{}{}", a.Date.ToIsoString(), kKeySeparator, a.DutyTypeId.ToString(),
                       kKeySeparator, a.Position);
}

std::string KeyText(const CleaningAssignment& a) {
    return fmt::format("{}{}{}{}{}", a.WeekStart.ToIsoString(), kKeySeparator, a.DutyTypeId.ToString(),
                       kKeySeparator, a.ServiceGroupId.ToString());
}

std::string KeyText(const MeetingAttendance& attendance) { return attendance.Date.ToIsoString(); }

// Uses the enum's number, so renumbering EventType changes the keys.
std::string KeyText(const RidedorudureMeetingSchedule& schedule) {
    return std::to_string(static_cast<std::int32_t>(schedule.EventType));
}

std::string KeyText(const LocalNeedsTopic& topic) { return topic.Id.ToString(); }

}  // namespace tavrel::core::entities

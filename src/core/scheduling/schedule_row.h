#pragma once
// One dated display row of the field-service schedule: a meeting, or the notice of a circuit overseer's visit.
#include <string>

#include "core/scheduling/schedule_texts.h"
#include "core/common/date_time.h"
#include "core/common/types.h"

namespace tavrel::core::scheduling {

struct ScheduleRow {
    tavrel::Date Date;        // the meeting's day; a notice's is the visit's first day
    TimeOfDay StartTime;      // midnight for a notice
    std::string DateLabel;
    std::string TimeLabel;    // empty for a notice
    std::string Groups;       // empty for a notice
    std::string Conductor{kDashText};
    std::string Host{kDashText};
    std::string Technician{kDashText};
    // What stands against the person in each role for this slot (the slot warnings joined), empty for none.
    std::string ConductorWarning;
    std::string HostWarning;
    std::string TechnicianWarning;
    bool IsCoVisitNotice = false;
    Text CoVisitMessage;      // none on meeting rows
    bool IsNext = false;      // the first row not yet begun; at most one per list
};

}  // namespace tavrel::core::scheduling

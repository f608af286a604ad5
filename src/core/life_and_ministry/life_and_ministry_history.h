#pragma once
// Each person's midweek-meeting history: the chairman, the two prayers and every part's assignee and
// assistant, dated by the meeting's week.
#include <span>

#include "core/entities/meetings.h"
#include "core/life_and_ministry/assignment_history.h"

namespace tavrel::core::life_and_ministry {

class LifeAndMinistryHistory : public AssignmentHistory {
public:
    using AssignmentHistory::AssignmentHistory;

    // The label of an opening-prayer entry (its duty name is the prayer duty).
    static constexpr std::string_view kOpeningPrayerLabel = "Opening Prayer";

    static LifeAndMinistryHistory Build(std::span<const entities::LifeAndMinistryMeeting> meetings);
};

}  // namespace tavrel::core::life_and_ministry

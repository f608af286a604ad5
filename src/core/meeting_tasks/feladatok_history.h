#pragma once
// Each person's meeting-task history, under the duty names the caller gives for the duty types.
#include <span>
#include <string>
#include <unordered_map>

#include "core/entities/meetings.h"
#include "core/life_and_ministry/assignment_history.h"

namespace tavrel::core::meeting_tasks {

class FeladatokHistory : public life_and_ministry::AssignmentHistory {
public:
    using AssignmentHistory::AssignmentHistory;

    // One entry per assignment with a person, named (and labelled) by its duty type's name; the empty text
    // for a duty type the map lacks.
    static FeladatokHistory Build(std::span<const entities::MeetingTaskAssignment> assignments,
                                  const std::unordered_map<Guid, std::string>& dutyNames);
};

}  // namespace tavrel::core::meeting_tasks

/*
 * Goes through the assignments in the order given and looks up each duty type's name in the
 * caller's map. An unknown duty type does not drop the assignment; its entry is still added,
 * without a name.
 */
#include "core/meeting_tasks/feladatok_history.h"

namespace tavrel::core::meeting_tasks {

FeladatokHistory FeladatokHistory::Build(std::span<const entities::MeetingTaskAssignment> assignments,
                                         const std::unordered_map<Guid, std::string>& dutyNames) {
    life_and_ministry::PersonAssignments byPerson;
    for (const auto& assignment : assignments) {
        auto it = dutyNames.find(assignment.DutyTypeId);
        std::string name = it == dutyNames.end() ? std::string() : it->second;
        life_and_ministry::AddEntry(byPerson, assignment.PersonId, {assignment.Date, name, name});
    }
    return FeladatokHistory(std::move(byPerson));
}

}  // namespace tavrel::core::meeting_tasks

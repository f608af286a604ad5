/*
 * Gathers dated entries per person through AddEntry, then sorts them once in the AssignmentHistory
 * constructor; LastDate relies on that order.
 */
#include "core/life_and_ministry/assignment_history.h"

#include <algorithm>

#include "core/common/culture.h"

namespace tavrel::core::life_and_ministry {

void AddEntry(PersonAssignments& byPerson, const Optional<Guid>& person, LamAssignment entry) {
    if (!person || person->IsEmpty()) return;
    byPerson[*person].push_back(std::move(entry));
}

// The stable sort leaves a person's entries of one date in the order they were added.
AssignmentHistory::AssignmentHistory(PersonAssignments byPerson) : byPerson_(std::move(byPerson)) {
    for (auto& [person, entries] : byPerson_)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const LamAssignment& a, const LamAssignment& b) { return b.Date < a.Date; });
}

const std::vector<LamAssignment>& AssignmentHistory::ForPerson(const Guid& personId) const {
    // Static, so the returned reference stays valid for a person without entries.
    static const std::vector<LamAssignment> none;
    auto it = byPerson_.find(personId);
    return it == byPerson_.end() ? none : it->second;
}

Optional<tavrel::Date> AssignmentHistory::LastDate(const Guid& personId, const Text& dutyName,
                                                   tavrel::Date before) const {
    // The list runs newest first, so the first match is the latest and the search can stop there.
    for (const auto& entry : ForPerson(personId)) {
        if (!(entry.Date < before)) continue;
        if (dutyName && !CultureEqualsIgnoreCase(entry.DutyName, *dutyName)) continue;
        return entry.Date;
    }
    return std::nullopt;
}

}  // namespace tavrel::core::life_and_ministry

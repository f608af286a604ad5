#pragma once
// Per-person assignment histories: the entry shared by every history and the lookups they share.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/types.h"

namespace tavrel::core::life_and_ministry {

// One dated entry of a person's history.
struct LamAssignment {
    tavrel::Date Date;
    std::string DutyName;  // the key LastDate matches
    std::string Label;     // the text the entry is shown under
    friend bool operator==(const LamAssignment&, const LamAssignment&) = default;
};

using PersonAssignments = std::unordered_map<Guid, std::vector<LamAssignment>>;

// Appends the entry to the person's list; nothing for an absent person or the empty Guid.
void AddEntry(PersonAssignments& byPerson, const Optional<Guid>& person, LamAssignment entry);

// A finished history: every person's entries, newest first. Never changed after it is built.
class AssignmentHistory {
public:
    // Takes the entries in build order and sorts each person's list once, newest first.
    explicit AssignmentHistory(PersonAssignments byPerson);

    // The person's entries, newest first; an empty list for a person without entries.
    const std::vector<LamAssignment>& ForPerson(const Guid& personId) const;
    // The date of the person's newest entry strictly before `before` whose duty name equals the
    // given one under the current culture, ignoring case (any duty when none is given).
    Optional<tavrel::Date> LastDate(const Guid& personId, const Text& dutyName, tavrel::Date before) const;

private:
    PersonAssignments byPerson_;
};

}  // namespace tavrel::core::life_and_ministry

/*
 * Names the duty enums as text, tests a person against an eligibility rule, and builds the text
 * keys of the approval and permission rows through JoinKey.
 */
#include "core/entities/duties.h"

#include <algorithm>

#include "core/common/key_text.h"

namespace tavrel::core::entities {

std::string ToString(DutySection section) {
    switch (section) {
        case DutySection::MidweekTreasures: return "MidweekTreasures";
        case DutySection::MidweekMinistry: return "MidweekMinistry";
        case DutySection::MidweekLiving: return "MidweekLiving";
        case DutySection::Weekend: return "Weekend";
        case DutySection::FieldService: return "FieldService";
        case DutySection::MeetingTasks: return "MeetingTasks";
        case DutySection::Cleaning: return "Cleaning";
    }
    // The switch has no default, so a compiler can warn when a new enumerator lacks its name. A
    // value outside the list, say 9, comes here and gives "9".
    return std::to_string(static_cast<std::int32_t>(section));
}

std::string ToString(DutyCategory category) {
    switch (category) {
        case DutyCategory::Program: return "Program";
        case DutyCategory::Cleaning: return "Cleaning";
        case DutyCategory::FieldService: return "FieldService";
        case DutyCategory::MeetingTasks: return "MeetingTasks";
    }
    return std::to_string(static_cast<std::int32_t>(category));
}

std::string ToString(MenuAccessLevel level) {
    switch (level) {
        case MenuAccessLevel::None: return "None";
        case MenuAccessLevel::View: return "View";
        case MenuAccessLevel::Edit: return "Edit";
    }
    return std::to_string(static_cast<std::int32_t>(level));
}

// A list made absent by SetNull is also cleared, so it restricts nothing, like an empty one. With
// two roles allowed and no genders listed, a person holding either role passes and a person
// without roles fails. PersonDutyTypeAssignment approvals are not consulted here.
bool EligibilityRule::IsEligible(const Person& person) const {
    auto contains = [](const auto& list, auto value) { return std::find(list.begin(), list.end(), value) != list.end(); };
    bool rolesOk = AllowedRoles.empty() ||
                   std::any_of(person.RidedorudureRoles.begin(), person.RidedorudureRoles.end(),
                               [&](RidedorudureRole role) { return contains(AllowedRoles, role); });
    bool genderOk = AllowedGenders.empty() || contains(AllowedGenders, person.Gender);
    return rolesOk && genderOk;
}

std::string PersonDutyTypeAssignment::KeyText(const Guid& personId, const Guid& dutyTypeId) {
    return JoinKey(personId, dutyTypeId);
}

// The type is written entities::DutyCategory because the struct's member DutyCategory hides the
// enum. The key holds the number, 1 for Cleaning, so renumbering the enum changes the keys.
std::string DutyCategoryPermission::KeyText(const Guid& personId, entities::DutyCategory category) {
    return JoinKey(personId, static_cast<std::int32_t>(category));
}

// menuKey must come last: person P with the key a|b gives P|a|b, and a split at the first bar
// gives both parts back.
std::string MenuPermission::KeyText(const Guid& personId, std::string_view menuKey) { return JoinKey(personId, menuKey); }

}  // namespace tavrel::core::entities

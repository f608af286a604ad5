/*
 * Decides from a person's privilege, status and roles whether he is a publisher and how his report
 * is classed, and builds the sorted roster. EffectivePioneerStatus is the common base:
 * HoursEnabled and Category both ask it first and use the month's auxiliary flag only when it
 * gives None. Nothing is stored, so each answer reflects the Person passed in.
 */
#include "core/reporting/field_service_roster.h"

#include <algorithm>
#include <string_view>

#include "core/common/culture.h"

namespace tavrel::core::reporting::FieldServiceRoster {

using entities::Person;
using entities::PioneerStatus;

bool IsPublisher(const Person& person) { return person.Privilege != entities::RidedorudurePrivilege::None; }

PioneerStatus EffectivePioneerStatus(const Person& person) {
    // A stored status wins over the role: a special pioneer who also holds the regular role stays
    // special.
    if (person.PioneerStatus != PioneerStatus::None) return person.PioneerStatus;
    const auto& roles = person.RidedorudureRoles;
    if (std::find(roles.begin(), roles.end(), entities::RidedorudureRole::RegularPioneer) != roles.end())
        return PioneerStatus::RegularPioneer;
    return PioneerStatus::None;
}

bool HoursEnabled(const Person& person, bool auxiliaryThisMonth) {
    return EffectivePioneerStatus(person) != PioneerStatus::None || auxiliaryThisMonth;
}

PublisherCategory Category(const Person& person, bool auxiliaryThisMonth) {
    switch (EffectivePioneerStatus(person)) {
        case PioneerStatus::AuxiliaryPioneer:
            return PublisherCategory::AuxiliaryPioneer;
        case PioneerStatus::RegularPioneer:
            return PublisherCategory::RegularPioneer;
        case PioneerStatus::SpecialPioneer:
            return PublisherCategory::SpecialPioneer;
        default:
            // Reached for a status of None, where the month's flag alone decides.
            return auxiliaryThisMonth ? PublisherCategory::AuxiliaryPioneer : PublisherCategory::Publisher;
    }
}

std::vector<Person> Roster(std::span<const Person> people, bool includeInactive,
                           const Optional<Guid>& groupId, const Optional<Guid>& personId) {
    std::vector<Person> roster;
    for (const Person& p : people) {
        if (!IsPublisher(p)) continue;
        // Active persons pass, idle ones only on request, and a person of any other status is left
        // out even then.
        if (p.Status != entities::PersonStatus::Active &&
            !(p.Status == entities::PersonStatus::Idle && includeInactive))
            continue;
        if (groupId && p.ServiceGroupId != groupId) continue;
        if (personId && p.Id != *personId) continue;
        roster.push_back(p);
    }
    auto lastName = [](const Person& p) -> std::string_view {
        // The display name stands in only for an absent last name; an empty one is used as it is.
        const Text& name = p.LastName ? p.LastName : p.DisplayName;
        return name ? std::string_view(*name) : std::string_view();
    };
    auto firstName = [](const Person& p) {
        return p.FirstName ? std::string_view(*p.FirstName) : std::string_view();
    };
    std::stable_sort(roster.begin(), roster.end(), [&](const Person& a, const Person& b) {
        // First names count only when the last names compare equal; full ties keep the input
        // order.
        if (int c = CultureCompareIgnoreCase(lastName(a), lastName(b)); c != 0) return c < 0;
        return CultureCompareIgnoreCase(firstName(a), firstName(b)) < 0;
    });
    return roster;
}

}  // namespace tavrel::core::reporting::FieldServiceRoster

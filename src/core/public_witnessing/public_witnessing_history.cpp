/*
 * Joins sign-ups to their shifts by id and files each match under the person who signed up, as an
 * entry with the shift's date and one shared duty name.
 */
#include "core/public_witnessing/public_witnessing_history.h"

#include <unordered_map>

#include "core/common/errors.h"
#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::public_witnessing {
namespace {

// The first field-service duty of the catalogue is the public-witnessing approval.
const std::string& PublicWitnessingDutyName() {
    // Found once, on first use, and kept; the result depends on the catalogue's order and is empty
    // if no duty is in that section.
    static const std::string name = [] {
        for (const auto& duty : entities::StandardDutyCatalog::Items())
            if (duty.Section == entities::DutySection::FieldService) return duty.Name;
        return std::string();
    }();
    return name;
}

}  // namespace

PublicWitnessingHistory PublicWitnessingHistory::Build(
    std::span<const entities::PublicWitnessingShift> shifts,
    std::span<const entities::PublicWitnessingSignup> signups) {
    std::unordered_map<Guid, Date> shiftDates;
    for (const auto& shift : shifts)
        if (!shiftDates.emplace(shift.Id, shift.Date).second)
            throw ArgumentError("Two shifts have the same Id: " + shift.Id.ToString());

    const std::string& duty = PublicWitnessingDutyName();
    life_and_ministry::PersonAssignments byPerson;
    for (const auto& signup : signups) {
        auto it = shiftDates.find(signup.ShiftId);
        // A sign-up for a shift not passed in is dropped without an error.
        if (it == shiftDates.end()) continue;
        // Entries are added in sign-up order, not by date.
        byPerson[signup.PersonId].push_back({it->second, duty, duty});
    }
    return PublicWitnessingHistory(std::move(byPerson));
}

}  // namespace tavrel::core::public_witnessing

#pragma once
// What the people page reads and writes: its load, one in-row setting, a new person and a removal.
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/common/clock.h"
#include "core/entities/field_service.h"
#include "core/people/person_row.h"
#include "core/storage/repository.h"

namespace tavrel::core::people {

using Repository = storage::IRidedorudureRepository;

struct PeopleLoad {
    scheduling::FieldServiceEligibility Eligibility;
    GroupCatalog Groups = GroupCatalog::Empty();
    std::vector<PersonRow> Rows;
};
PeopleLoad LoadPeople(Repository& repository, std::stop_token stop = {});

// Stores one changed setting. Hosting and the group re-read the person and write it whole (false when the person
// is no longer stored: nothing is written); the three eligibilities write only the duty link. A group that is no
// longer stored is refused (InvalidOperationError), so no person is given a deleted group's id.
bool SavePersonSetting(Repository& repository, scheduling::FieldServiceEligibility& eligibility,
                       const Guid& personId, PersonField field, bool value, const std::optional<Guid>& groupId,
                       const IClock& clock, std::stop_token stop = {});

struct NewPerson {
    std::string Name;  // trimmed, never empty
    Text Address;      // trimmed; none when blank
    std::optional<Guid> GroupId;
    friend bool operator==(const NewPerson&, const NewPerson&) = default;
};
// None when the name is blank.
std::optional<NewPerson> CheckNewPerson(std::string_view name, std::string_view address,
                                        const std::optional<Guid>& groupId);
// An active person of that name, address and group, created and updated now.
entities::Person MakeNewPerson(const NewPerson& input, const IClock& clock);

// From today two calendar years back to two forward (29 February falls on the 28th).
struct DateWindow {
    Date From;
    Date To;
};
DateWindow RemovalWindow(Date today);
bool NamesPerson(const entities::FieldServiceAssignment& assignment, const Guid& personId);
// Clears every role the person holds; true when one was held.
bool ClearPerson(entities::FieldServiceAssignment& assignment, const Guid& personId);
// The window's assignments that name the person, each once.
std::vector<entities::FieldServiceAssignment> AssignmentsOfPerson(Repository& repository, const Guid& personId,
                                                                 Date today, std::stop_token stop = {});
// Clears the person from the window's assignments as stored now, then deletes the person with the store's cascade
// (unavailability, duty links and the rest go in its one transaction). Returns the assignments cleared.
int RemovePerson(Repository& repository, const Guid& personId, const IClock& clock, std::stop_token stop = {});

}  // namespace tavrel::core::people

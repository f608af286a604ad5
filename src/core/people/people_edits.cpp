/*
 * Loads the people page and carries out its edits against the repository. A load builds the
 * eligibilities and the group catalog first, because each row is resolved against both. A new
 * person goes through CheckNewPerson and then MakeNewPerson, which only builds the entity; storing
 * it is left to the caller. A removal clears the person from the assignments around today before
 * deleting the person.
 */
#include "core/people/people_edits.h"

#include <algorithm>

#include "core/common/errors.h"

namespace tavrel::core::people {

using entities::FieldServiceAssignment;
using entities::Person;
using scheduling::FieldServiceEligibility;

PeopleLoad LoadPeople(Repository& repository, std::stop_token stop) {
    PeopleLoad load;
    load.Eligibility = FieldServiceEligibility::Load(repository.Schedule(), stop);
    load.Groups = GroupCatalog::From(repository.GroupsAndLinks().GetAllServiceGroups(stop));
    load.Rows = MakePersonRows(repository.People().GetAllPeople(stop), load.Eligibility, load.Groups);
    return load;
}

bool SavePersonSetting(Repository& repository, FieldServiceEligibility& eligibility, const Guid& personId,
                       PersonField field, bool value, const std::optional<Guid>& groupId, const IClock& clock,
                       std::stop_token stop) {
    // These three return before the person is looked up, so they give true without checking that
    // the person is still stored; groupId plays no part in them.
    switch (field) {
        case PersonField::Technician: eligibility.SetTechnician(repository.Schedule(), personId, value, stop); return true;
        case PersonField::Conductor: eligibility.SetConductor(repository.Schedule(), personId, value, stop); return true;
        case PersonField::PublicWitnessing: eligibility.SetPublicWitnessing(repository.Schedule(), personId, value, stop); return true;
        case PersonField::CanHost:
        case PersonField::Group: break;
    }
    std::optional<Person> person = repository.People().FindPerson(personId, stop);
    if (!person) return false;
    if (field == PersonField::CanHost) {
        person->CanHostFieldService = value;
    } else {
        // No group id means taking the person out of the group, which needs no check. For this
        // field the value argument is ignored.
        if (groupId) {
            auto groups = repository.GroupsAndLinks().GetAllServiceGroups(stop);
            if (std::none_of(groups.begin(), groups.end(), [&](const auto& g) { return g.Id == *groupId; }))
                throw InvalidOperationError("The chosen group no longer exists.");
        }
        person->ServiceGroupId = groupId;
    }
    person->UpdatedAt = clock.UtcNow();
    repository.People().SavePerson(*person, stop);
    return true;
}

std::optional<NewPerson> CheckNewPerson(std::string_view name, std::string_view address,
                                        const std::optional<Guid>& groupId) {
    NewPerson input{Trim(name), std::nullopt, groupId};
    if (input.Name.empty()) return std::nullopt;
    // A blank address stays none instead of becoming an empty text.
    if (!IsBlank(address)) input.Address = Trim(address);
    return input;
}

Person MakeNewPerson(const NewPerson& input, const IClock& clock) {
    Person p;
    p.Id = Guid::NewGuid();
    // The form has a single name, so both name fields start out equal.
    p.DisplayName = input.Name;
    p.FullName = input.Name;
    p.Address = input.Address;
    p.ServiceGroupId = input.GroupId;
    p.Status = entities::PersonStatus::Active;
    p.CreatedAt = p.UpdatedAt = clock.UtcNow();
    p.UpdatedBy = Guid::Empty();
    return p;
}

// A day in 2024 gives the same day in 2022 and in 2026. Assignments outside the window are neither
// read nor saved by RemovePerson.
DateWindow RemovalWindow(Date today) { return {today.AddYears(-2), today.AddYears(2)}; }

bool NamesPerson(const FieldServiceAssignment& a, const Guid& personId) {
    return a.ConductorId == personId || a.HostId == personId || a.TechnicianId == personId;
}

bool ClearPerson(FieldServiceAssignment& a, const Guid& personId) {
    bool held = false;
    // Goes through pointers to the fields so that the reset reaches the assignment itself, and
    // doesn't stop at the first match, as one person may hold several roles.
    for (std::optional<Guid>* role : {&a.ConductorId, &a.HostId, &a.TechnicianId})
        if (*role == personId) {
            role->reset();
            held = true;
        }
    return held;
}

std::vector<FieldServiceAssignment> AssignmentsOfPerson(Repository& repository, const Guid& personId, Date today,
                                                       std::stop_token stop) {
    const DateWindow window = RemovalWindow(today);
    auto assignments = repository.FieldService().GetFieldServiceAssignmentsInRange(window.From, window.To, stop);
    std::erase_if(assignments, [&](const FieldServiceAssignment& a) { return !NamesPerson(a, personId); });
    return assignments;
}

int RemovePerson(Repository& repository, const Guid& personId, const IClock& clock, std::stop_token stop) {
    int cleared = 0;
    // The person is deleted only after every assignment is saved, so a failure on the way leaves
    // the person stored and the removal can be repeated.
    for (FieldServiceAssignment& a : AssignmentsOfPerson(repository, personId, clock.Today(), stop)) {
        ClearPerson(a, personId);
        a.UpdatedAt = clock.UtcNow();
        repository.FieldService().SaveFieldServiceAssignment(a, stop);
        // Counts assignments, not roles: a person who is both conductor and host of one adds 1.
        ++cleared;
    }
    repository.People().DeletePerson(personId, stop);
    return cleared;
}

}  // namespace tavrel::core::people

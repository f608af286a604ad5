#include "core/people/person_row.h"

#include "core/people/name_search.h"
#include "core/people/people_texts.h"

namespace tavrel::core::people {

using entities::Person;
using entities::PersonStatus;

std::string PersonRow::NameLabel() const { return IsIdle ? Name + std::string(kIdleMarker) : Name; }

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    return SearchKey(text).find(SearchKey(part)) != std::u16string::npos;
}

bool PersonRow::Matches(std::string_view query, const GroupCatalog& groups) const {
    return ContainsIgnoringCase(NameLabel(), query) || ContainsIgnoringCase(Address, query) ||
           ContainsIgnoringCase(groups.NameOf(groups.IdAt(GroupIndex)), query);
}

bool PersonRow::Flag(PersonField field) const {
    switch (field) {
        case PersonField::CanHost: return CanHost;
        case PersonField::Technician: return IsTechnician;
        case PersonField::Conductor: return IsConductor;
        case PersonField::PublicWitnessing: return IsPublicWitnessing;
        case PersonField::Group: break;
    }
    return false;
}

void PersonRow::SetFlag(PersonField field, bool value) {
    switch (field) {
        case PersonField::CanHost: CanHost = value; break;
        case PersonField::Technician: IsTechnician = value; break;
        case PersonField::Conductor: IsConductor = value; break;
        case PersonField::PublicWitnessing: IsPublicWitnessing = value; break;
        case PersonField::Group: break;
    }
}

PersonRow MakePersonRow(const Person& person, const scheduling::FieldServiceEligibility& eligibility,
                        const GroupCatalog& groups) {
    PersonRow row;
    row.Id = person.Id;
    row.Name = person.DisplayName.value_or(std::string());
    row.IsIdle = person.Status == PersonStatus::Idle;
    row.Address = person.Address.value_or(std::string());
    row.GroupIndex = groups.IndexOf(person.ServiceGroupId);
    row.CanHost = person.CanHostFieldService;
    row.IsTechnician = eligibility.IsTechnician(person.Id);
    row.IsConductor = eligibility.IsConductor(person.Id);
    row.IsPublicWitnessing = eligibility.IsPublicWitnessingApproved(person.Id);
    return row;
}

std::vector<PersonRow> MakePersonRows(std::vector<Person> people, const scheduling::FieldServiceEligibility& eligibility,
                                      const GroupCatalog& groups) {
    std::erase_if(people, [](const Person& p) { return p.Status == PersonStatus::Moved; });
    entities::SortByName(people);
    std::vector<PersonRow> rows;
    rows.reserve(people.size());
    for (const Person& p : people) rows.push_back(MakePersonRow(p, eligibility, groups));
    return rows;
}

std::vector<std::size_t> FilterRows(const std::vector<PersonRow>& rows, std::string_view query,
                                    const GroupCatalog& groups) {
    const std::string q = Trim(query);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (q.empty() || rows[i].Matches(q, groups)) shown.push_back(i);
    return shown;
}

}  // namespace tavrel::core::people

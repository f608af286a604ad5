/*
 * Turns stored people into the rows of the people page and searches those rows. MakePersonRows
 * drops removed people, sorts the rest and resolves each one's group and eligibilities into plain
 * values, so a row can be shown without the store. RowSearch compares folded keys and keeps them
 * between searches, so that typing on doesn't fold every name again. Its results are indexes into
 * the rows given, valid for that vector in that order.
 */
#include "core/people/person_row.h"

#include "core/people/name_search.h"
#include "core/people/people_texts.h"
#include "core/common/types.h"

namespace tavrel::core::people {

using entities::Person;
using entities::PersonStatus;

std::string PersonRow::NameLabel() const { return IsIdle ? Name + std::string(kIdleMarker) : Name; }

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    // Neither text is trimmed here, so a part of one blank looks for a blank; RowSearch trims its
    // query first.
    if (part.empty()) return true;
    return SearchKey(text).find(SearchKey(part)) != std::u16string::npos;
}

bool PersonRow::Flag(PersonField field) const {
    switch (field) {
        case PersonField::CanHost: return CanHost;
        case PersonField::Technician: return IsTechnician;
        case PersonField::Conductor: return IsConductor;
        case PersonField::PublicWitnessing: return IsPublicWitnessing;
        // The group is an index and not a flag, so it reads as false here and SetFlag ignores it.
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
    // A group id that the catalog doesn't have gives 0, so the row shows the no-group entry.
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
    // A new RowSearch starts with no kept keys, so each call folds all texts it compares; a
    // RowSearch that is kept avoids that.
    return RowSearch().Matching(rows, query, groups);
}

const std::u16string& RowSearch::KeyOf(Folded& slot, std::string_view text) {
    // The source text decides whether the key still holds, so an edited name or a reordered list
    // only costs a new fold and never gives a stale match.
    if (slot.source != text) {
        slot.source.assign(text);
        slot.key = SearchKey(text);
    }
    return slot.key;
}

std::vector<std::size_t> RowSearch::Matching(const std::vector<PersonRow>& rows, std::string_view query,
                                             const GroupCatalog& groups) {
    const std::u16string part = SearchKey(TrimmedView(query));
    std::vector<std::size_t> shown;
    if (part.empty()) {
        shown.resize(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) shown[i] = i;
        return shown;
    }
    // Slots go by position and follow the current sizes; keys of rows that remain in place are
    // kept.
    names_.resize(rows.size());
    addresses_.resize(rows.size());
    groups_.resize(groups.Names().size());
    auto holds = [&](const std::u16string& key) { return key.find(part) != std::u16string::npos; };
    std::string label;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PersonRow& row = rows[i];
        label = row.Name;
        // The marker is part of the searched text, so typing "idle" finds the idle people.
        if (row.IsIdle) label += kIdleMarker;
        // Going through the id turns an index out of range into 0: index 5 in a catalog of 3
        // entries gives no id, and no id gives the no-group entry. People without a group are thus
        // found by that entry's label.
        const auto g = static_cast<std::size_t>(groups.IndexOf(groups.IdAt(row.GroupIndex)));
        if (holds(KeyOf(names_[i], label)) || holds(KeyOf(addresses_[i], row.Address)) ||
            (g < groups_.size() && holds(KeyOf(groups_[g], groups.Names()[g]))))
            shown.push_back(i);
    }
    return shown;
}

}  // namespace tavrel::core::people

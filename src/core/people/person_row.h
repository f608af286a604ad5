#pragma once
// The editable row of one person on the people page: what it shows, its five settings and the search test.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/people.h"
#include "core/people/group_catalog.h"
#include "core/scheduling/field_service_eligibility.h"

namespace tavrel::core::people {

enum class PersonField : std::int32_t { CanHost = 0, Technician = 1, Conductor = 2, PublicWitnessing = 3, Group = 4 };

struct PersonRow {
    Guid Id;
    std::string Name;     // the display name
    bool IsIdle = false;
    std::string Address;  // empty when the person has none
    int GroupIndex = 0;   // in the catalogue the row was made with
    bool CanHost = false;
    bool IsTechnician = false;
    bool IsConductor = false;
    bool IsPublicWitnessing = false;

    // The name, with the idle marker for an idle person.
    std::string NameLabel() const;
    // The check-box settings (not Group).
    bool Flag(PersonField field) const;
    void SetFlag(PersonField field, bool value);

    friend bool operator==(const PersonRow&, const PersonRow&) = default;
};

PersonRow MakePersonRow(const entities::Person& person, const scheduling::FieldServiceEligibility& eligibility,
                        const GroupCatalog& groups);
// One row per person who is not removed, in the culture's name order (equal names keep the given order).
std::vector<PersonRow> MakePersonRows(std::vector<entities::Person> people,
                                      const scheduling::FieldServiceEligibility& eligibility,
                                      const GroupCatalog& groups);
// The indexes of the rows the query shows: every row for a blank query, else the rows whose name label,
// address or group's name holds it trimmed, ignoring case.
std::vector<std::size_t> FilterRows(const std::vector<PersonRow>& rows, std::string_view query,
                                    const GroupCatalog& groups);
// FilterRows for a list searched key by key: each row's texts are folded once and folded again only when
// they change (an edit, a load, a renamed group), so a typed key folds only the query.
class RowSearch {
public:
    std::vector<std::size_t> Matching(const std::vector<PersonRow>& rows, std::string_view query,
                                      const GroupCatalog& groups);

private:
    struct Folded {
        std::string source;
        std::u16string key;
    };
    // The key of `text`, kept in `slot` while the text stays the same.
    static const std::u16string& KeyOf(Folded& slot, std::string_view text);
    std::vector<Folded> names_, addresses_, groups_;
};
// Whether `part` occurs in `text`, ignoring case, an accent typed as one character or as a letter and a
// combining mark alike (their SearchKey); an empty part occurs everywhere.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

}  // namespace tavrel::core::people

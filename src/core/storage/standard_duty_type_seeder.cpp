#include "core/storage/standard_duty_type_seeder.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/common/text_forms.h"
#include "core/common/types.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/common/deterministic_guid.h"
#include "core/storage/repository.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyType;
using Catalog = entities::StandardDutyCatalog;
using StandardDuty = Catalog::StandardDuty;

// The catalogue key of a stored row: its section and its name exactly as stored.
StandardDuty KeyOf(const DutyType& d) { return {d.Section, d.Name.value_or(std::string())}; }

const std::unordered_set<StandardDuty>& CatalogueKeys() {
    static const std::unordered_set<StandardDuty> keys(Catalog::Items().begin(), Catalog::Items().end());
    return keys;
}

// The standard duty whose computed id each id is.
const std::unordered_map<Guid, StandardDuty>& DutyOfIds() {
    static const std::unordered_map<Guid, StandardDuty> owners = [] {
        std::unordered_map<Guid, StandardDuty> m;
        for (const StandardDuty& d : Catalog::Items())
            m.emplace(StandardDutyTypeSeeder::DeterministicId(d.Section, d.Name), d);
        return m;
    }();
    return owners;
}

struct Group {
    StandardDuty Key;
    std::vector<DutyType> Rows;  // in read order
};

// The stored rows of standard duties grouped by key, groups in the order of their first rows. A row that sits
// on the id of another standard duty is no copy of its own key's duty: it stays where it is.
std::vector<Group> GroupStandardRows(const std::vector<DutyType>& stored) {
    std::vector<Group> groups;
    std::unordered_map<StandardDuty, std::size_t> indexOf;
    for (const DutyType& d : stored) {
        StandardDuty key = KeyOf(d);
        if (!CatalogueKeys().contains(key)) continue;
        auto owner = DutyOfIds().find(d.Id);
        if (owner != DutyOfIds().end() && !(owner->second == key)) continue;
        auto [it, added] = indexOf.emplace(key, groups.size());
        if (added) groups.push_back({std::move(key), {}});
        groups[it->second].Rows.push_back(d);
    }
    return groups;
}

}  // namespace

Guid StandardDutyTypeSeeder::DeterministicId(entities::DutySection section, std::string_view name) {
    std::string text(kStandardDutyIdPrefix);
    text += std::to_string(static_cast<std::int32_t>(section));
    text += kKeySeparator;
    text += Trim(name);
    return DeterministicGuid::Create(text);
}

void StandardDutyTypeSeeder::Ensure(SqliteRidedorudureRepository& repository, std::stop_token stop) {
    Deduplicate(repository, stop);

    std::unordered_set<StandardDuty> present;
    std::unordered_set<Guid> ids;
    for (const DutyType& d : repository.Duties().GetAllDutyTypes(stop)) {
        present.insert(KeyOf(d));
        ids.insert(d.Id);
    }
    for (const StandardDuty& entry : Catalog::Items()) {
        if (present.contains(entry)) continue;
        const Guid id = DeterministicId(entry.Section, entry.Name);
        // The id holds a row renamed or moved to another section; saving would overwrite it.
        if (ids.contains(id)) continue;
        DutyType d;
        d.Id = id;
        d.Name = entry.Name;
        d.Category = Catalog::CategoryFor(entry.Section);
        d.Section = entry.Section;
        d.EligibilityRule = entities::EligibilityRule();
        repository.Duties().SaveDutyType(d, stop);
    }
}

void StandardDutyTypeSeeder::Deduplicate(SqliteRidedorudureRepository& repository, std::stop_token stop) {
    const std::vector<DutyType> stored = repository.Duties().GetAllDutyTypes(stop);
    std::unordered_set<Guid> storedIds;
    for (const DutyType& d : stored) storedIds.insert(d.Id);

    for (const Group& group : GroupStandardRows(stored)) {
        const Guid canonical = DeterministicId(group.Key.Section, group.Key.Name);
        bool onCanonical = false;
        for (const DutyType& d : group.Rows) onCanonical = onCanonical || d.Id == canonical;
        if (onCanonical && group.Rows.size() == 1) continue;
        if (!onCanonical) {
            // Another row holds the id (it sits there under another key): nothing to merge onto.
            if (storedIds.contains(canonical)) continue;
            DutyType copy = group.Rows.front();
            copy.Id = canonical;
            repository.Duties().SaveDutyType(copy, stop);
        }
        for (const DutyType& d : group.Rows) {
            if (d.Id == canonical) continue;
            RepointReferences(repository, d.Id, canonical, stop);
            repository.Duties().DeleteDutyType(d.Id, stop);
        }
    }
}

void InitializeRepository(SqliteRidedorudureRepository& repository, std::stop_token stop) {
    repository.Initialize(stop);
    StandardDutyTypeSeeder::Ensure(repository, stop);
}

}  // namespace tavrel::core::storage

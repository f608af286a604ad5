#include "core/interchange/people_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "core/interchange/csv_aliases.h"

namespace tavrel::core::interchange {
namespace {

using entities::Person;
using entities::PersonStatus;
using entities::ServiceGroup;

// Takes the line's value when it has one, else keeps the person's.
void Overwrite(Text& target, const Text& value) {
    if (value) target = value;
}

// The places in the working list of the people of each name, by the name's sort key, so that a line finds its
// person without comparing it with everyone.
class NameIndex {
public:
    void Add(const CultureCollator& names, const Text& name, std::size_t at) {
        if (name) places_[names.Key(*name)].insert(at);
    }
    void Remove(const CultureCollator& names, const Text& name, std::size_t at) {
        if (!name) return;
        auto it = places_.find(names.Key(*name));
        if (it == places_.end()) return;
        it->second.erase(at);
        if (it->second.empty()) places_.erase(it);
    }
    // The first place of the key; SIZE_MAX when no one has it.
    std::size_t First(const std::string& key) const {
        auto it = places_.find(key);
        return it == places_.end() ? SIZE_MAX : *it->second.begin();
    }

private:
    std::unordered_map<std::string, std::set<std::size_t>> places_;
};

PersonStatus NextStatus(PersonStatus current, const CsvPerson& line) {
    if (line.Moved == true) return PersonStatus::Moved;
    if (line.Active == false) return PersonStatus::Idle;
    if (line.Active == true) return current == PersonStatus::Moved ? PersonStatus::Moved : PersonStatus::Active;
    return current;
}

}  // namespace

PeopleFile PeopleImport::ReadFile(std::string_view bytes) {
    std::string_view text = CsvUtil::CheckText(bytes, kMaxFileBytes);
    PeopleFile file;
    file.Lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    std::optional<PeopleColumns> columns;
    CsvUtil::ForEachRow(
        text,
        [&](std::vector<std::string>&& header) {
            columns.emplace(header);
            if (!columns->HasNameColumn())
                throw FormatError(
                    fmt::format("Line 1: the header has no name column (such as {}, {}, {} or {}).",
                                aliases::DisplayName[0], aliases::DisplayName[1], aliases::LastName[0],
                                aliases::FirstName[0]));
        },
        [&](std::size_t line, const CsvRecord& fields) {
            PeopleFileLine& read = file.Lines.emplace_back();
            read.Line = line;
            if (!columns->Read(fields, read.Person)) {
                file.Lines.pop_back();
                file.SkippedLines.push_back(line);
            }
        });
    return file;
}

PeopleImport::Plan PeopleImport::MakePlan(const PeopleFile& file, std::span<const Person> people,
                                          std::span<const ServiceGroup> groups, const IClock& clock,
                                          const CultureCollator& names) {
    Plan plan;
    plan.SkippedLines = file.SkippedLines;
    std::vector<Person> working(people.begin(), people.end());
    // Sort key of the name -> group id; the first stored group of a name wins.
    std::map<std::string, Guid> groupIds;
    for (const ServiceGroup& g : groups)
        if (g.Name) groupIds.try_emplace(names.Key(*g.Name), g.Id);

    NameIndex byDisplay, byFull;
    for (std::size_t i = 0; i < working.size(); ++i) {
        byDisplay.Add(names, working[i].DisplayName, i);
        byFull.Add(names, working[i].FullName, i);
    }

    for (const PeopleFileLine& line : file.Lines) {
        const CsvPerson& csv = line.Person;
        // The first person in list order whose display name or full name is the line's.
        std::size_t first = byDisplay.First(names.Key(csv.DisplayName));
        if (csv.FullName) first = std::min(first, byFull.First(names.Key(*csv.FullName)));
        Person* match = first < working.size() ? &working[first] : nullptr;

        PeopleImportStep step;
        step.Line = line.Line;
        step.IsNew = match == nullptr;
        Person person;
        if (match) {
            person = *match;
        } else {
            person.Id = Guid::NewGuid();
            person.DisplayName = csv.DisplayName;
            person.FullName = csv.FullName ? csv.FullName : Text(csv.DisplayName);
            person.Gender = entities::Gender{0};
            person.CreatedAt = clock.UtcNow();
            person.UpdatedBy = Guid::Empty();
        }

        person.DisplayName = csv.DisplayName;
        Overwrite(person.FullName, csv.FullName);
        Overwrite(person.LastName, csv.LastName);
        Overwrite(person.FirstName, csv.FirstName);
        Overwrite(person.Address, csv.Address);
        Overwrite(person.PhoneNumber, csv.Phone);
        Overwrite(person.MobilePhone, csv.Mobile);

        if (!IsBlank(csv.Group)) {
            std::string groupName = Trim(*csv.Group);
            auto [it, added] = groupIds.try_emplace(names.Key(groupName));
            if (added) {
                ServiceGroup group;
                group.Id = Guid::NewGuid();
                group.Name = groupName;
                group.CreatedAt = group.UpdatedAt = clock.UtcNow();
                it->second = group.Id;
                step.NewGroup = std::move(group);
            }
            person.ServiceGroupId = it->second;
        }

        person.Status = NextStatus(person.Status, csv);
        person.UpdatedAt = clock.UtcNow();

        const std::size_t at = match ? first : working.size();
        if (match) {
            byDisplay.Remove(names, match->DisplayName, at);
            byFull.Remove(names, match->FullName, at);
            *match = person;
        } else {
            working.push_back(person);
        }
        byDisplay.Add(names, person.DisplayName, at);
        byFull.Add(names, person.FullName, at);
        step.Person = std::move(person);
        plan.Steps.push_back(std::move(step));
    }
    return plan;
}

PeopleImport::Result PeopleImport::Plan::Counts() const {
    Result r;
    for (const PeopleImportStep& step : Steps) {
        (step.IsNew ? r.Created : r.Updated)++;
        if (step.NewGroup) ++r.GroupsCreated;
    }
    r.Skipped = static_cast<int>(SkippedLines.size());
    return r;
}

std::string PeopleImport::Result::ToString() const {
    std::string text = fmt::format("People imported: {} new, {} updated.", Created, Updated);
    if (GroupsCreated > 0) text += fmt::format(" Groups created: {}.", GroupsCreated);
    if (Skipped > 0) text += fmt::format(" Lines skipped for want of a name: {}.", Skipped);
    return text;
}

std::string PeopleImport::Partial::ToString() const {
    return fmt::format("Line {} was refused. People saved from the lines before it: {}.", RefusedLine,
                       PeopleSaved);
}

}  // namespace tavrel::core::interchange

#include "core/interchange/people_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "core/common/number_text.h"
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
// person without comparing it with everyone. One node per name and place: most names have one place.
class NameIndex {
public:
    // What the index holds of one key: its first place in list order, SIZE_MAX when none, and how many.
    struct Places {
        std::size_t First = SIZE_MAX;
        std::size_t Count = 0;
    };
    void Add(const CultureCollator& names, const Text& name, std::size_t at) {
        if (name) places_.emplace(names.Key(*name), at);
    }
    void Remove(const CultureCollator& names, const Text& name, std::size_t at) {
        if (!name) return;
        auto [from, to] = places_.equal_range(names.Key(*name));
        for (auto it = from; it != to; ++it)
            if (it->second == at) {
                places_.erase(it);
                return;
            }
    }
    Places Find(const std::string& key) const {
        Places found;
        auto [from, to] = places_.equal_range(key);
        for (auto it = from; it != to; ++it) {
            found.First = std::min(found.First, it->second);
            ++found.Count;
        }
        return found;
    }

private:
    std::unordered_multimap<std::string, std::size_t> places_;
};

// Whether the two keys' places together are more than one.
bool MoreThanOne(const NameIndex::Places& a, const NameIndex::Places& b) {
    if (a.Count > 1 || b.Count > 1) return true;
    return a.Count == 1 && b.Count == 1 && a.First != b.First;
}

// "12", "12 and 13", "12, 13 and 20"; past five numbers, "12, 13, 14, 15 and 3 more".
std::string LineList(const std::vector<std::size_t>& lines) {
    return FirstAndMore(lines.size(), 4, [&](std::size_t i) { return std::to_string(lines[i]); });
}

// The values of a line that an import applies; a file's other columns are read by the format only.
constexpr std::array<CsvAliases, 10> kAppliedColumns{
    aliases::DisplayName, aliases::FullName, aliases::LastName, aliases::FirstName, aliases::Address,
    aliases::Phone,       aliases::Mobile,   aliases::Group,    aliases::Active,    aliases::Moved};

// The header's names that no applied value is read from, blank ones left out, each name once.
std::vector<std::string> UnappliedColumns(const std::vector<std::string>& header) {
    std::vector<std::string> unread;
    for (const std::string& name : header) {
        if (name.empty()) continue;
        const auto names = [&](CsvAliases aliases) { return PeopleColumns::Layout().Names(name, aliases); };
        if (std::any_of(kAppliedColumns.begin(), kAppliedColumns.end(), names)) continue;
        const std::array<std::string_view, 1> self{name};
        if (std::none_of(unread.begin(), unread.end(),
                         [&](const std::string& earlier) { return CsvUtil::Names(earlier, self); }))
            unread.push_back(name);
    }
    return unread;
}

PersonStatus NextStatus(PersonStatus current, const CsvPerson& line) {
    if (line.Moved == true) return PersonStatus::Moved;
    if (line.Active == false) return PersonStatus::Idle;
    if (line.Active == true)
        return current == PersonStatus::Moved ? PersonStatus::Moved : PersonStatus::Active;
    return current;
}

}  // namespace

PeopleFileLine PeopleFileLines::operator[](std::size_t i) const {
    const Entry& entry = lines_[i];
    PeopleFileLine line;
    line.Line = entry.Line;
    CsvUtil::ReadRecord(
        bytes_.substr(entry.At, entry.End - entry.At), separator_,
        [&](std::span<const std::string_view> fields) { columns_->Read(fields, line.Person); });
    return line;
}

PeopleFile PeopleImport::ReadFile(std::string_view bytes, std::stop_token stop) {
    static_assert(kMaxFileBytes <= UINT32_MAX, "a record's place fits its entry");
    PeopleFile file;
    PeopleFileLines& lines = file.Lines;
    lines.bytes_ = bytes;
    lines.separator_ = CsvUtil::ForEachRowView(
        bytes, PeopleColumns::Layout(),
        [&](std::vector<std::string>&& header) {
            lines.columns_ = std::make_shared<PeopleColumns>(header);
            file.UnreadColumns = UnappliedColumns(header);
        },
        [&](const CsvRecordPlace& place, std::span<const std::string_view> fields) {
            if (stop.stop_requested()) throw OperationCanceledError();
            if (lines.columns_->YieldsName(fields))
                lines.lines_.push_back({static_cast<std::uint32_t>(place.Line),
                                        static_cast<std::uint32_t>(place.At),
                                        static_cast<std::uint32_t>(place.End)});
            else
                file.SkippedLines.push_back(place.Line);
        },
        CsvLimits{kMaxFileBytes, kMaxLines, kMaxColumns});
    return file;
}

PeopleImport::Plan PeopleImport::MakePlan(const PeopleFile& file, std::span<const Person> people,
                                          std::span<const ServiceGroup> groups, const IClock& clock,
                                          const CultureCollator& names, std::stop_token stop) {
    Plan plan;
    plan.SkippedLines = file.SkippedLines;
    plan.UnreadColumns = file.UnreadColumns;
    // The people matched so far, the stored ones first: each the stored person or the person of the latest
    // step that names it, so that the plan holds every person once.
    struct Known {
        const Person* Stored = nullptr;
        std::size_t Step = SIZE_MAX;
    };
    std::vector<Known> working;
    working.reserve(people.size() + file.Lines.size());
    for (const Person& p : people) working.push_back({&p});
    auto current = [&](const Known& k) -> const Person& {
        return k.Step == SIZE_MAX ? *k.Stored : plan.Steps[k.Step].Person;
    };
    plan.Steps.reserve(file.Lines.size());
    // Sort key of the name -> group id; the first stored group of a name wins.
    std::map<std::string, Guid> groupIds;
    for (const ServiceGroup& g : groups)
        if (g.Name) groupIds.try_emplace(names.Key(*g.Name), g.Id);

    NameIndex byDisplay, byFull;
    std::vector<std::size_t> placeOfStep;  // the place in the working list of each step's person
    placeOfStep.reserve(file.Lines.size());
    for (std::size_t i = 0; i < working.size(); ++i) {
        if (stop.stop_requested()) throw OperationCanceledError();
        byDisplay.Add(names, people[i].DisplayName, i);
        byFull.Add(names, people[i].FullName, i);
    }

    for (const PeopleFileLine& line : file.Lines) {
        if (stop.stop_requested()) throw OperationCanceledError();
        const CsvPerson& csv = line.Person;
        // The first person in list order whose display name or full name is the line's.
        const NameIndex::Places byDisplayName = byDisplay.Find(names.Key(csv.DisplayName));
        const NameIndex::Places byFullName =
            csv.FullName ? byFull.Find(names.Key(*csv.FullName)) : NameIndex::Places{};
        const std::size_t first = std::min(byDisplayName.First, byFullName.First);
        const Person* match = first < working.size() ? &current(working[first]) : nullptr;

        PeopleImportStep step;
        step.Line = line.Line;
        step.IsNew = match == nullptr;
        step.Ambiguous = MoreThanOne(byDisplayName, byFullName);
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
        placeOfStep.push_back(at);
        if (match) {
            byDisplay.Remove(names, match->DisplayName, at);
            byFull.Remove(names, match->FullName, at);
            working[at].Step = plan.Steps.size();
        } else {
            working.push_back({nullptr, plan.Steps.size()});
        }
        byDisplay.Add(names, person.DisplayName, at);
        byFull.Add(names, person.FullName, at);
        step.Person = std::move(person);
        plan.Steps.push_back(std::move(step));
    }

    // The lines of each person that more than one line named, by the first of them.
    std::vector<std::size_t> linesAt(working.size(), 0);
    for (std::size_t at : placeOfStep) ++linesAt[at];
    std::vector<std::size_t> listOf(working.size(), SIZE_MAX);
    for (std::size_t i = 0; i < placeOfStep.size(); ++i) {
        const std::size_t at = placeOfStep[i];
        if (linesAt[at] < 2) continue;
        if (listOf[at] == SIZE_MAX) {
            listOf[at] = plan.SharedLines.size();
            plan.SharedLines.emplace_back().reserve(linesAt[at]);
        }
        plan.SharedLines[listOf[at]].push_back(plan.Steps[i].Line);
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
    r.SharedLines = SharedLines;
    for (const PeopleImportStep& step : Steps)
        if (step.Ambiguous) r.AmbiguousLines.push_back(step.Line);
    r.UnreadColumns = UnreadColumns;
    return r;
}

PeopleImport::Partial PeopleImport::Plan::Reached(std::size_t kept, std::optional<std::size_t> failed) const {
    Partial p;
    p.SavesBegan = true;
    p.PeopleSaved = static_cast<int>(std::min(kept, Steps.size()));
    if (kept < Steps.size()) p.FirstLineNotSaved = Steps[kept].Line;
    if (failed && *failed < Steps.size()) p.RefusedLine = Steps[*failed].Line;
    return p;
}

std::string PeopleImport::Result::ToString() const {
    std::string text = fmt::format("People imported: {} new, {} updated.", Created, Updated);
    if (GroupsCreated > 0) text += fmt::format(" Groups created: {}.", GroupsCreated);
    if (Skipped > 0) text += fmt::format(" Lines skipped for want of a name: {}.", Skipped);
    const std::size_t listedPeople = ListedOf(SharedLines.size(), 3);
    for (std::size_t i = 0; i < listedPeople; ++i) {
        const auto& lines = SharedLines[i];
        text += fmt::format(" Lines {} name the same person; {} were applied to one person.", LineList(lines),
                            lines.size() == 2 ? std::string("both") : fmt::format("all {}", lines.size()));
    }
    if (const std::size_t more = SharedLines.size() - listedPeople; more > 0)
        text += fmt::format(
            " {} more people are each named on more than one line; the lines of each were "
            "applied to that one person.",
            more);
    if (AmbiguousLines.size() == 1)
        text += fmt::format(" Line {} fits more than one person by name; it was applied to one of them.",
                            AmbiguousLines[0]);
    else if (AmbiguousLines.size() > 1)
        text +=
            fmt::format(" Lines {} each fit more than one person by name; each was applied to one of them.",
                        LineList(AmbiguousLines));
    if (!UnreadColumns.empty()) {
        const std::string names = FirstAndMore(
            UnreadColumns.size(), 5, [&](std::size_t i) { return CsvUtil::QuotedColumn(UnreadColumns[i]); });
        text += fmt::format(
            " {} {} {} not read: an import takes only the names, address, phone numbers, group "
            "and status.",
            UnreadColumns.size() == 1 ? "The column" : "The columns", names,
            UnreadColumns.size() == 1 ? "was" : "were");
    }
    return text;
}

std::string PeopleImport::ProgressText(std::size_t saved, std::size_t people) {
    return fmt::format("Importing people\u2026 {} of {} saved.", saved, people);
}

std::string PeopleImport::Partial::ToString() const {
    std::string text = RefusedLine > 0 ? fmt::format("Line {} was refused. ", RefusedLine) : std::string();
    if (PeopleSaved == 0) return text + "No person was saved.";
    if (FirstLineNotSaved == 0) return text + fmt::format("People saved: {}.", PeopleSaved);
    if (FirstLineNotSaved == RefusedLine)
        return text + fmt::format("People saved from the lines before it: {}.", PeopleSaved);
    return text +
           fmt::format("People saved from the lines before line {}: {}.", FirstLineNotSaved, PeopleSaved);
}

}  // namespace tavrel::core::interchange

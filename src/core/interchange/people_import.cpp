#include "core/interchange/people_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/common/number_text.h"
#include "core/interchange/csv_aliases.h"

namespace tavrel::core::interchange {
namespace {

using entities::Person;
using entities::PersonStatus;
using entities::ServiceGroup;

// Names whose sort key is longer than this are indexed by its first bytes, and told apart by comparing the
// names themselves: a long name's key is never held whole.
constexpr std::size_t kWholeKey = 1024;

std::string IndexKey(const CultureCollator& names, std::string_view name) {
    return names.Key(name, kWholeKey + 1);
}

// The places in the working list of the people of each display name and each full name, by the name's sort
// key (IndexKey), so that a line finds its person without comparing it with everyone. One node per key and
// place, which tells whether the key is that person's display name, full name or both: a key is held once for
// both.
class NameIndex {
public:
    enum Kind : std::uint8_t { kDisplayName = 1, kFullName = 2 };
    // What the index holds of one key and kind: its first place in list order, SIZE_MAX when none, and how
    // many.
    struct Places {
        std::size_t First = SIZE_MAX;
        std::size_t Count = 0;
    };
    void Add(std::string key, std::size_t at, Kind kind) {
        auto [from, to] = places_.equal_range(key);
        for (auto it = from; it != to; ++it)
            if (it->second.At == at) {
                it->second.Kinds |= kind;
                return;
            }
        places_.emplace(std::move(key), Entry{at, kind});
    }
    void Remove(const std::string& key, std::size_t at, Kind kind) {
        auto [from, to] = places_.equal_range(key);
        for (auto it = from; it != to; ++it)
            if (it->second.At == at) {
                it->second.Kinds &= static_cast<std::uint8_t>(~kind);
                if (it->second.Kinds == 0) places_.erase(it);
                return;
            }
    }
    // `sameName(place, kind)` tells, for a key cut short, whether the person there has the name looked for.
    template <class SameName>
    Places Find(const std::string& key, Kind kind, SameName sameName) const {
        Places found;
        auto [from, to] = places_.equal_range(key);
        for (auto it = from; it != to; ++it) {
            if (!(it->second.Kinds & kind)) continue;
            if (key.size() > kWholeKey && !sameName(it->second.At, kind)) continue;
            found.First = std::min(found.First, it->second.At);
            ++found.Count;
        }
        return found;
    }

private:
    struct Entry {
        std::size_t At;
        std::uint8_t Kinds;
    };
    std::unordered_multimap<std::string, Entry> places_;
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

// Whether a line repeats the header cell by cell (the header of a second file joined to the first), blank
// cells past it left out.
bool RepeatsHeader(std::span<const std::string> header, std::span<const std::string_view> fields) {
    for (std::size_t j = 0; j < fields.size(); ++j) {
        const std::string_view cell = TrimmedView(fields[j]);
        if (j >= header.size()) {
            if (!cell.empty()) return false;
            continue;
        }
        const std::array<std::string_view, 1> heading{header[j]};
        if (cell.empty() != header[j].empty() || !CsvUtil::Names(cell, heading)) return false;
    }
    return fields.size() >= header.size();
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
    std::vector<std::string> header;
    CsvRead read = CsvUtil::ForEachRowView(
        bytes, PeopleColumns::Layout(),
        [&](std::vector<std::string>&& names) {
            header = std::move(names);
            lines.columns_ = std::make_shared<PeopleColumns>(header);
            file.UnreadColumns = UnappliedColumns(header);
        },
        [&](const CsvRecordPlace& place, std::span<const std::string_view> fields) {
            if (stop.stop_requested()) throw OperationCanceledError();
            const std::size_t width = header.size();
            if (RepeatsHeader(header, fields)) {
                file.HeaderLines.push_back(place.Line);
                return;
            }
            if (TrimmedView(fields[0]).starts_with('#')) {
                file.CommentLines.push_back(place.Line);
                return;
            }
            if (fields.size() > width &&
                std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(width), fields.end(),
                            [](std::string_view cell) { return !IsBlank(cell); }))
                file.WiderLines.push_back(place.Line);
            if (lines.columns_->YieldsName(fields))
                lines.lines_.push_back({static_cast<std::uint32_t>(place.Line),
                                        static_cast<std::uint32_t>(place.At),
                                        static_cast<std::uint32_t>(place.End)});
            else
                file.SkippedLines.push_back(place.Line);
        },
        CsvLimits{kMaxFileBytes, kMaxLines, kMaxColumns});
    lines.separator_ = read.Separator;
    file.BrokenLines = std::move(read.BrokenLines);
    return file;
}

namespace {

// A line's applied values in the plan's values, in this order.
enum Value : std::size_t { kDisplay, kFull, kLast, kFirst, kAddress, kPhone, kMobile, kValueCount };
using Values = std::array<std::optional<std::string_view>, kValueCount>;

// A value as its code (0 when absent, 1 for the display name's bytes again, else its length plus two) in
// 7-bit groups, then its bytes.
void PutValue(std::string& to, const std::optional<std::string_view>& value, bool asDisplay = false) {
    std::size_t n = asDisplay ? 1 : value ? value->size() + 2 : 0;
    do {
        const auto low = static_cast<unsigned char>(n & 0x7f);
        n >>= 7;
        to += static_cast<char>(n ? low | 0x80 : low);
    } while (n);
    if (value && !asDisplay) to += *value;
}

Values ReadValues(std::string_view from, std::size_t at) {
    Values values;
    for (auto& value : values) {
        std::size_t n = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(from[at++]);
            n |= static_cast<std::size_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) break;
        }
        if (n == 0) continue;
        if (n == 1) {
            value = values[kDisplay];
            continue;
        }
        value = from.substr(at, n - 2);
        at += n - 2;
    }
    return values;
}

std::optional<std::string_view> View(const Text& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// Takes the line's value when it has one, else keeps the person's.
void Overwrite(Text& target, const std::optional<std::string_view>& value) {
    if (value) target = std::string(*value);
}

PeopleImportStep::StatusChange StatusChangeOf(const CsvPerson& line) {
    using Change = PeopleImportStep::StatusChange;
    if (line.Moved == true) return Change::ToMoved;
    if (line.Active == false) return Change::ToIdle;
    if (line.Active == true) return Change::ToActiveUnlessMoved;
    return Change::Keep;
}

PersonStatus NextStatus(PersonStatus current, PeopleImportStep::StatusChange change) {
    using Change = PeopleImportStep::StatusChange;
    switch (change) {
        case Change::ToMoved:
            return PersonStatus::Moved;
        case Change::ToIdle:
            return PersonStatus::Idle;
        case Change::ToActiveUnlessMoved:
            return current == PersonStatus::Moved ? PersonStatus::Moved : PersonStatus::Active;
        case Change::Keep:
            break;
    }
    return current;
}

}  // namespace

// Builds a plan line by line: each line matched to its person (stored ones first, then those that earlier
// lines made) and to its group, then the lines of each person that more than one line named.
class PlanBuilder {
public:
    using Plan = PeopleImport::Plan;

    PlanBuilder(std::span<const Person> people, std::span<const ServiceGroup> groups, std::size_t lines,
                const IClock& clock, const CultureCollator& names, std::stop_token stop)
        : people_(people), clock_(clock), names_(names), working_(people.size()) {
        static_assert(PeopleImport::kMaxFileBytes <= UINT32_MAX / 2,
                      "a plan's values and places fit their numbers");
        working_.reserve(people.size() + lines);
        plan_.Steps.reserve(lines);
        placeOfStep_.reserve(lines);
        // The first stored group of a name wins.
        for (const ServiceGroup& g : groups)
            if (g.Name && groupIds_.try_emplace(names_.Key(*g.Name), plan_.groups_.size()).second)
                plan_.groups_.push_back(g.Id);
        for (std::size_t i = 0; i < working_.size(); ++i) {
            if (stop.stop_requested()) throw OperationCanceledError();
            if (people_[i].DisplayName)
                index_.Add(IndexKey(names_, *people_[i].DisplayName), i, NameIndex::kDisplayName);
            if (people_[i].FullName)
                index_.Add(IndexKey(names_, *people_[i].FullName), i, NameIndex::kFullName);
        }
    }

    void Add(const PeopleFileLine& line) {
        const CsvPerson& csv = line.Person;
        // Each of the line's names keyed once: its person holds them after the step (a new person without a
        // full name takes the display name as that). Made before the
        // line's values are kept, so that a long name's key and its values are not made at once.
        std::string displayKey = IndexKey(names_, csv.DisplayName);
        const bool fullIsDisplay = csv.FullName == csv.DisplayName;
        std::optional<std::string> fullKey;
        if (csv.FullName && !fullIsDisplay) fullKey = IndexKey(names_, *csv.FullName);
        const std::string* lineFullKey = fullIsDisplay ? &displayKey : fullKey ? &*fullKey : nullptr;
        PeopleImportStep step;
        step.Line = line.Line;
        step.At = clock_.UtcNow();
        step.Values = static_cast<std::uint32_t>(plan_.values_.size());
        // A full name that repeats the display name is kept once.
        const Values values{csv.DisplayName,   View(csv.FullName), View(csv.LastName), View(csv.FirstName),
                            View(csv.Address), View(csv.Phone),    View(csv.Mobile)};
        for (std::size_t v = 0; v < kValueCount; ++v)
            PutValue(plan_.values_, values[v], v == kFull && fullIsDisplay);
        step.Status = StatusChangeOf(csv);
        const std::size_t at = MatchPerson(csv, displayKey, lineFullKey, step);
        if (!IsBlank(csv.Group)) PlanGroup(Trim(*csv.Group), step);
        placeOfStep_.push_back(at);
        plan_.Steps.push_back(step);
        if (fullKey) index_.Add(std::move(*fullKey), at, NameIndex::kFullName);
        const bool fullByDisplay = fullIsDisplay || (!csv.FullName && step.IsNew);
        index_.Add(std::move(displayKey), at,
                   fullByDisplay ? NameIndex::Kind(NameIndex::kDisplayName | NameIndex::kFullName)
                                 : NameIndex::kDisplayName);
    }

    // The plan, with the lines of each person that more than one line named, by the first of them.
    Plan Finish() && {
        std::vector<std::size_t> linesAt(working_.size(), 0);
        for (std::size_t at : placeOfStep_) ++linesAt[at];
        std::vector<std::size_t> listOf(working_.size(), SIZE_MAX);
        for (std::size_t i = 0; i < placeOfStep_.size(); ++i) {
            const std::size_t at = placeOfStep_[i];
            if (linesAt[at] < 2) continue;
            if (listOf[at] == SIZE_MAX) {
                listOf[at] = plan_.SharedLines.size();
                plan_.SharedLines.emplace_back().reserve(linesAt[at]);
            }
            plan_.SharedLines[listOf[at]].push_back(plan_.Steps[i].Line);
        }
        return std::move(plan_);
    }

    Plan& Made() { return plan_; }

private:
    static constexpr std::uint32_t kNone = PeopleImportStep::kNone;
    // A person matched so far: the stored person, or the latest step that names it with the step whose line
    // its full name is from (kNone: the stored person's).
    struct Known {
        std::uint32_t Step = kNone;
        std::uint32_t FullFrom = kNone;
    };

    // The names of a step's person after it, from its line (read again: a later line named that person).
    Values LineOf(std::uint32_t step) const { return ReadValues(plan_.values_, plan_.Steps[step].Values); }
    Text DisplayName(std::size_t at) const {
        const Known& k = working_[at];
        if (k.Step == kNone) return people_[at].DisplayName;
        return std::string(*LineOf(k.Step)[kDisplay]);
    }
    Text FullName(std::size_t at) const {
        const Known& k = working_[at];
        if (k.FullFrom == kNone) return people_[at].FullName;
        const Values v = LineOf(k.FullFrom);
        return std::string(v[kFull] ? *v[kFull] : *v[kDisplay]);
    }

    // The first person in list order whose display name or full name is the line's (by their keys), or a new
    // one: its place in the working list, the step told whom it names. A matched person's names that the line
    // replaces leave the indexes.
    std::size_t MatchPerson(const CsvPerson& csv, const std::string& displayKey, const std::string* fullKey,
                            PeopleImportStep& step) {
        const auto stepIndex = static_cast<std::uint32_t>(plan_.Steps.size());
        auto named = [&](std::string_view name) {
            return [this, name](std::size_t at, NameIndex::Kind kind) {
                const Text held = kind == NameIndex::kDisplayName ? DisplayName(at) : FullName(at);
                return held && names_.Equal(name, *held);
            };
        };
        const NameIndex::Places byDisplayName =
            index_.Find(displayKey, NameIndex::kDisplayName, named(csv.DisplayName));
        const NameIndex::Places byFullName =
            fullKey
                ? index_.Find(*fullKey, NameIndex::kFullName, named(csv.FullName.value_or(csv.DisplayName)))
                : NameIndex::Places{};
        const std::size_t first = std::min(byDisplayName.First, byFullName.First);
        step.Ambiguous = MoreThanOne(byDisplayName, byFullName);
        step.IsNew = first >= working_.size();
        if (step.IsNew) {
            step.PersonId = Guid::NewGuid();
            working_.push_back({stepIndex, stepIndex});
            return working_.size() - 1;
        }
        Known& k = working_[first];
        if (k.Step == kNone) {
            step.PersonId = people_[first].Id;
            step.Stored = static_cast<std::uint32_t>(plan_.stored_.size());
            plan_.stored_.push_back(people_[first]);
        } else {
            step.PersonId = plan_.Steps[k.Step].PersonId;
            step.Previous = k.Step;
            plan_.Steps[k.Step].Later = true;
        }
        if (const Text display = DisplayName(first))
            index_.Remove(IndexKey(names_, *display), first, NameIndex::kDisplayName);
        if (fullKey) {
            if (const Text full = FullName(first))
                index_.Remove(IndexKey(names_, *full), first, NameIndex::kFullName);
            k.FullFrom = stepIndex;
        }
        k.Step = stepIndex;
        return first;
    }

    // The group that the line names, made by the step when no group has its name yet.
    void PlanGroup(std::string groupName, PeopleImportStep& step) {
        auto [it, added] = groupIds_.try_emplace(names_.Key(groupName));
        if (added) {
            ServiceGroup group;
            group.Id = Guid::NewGuid();
            group.Name = std::move(groupName);
            group.CreatedAt = group.UpdatedAt = clock_.UtcNow();
            it->second = static_cast<std::uint32_t>(plan_.groups_.size());
            plan_.groups_.push_back(group.Id);
            step.NewGroup = static_cast<std::uint32_t>(plan_.newGroups_.size());
            plan_.newGroups_.push_back(std::move(group));
        }
        step.Group = it->second;
    }

    std::span<const Person> people_;
    const IClock& clock_;
    const CultureCollator& names_;
    Plan plan_;
    std::vector<Known> working_;  // the people matched so far, the stored ones first
    // Sort key of the name -> the group's place in the plan's groups.
    std::map<std::string, std::uint32_t> groupIds_;
    NameIndex index_;                       // the display names and full names of the people matched so far
    std::vector<std::size_t> placeOfStep_;  // the place in the working list of each step's person
};

PeopleImport::Plan PeopleImport::MakePlan(const PeopleFile& file, std::span<const Person> people,
                                          std::span<const ServiceGroup> groups, const IClock& clock,
                                          const CultureCollator& names, std::stop_token stop) {
    PlanBuilder builder(people, groups, file.Lines.size(), clock, names, stop);
    builder.Made().SkippedLines = file.SkippedLines;
    builder.Made().UnreadColumns = file.UnreadColumns;
    builder.Made().WiderLines = file.WiderLines;
    builder.Made().BrokenLines = file.BrokenLines;
    builder.Made().HeaderLines = file.HeaderLines;
    builder.Made().CommentLines = file.CommentLines;
    for (const PeopleFileLine& line : file.Lines) {
        if (stop.stop_requested()) throw OperationCanceledError();
        builder.Add(line);
    }
    return std::move(builder).Finish();
}

Person PeopleImport::Plan::Maker::PersonAt(std::size_t at) {
    constexpr std::uint32_t kNone = PeopleImportStep::kNone;
    // The steps of the person back to the one kept or the first, then made forward from there.
    std::vector<std::uint32_t> chain;
    Person person;
    for (auto i = static_cast<std::uint32_t>(at);;) {
        chain.push_back(i);
        const PeopleImportStep& step = plan_.Steps[i];
        if (step.Previous != kNone) {
            if (auto it = kept_.find(step.Previous); it != kept_.end()) {
                person = std::move(it->second);
                kept_.erase(it);
                break;
            }
            i = step.Previous;
            continue;
        }
        if (step.Stored != kNone) {
            person = plan_.stored_[step.Stored];
        } else {
            const Values v = ReadValues(plan_.values_, step.Values);
            person.Id = step.PersonId;
            person.FullName = std::string(v[kFull] ? *v[kFull] : *v[kDisplay]);
            person.Gender = entities::Gender{0};
            person.CreatedAt = step.At;
            person.UpdatedBy = Guid::Empty();
        }
        break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const PeopleImportStep& step = plan_.Steps[*it];
        const Values v = ReadValues(plan_.values_, step.Values);
        person.DisplayName = std::string(*v[kDisplay]);
        Overwrite(person.FullName, v[kFull]);
        Overwrite(person.LastName, v[kLast]);
        Overwrite(person.FirstName, v[kFirst]);
        Overwrite(person.Address, v[kAddress]);
        Overwrite(person.PhoneNumber, v[kPhone]);
        Overwrite(person.MobilePhone, v[kMobile]);
        if (step.Group != kNone) person.ServiceGroupId = plan_.groups_[step.Group];
        person.Status = NextStatus(person.Status, step.Status);
        person.UpdatedAt = step.At;
    }
    if (plan_.Steps[at].Later) kept_.insert_or_assign(static_cast<std::uint32_t>(at), person);
    return person;
}

Person PeopleImport::Plan::PersonAt(std::size_t step) const { return Maker(*this).PersonAt(step); }

std::optional<ServiceGroup> PeopleImport::Plan::NewGroupAt(std::size_t step) const {
    const std::uint32_t at = Steps[step].NewGroup;
    if (at == PeopleImportStep::kNone) return std::nullopt;
    return newGroups_[at];
}

std::size_t PeopleImport::Plan::PeopleIn(std::size_t steps) const {
    const auto end = Steps.begin() + static_cast<std::ptrdiff_t>(std::min(steps, Steps.size()));
    return static_cast<std::size_t>(std::count_if(Steps.begin(), end, [](const PeopleImportStep& step) {
        return step.Previous == PeopleImportStep::kNone;
    }));
}

std::pair<Instant, Instant> PeopleImport::Plan::Stamps() const {
    if (Steps.empty()) return {};
    std::pair<Instant, Instant> span{Steps.front().At, Steps.front().At};
    for (const PeopleImportStep& step : Steps) {
        if (step.At.UtcTicks() < span.first.UtcTicks()) span.first = step.At;
        if (step.At.UtcTicks() > span.second.UtcTicks()) span.second = step.At;
    }
    return span;
}

PeopleImport::Result PeopleImport::Plan::Counts() const {
    Result r;
    for (const PeopleImportStep& step : Steps) {
        // A person's first step tells whether the import makes it or changes it.
        if (step.Previous == PeopleImportStep::kNone) (step.IsNew ? r.Created : r.Updated)++;
        if (step.NewGroup != PeopleImportStep::kNone) ++r.GroupsCreated;
    }
    r.Skipped = static_cast<int>(SkippedLines.size());
    r.SharedLines = SharedLines;
    for (const PeopleImportStep& step : Steps)
        if (step.Ambiguous) r.AmbiguousLines.push_back(step.Line);
    r.UnreadColumns = UnreadColumns;
    r.WiderLines = WiderLines;
    r.BrokenLines = BrokenLines;
    r.HeaderLines = HeaderLines;
    r.CommentLines = CommentLines;
    return r;
}

PeopleImport::Partial PeopleImport::Plan::Reached(std::size_t kept, std::optional<std::size_t> failed) const {
    Partial p;
    p.SavesBegan = true;
    p.PeopleSaved = static_cast<int>(PeopleIn(kept));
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
    if (!WiderLines.empty())
        text += fmt::format(" {} more cells than the header; the cells past its last column were not read.",
                            WiderLines.size() == 1 ? fmt::format("Line {} holds", WiderLines[0])
                                                   : fmt::format("Lines {} hold", LineList(WiderLines)));
    if (!BrokenLines.empty())
        text += fmt::format(" {} fewer cells than the header: is a cell broken over two lines?",
                            BrokenLines.size() == 1 ? fmt::format("Line {} holds", BrokenLines[0])
                                                    : fmt::format("Lines {} hold", LineList(BrokenLines)));
    if (!HeaderLines.empty())
        text += fmt::format(" {} the header, as where two files are joined, and {} not read as a person.",
                            HeaderLines.size() == 1 ? fmt::format("Line {} repeats", HeaderLines[0])
                                                    : fmt::format("Lines {} repeat", LineList(HeaderLines)),
                            HeaderLines.size() == 1 ? "was" : "were");
    if (!CommentLines.empty())
        text += fmt::format(" {} with \u201C#\u201D, as a comment does, and {} not read as a person.",
                            CommentLines.size() == 1 ? fmt::format("Line {} begins", CommentLines[0])
                                                     : fmt::format("Lines {} begin", LineList(CommentLines)),
                            CommentLines.size() == 1 ? "was" : "were");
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

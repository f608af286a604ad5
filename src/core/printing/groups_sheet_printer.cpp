/*
 * Prints the groups side by side, one column each, with members, optional counts and meetings.
 * Both printers end in BuildSheet, which differs only by a flag for the meeting times. It sorts
 * the groups, builds a column for each and then writes slices of the columns as tables, one per
 * page. A meeting of all groups is taken out of the columns and printed once below the last table,
 * so the column text and that line both rely on IsCombined to agree.
 */
#include "core/printing/groups_sheet_printer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "core/common/culture.h"
#include "core/common/display_formats.h"
#include "core/printing/report_html.h"
#include "core/printing/service_groups_printer.h"
#include "core/scheduling/field_service_group_label.h"

namespace tavrel::core::printing {
namespace {

using entities::Person;

// Shared by both sheets; the idle and combined classes are used only by the one with meeting
// times.
constexpr std::string_view kCss =
    "h1{margin-bottom:8pt}"
    "table.groups th,table.groups td{border:0.5pt solid #bbb}"
    "td.members{line-height:13pt}"
    ".role{font-weight:bold;color:#297552}"
    ".mark{margin-left:2pt;padding:0 2pt;border:0.5pt solid #999;border-radius:2pt;font-size:7pt}"
    ".idle{color:#888;font-style:italic}"
    "td.summary{font-size:7.5pt;color:#444}"
    "td.meetings{background:#f3f6f4}"
    ".combined{margin-top:6pt;padding:3pt 5pt;background:#f3f6f4;border:0.5pt solid #bbb}"
    ".footer{margin-top:8pt;font-size:7.5pt;color:#666}";

// Smaller numbers come first in a column: overseer, assistant, then everyone else.
int RolePriority(const Person& p) {
    switch (p.GroupRole) {
        case entities::GroupRole::GroupOverseer: return 0;
        case entities::GroupRole::GroupAssistant: return 1;
        default: return 2;
    }
}

// The codes are the ones Summary counts, so a change must be made in both. Privilege 1 is counted
// there as unbaptized, 3 as servants and 4 as elders; pioneer status 1 is auxiliary, 2 regular and
// 3 special. Other values give no mark, and a person with neither gets empty text.
std::string Marks(const Person& p) {
    std::string privilege, pioneer;
    switch (static_cast<int>(p.Privilege)) {
        case 1: privilege = "UP"; break;
        case 3: privilege = "MS"; break;
        case 4: privilege = "E"; break;
        default: break;
    }
    switch (static_cast<int>(p.PioneerStatus)) {
        case 1: pioneer = "AP"; break;
        case 2: pioneer = "RP"; break;
        case 3: pioneer = "SP"; break;
        default: break;
    }
    std::string out;
    for (const std::string& m : {privilege, pioneer})
        if (!m.empty()) out += "<span class=\"mark\">" + m + "</span>";
    return out;
}

// The lines overlap and do not add up to the total: of 12 members with 1 unbaptized and 2 elders
// it prints 12 in all, Publishers 11, Unbaptized 1 and Elders 2, the elders being among the 11.
// Members are counted as passed in, so the caller's filter for inactive people applies here too.
std::string Summary(const std::vector<const Person*>& members, bool countIdle) {
    auto count = [&](auto pred) {
        return static_cast<int>(std::count_if(members.begin(), members.end(), [&](const Person* p) { return pred(*p); }));
    };
    auto privilege = [&](int v) { return count([v](const Person& p) { return static_cast<int>(p.Privilege) == v; }); };
    auto pioneer = [&](int v) { return count([v](const Person& p) { return static_cast<int>(p.PioneerStatus) == v; }); };
    int total = static_cast<int>(members.size());
    int unbaptized = privilege(1);
    std::vector<std::string> parts{"<b>" + std::to_string(total) + "</b> in all"};
    // Lines with a count of zero are left out; only the total is printed regardless.
    auto add = [&](std::string_view label, int n) {
        if (n > 0) parts.push_back(std::string(label) + std::string(GroupsSheetPrinter::kLabelSeparator) + std::to_string(n));
    };
    add("Publishers", total - unbaptized);
    add("Unbaptized", unbaptized);
    add("Elders", privilege(4));
    add("Servants", privilege(3));
    add("Special pioneers", pioneer(3));
    add("Regular pioneers", pioneer(2));
    add("Auxiliary pioneers", pioneer(1));
    if (countIdle) add("Idle", count([](const Person& p) { return p.Status == entities::PersonStatus::Idle; }));
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "<br>" : "") + parts[i];
    return out;
}

using TimeList = std::vector<const entities::FieldServiceMeetingTime*>;

// A meeting of every group (or of none, when there are several groups): once under the table, in no column.
bool IsCombined(const entities::FieldServiceMeetingTime& t,
                const std::vector<entities::ServiceGroup>& groups) {
    // With fewer than two groups nothing is combined, so a single group keeps its meetings in its
    // own column.
    if (groups.size() < 2) return false;
    if (t.GroupIds.empty()) return true;
    // Every group has to be listed. With three groups, a meeting of two of them is not combined
    // and appears in both columns.
    return std::all_of(groups.begin(), groups.end(), [&](const auto& g) {
        return std::find(t.GroupIds.begin(), t.GroupIds.end(), g.Id) != t.GroupIds.end();
    });
}

// Monday first, then by start time; each entry the day name and the time, escaped, joined by the separator.
std::string MeetingEntries(TimeList times, std::string_view separator) {
    // The weekday counts from Sunday as 0, and adding 6 modulo 7 moves Monday to the front: Monday
    // 1 becomes 0, Sunday 0 becomes 6.
    std::stable_sort(times.begin(), times.end(), [](const auto* a, const auto* b) {
        int da = (static_cast<int>(a->DayOfWeek) + 6) % 7, db = (static_cast<int>(b->DayOfWeek) + 6) % 7;
        return da != db ? da < db : a->StartTime < b->StartTime;
    });
    std::string out;
    for (std::size_t i = 0; i < times.size(); ++i) {
        int day = static_cast<int>(times[i]->DayOfWeek);
        // A weekday outside 0 to 6 gives an empty name instead of reading past the table.
        std::string_view dayName = day >= 0 && day < 7 ? kDayNames[static_cast<std::size_t>(day)] : "";
        // Added unescaped because it may be markup, such as the line break MeetingsFor passes.
        if (i) out += separator;
        out += Html(std::string(dayName) + std::string(kNameSeparator) + CommonTime(times[i]->StartTime));
    }
    return out;
}

// The group's own meetings; the no-meeting text only when the group has no combined meeting either.
std::string MeetingsFor(const std::vector<entities::FieldServiceMeetingTime>& times, const Guid& groupId,
                        const std::vector<entities::ServiceGroup>& groups, bool anyCombined) {
    // An empty list of ids gets this far only when there are fewer than two groups, as IsCombined
    // claims it otherwise; the meeting then belongs to the one group.
    TimeList mine;
    for (const auto& t : times)
        if (!IsCombined(t, groups) && (t.GroupIds.empty() || std::find(t.GroupIds.begin(), t.GroupIds.end(),
                                                                       groupId) != t.GroupIds.end()))
            mine.push_back(&t);
    if (mine.empty()) return anyCombined ? std::string() : Html(GroupsSheetPrinter::kNoMeetingText);
    return MeetingEntries(std::move(mine), "<br>");
}

// The line of the combined meetings, or empty text when there are none.
std::string CombinedLine(const std::vector<entities::FieldServiceMeetingTime>& times,
                         const std::vector<entities::ServiceGroup>& groups) {
    TimeList combined;
    for (const auto& t : times)
        if (IsCombined(t, groups)) combined.push_back(&t);
    if (combined.empty()) return {};
    return "<div class=\"combined\"><b>" + Html(scheduling::FieldServiceGroupLabel::kAllText) +
           std::string(GroupsSheetPrinter::kLabelSeparator) + "</b>" +
           MeetingEntries(std::move(combined), GroupsSheetPrinter::kCombinedSeparator) + std::string(kClose);
}

}  // namespace

// Only digits at the very start count: "12 North" gives 12, "007" gives 7, while "North 12" and an
// empty name give the greatest value.
std::int32_t GroupsSheetPrinter::LeadingNumber(std::string_view name) {
    constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(name.size());
    // Wider than the result so that the next digit cannot overflow it: the value is at most
    // 2147483647 before it is multiplied by ten, and the range is checked after each digit.
    std::int64_t value = 0;
    bool any = false;
    while (i < length) {
        UChar32 c;
        std::int32_t at = i;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(name.data()), i, length, c);
        // A negative c marks malformed UTF-8, which ends the number just as a letter does.
        if (c < 0 || !u_isdigit(c)) {
            i = at;
            break;
        }
        if (c < '0' || c > '9') return kNone;  // a digit of another script does not parse
        any = true;
        value = value * 10 + (c - '0');
        if (value > kNone) return kNone;
    }
    return any ? static_cast<std::int32_t>(value) : kNone;
}

GroupsSheetInput GroupsSheetPrinter::Read(storage::IFieldServiceScheduleStore& store, std::stop_token stop) {
    GroupsSheetInput in;
    in.People = store.GetAllPeople(stop);
    in.Groups = store.GetAllServiceGroups(stop);
    in.MeetingTimes = store.GetAllFieldServiceMeetingTimes(stop);
    in.Profile = store.GetRidedorudureProfile(stop);
    return in;
}

namespace {

// The twin without meeting times prints no idle mark or count and puts the marks after the name separator.
std::string BuildSheet(const GroupsSheetInput& in, const GroupsSheetOptions& options, Date today, bool withMeetings) {
    const std::string title = in.Profile ? in.Profile->Name.value_or("") : "";
    // A copy, because sorting must not touch the input. The columns point into it, so it must not
    // change once they are built.
    std::vector<entities::ServiceGroup> groups = in.Groups;
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return GroupsListPrinter::NumberedLess(a.Name, b.Name); });
    auto keep = [&](const Person& p) { return GroupsListPrinter::Keep(p, options.IncludeInactive); };
    struct Column {
        const entities::ServiceGroup* Group;
        std::vector<const Person*> Members;
        std::string Meetings;
    };
    // Needed before the columns: whether this line is empty decides if a group without meetings of
    // its own shows the no-meeting text.
    const std::string combined = withMeetings ? CombinedLine(in.MeetingTimes, in.Groups) : std::string();
    std::vector<Column> columns;
    for (const auto& g : groups) {
        Column c{&g, {},
                 withMeetings ? MeetingsFor(in.MeetingTimes, g.Id, in.Groups, !combined.empty()) : std::string()};
        // A person without a group, or with the id of a group not in the list, appears in no
        // column.
        for (const Person& p : in.People)
            if (p.ServiceGroupId && *p.ServiceGroupId == g.Id && keep(p)) c.Members.push_back(&p);
        // Order is by role, then by DisplayName ignoring case, with a missing name taken as empty
        // text. What gets printed is PersonName, not the sort key.
        std::stable_sort(c.Members.begin(), c.Members.end(), [](const Person* a, const Person* b) {
            int ra = RolePriority(*a), rb = RolePriority(*b);
            if (ra != rb) return ra < rb;
            return CultureCompareIgnoreCase(a->DisplayName.value_or(""), b->DisplayName.value_or("")) < 0;
        });
        columns.push_back(std::move(c));
    }

    // One table of the columns [first, last).
    auto table = [&](std::size_t first, std::size_t last, std::size_t width) {
        std::string out = "<table class=\"groups\"";
        // Keeps columns equally wide on a last page with fewer groups: 3 columns where the others
        // have 4 make a table of 75%. When both counts are 0 the test fails, so there is no
        // division by zero.
        if (last - first < width)
            out += " style=\"width:" + std::to_string(100.0 * static_cast<double>(last - first) / static_cast<double>(width)) + "%\"";
        out += "><tr>";
        for (std::size_t i = first; i < last; ++i) out += "<th>" + Html(columns[i].Group->Name) + "</th>";
        out += "</tr><tr>";
        for (std::size_t i = first; i < last; ++i) {
            const Column& c = columns[i];
            out += "<td class=\"members\">";
            for (const Person* p : c.Members) {
                if (p->GroupRole == entities::GroupRole::GroupOverseer) out += "<span class=\"role\">\u25CF</span> ";
                else if (p->GroupRole == entities::GroupRole::GroupAssistant) out += "<span class=\"role\">\u25CB</span> ";
                out += Html(PersonName(*p));
                std::string marks = Marks(*p);
                if (options.ShowPrivileges && !marks.empty()) out += (withMeetings ? std::string(" ") : std::string(kNameSeparator)) + marks;
                if (withMeetings && p->Status == entities::PersonStatus::Idle) out += " <span class=\"idle\">(idle)</span>";
                out += "<br>";
            }
            out += "</td>";
        }
        out += "</tr>";
        if (options.ShowSummary) {
            out += "<tr>";
            for (std::size_t i = first; i < last; ++i)
                out += "<td class=\"members summary\">" + Summary(columns[i].Members, withMeetings) + "</td>";
            out += "</tr>";
        }
        // This row is written in both sheets; without meeting times its cells are empty.
        out += "<tr>";
        for (std::size_t i = first; i < last; ++i)
            out += withMeetings ? "<td class=\"meetings\">" + columns[i].Meetings + "</td>" : std::string("<td class=\"meetings\"></td>");
        return out + "</tr></table>";
    };

    std::string doc = DocumentHead(title.empty() ? "Field service groups" : title, kCss);
    // The date comes from the caller, so the same input and date give the same footer.
    const std::string footer = "<div class=\"footer\">Printed " + CommonDate(today) + std::string(kClose);
    // Up to a sheet's worth of groups stand side by side in one table; more go on further landscape pages
    // of evenly many groups each, so a page breaks between groups and the footer stays with the last ones.
    const std::size_t pages = std::max<std::size_t>(1, (columns.size() + GroupsSheetPrinter::kGroupsPerSheet - 1) / GroupsSheetPrinter::kGroupsPerSheet);
    // Up to six groups, and also none at all, take this branch and are written without a page
    // wrapper.
    if (pages == 1) {
        doc += "<h1>" + Html(title) + "</h1>" + table(0, columns.size(), columns.size()) + combined + footer;
    } else {
        // Rounded up so that the groups fit the number of pages: 7 groups need 2 pages of 4 and 3,
        // and 13 need 3 pages of 5, 5 and 3. It cannot exceed kGroupsPerSheet.
        const std::size_t perPage = (columns.size() + pages - 1) / pages;
        for (std::size_t first = 0; first < columns.size(); first += perPage) {
            const std::size_t last = std::min(columns.size(), first + perPage);
            doc += kPageOpen;
            if (first == 0) doc += "<h1>" + Html(title) + "</h1>";
            doc += table(first, last, perPage);
            // std::min makes the final slice end exactly at the column count, so this holds once,
            // on the last page.
            if (last == columns.size()) doc += combined + footer;
            doc += kClose;
        }
    }
    doc += kDocumentEnd;
    return doc;
}

}  // namespace

std::string GroupsSheetPrinter::BuildHtml(const GroupsSheetInput& in, const GroupsSheetOptions& options, Date today) {
    return BuildSheet(in, options, today, true);
}

// Leaves the meeting times unread, since this sheet does not print them.
FieldServiceGroupsInput FieldServiceGroupsPrinter::Read(storage::IFieldServiceScheduleStore& store, std::stop_token stop) {
    FieldServiceGroupsInput in;
    in.People = store.GetAllPeople(stop);
    in.Groups = store.GetAllServiceGroups(stop);
    in.Profile = store.GetRidedorudureProfile(stop);
    return in;
}

std::string FieldServiceGroupsPrinter::BuildHtml(const FieldServiceGroupsInput& in, const GroupsSheetOptions& options,
                                                 Date today) {
    // The values are matched by position, so they must follow the member order of
    // GroupsSheetInput; the empty braces stand for the meeting times.
    return BuildSheet({in.People, in.Groups, {}, in.Profile}, options, today, false);
}

}  // namespace tavrel::core::printing

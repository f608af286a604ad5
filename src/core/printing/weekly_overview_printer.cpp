/*
 * Builds the weekly overview as one HTML document. BuildHtml first loads the lists every week
 * shares into a Document, then calls BuildWeekBlocks once per week, which reads that week's
 * meetings, tasks and cleaning and returns them as a list of HTML blocks. Portrait output writes
 * each week's blocks one after another, while landscape output takes block i of every week in turn
 * so that equal sections land on one grid row. That works because the order and number of blocks
 * depend on the options and not on the week's data: a section without data still yields its block.
 */
#include "core/printing/weekly_overview_printer.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "core/common/display_formats.h"
#include "core/common/errors.h"
#include "core/common/text_forms.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/life_and_ministry/life_and_ministry_duties.h"
#include "core/printing/report_html.h"
#include "core/printing/weekly_programme_blocks.h"

namespace tavrel::core::printing {

using entities::LifeAndMinistryPart;
using life_and_ministry::LifeAndMinistryDuties;
using entities::MeetingSection;
using P = WeeklyOverviewPrinter;
namespace wt = week_texts;

namespace {

// Inserted in order: the page size, the sheet width, the week layout.
constexpr std::string_view kCss =
    "@page{{size:{}}}"
    ".page{{max-width:{}}}"
    ".wk{{display:flex;justify-content:space-between;font-weight:bold;font-size:11pt;line-height:14pt;"
    "border-bottom:1pt solid #297552;padding-bottom:2pt}}"
    ".bar{{color:#fff;font-weight:bold;padding:1pt 4pt;margin-top:4pt}}"
    ".treasures{{background:#5a6e7a}}.ministry{{background:#a77b2a}}.living{{background:#8e2e2e}}"
    ".meet{{background:#297552}}.cleaning{{background:#6b5a8e}}.field{{background:#3f5e8a}}"
    "td.lb{{color:#555;width:22%}}.min{{color:#555}}.foot{{margin-top:6pt;color:#777;font-size:7pt}}"
    "table.days td,table.days th{{width:14.28%}}"
    "{}";

// The column count twice: the grid's columns, and the last cell of each grid row.
constexpr std::string_view kGridCss =
    ".grid{{display:grid;grid-template-columns:repeat({},minmax(0,1fr))}}"
    ".grid>div{{min-width:0;padding-right:8pt}}.grid>div:nth-child({}n){{padding-right:0}}";
// Single braces, unlike the two texts above: this one is never a format string itself, it is
// inserted into kCss as an argument.
constexpr std::string_view kStackCss = ".week{margin-bottom:10pt}";

constexpr std::string_view kTableOpen = "<table>";
constexpr std::string_view kTableEnd = "</table>";

// Runs fill at once on a new string and keeps no copy of it, so the lambdas passed in can capture
// locals by reference.
std::string Section(const std::function<void(std::string&)>& fill) {
    std::string out;
    fill(out);
    return out;
}

// The title goes through Html, but cssClass is written into the attribute as it is, so it has to
// be a plain class name such as the literals used below.
void Bar(std::string& b, std::string_view cssClass, std::string_view title) {
    b += "<div class=\"bar ";
    b += cssClass;
    b += "\">";
    b += Html(title);
    b += "</div>";
}

// Leaves the minutes span out altogether when the part has no Minutes; a stored 0 still prints,
// since the test is for presence and not for the number.
std::string PartHead(const LifeAndMinistryPart& part) {
    std::string out = "<span class=\"pt\">" + Html(PartLabel(part)) + "</span>";
    if (part.Minutes) out += "<span class=\"min\">" + Html(PartMinutes(part)) + "</span>";
    return out;
}

// valueHtml is finished markup and is not passed through Html here, so the caller has to do that
// for names and other stored text.
void PartRow(std::string& b, const LifeAndMinistryPart& part, std::string_view valueHtml) {
    b += "<tr><td>" + PartHead(part) + "</td><td>";
    b += valueHtml;
    b += "</td></tr>";
}

// The cells of a row of two label-value cells, and the one that fills an odd end.
std::string CleaningCell(std::string_view duty, std::string_view groups) {
    return "<td><b>" + Html(duty) + "</b><br>" + Html(groups) + "</td>";
}
constexpr std::string_view kFillerCell = "<td></td>";

// The document-wide values.
struct Document {
    // Keyed by the person's Id; NameOf looks up every assignee here.
    std::unordered_map<Guid, entities::Person> People;
    // Owns the rows that CleaningDuties points into, so it must not grow, shrink or be reassigned
    // once that list is filled.
    std::vector<entities::DutyType> DutyTypes;
    // Pointers into DutyTypes, in the same order. A copied Document would still point into the
    // original's vector, which is why it is handed on by const reference.
    std::vector<const entities::DutyType*> CleaningDuties;
    // A group without a name is stored with an empty text, which the cleaning block then skips
    // just like an unknown group.
    std::unordered_map<Guid, std::string> GroupNames;
    std::string RidedorudureName;
    DayOfWeek MidweekDay = DayOfWeek::Wednesday;
    DayOfWeek WeekendDay = DayOfWeek::Sunday;
    // Stays empty unless field service is printed.
    std::vector<entities::FieldServiceMeetingTime> MeetingTimes;
    Date Today;
};

// Gives last name, space, first name when both are filled in, otherwise the display name. An
// absent id, an empty id and an id not among the people all give an empty string, so callers can
// pass optional ids unchecked.
std::string NameOf(const Document& doc, const Optional<Guid>& id) {
    if (!id || id->IsEmpty()) return {};
    auto it = doc.People.find(*id);
    if (it == doc.People.end()) return {};
    const entities::Person& p = it->second;
    if (!IsBlank(p.LastName) && !IsBlank(p.FirstName)) return *p.LastName + " " + *p.FirstName;
    return p.DisplayName.value_or("");
}

// Returns 10 blocks, or 11 with field service. BuildHtml indexes all weeks by the first week's
// count in landscape, so a new block must be added for every week or for none, never depending on
// what the week contains.
std::vector<std::string> BuildWeekBlocks(storage::IRidedorudureRepository& repository, Date w,
                                         const Document& doc, const MeetingDutyIds& dutyIds,
                                         const WeeklyOverviewOptions& options) {
    const MeetingWeek days(w, doc.MidweekDay, doc.WeekendDay);
    auto meetings = repository.MidweekMeetings().GetLifeAndMinistryMeetingsInRange(w, days.Last);
    auto talks = repository.PublicTalkMeetings().GetPublicTalkMeetingsInRange(w, days.Last);
    auto tasks = repository.MeetingTasks().GetMeetingTaskAssignmentsInRange(w, days.Last);
    auto cleaning = repository.Cleaning().GetCleaningAssignmentsInRange(w, days.Last);
    // Keeps just the rows whose WeekStart is exactly w; a row that the range query returns for
    // another week start would otherwise add its groups to this week.
    std::erase_if(cleaning, [&](const auto& c) { return c.WeekStart != w; });
    std::vector<entities::FieldServiceAssignment> field;
    if (options.IncludeFieldService)
        field = repository.FieldService().GetFieldServiceAssignmentsInRange(w, days.Last);

    // Where the range holds several meetings, the first one returned is printed. The pointer
    // refers into the local vector, so meetings must stay unchanged until the blocks are built;
    // null means no meeting and leads to blank cells.
    const entities::LifeAndMinistryMeeting* meeting = meetings.empty() ? nullptr : &meetings.front();
    const entities::PublicTalkMeeting* talk = talks.empty() ? nullptr : &talks.front();
    auto name = [&](const Optional<Guid>& id) { return NameOf(doc, id); };
    // Without a meeting the list is empty, so the section still prints its bar and an empty table.
    auto parts = [&](MeetingSection s) {
        return meeting ? SectionParts(*meeting, s) : std::vector<const LifeAndMinistryPart*>();
    };

    std::vector<std::string> blocks;
    blocks.push_back("<div class=\"wk\"><span>" + Html(P::WeekRange(w)) + "</span><span>" +
                     Html(doc.RidedorudureName) + "</span></div>");
    blocks.push_back(Section([&](std::string& b) {
        b += "<table><tr><td class=\"lb\">" + Html(wt::kChairmanLabel) + "</td><td>" +
             Html(meeting ? name(meeting->ChairmanId) : "") + "</td><td class=\"lb\">" +
             Html(wt::kOpeningPrayerLabel) + "</td><td>" +
             Html(meeting ? name(meeting->OpeningPrayerId) : "") + "</td></tr><tr><td class=\"lb\">" +
             Html(wt::kClosingPrayerLabel) + "</td><td colspan=\"3\">" +
             Html(meeting ? name(meeting->ClosingPrayerId) : "") + "</td></tr></table>";
    }));
    blocks.push_back(Section([&](std::string& b) {
        Bar(b, "treasures", wt::kTreasuresTitle);
        b += kTableOpen;
        auto list = parts(MeetingSection::Treasures);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The extra heading row goes directly before the last part, and only if there are at
            // least two: with three parts it precedes the third, with a single part it is left
            // out.
            if (list.size() > 1 && i + 1 == list.size())
                b += "<tr><td colspan=\"2\" class=\"lb\">" + Html(P::kTreasuresExtraRow) + "</td></tr>";
            PartRow(b, *list[i], Html(name(list[i]->AssigneeId)));
        }
        b += kTableEnd;
    }));
    blocks.push_back(Section([&](std::string& b) {
        Bar(b, "ministry", wt::kMinistryTitle);
        b += kTableOpen;
        for (auto* p : parts(MeetingSection::Ministry)) {
            std::string value = name(p->AssigneeId), assistant = name(p->AssistantId);
            // The separator appears only between two names: assignee and assistant give "A / B",
            // an assistant alone gives "B".
            if (!assistant.empty())
                value += (value.empty() ? "" : std::string(P::kMinistrySeparator)) + assistant;
            PartRow(b, *p, Html(value));
        }
        b += kTableEnd;
    }));
    blocks.push_back(Section([&](std::string& b) {
        Bar(b, "living", wt::kLivingTitle);
        b += kTableOpen;
        for (auto* p : parts(MeetingSection::Living)) {
            // This part takes two rows, with AssigneeId printed as the conductor and AssistantId
            // as the reader. The second row's first cell is blank so that the reader stands under
            // the conductor.
            if (LifeAndMinistryDuties::IsCbs(*p)) {
                PartRow(b, *p, Html(wt::kConductorLabel) + " " + Html(name(p->AssigneeId)));
                b += "<tr><td></td><td>" + Html(wt::kReaderLabel) + " " + Html(name(p->AssistantId)) +
                     "</td></tr>";
            } else {
                PartRow(b, *p, Html(name(p->AssigneeId)));
            }
        }
        b += kTableEnd;
    }));
    // Shared by both meeting days. The week's tasks are loaded once and TaskPeople picks those of
    // the given date, so the two calls differ only in title and date.
    auto duties = [&](std::string_view title, Date date) {
        return Section([&](std::string& b) {
            Bar(b, "meet", title);
            const auto& d = PrintedMeetingDuties();
            auto people = [&](const std::string& duty) {
                return TaskPeople(tasks, dutyIds, duty, date, name);
            };
            b += kTableOpen;
            // Five duties in rows of two: 0 and 1, 2 and 3, then 4 beside an empty pair that keeps
            // the row at four cells. The indexes hold because PrintedMeetingDuties returns an
            // array of exactly five.
            b += LabelPairRow(d[0], people(d[0]), d[1], people(d[1]));
            b += LabelPairRow(d[2], people(d[2]), d[3], people(d[3]));
            b += LabelPairRow(d[4], people(d[4]), "", "");
            b += kTableEnd;
        });
    };
    blocks.push_back(duties(P::kMidweekDutiesTitle, days.Midweek));
    blocks.push_back(Section([&](std::string& b) {
        Bar(b, "meet", P::kWeekendTitle);
        // A special label replaces the talk title and leaves the speaker blank, and the talk's
        // outline and speaker are then not read at all. Without a talk both texts stay empty but
        // their rows still print.
        std::string talkText, speakerText;
        if (talk && !IsBlank(talk->SpecialLabel)) {
            talkText = *talk->SpecialLabel;
        } else if (talk) {
            WeekendTalk t = ReadWeekendTalk(repository, *talk);
            talkText = t.Title;
            speakerText = t.SpeakerRidedorudure.empty()
                              ? t.Speaker
                              : t.Speaker + std::string(P::kSpeakerOpen) + t.SpeakerRidedorudure +
                                    std::string(P::kSpeakerClose);
        }
        const auto& catalogue = entities::StandardDutyCatalog::Items();
        // Finds the item at a zero-based position within one section. The && lets index count down
        // only on items of that section, so index 4 passes four matches (4, 3, 2, 1) and returns
        // the fifth. A section with too few items gives an empty label.
        auto catalogueName = [&](entities::DutySection section, int index) {
            for (const auto& item : catalogue)
                if (item.Section == section && index-- == 0) return item.Name;
            return std::string();
        };
        b += kTableOpen;
        b += "<tr><td class=\"lb\">" + Html(P::kTalkLabel) + "</td><td colspan=\"3\">" + Html(talkText) +
             "</td></tr>";
        b += "<tr><td class=\"lb\">" + Html(P::kSpeakerLabel) + "</td><td colspan=\"3\">" +
             Html(speakerText) + "</td></tr>";
        // Both labels are picked by their position in the catalogue, so reordering its items
        // changes the printed labels here with no compile error.
        b += LabelPairRow(
            catalogueName(entities::DutySection::MidweekTreasures, 0), talk ? name(talk->ChairmanId) : "",
            catalogueName(entities::DutySection::Weekend, 4), talk ? name(talk->ClosingPrayerId) : "");
        b += "<tr><td class=\"lb\">" + Html(wt::kReaderLabel) + "</td><td colspan=\"3\">" +
             Html(talk ? name(talk->ReaderId) : "") + "</td></tr>";
        b += kTableEnd;
    }));
    blocks.push_back(duties(P::kWeekendDutiesTitle, days.Weekend));
    blocks.push_back(Section([&](std::string& b) {
        Bar(b, "cleaning", kCleaningTitle);
        b += kTableOpen;
        std::vector<std::string> cells;
        // Every cleaning duty gets a cell, even with no group assigned. Groups keep the order of
        // the assignments, and a name that occurs twice for one duty is printed once.
        for (const entities::DutyType* duty : doc.CleaningDuties) {
            std::vector<std::string> names;
            for (const auto& c : cleaning) {
                if (c.DutyTypeId != duty->Id) continue;
                auto it = doc.GroupNames.find(c.ServiceGroupId);
                std::string group = it == doc.GroupNames.end() ? std::string() : it->second;
                if (!group.empty() && std::find(names.begin(), names.end(), group) == names.end())
                    names.push_back(group);
            }
            std::string text;
            for (const auto& n : names) text += (text.empty() ? "" : std::string(kNameSeparator)) + n;
            cells.push_back(CleaningCell(duty->Name.value_or(""), text));
        }
        // Two cells to a row; with three cells, k = 0 prints cells 0 and 1, and k = 2 prints cell
        // 2 with the filler, so the last row is as wide as the others.
        for (std::size_t k = 0; k < cells.size(); k += 2)
            b += "<tr>" + cells[k] + (k + 1 < cells.size() ? cells[k + 1] : std::string(kFillerCell)) +
                 "</tr>";
        if (cells.empty()) b += "<tr><td>" + Html(P::kNoCleaningDuties) + "</td></tr>";
        b += kTableEnd;
    }));
    if (options.IncludeFieldService) {
        blocks.push_back(Section([&](std::string& b) {
            Bar(b, "field", P::kFieldServiceTitle);
            b += "<table class=\"days\"><tr>";
            // The headings run through indexes 1 to 6 and then 0 whatever date w is, while the
            // cells below count days from w. The two agree only if w falls on the weekday at index
            // 1 of kDayNames.
            for (int d = 0; d < 7; ++d)
                b += "<th>" + std::string(kDayNames[(d + 1) % 7]) + "</th>";
            b += "</tr><tr>";
            for (int d = 0; d < 7; ++d) {
                const Date date = w.AddDays(d);
                std::vector<const entities::FieldServiceAssignment*> on;
                for (const auto& a : field)
                    if (a.Date == date) on.push_back(&a);
                // Stable, so meetings that start at the same time keep the order in which the
                // repository returned them.
                std::stable_sort(on.begin(), on.end(),
                                 [](auto* x, auto* y) { return x->StartTime < y->StartTime; });
                b += "<td>";
                for (const auto* a : on) {
                    b += CommonTime(a->StartTime);
                    if (options.ShowMeetingPlaces) {
                        // The place comes from the first meeting time with the same StartTime. If
                        // there is none, or it has no Location, the brackets are left out too.
                        auto time = std::find_if(doc.MeetingTimes.begin(), doc.MeetingTimes.end(),
                                                 [&](const auto& t) { return t.StartTime == a->StartTime; });
                        std::string place =
                            time == doc.MeetingTimes.end() ? std::string() : time->Location.value_or("");
                        if (!place.empty())
                            b += std::string(P::kPlaceOpen) + Html(place) + std::string(P::kPlaceClose);
                    }
                    std::string conductor = name(a->ConductorId);
                    if (!conductor.empty()) b += std::string(P::kConductorLead) + Html(conductor);
                    b += "<br>";
                }
                b += "</td>";
            }
            b += "</tr></table>";
        }));
    }
    // Part of every week's blocks, so the date appears under each week; all show the same day
    // because Today is read before the first week is built.
    blocks.push_back("<div class=\"foot\">" + std::string(P::kFooterLead) + CommonDate(doc.Today) + "</div>");
    return blocks;
}

}  // namespace

// Comparing month numbers is enough, as the two dates are six days apart and cannot share a month
// number across years. From December 30, six more days give January 5, so 12 and 1 differ and both
// month names are printed. Month() counts from 1, hence the - 1 for the array.
std::string WeeklyOverviewPrinter::WeekRange(Date first) {
    const Date last = first.AddDays(6);
    const auto& months = kMonthNames;
    if (first.Month() == last.Month())
        return fmt::format("{} {}\u2013{}", months[first.Month() - 1], first.Day(), last.Day());
    return fmt::format("{} {}{}{} {}", months[first.Month() - 1], first.Day(), kRangeSeparator,
                       months[last.Month() - 1], last.Day());
}

// Loads people, duty types, groups, profile and schedules once for all weeks; only the data that
// belongs to a week is queried inside the loop.
std::string WeeklyOverviewPrinter::BuildHtml(storage::IRidedorudureRepository& repository,
                                             const WeeklyOverviewOptions& options, const IClock& clock) {
    // Also guards weeks.front() further down, which needs at least one element.
    if (options.Weeks.empty()) throw ArgumentError("The weekly overview needs at least one week.");
    Document doc;
    // On a repeated Id the first person is kept; try_emplace does not move from p when the key
    // already exists.
    for (auto& p : repository.People().GetAllPeople()) doc.People.try_emplace(p.Id, std::move(p));
    doc.DutyTypes = repository.Duties().GetAllDutyTypes();
    // Must come after DutyTypes has its final content, because the addresses of its elements are
    // stored.
    for (const auto& d : doc.DutyTypes)
        if (d.Section == entities::DutySection::Cleaning) doc.CleaningDuties.push_back(&d);
    for (const auto& g : repository.GroupsAndLinks().GetAllServiceGroups())
        doc.GroupNames.try_emplace(g.Id, g.Name.value_or(""));
    auto profile = repository.Profile().GetRidedorudureProfile();
    doc.RidedorudureName = profile ? profile->Name.value_or("") : "";
    auto& schedules = repository.MeetingSchedules();
    // The weekday decides which date the duties are looked up for, so the fallback matters when no
    // schedule is stored: tasks on any other date are not printed.
    doc.MidweekDay = MeetingDay(schedules.FindRidedorudureMeetingSchedule(entities::EventType::Midweek),
                                DayOfWeek::Wednesday);
    doc.WeekendDay = MeetingDay(schedules.FindRidedorudureMeetingSchedule(entities::EventType::Weekend),
                                DayOfWeek::Sunday);
    if (options.IncludeFieldService)
        doc.MeetingTimes = repository.FieldService().GetAllFieldServiceMeetingTimes();
    doc.Today = clock.Today();
    const MeetingDutyIds dutyIds(doc.DutyTypes);

    std::vector<std::vector<std::string>> weeks;
    // Weeks are printed in the order given, and a date listed twice is printed twice.
    for (Date w : options.Weeks) weeks.push_back(BuildWeekBlocks(repository, w, doc, dutyIds, options));

    const std::size_t n = weeks.size();
    // For three weeks this gives repeat(3, ...) and nth-child(3n), so the last column loses its
    // right padding. With fmt::runtime the text is checked when it is formatted, so a brace left
    // single in the CSS shows up as an exception at run time and not as a compile error.
    const std::string layoutCss =
        options.Landscape ? fmt::format(fmt::runtime(kGridCss), n, n) : std::string(kStackCss);
    // layoutCss goes in as an argument, and fmt does not parse arguments for placeholders, so its
    // single braces come through unchanged.
    std::string html = DocumentHead(
        kTitle, fmt::format(fmt::runtime(kCss), options.Landscape ? "A4 landscape" : "A4 portrait",
                            options.Landscape ? "1122px" : "793px", layoutCss));
    if (options.Landscape) {
        html += kPageOpen;
        html += "<div class=\"grid\">";
        // The grid fills row by row, so the block index is the outer loop: two weeks give block 0
        // of both, then block 1 of both. week[i] is unchecked and relies on all weeks having
        // equally many blocks.
        for (std::size_t i = 0; i < weeks.front().size(); ++i)
            for (const auto& week : weeks) html += "<div>" + week[i] + "</div>";
        html += "</div>";
        html += kClose;
    } else {
        for (const auto& week : weeks) {
            // Each week gets a page element of its own here, whereas landscape puts all weeks into
            // one.
            html += "<div class=\"page week\">";
            for (const auto& block : week) html += block;
            html += kClose;
        }
    }
    html += kDocumentEnd;
    return html;
}

}  // namespace tavrel::core::printing

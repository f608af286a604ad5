/*
 * Turns stored meeting times, assignments and visit events into one printable HTML document. Read
 * fetches the data, and BuildHtml then works only on what it is given, in two passes. The first
 * pass walks the days of the chosen weeks and resolves ids to texts, giving a flat list of items
 * in date order. The second estimates each item's height from character counts and starts a new
 * page before one that needs it. Column widths, the character limits in Layout and the height
 * constants describe the same page, so they have to change together.
 */
#include "core/printing/field_service_schedule_printer.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/events/ridedorudure_event_rules.h"
#include "core/printing/report_html.h"
#include "core/scheduling/field_service_group_label.h"
#include "core/scheduling/meeting_time_row.h"
#include "core/scheduling/schedule_texts.h"

namespace tavrel::core::printing {
namespace {

using entities::Person;
using entities::RidedorudureEvent;
using scheduling::FieldServiceGroupLabel;

// Ids are already resolved to plain texts here, so the layout pass can measure and print a row
// without any look-up.
struct OccLine {
    Date Day;
    TimeOfDay Time;
    std::string Group, Conductor, HostName, HostAddr, Technician;
};
// A meeting row, or the notice of a visit in its place.
struct Item {
    // When set, the item is a notice and Occ stays at its defaults; the pointer is not owned.
    const RidedorudureEvent* Visit = nullptr;
    OccLine Occ{};
};

// The six widths add up to 100%. Changing one moves the point where text wraps, which the
// character limits in Layout estimate.
constexpr std::string_view kCss =
    "col.c-date{width:16%}col.c-time{width:8%}col.c-group{width:11%}col.c-cond{width:16%}"
    "col.c-host{width:32%}col.c-tech{width:17%}"
    "td.visit{padding:6pt 6pt 7pt;border:0.5pt solid #297552;background:#eef5f0}"
    ".visit .vh{font-weight:bold}";

constexpr std::string_view kTableOpen =
    "<table><colgroup><col class=\"c-date\"><col class=\"c-time\"><col class=\"c-group\"><col class=\"c-cond\">"
    "<col class=\"c-host\"><col class=\"c-tech\"></colgroup>"
    "<thead><tr><th>Date</th><th>Time</th><th>Groups</th><th>Conductor</th><th>Host</th><th>Technician</th></tr>"
    "</thead><tbody>";
constexpr std::string_view kTableClose = "</tbody></table>";

// Spans all six columns of the table. The page count books a fixed kVisitBlockHeight for it, so a
// notice that wraps onto more lines would need a larger constant.
std::string VisitBlock(const RidedorudureEvent& visit) {
    return "<tr><td colspan=\"6\" class=\"visit\"><div class=\"vh\">" +
           Html(FieldServiceSchedulePrinter::kVisitHeading) + std::string(kClose) + "<div>" +
           Html(FieldServiceSchedulePrinter::VisitNotice(visit)) + std::string(kClose) + "</td></tr>";
}

// Sorting has to come first because std::unique drops only neighbouring equals. A week given twice
// would otherwise print its meetings twice.
std::vector<Date> DistinctSorted(std::vector<Date> weeks) {
    std::sort(weeks.begin(), weeks.end());
    weeks.erase(std::unique(weeks.begin(), weeks.end()), weeks.end());
    return weeks;
}

}  // namespace

std::string FieldServiceSchedulePrinter::VisitNotice(const RidedorudureEvent& visit) {
    const Date end = events::RidedorudureEventRules::InclusiveEnd(visit);
    // An end on or before the start counts as a single day, so the range wording appears only for
    // a real span.
    const std::string days = end <= visit.StartDate
                                 ? "on " + CommonDate(visit.StartDate)
                                 : "from " + CommonDate(visit.StartDate) + " to " + CommonDate(end);
    return "The meetings for field service " + days + " follow the visit programme.";
}

FieldServiceScheduleInput FieldServiceSchedulePrinter::Read(storage::IFieldServiceScheduleStore& store,
                                                            const std::vector<Date>& weekStarts, std::stop_token stop) {
    FieldServiceScheduleInput in;
    std::vector<Date> weeks = DistinctSorted(weekStarts);
    in.People = store.GetAllPeople(stop);
    in.MeetingTimes = store.GetAllFieldServiceMeetingTimes(stop);
    in.Groups = store.GetAllServiceGroups(stop);
    in.Profile = store.GetRidedorudureProfile(stop);
    // One range covers everything from the first week to the last, gaps included: weeks starting
    // on 2 and 16 March read 2 to 22 March. The surplus is harmless since BuildHtml looks
    // assignments up by printed date. The check also keeps front() and back() off an empty vector.
    if (!weeks.empty()) in.Assignments = store.GetFieldServiceAssignmentsInRange(weeks.front(), weeks.back().AddDays(6), stop);
    in.Events = store.GetAllRidedorudureEvents(stop);
    return in;
}

std::string FieldServiceSchedulePrinter::BuildHtml(const FieldServiceScheduleInput& in,
                                                   const FieldServiceScheduleOptions& options) {
    const std::vector<Date> weeks = DistinctSorted(options.WeekStarts);

    // Points into the input, which outlives the map. For a repeated id the first person wins, as
    // emplace does not overwrite.
    std::unordered_map<Guid, const Person*> people;
    for (const Person& p : in.People) people.emplace(p.Id, &p);
    // A missing id and an id without a person both give empty text, so the cell is left blank.
    auto nameOf = [&](const Optional<Guid>& id) -> std::string {
        if (!id) return {};
        auto it = people.find(*id);
        return it == people.end() ? std::string() : PersonName(*it->second);
    };
    // Times at one weekday and start are one dated meeting, printed once with the groups of both.
    std::vector<entities::FieldServiceMeetingTime> times = scheduling::MergeMeetingTimesAtOneStart(in.MeetingTimes);
    // Sorting by start time alone is enough, because the weekday is filtered per day below and
    // that keeps this order.
    std::stable_sort(times.begin(), times.end(),
                     [](const auto& a, const auto& b) { return a.StartTime < b.StartTime; });
    std::unordered_map<Guid, Text> groupNames;
    for (const auto& g : in.Groups) groupNames.emplace(g.Id, g.Name);
    const std::string title = in.Profile ? in.Profile->Name.value_or("") : "";
    const std::string hallAddress = in.Profile && in.Profile->KingdomHallAddress ? Trim(*in.Profile->KingdomHallAddress) : "";
    // Keyed by date and start time, the only link between an assignment and a meeting. With two
    // assignments on one key, the first is kept.
    std::map<std::pair<Date, TimeOfDay>, const entities::FieldServiceAssignment*> assignments;
    for (const auto& a : in.Assignments) assignments.emplace(std::pair(a.Date, a.StartTime), &a);
    std::vector<RidedorudureEvent> visits;
    for (const auto& e : in.Events)
        if (e.Type == entities::RidedorudureEventType::CircuitOverseerVisit) visits.push_back(e);

    // Collect the items.
    std::vector<Item> items;
    // Ids of visits already given a notice, so that a visit over several days or weeks is
    // announced once.
    std::unordered_set<Guid> visitsShown;
    for (Date week : weeks) {
        for (int i = 0; i < 7; ++i) {
            Date d = week.AddDays(i);
            // Both limits are inclusive, and either may be missing.
            if ((options.From && d < *options.From) || (options.To && d > *options.To)) continue;
            // A visit replaces all meetings of its days. For a visit from 3 to 8 March the notice
            // stands at the 3rd and the other days add nothing; with From on the 5th it stands
            // there, still naming the full span.
            if (const RidedorudureEvent* visit = events::RidedorudureEventRules::CircuitOverseerForDate(visits, d)) {
                if (visitsShown.insert(visit->Id).second) items.push_back(Item{visit, {}});
                continue;
            }
            std::vector<const entities::FieldServiceMeetingTime*> day;
            for (const auto& t : times)
                if (t.DayOfWeek == d.GetDayOfWeek()) day.push_back(&t);
            auto assignmentOf = [&](TimeOfDay t) -> const entities::FieldServiceAssignment* {
                auto it = assignments.find(std::pair(d, t));
                return it == assignments.end() ? nullptr : it->second;
            };
            auto combined = std::find_if(day.begin(), day.end(), [&](const auto* t) {
                const auto* a = assignmentOf(t->StartTime);
                return a && a->Combined;
            });
            // A combined meeting displaces the day's other meetings: with 9:30 and a combined
            // 10:00, only 10:00 is printed. If several are combined, the earliest remains.
            if (combined != day.end()) day = {*combined};
            for (const auto* t : day) {
                const auto* a = assignmentOf(t->StartTime);
                OccLine o{d, t->StartTime, {}, {}, {}, {}, {}};
                o.Group = a && a->Combined ? std::string(FieldServiceGroupLabel::kAllText)
                                           : FieldServiceGroupLabel::Format(t->GroupIds, in.Groups, groupNames);
                // The hall takes precedence over a HostId that is also set. A host id without a
                // person leaves name and address empty.
                if (a && a->HostIsKingdomHall) {
                    o.HostName = scheduling::kKingdomHallText;
                    o.HostAddr = hallAddress;
                } else if (a && a->HostId) {
                    auto it = people.find(*a->HostId);
                    if (it != people.end()) {
                        o.HostName = PersonName(*it->second);
                        o.HostAddr = it->second->Address ? Trim(*it->second->Address) : "";
                    }
                }
                // A meeting without an assignment still gets its row, with conductor, host and
                // technician blank.
                if (a) {
                    o.Conductor = nameOf(a->ConductorId);
                    o.Technician = nameOf(a->TechnicianId);
                }
                items.push_back(Item{nullptr, std::move(o)});
            }
        }
    }

    std::string doc = DocumentHead(title.empty() ? "Field service schedule" : title, kCss);
    doc += options.Landscape ? "<style>@page{size:A4 landscape}</style>" : "<style>@page{size:A4 portrait}</style>";
    // Leaving here also protects the code below: without weeks there are no items, and
    // weeks.front() would be undefined.
    if (items.empty()) {
        doc += "<div class=\"nodata\">";
        doc += Html(in.MeetingTimes.empty() ? kNoTimesText : kNoMeetingsText);
        doc += kClose;
        doc += kDocumentEnd;
        return doc;
    }

    Date first = options.From.value_or(weeks.front());
    Date last = options.To.value_or(weeks.back().AddDays(6));
    const std::string subtitle = CommonDate(first) + std::string(kRangeSeparator) + CommonDate(last);
    const Layout& l = options.Landscape ? kLandscape : kPortrait;

    RunningPages pages(l.Budget, false);
    bool firstPage = true;
    // Closes the table of the page before, if there is one, and opens the next with its own header
    // row. The fixed parts are booked at once: 38 + 24 = 62 on the first page, 24 on later ones.
    auto start = [&] {
        if (!pages.Empty()) pages.Current() += kTableClose;
        std::string& page = pages.StartPage();
        if (firstPage) {
            page += "<h1>" + Html(title) + "</h1><div class=\"subtitle\">" + subtitle + std::string(kClose);
            pages.AddFixed(kTitleHeight);
            firstPage = false;
        }
        page += kTableOpen;
        pages.AddFixed(kHeaderHeight);
    };
    start();
    for (const Item& item : items) {
        if (item.Visit) {
            if (pages.NeedsBreak(kVisitBlockHeight)) start();
            pages.Current() += VisitBlock(*item.Visit);
            pages.Add(kVisitBlockHeight);
            continue;
        }
        const OccLine& o = item.Occ;
        std::string label = DateLabel(o.Day);
        // The cell with the most lines decides the row's height: three lines give 6 + 11 * 3 = 39.
        int lines = std::max({Lines(label, l.DateChars), Lines(o.Group, l.GroupChars), Lines(o.Conductor, l.ConductorChars),
                              Lines(o.Technician, l.TechnicianChars),
                              HostLines(o.HostName, o.HostAddr, l.HostChars, l.AddressChars)});
        double height = RowHeight(lines);
        if (pages.NeedsBreak(height)) start();
        // Taken only after the possible start(), since a reference from before it would still mean
        // the previous page.
        std::string& page = pages.Current();
        page += "<tr>";
        page += Cell(label);
        page += std::string(kCellOpen) + CommonTime(o.Time) + std::string(kCellClose);
        page += Cell(o.Group);
        page += Cell(o.Conductor);
        page += HostCell(o.HostName, o.HostAddr);
        page += Cell(o.Technician);
        page += "</tr>";
        pages.Add(height);
    }
    // start() closes only the tables of earlier pages, so the last one is closed here.
    pages.Current() += kTableClose;
    pages.WriteTo(doc);
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

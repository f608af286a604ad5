/*
 * Builds the printable programme of the visits in a date range, one block per visit. MakeBlock
 * first turns a visit's plans into dated, sorted rows and adds up an estimated height from them;
 * BuildHtml uses that height to choose the page, and only then does WriteBlock produce the markup.
 * Rows and height travel together in a Block, so what is measured is also what is written. A
 * change to the layout in WriteBlock therefore needs a matching change to the numbers in
 * MakeBlock.
 */
#include "core/printing/circuit_overseer_field_schedule_printer.h"

#include <algorithm>

#include "core/printing/report_html.h"
#include "core/printing/visit_report.h"

namespace tavrel::core::printing {
namespace {

using entities::RidedorudureEvent;
using namespace visit_report;

struct PlanRow {
    Date Day;
    TimeOfDay Time;
    std::string Host, Address;
};
struct OutreachRow {
    Date Day;
    TimeOfDay Time;
    entities::CoOutreachType Type;
    std::string With, Companion, Target;
};
struct LunchRow {
    Date Day;
    std::string Person;
};

// A fixed 5 per row plus 12 per text line: one line gives 17, two lines give 29.
double RowHeight(int lines) { return 5 + 12.0 * lines; }

// Plan slots carry a weekday, not a date. Walking the visit's days on the outside gives each slot
// its date and leaves out slots whose weekday the visit does not cover. Days come out in the order
// of VisitDays, and only the slots within a day are sorted.
std::vector<PlanRow> PlanRows(const RidedorudureEvent& v, const People& people, std::string_view hall) {
    std::vector<PlanRow> rows;
    for (Date d : VisitDays(v)) {
        std::vector<const entities::CoFieldServiceSlot*> slots;
        for (const auto& s : v.FieldServicePlan)
            if (s.Day == d.GetDayOfWeek()) slots.push_back(&s);
        // The sort is stable, so slots with equal times stay in the order of the plan. The
        // pointers refer to elements of the visit's own plan, which is not changed here.
        std::stable_sort(slots.begin(), slots.end(), [](const auto* a, const auto* b) { return a->Time < b->Time; });
        for (const auto* s : slots) {
            Host h = HostOf(s->HostId, s->HostIsKingdomHall, people, hall);
            rows.push_back({d, s->Time, h.Name, h.Address});
        }
    }
    return rows;
}

// Dates are assigned as in PlanRows. Calls at the same time on one day are ordered by the numeric
// value of With, so renumbering that enum would change the printed order.
std::vector<OutreachRow> OutreachRows(const RidedorudureEvent& v, const People& people) {
    std::vector<OutreachRow> rows;
    for (Date d : VisitDays(v)) {
        std::vector<const entities::CoOutreachSlot*> slots;
        for (const auto& s : v.OutreachPlan)
            if (s.Day == d.GetDayOfWeek()) slots.push_back(&s);
        std::stable_sort(slots.begin(), slots.end(), [](const auto* a, const auto* b) {
            if (a->Time != b->Time) return a->Time < b->Time;
            return static_cast<int>(a->With) < static_cast<int>(b->With);
        });
        for (const auto* s : slots) {
            // The overseer and the spouse are shown by the name stored on the visit. With a blank
            // name, or another value of With, the general label is printed instead, so the column
            // gets a text either way.
            const Text* name = s->With == entities::CoOutreachWith::Overseer  ? &v.CircuitOverseerName
                               : s->With == entities::CoOutreachWith::Spouse ? &v.CircuitOverseerSpouseName
                                                                             : nullptr;
            std::string with = name && !IsBlank(*name) ? Trim(**name) : entities::CoOutreachLabels::With(s->With);
            // The target is filled in for targeted calls only; a target id stored on another kind
            // of call is not printed.
            rows.push_back({d, s->Time, s->Type, with, NameOf(s->CompanionId, people),
                            s->Type == entities::CoOutreachType::Targeted ? NameOf(s->TargetId, people) : ""});
        }
    }
    return rows;
}

std::vector<LunchRow> LunchRows(const RidedorudureEvent& v, const People& people) {
    std::vector<LunchRow> rows;
    for (Date d : VisitDays(v))
        for (const auto& s : v.LunchPlan)
            if (s.Day == d.GetDayOfWeek()) {
                rows.push_back({d, NameOf(s.PersonId, people)});
                // One lunch per day is listed: the first matching slot in the plan wins and later
                // ones for the same weekday are passed over.
                break;
            }
    return rows;
}

// Gives the single meeting its date by taking the first visit day with the slot's weekday. No
// slot, or a weekday outside the visit, gives no row, and the section is then neither measured nor
// written.
template <class Slot>
std::optional<PlanRow> MeetingRow(const RidedorudureEvent& v, const Optional<Slot>& slot, const People& people,
                                  std::string_view hall) {
    if (!slot) return std::nullopt;
    for (Date d : VisitDays(v))
        if (d.GetDayOfWeek() == slot->Day) {
            Host h = HostOf(slot->HostId, slot->HostIsKingdomHall, people, hall);
            return PlanRow{d, slot->Time, h.Name, h.Address};
        }
    return std::nullopt;
}

// The finished content of one visit with its estimated height. An empty list or an unset meeting
// means that its section is left out, except for Plan, for which a notice is printed.
struct Block {
    std::vector<PlanRow> Plan;
    std::vector<OutreachRow> Untargeted, Targeted;
    std::optional<PlanRow> Pioneers, Elders;
    std::vector<LunchRow> Lunches;
    double Height = 0;
};

Block MakeBlock(const RidedorudureEvent& v, const People& people, std::string_view hall, bool planOnly) {
    Block b;
    b.Plan = PlanRows(v, people, hall);
    // The base is 17 for the notice that replaces an empty plan and 18 for the table's head row.
    // With the 20 for the visit heading, a visit without a plan takes 37, and one with a single
    // one-line row takes 20 + 18 + 17 = 55.
    double plan = b.Plan.empty() ? 17 : 18;
    for (const auto& r : b.Plan)
        plan += RowHeight(std::max(Lines(DateLabel(r.Day), 24), HostLines(r.Host, r.Address, 30, 40)));
    b.Height = 20 + plan;
    // With planOnly the other sections stay empty, which is what makes WriteBlock skip them; it
    // has no flag of its own.
    if (planOnly) return b;
    // Splitting an already sorted list keeps both parts in date and time order. The rows are moved
    // out of the temporary list, which is not used afterwards.
    for (auto& r : OutreachRows(v, people))
        (r.Type == entities::CoOutreachType::Untargeted ? b.Untargeted : b.Targeted).push_back(std::move(r));
    // An empty group costs nothing, since neither its caption nor its table is written. Otherwise
    // 32 is added once for caption and head, so two one-line rows come to 32 + 17 + 17 = 66.
    auto group = [](const std::vector<OutreachRow>& rows) {
        if (rows.empty()) return 0.0;
        double h = 32;
        for (const auto& r : rows) h += RowHeight(std::max(Lines(DateLabel(r.Day), 20), Lines(r.Companion, 24)));
        return h;
    };
    auto meeting = [](const std::optional<PlanRow>& r) {
        if (!r) return 0.0;
        // This equals a one-row table: 32 for caption and head plus RowHeight of the row, whose
        // fixed part is 5.
        return 37 + 12.0 * std::max(Lines(DateLabel(r->Day), 30), HostLines(r->Host, r->Address, 30, 40));
    };
    b.Pioneers = MeetingRow(v, v.PioneerMeeting, people, hall);
    b.Elders = MeetingRow(v, v.EldersMeeting, people, hall);
    b.Lunches = LunchRows(v, people);
    double lunches = 0;
    if (!b.Lunches.empty()) {
        lunches = 32;
        for (const auto& r : b.Lunches) lunches += RowHeight(std::max(Lines(DateLabel(r.Day), 30), Lines(r.Person, 30)));
    }
    b.Height += group(b.Untargeted) + group(b.Targeted) + meeting(b.Pioneers) + meeting(b.Elders) + lunches;
    return b;
}

constexpr std::string_view kTableClose = "</table>";

void WriteMeeting(std::string& out, std::string_view caption, const PlanRow& r) {
    out += "<div class=\"caption\">" + Html(caption) + std::string(kClose);
    out += "<table><tr><th>Date</th><th>Time</th><th>Host</th></tr>";
    out += "<tr>" + Cell(DateLabel(r.Day)) + std::string(kCellOpen) + CommonTime(r.Time) + std::string(kCellClose) +
           HostCell(r.Host, r.Address) + "</tr>";
    out += kTableClose;
}

// Writes the sections in a fixed order and skips those that are empty. Texts go through Html or
// the cell helpers, while the fixed markup is added as it is.
void WriteBlock(std::string& out, const RidedorudureEvent& v, const Block& b) {
    out += "<div class=\"vhead\">" + Html(HeadingText(v)) + std::string(kClose);
    if (b.Plan.empty()) {
        out += "<div class=\"notice\">No meetings for field service are arranged.</div>";
    } else {
        out += "<table><tr><th>Date</th><th>Time</th><th>Host</th></tr>";
        GroupedRows grouped(out);
        for (std::size_t i = 0; i < b.Plan.size(); ++i) {
            const PlanRow& r = b.Plan[i];
            // Open has to run before the other cells: this loop writes neither the row's opening
            // tag nor its date cell, and only closes the row.
            grouped.Open(r.Day, GroupSize(b.Plan, i));
            out += std::string(kCellOpen) + CommonTime(r.Time) + std::string(kCellClose) + HostCell(r.Host, r.Address) + "</tr>";
        }
        out += kTableClose;
    }
    if (!b.Untargeted.empty()) {
        out += "<div class=\"caption\">Field service with the visitors</div>";
        out += "<table><tr><th>Date</th><th>Time</th><th>With</th><th>Companion</th></tr>";
        GroupedRows grouped(out);
        for (std::size_t i = 0; i < b.Untargeted.size(); ++i) {
            const OutreachRow& r = b.Untargeted[i];
            grouped.Open(r.Day, GroupSize(b.Untargeted, i));
            out += std::string(kCellOpen) + CommonTime(r.Time) + std::string(kCellClose) + Cell(r.With) + Cell(r.Companion) + "</tr>";
        }
        out += kTableClose;
    }
    if (!b.Targeted.empty()) {
        out += "<div class=\"caption\">Visits</div>";
        out += "<table><tr><th>Date</th><th>Time</th><th>Companion</th><th>Visited</th></tr>";
        // Unlike the two tables above, this one prints the date on each row, without grouping by
        // day.
        for (const OutreachRow& r : b.Targeted)
            out += "<tr>" + Cell(DateLabel(r.Day)) + std::string(kCellOpen) + CommonTime(r.Time) + std::string(kCellClose) +
                   Cell(r.Companion) + Cell(r.Target) + "</tr>";
        out += kTableClose;
    }
    if (b.Pioneers) WriteMeeting(out, "Meeting with the pioneers", *b.Pioneers);
    if (b.Elders) WriteMeeting(out, "Meeting with the elders", *b.Elders);
    if (!b.Lunches.empty()) {
        out += "<div class=\"caption\">Lunches</div><table><tr><th>Date</th><th>Host</th></tr>";
        for (const LunchRow& r : b.Lunches) out += "<tr>" + Cell(DateLabel(r.Day)) + Cell(r.Person) + "</tr>";
        out += kTableClose;
    }
}

}  // namespace

VisitProgrammeInput CircuitOverseerFieldSchedulePrinter::Read(storage::IFieldServiceScheduleStore& store,
                                                              std::stop_token stop) {
    VisitProgrammeInput in;
    in.People = store.GetAllPeople(stop);
    in.Profile = store.GetRidedorudureProfile(stop);
    in.Events = store.GetAllRidedorudureEvents(stop);
    return in;
}

// Builds the whole block just to read its height, including the people lookup, so a call costs
// about as much as laying out the visit. BuildHtml prepares the lookup once and calls MakeBlock
// directly.
double CircuitOverseerFieldSchedulePrinter::BlockHeight(const VisitProgrammeInput& in, const RidedorudureEvent& visit,
                                                        bool planOnly) {
    return MakeBlock(visit, PeopleById(in.People), HallAddress(in.Profile), planOnly).Height;
}

std::string CircuitOverseerFieldSchedulePrinter::BuildHtml(const VisitProgrammeInput& in, Date from, Date to,
                                                           bool planOnly) {
    const People people = PeopleById(in.People);
    const std::string hall = HallAddress(in.Profile);
    const std::string_view title = planOnly ? kPlanTitle : kFullTitle;
    std::string doc = DocumentHead(title, kCss);
    doc += "<style>@page{size:A4 portrait}</style>";
    const auto visits = VisitsIn(in.Events, from, to);
    if (visits.empty()) return doc + NoVisitText(title);
    RunningPages pages(kBudget, true);
    // The title block is put on the first page only, and its height is recorded at once so that
    // the first visit is measured against the space left.
    pages.StartPage() += HeaderBlock(title, in.Profile);
    pages.AddFixed(kHeaderHeight);
    for (const RidedorudureEvent* v : visits) {
        Block b = MakeBlock(*v, people, hall, planOnly);
        // The break is decided before anything of the visit is written, which keeps the block
        // whole. Its height is added only after writing, to count against the visits that follow.
        if (pages.NeedsBreak(b.Height)) pages.StartPage();
        WriteBlock(pages.Current(), *v, b);
        pages.Add(b.Height);
    }
    pages.WriteTo(doc);
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

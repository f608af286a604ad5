/*
 * Prints each visit in a date range as a single agenda in time order. AgendaRows merges the
 * congregation-wide meetings, the field service plan and the two special meetings into uniform
 * rows, and BuildHtml estimates their height, picks the page and writes them. Talks and hosts
 * share one detail column, and the row's title decides how that column is styled. The estimate in
 * BuildHtml has to follow the markup written below it.
 */
#include "core/printing/circuit_overseer_week_agenda_printer.h"

#include <algorithm>

#include "core/printing/report_html.h"
#include "core/printing/visit_report.h"

namespace tavrel::core::printing {
namespace {

using entities::RidedorudureEvent;
using namespace visit_report;
using Row = CircuitOverseerWeekAgendaPrinter::Row;
using Printer = CircuitOverseerWeekAgendaPrinter;

constexpr std::string_view kServiceTalkPrefix = "Service talk: ";
constexpr std::string_view kPublicTalkPrefix = "Public talk: ";
constexpr std::string_view kConcludingTalkPrefix = "Concluding talk: ";

// Blank parts are dropped rather than kept as empty lines. A host with an address but no name
// therefore yields one entry, which DetailCell prints as the main line.
std::vector<std::string> HostDetail(std::string first, std::string second) {
    std::vector<std::string> out;
    if (!first.empty()) out.push_back(std::move(first));
    if (!second.empty()) out.push_back(std::move(second));
    return out;
}

int DetailLines(const std::vector<std::string>& details) {
    // An empty detail cell still takes up one line of the row.
    if (details.empty()) return 1;
    int n = 0;
    for (const auto& d : details) n += Lines(d, 32);
    return n;
}

// Splits at the first separator only, so "Public talk: Hope: a reason" gets "Hope: a reason" in
// bold. Both parts pass through Html separately, because the bold tags between them must stay
// markup. Text without a separator is printed plain.
std::string BoldTitle(std::string_view text) {
    auto i = text.find(Printer::kSeparator);
    // The offset of 2 below is the length of kSeparator; a separator of another length would need
    // another offset.
    if (i == std::string_view::npos) return Html(text);
    return Html(text.substr(0, i)) + ": <b>" + Html(text.substr(i + 2)) + "</b>";
}

// Emphasised details are talks, each in its own block with the title in bold. Otherwise the first
// entry is the host line and the later ones are set in the address style.
std::string DetailCell(const std::vector<std::string>& details, bool emphasised) {
    if (details.empty()) return std::string(kEmptyCell);
    std::string out(kCellOpen);
    for (std::size_t i = 0; i < details.size(); ++i) {
        if (emphasised) {
            out += i ? "<div class=\"talk next\">" : "<div class=\"talk\">";
            out += BoldTitle(details[i]) + std::string(kClose);
        } else if (i == 0) {
            out += Html(details[i]);
        } else {
            out += std::string(kAddressOpen) + Html(details[i]) + std::string(kClose);
        }
    }
    return out + std::string(kCellClose);
}

constexpr std::string_view kAgendaCss = ".talk.next{margin-top:2pt}";

}  // namespace

std::vector<Row> CircuitOverseerWeekAgendaPrinter::AgendaRows(const WeekAgendaInput& in, const RidedorudureEvent& v) {
    const People people = PeopleById(in.People);
    const std::string hall = HallAddress(in.Profile);
    // 18:00 is used when there is no midweek schedule or it has no start time; the weekend falls
    // back to 10:00 in the same way. The weekend day is taken from its schedule even if the start
    // time is missing.
    const TimeOfDay midweekStart =
        in.Midweek && in.Midweek->StartTime ? *in.Midweek->StartTime : TimeOfDay(18, 0);
    const DayOfWeek weekendDay = in.Weekend ? in.Weekend->DayOfWeek : DayOfWeek::Sunday;
    const TimeOfDay weekendStart =
        in.Weekend && in.Weekend->StartTime ? *in.Weekend->StartTime : TimeOfDay(10, 0);
    // A blank title adds no detail, but the meeting's row is still made.
    auto talk = [](std::string_view prefix, const Text& title, std::vector<std::string>& out) {
        if (!IsBlank(title)) out.push_back(std::string(prefix) + Trim(*title));
    };
    auto hostDetails = [&](const Optional<Guid>& id, bool hallHost) {
        Host h = HostOf(id, hallHost, people, hall);
        return HostDetail(h.Name, h.Address);
    };
    std::vector<Row> rows;
    for (Date d : VisitDays(v)) {
        DayOfWeek wd = d.GetDayOfWeek();
        // The midweek meeting is tied to the visit's Tuesday. The midweek schedule supplies only
        // the time, and its weekday is not consulted.
        if (wd == DayOfWeek::Tuesday) {
            Row r{d, midweekStart, std::string(kMidweekTitle), {}};
            talk(kServiceTalkPrefix, v.ServiceTalkTitle, r.Details);
            rows.push_back(std::move(r));
        }
        if (wd == weekendDay) {
            Row r{d, weekendStart, std::string(kWeekendTitle), {}};
            talk(kPublicTalkPrefix, v.PublicTalkTitle, r.Details);
            talk(kConcludingTalkPrefix, v.ConcludingTalkTitle, r.Details);
            rows.push_back(std::move(r));
        }
        std::vector<const entities::CoFieldServiceSlot*> slots;
        for (const auto& s : v.FieldServicePlan)
            if (s.Day == wd) slots.push_back(&s);
        std::stable_sort(slots.begin(), slots.end(), [](const auto* a, const auto* b) { return a->Time < b->Time; });
        for (const auto* s : slots)
            rows.push_back({d, s->Time, std::string(kFieldServiceTitle), hostDetails(s->HostId, s->HostIsKingdomHall)});
        if (v.PioneerMeeting && v.PioneerMeeting->Day == wd)
            rows.push_back({d, v.PioneerMeeting->Time, std::string(kPioneersTitle),
                            hostDetails(v.PioneerMeeting->HostId, v.PioneerMeeting->HostIsKingdomHall)});
        if (v.EldersMeeting && v.EldersMeeting->Day == wd)
            rows.push_back({d, v.EldersMeeting->Time, std::string(kEldersTitle),
                            hostDetails(v.EldersMeeting->HostId, v.EldersMeeting->HostIsKingdomHall)});
    }
    // Equal times keep the order of insertion: a weekend meeting at 10:00 comes before a field
    // service meeting at 10:00 on the same day, and the pioneers' meeting before the elders'. Rows
    // of one day end up adjacent, which the grouping by day in BuildHtml relies on.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.Day != b.Day ? a.Day < b.Day : a.Time < b.Time;
    });
    return rows;
}

std::string CircuitOverseerWeekAgendaPrinter::BuildHtml(const WeekAgendaInput& in, Date from, Date to) {
    std::string doc = DocumentHead(kTitle, std::string(visit_report::kCss) + std::string(kAgendaCss));
    const auto visits = VisitsIn(in.Events, from, to);
    if (visits.empty()) return doc + NoVisitText(kTitle);
    RunningPages pages(kBudget, true);
    pages.StartPage() += HeaderBlock(kTitle, in.Profile);
    pages.AddFixed(kTitleHeight);
    for (const RidedorudureEvent* v : visits) {
        std::vector<Row> rows = AgendaRows(in, *v);
        // 26 for the heading plus 20 for the notice, or plus 22 for the table's head. Each row
        // then adds 8 and 12 per line of its tallest cell, so one row with two one-line talks
        // makes 48 + 32 = 80.
        double height = 26 + 20;
        if (!rows.empty()) {
            height = 26 + 22;
            for (const Row& r : rows)
                height += 8 + 12.0 * std::max({Lines(DateLabel(r.Day), 22), Lines(r.Title, 18), DetailLines(r.Details)});
        }
        if (pages.NeedsBreak(height)) pages.StartPage();
        // Fetched after the possible page start, so that the visit lands on the page just chosen.
        std::string& out = pages.Current();
        out += "<div class=\"vhead\">" + Html(HeadingText(*v)) + std::string(kClose);
        if (rows.empty()) {
            out += "<div class=\"notice\">Nothing is planned for this visit.</div>";
        } else {
            out += "<table><tr><th>Date</th><th>Time</th><th>What</th><th>Details</th></tr>";
            GroupedRows grouped(out);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Row& r = rows[i];
                grouped.Open(r.Day, GroupSize(rows, i));
                // The styling depends on the exact title text set in AgendaRows; a meeting row
                // with another title would get the host layout.
                bool emphasised = r.Title == kMidweekTitle || r.Title == kWeekendTitle;
                out += std::string(kCellOpen) + CommonTime(r.Time) + std::string(kCellClose) + Cell(r.Title) +
                       DetailCell(r.Details, emphasised) + "</tr>";
            }
            out += "</table>";
        }
        pages.Add(height);
    }
    pages.WriteTo(doc);
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

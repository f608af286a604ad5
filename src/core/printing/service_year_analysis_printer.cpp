/*
 * Builds the analysis of one service year as a single HTML string. BuildHtml reads everything from
 * the repository first, works out the averages and counts, and only then appends markup. The page
 * is joined from constant fragments that open and close each other's tags, so the order of the
 * appends is tied to the fragments. Row writes the lines of the second table, while the two
 * attendance averages go through Val into the first.
 */
#include "core/printing/service_year_analysis_printer.h"

#include <unordered_set>

#include "core/printing/meeting_attendance_printer.h"
#include "core/printing/report_html.h"
#include "core/reporting/field_service_summary.h"
#include "core/reporting/service_year.h"

namespace tavrel::core::printing {
namespace {

using entities::Person;

constexpr std::string_view kCss =
    ".ident{display:inline-block;min-width:160pt;margin:6pt 16pt 0 0;padding-bottom:1pt;"
    "border-bottom:0.5pt solid #444;font-size:10pt}"
    ".ident .caption{display:block;font-size:7pt;color:#555;border-top:0}"
    "h2{font-size:11pt;line-height:15pt;margin:14pt 0 4pt 0}"
    "table.figures td{border:0.5pt solid #bbb}"
    "td.value{width:70pt;text-align:right;font-size:10pt}"
    ".note{font-size:7pt;color:#555}";

constexpr std::string_view kIdentOpen = "<div class=\"ident\">";
constexpr std::string_view kCodeClose = "<span class=\"caption\">Ridedorudure number</span></div>";
constexpr std::string_view kNameClose = "<span class=\"caption\">Ridedorudure name</span></div>";
constexpr std::string_view kAttendanceOpen =
    "<h2>Average meeting attendance</h2><table class=\"figures\"><tr><td>Weekend meeting</td>"
    "<td class=\"value\">";
constexpr std::string_view kBetweenAverages = "</td></tr><tr><td>Midweek meeting</td><td class=\"value\">";
// Ends the first table and opens the second, so the Row calls must come after it and kFiguresClose
// after them.
constexpr std::string_view kAttendanceClose =
    "</td></tr></table><h2>Publishers and territories</h2><table class=\"figures\">";
constexpr std::string_view kRowOpen = "<tr><td><div>";
constexpr std::string_view kNoteOpen = "<div class=\"note\">";
constexpr std::string_view kValueOpen = "</td><td class=\"value\">";
constexpr std::string_view kRowClose = "</td></tr>";
constexpr std::string_view kFiguresClose = "</table>";

// Appends one table row to out. An empty note leaves out its div, and unlike Val a value of 0 is
// printed as 0.
void Row(std::string& out, std::string_view label, std::string_view note, std::int32_t value) {
    out += kRowOpen;
    out += Html(label);
    out += kClose;
    if (!note.empty()) {
        out += kNoteOpen;
        out += Html(note);
        out += kClose;
    }
    out += kValueOpen;
    out += std::to_string(value);
    out += kRowClose;
}

// Empty for 0: an average without meetings prints an empty cell.
std::string Val(std::int32_t value) { return value > 0 ? std::to_string(value) : std::string(); }

// Selects people for the deaf, blind and imprisoned counts only; the activity figures are computed
// from the unfiltered list. Idle people pass, since Moved is the one status excluded.
bool IsCongPublisher(const Person& p) {
    return p.Privilege != entities::RidedorudurePrivilege::None && p.Status != entities::PersonStatus::Moved;
}

}  // namespace

std::int32_t AnalysisReportPrinter::AverageAttendance(std::span<const entities::MeetingAttendance> rows,
                                                      DayOfWeek weekday) {
    const auto totals = AttendancePrinter::Totals(rows, weekday);
    if (totals.empty()) return 0;
    double sum = 0;
    // Each month weighs the same however many meetings it had: 400 over 4 meetings and 50 over 1
    // give (100 + 50) / 2 = 75, not 450 / 5 = 90.
    for (const auto& [month, t] : totals) sum += static_cast<double>(t.Total) / t.Meetings;
    // Monthly means of 100 and 101 give 100.5, which rounds to the even 100.
    return RoundHalfToEven(sum / static_cast<double>(totals.size()));
}

std::string AnalysisReportPrinter::BuildHtml(storage::IRidedorudureRepository& repository,
                                             std::int32_t serviceYear) {
    const auto profile = repository.Profile().GetRidedorudureProfile();
    const Text name = profile ? profile->Name : Text();
    const Text code = profile ? profile->Code : Text();
    const auto midweek =
        repository.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Midweek);
    const auto weekend =
        repository.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Weekend);
    // Without a stored schedule the meeting day falls back to Wednesday or Sunday. The weekday
    // alone tells the two averages apart, so two schedules on the same day would print the same
    // figure twice.
    const DayOfWeek midweekDay = midweek ? midweek->DayOfWeek : DayOfWeek::Wednesday;
    const DayOfWeek weekendDay = weekend ? weekend->DayOfWeek : DayOfWeek::Sunday;
    // Service year 2025 runs from 1 September 2024 to 31 August 2025, both days included.
    const Date first(serviceYear - 1, 9, 1);
    const Date last(serviceYear, 8, 31);
    const auto attendance = repository.MeetingAttendance().GetMeetingAttendanceInRange(first, last);
    const std::int32_t weekendAverage = AverageAttendance(attendance, weekendDay);
    const std::int32_t midweekAverage = AverageAttendance(attendance, midweekDay);

    const auto people = repository.People().GetAllPeople();
    // Every earlier year counts: whether a publisher is inactive or reactivated depends on reports of any
    // age.
    const auto reports = repository.FieldService().GetFieldServiceReportMonthsInRange(0, 1, serviceYear, 8);
    const auto activity = reporting::FieldServiceSummary::ComputePublisherActivity(serviceYear, 8, reports,
                                                                                   people, kInactiveAfter);
    std::int32_t deaf = 0, blind = 0, imprisoned = 0;
    for (const Person& p : people) {
        if (!IsCongPublisher(p)) continue;
        // The three counts are independent, so one person can add to more than one of them.
        deaf += p.IsDeaf ? 1 : 0;
        blind += p.IsBlind ? 1 : 0;
        imprisoned += p.IsImprisoned ? 1 : 0;
    }

    const auto territories = repository.Territories().GetAllTerritories();
    const auto assignments = repository.Territories().GetAllTerritoryAssignments();
    std::unordered_set<Guid> worked;
    // Only the day a territory was taken out counts: for service year 2025, one taken out on 20
    // August 2024 and returned in October 2024 is not worked. The set makes several assignments of
    // one territory count once.
    for (const auto& a : assignments)
        if (first <= a.DateOut && a.DateOut <= last) worked.insert(a.TerritoryId);
    std::int32_t notWorked = 0;
    // Counting over the territories, not subtracting the size of the set, keeps assignments of a
    // territory that is not in the list from lowering the figure.
    for (const auto& t : territories) notWorked += worked.contains(t.Id) ? 0 : 1;

    std::string doc = DocumentHead(kTitle, std::string(kHeadingCss) + std::string(kCss));
    doc += kHeadingOpen;
    doc += "Service year ";
    doc += reporting::ServiceYear::Label(serviceYear);
    doc += kClose;
    doc += kIdentOpen;
    doc += Html(code);
    doc += kCodeClose;
    doc += kIdentOpen;
    doc += Html(name);
    doc += kNameClose;
    doc += kAttendanceOpen;
    doc += Val(weekendAverage);
    doc += kBetweenAverages;
    doc += Val(midweekAverage);
    doc += kAttendanceClose;
    Row(doc, "Active publishers", "Irregular and reactivated publishers included", activity.Active);
    Row(doc, "Inactive publishers", "No report in the last six months", activity.Inactive);
    Row(doc, "Reactivated publishers", "Reporting again, not yet six months in a row", activity.Reactivated);
    Row(doc, "Deaf publishers", "Idle publishers included", deaf);
    Row(doc, "Blind publishers", "", blind);
    Row(doc, "Imprisoned publishers", "Serving a sentence; idle publishers included", imprisoned);
    Row(doc, "Territories", "", static_cast<std::int32_t>(territories.size()));
    Row(doc, "Territories not worked", "Not taken out during the service year", notWorked);
    doc += kFiguresClose;
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

/*
 * Turns stored attendance rows into an HTML record that sets a service year beside the one before
 * it. BuildHtml picks one weekday per meeting, and Gather loads a year's rows for that weekday and
 * boils them down, through Totals, to an array of months. AppendTable then writes two such arrays
 * side by side, matching them by index alone, so both must be in the same month order. The helpers
 * share no state: each appends its piece to the string it is given, and the order of the calls is
 * what keeps the tags balanced.
 */
#include "core/printing/meeting_attendance_printer.h"

#include "core/printing/report_html.h"
#include "core/reporting/service_year.h"

namespace tavrel::core::printing {
namespace {

using Stats = std::array<AttendancePrinter::MonthStats, 12>;

// This record's own short month names, indexed by month number.
constexpr std::array<std::string_view, 13> kMonthNames = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::string_view kCss =
    "h2{font-size:11pt;line-height:15pt;margin:12pt 0 4pt 0}"
    "table.attendance th,table.attendance td{border:0.5pt solid #bbb;text-align:right}"
    "table.attendance th.group{text-align:center}"
    "table.attendance td.month,table.attendance th.year{text-align:left}"
    "table.attendance td.gap{border:none;width:10pt}"
    "tr.foot td{font-weight:bold;background:#f3f6f4}";

constexpr std::string_view kSubtitle = "<div class=\"subtitle\">Meeting attendance record</div>";
constexpr std::string_view kBodyOpen = "<div class=\"record\">";
constexpr std::string_view kMidweekHeading = "<div class=\"meeting\"><h2>Midweek meeting</h2>";
constexpr std::string_view kWeekendHeading = "<div class=\"meeting\"><h2>Weekend meeting</h2>";
constexpr std::string_view kTableOpen = "<table class=\"attendance\">";
// Each year takes four columns with a gap cell between, nine in all, and body and foot rows must
// add up to the same. The thead opened here stays open until kHeadRowClose, after the second head
// row.
constexpr std::string_view kGroupHeadRow =
    "<thead><tr><th class=\"group\" colspan=\"4\">Service year</th><td class=\"gap\"></td>"
    "<th class=\"group\" colspan=\"4\">Service year</th></tr>";
constexpr std::string_view kRowOpen = "<tr>";
constexpr std::string_view kRowClose = "</tr>";
constexpr std::string_view kHeadRowClose = "</tr></thead><tbody>";
constexpr std::string_view kGap = "<td class=\"gap\"></td>";
constexpr std::string_view kYearOpen = "<th class=\"year\">";
constexpr std::string_view kColumnHeads = "</th><th>Meetings</th><th>Total</th><th>Average</th>";
constexpr std::string_view kMonthOpen = "<td class=\"month\">";
constexpr std::string_view kNumOpen = "<td class=\"num\">";
constexpr std::string_view kFootRowOpen = "<tr class=\"foot\">";
// Spans the month, meetings and total columns, so that the one number after it lands under
// Average.
constexpr std::string_view kFootLabel = "<td class=\"month\" colspan=\"3\">Average</td>";
constexpr std::string_view kTableClose = "</tbody></table>";

// A service year carries the number of the calendar year it ends in: for 2024 the rows run from 1
// September 2023 through 31 August 2024, both ends named in the query.
Stats Gather(storage::IRidedorudureRepository& repository, std::int32_t year, DayOfWeek weekday) {
    const auto rows = repository.MeetingAttendance().GetMeetingAttendanceInRange(Date(year - 1, 9, 1), Date(year, 8, 31));
    const auto totals = AttendancePrinter::Totals(rows, weekday);
    Stats stats;
    std::size_t i = 0;
    // The index below is not checked against the array's twelve places, so this relies on MonthsOf
    // giving no more than twelve months.
    for (auto [y, m] : reporting::ServiceYear::MonthsOf(year)) {
        AttendancePrinter::MonthStats s{m, 0, 0, 0};
        // The key holds the calendar year too, as a service year spans two of them. A month
        // without an entry keeps its zeros.
        if (auto it = totals.find({y, m}); it != totals.end()) {
            s.Meetings = it->second.Meetings;
            s.Total = static_cast<std::int32_t>(it->second.Total);
            // Totals makes an entry only when it counts a row, so Meetings is at least 1 here. The
            // cast comes before the division to keep the fraction: 181 over 2 meetings is 90.5 and
            // becomes 90, while 183 over 2 is 91.5 and becomes 92.
            s.WeeklyAverage = RoundHalfToEven(static_cast<double>(it->second.Total) / it->second.Meetings);
        }
        stats[i++] = s;
    }
    return stats;
}

// The value is written as it stands, without Html, which suits the digits or empty text that the
// callers pass.
void Num(std::string& out, std::string_view value) {
    out += kNumOpen;
    out += value;
    out += kCellClose;
}

void HeaderCells(std::string& out, std::int32_t serviceYear) {
    out += kYearOpen;
    out += reporting::ServiceYear::Label(serviceYear);
    out += kColumnHeads;
}

void BodyCells(std::string& out, const AttendancePrinter::MonthStats& s) {
    out += kMonthOpen;
    // Month numbers start at 1 and the array has an empty entry at 0, so no offset is needed; a
    // number above 12 would read past the end.
    out += kMonthNames[static_cast<std::size_t>(s.Month)];
    out += kCellClose;
    // Tells a month without meetings, whose three cells stay blank, from one whose meetings had a
    // total of 0, which prints 0.
    const bool any = s.Meetings > 0;
    Num(out, any ? std::to_string(s.Meetings) : "");
    Num(out, any ? std::to_string(s.Total) : "");
    Num(out, any ? std::to_string(s.WeeklyAverage) : "");
}

// Months without meetings do not lower the year's average.
void FootCells(std::string& out, const Stats& months) {
    // This is the mean of the rounded monthly averages, each month weighing the same however many
    // meetings it had. Averages of 80 and 91 give 85.5, printed as 86.
    double sum = 0;
    int counted = 0;
    for (const auto& s : months)
        if (s.Meetings > 0) {
            sum += s.WeeklyAverage;
            ++counted;
        }
    out += kFootLabel;
    // The check on counted also prevents a division by zero; a year without meetings gets a blank
    // cell.
    Num(out, counted ? std::to_string(RoundHalfToEven(sum / counted)) : "");
}

void AppendTable(std::string& out, std::int32_t serviceYear, const Stats& current, const Stats& previous) {
    out += kTableOpen;
    out += kGroupHeadRow;
    out += kRowOpen;
    HeaderCells(out, serviceYear);
    out += kGap;
    HeaderCells(out, serviceYear - 1);
    out += kHeadRowClose;
    // One index serves both years because Gather fills both arrays in the order of MonthsOf, which
    // puts the same month of each year on one row.
    for (std::size_t i = 0; i < current.size(); ++i) {
        out += kRowOpen;
        BodyCells(out, current[i]);
        out += kGap;
        BodyCells(out, previous[i]);
        out += kRowClose;
    }
    out += kFootRowOpen;
    FootCells(out, current);
    out += kGap;
    FootCells(out, previous);
    out += kRowClose;
    out += kTableClose;
}

}  // namespace

AttendancePrinter::MonthTotals AttendancePrinter::Totals(std::span<const entities::MeetingAttendance> rows,
                                                         DayOfWeek weekday) {
    MonthTotals totals;
    for (const auto& row : rows) {
        // A row is skipped only when both counts are absent. A recorded count of 0 is still a
        // meeting and lowers the average.
        if (row.Date.GetDayOfWeek() != weekday || (!row.InPerson && !row.Online)) continue;
        // The first counted row of a month creates its entry with zeros, so no entry with zero
        // meetings can ever appear in the result.
        MonthTotal& t = totals[{row.Date.Year(), row.Date.Month()}];
        t.Meetings += 1;
        // Widening one operand makes the addition itself run in 64 bits, so two large counts
        // cannot overflow before they reach Total.
        t.Total += row.InPerson.value_or(0) + static_cast<std::int64_t>(row.Online.value_or(0));
    }
    return totals;
}

std::string AttendancePrinter::BuildHtml(storage::IRidedorudureRepository& repository, std::int32_t serviceYear,
                                         Mode mode) {
    const auto profile = repository.Profile().GetRidedorudureProfile();
    const auto midweek = repository.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Midweek);
    const auto weekend = repository.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Weekend);
    // Without a stored schedule the midweek meeting falls back to Wednesday and the weekend
    // meeting to Sunday. The chosen day is used for both years, so rows on other weekdays count in
    // neither.
    const DayOfWeek midweekDay = midweek ? midweek->DayOfWeek : DayOfWeek::Wednesday;
    const DayOfWeek weekendDay = weekend ? weekend->DayOfWeek : DayOfWeek::Sunday;
    const Stats midweekNow = Gather(repository, serviceYear, midweekDay);
    const Stats weekendNow = Gather(repository, serviceYear, weekendDay);
    const Stats midweekBefore = Gather(repository, serviceYear - 1, midweekDay);
    const Stats weekendBefore = Gather(repository, serviceYear - 1, weekendDay);

    std::string doc = DocumentHead(kTitle, std::string(kHeadingCss) + std::string(kCss));
    doc += kHeadingOpen;
    doc += Html(profile ? profile->Name : Text());
    doc += kClose;
    doc += kSubtitle;
    doc += kBodyOpen;
    if (mode == Mode::Both || mode == Mode::MidweekOnly) {
        doc += kMidweekHeading;
        AppendTable(doc, serviceYear, midweekNow, midweekBefore);
        doc += kClose;
    }
    if (mode == Mode::Both || mode == Mode::WeekendOnly) {
        doc += kWeekendHeading;
        AppendTable(doc, serviceYear, weekendNow, weekendBefore);
        doc += kClose;
    }
    // Ends the block opened by kBodyOpen; the closes inside the two branches belong to their own
    // meeting blocks.
    doc += kClose;
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

/*
 * Turns one to four weeks into a single HTML document for printing, with one grid column per week.
 * BuildMultiWeekHtml reads what the weeks have in common once into a WeekProgrammeInput, has
 * BuildWeekBlocks make each week's texts from it, and writes those texts into the grid row by row.
 * The clamped week count picks the layout and sets both the number of columns and the number of
 * weeks built, so these agree. Nothing is kept between calls.
 */
#include "core/printing/weekly_programme_printer.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/common/display_formats.h"
#include "core/printing/report_html.h"

namespace tavrel::core::printing {
namespace {

// Inserted in order: font size, page width, page height, columns, orientation.
constexpr std::string_view kCss =
    ":root{{--page-width:{1}px;--page-height:{2}px}}"
    "@page{{size:A4 {4}}}"
    "body{{font-size:{0}px;line-height:1.25}}"
    ".page{{max-width:var(--page-width)}}"
    ".grid{{display:grid;grid-template-columns:repeat({3},minmax(0,1fr));column-gap:8px}}"
    ".grid>div{{min-width:0;break-inside:avoid}}"
    ".wh{{font-weight:bold;border-bottom:1px solid #297552;padding:2px 0 3px}}"
    ".mh{{font-weight:bold;margin-top:4px}}"
    ".bar{{display:flex;justify-content:space-between;color:#fff;font-weight:bold;"
    "padding:1px 4px;margin-top:4px;"
    "border-top:0 solid #555}}"
    ".treasures{{background:#5a6e7a}}.ministry{{background:#a77b2a}}.living{{background:#8e2e2e}}"
    ".talk{{background:#297552}}.study{{background:#3f5e8a}}"
    ".talkline{{display:flex;flex-direction:column;padding:1px 4px}}"
    "table{{table-layout:auto}}th,td{{padding:1px 3px;border-bottom:0.5px solid #ddd}}"
    "td.tm{{width:1%;white-space:nowrap;color:#555}}td.lb{{width:1%;white-space:nowrap;color:#555}}"
    ".min{{color:#555}}.none{{color:#777;font-style:italic;padding:2px 4px}}"
    ".duties{{margin-top:4px}}.conv{{padding:6px 4px}}.ch{{font-weight:bold;font-size:1.2em}}";

}  // namespace

int WeeklyProgramPrinter::WeekCount(int weeks) { return std::clamp(weeks, 1, kMaxWeeks); }

WeeklyProgramPrinter::Layout WeeklyProgramPrinter::LayoutFor(int weeks) {
    // Indexed by the clamped count minus one, so the table needs kMaxWeeks rows: 0 weeks uses the
    // first row (portrait, 12px), 9 weeks the last (landscape, 8px).
    static constexpr Layout kLayouts[kMaxWeeks] = {
        {false, 12, 793, 1120}, {true, 11, 1122, 792}, {true, 9, 1122, 792}, {true, 8, 1122, 792}};
    return kLayouts[WeekCount(weeks) - 1];
}

std::string WeeklyProgramPrinter::BuildHtml(storage::IRidedorudureRepository& repository, Date date) {
    return BuildMultiWeekHtml(repository, date, 1);
}

std::string WeeklyProgramPrinter::BuildMultiWeekHtml(storage::IRidedorudureRepository& repository, Date start,
                                                     int weeks) {
    const int n = WeekCount(weeks);
    const Layout layout = LayoutFor(n);

    WeekProgrammeInput input;
    // A person without a display name is still entered, with an empty text. Should an id come
    // twice, the first name stays.
    for (const auto& p : repository.People().GetAllPeople())
        input.Names.try_emplace(p.Id, p.DisplayName.value_or(""));
    input.DutyTypes = repository.Duties().GetAllDutyTypes();
    auto midweek =
        repository.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Midweek);
    input.MidweekDay = MeetingDay(midweek, DayOfWeek::Wednesday);
    // Stays unset without a stored midweek schedule, which leaves the default start time to the
    // code that builds the blocks.
    if (midweek) input.MidweekStart = midweek->StartTime;
    input.WeekendDay = MeetingDay(
        repository.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Weekend),
        DayOfWeek::Sunday);
    input.Events = repository.Events().GetAllRidedorudureEvents();

    std::vector<Date> dates;
    for (int k = 0; k < n; ++k) dates.push_back(start.AddDays(7 * k));
    std::vector<WeekBlocks> columns;
    for (Date week : dates) columns.push_back(BuildWeekBlocks(repository, week, input));

    // The style text goes through fmt, hence its doubled braces. For two weeks it yields
    // "--page-width:1122px" and "repeat(2,minmax(0,1fr))".
    std::string html =
        DocumentHead("Weekly meeting programme",
                     fmt::format(fmt::runtime(kCss), layout.FontSize, layout.PageWidth, layout.PageHeight, n,
                                 layout.Landscape ? "landscape" : "portrait"));
    html += kPageOpen;
    html += "<div class=\"grid\">";
    for (Date week : dates) html += "<div class=\"wh\">" + Html(CommonDate(week)) + "</div>";
    // The clamp guarantees at least one column, so front() is valid.
    const std::size_t rows = columns.front().size();
    // The grid fills from left to right, so block r of every week is written before block r + 1 of
    // any. Empty blocks still get their div, since leaving one out would shift all later cells
    // into the wrong week.
    for (std::size_t r = 0; r < rows; ++r)
        for (const WeekBlocks& week : columns) html += "<div>" + week[r] + "</div>";
    html += "</div>";
    html += kClose;
    html += kDocumentEnd;
    return html;
}

std::string WeeklyProgramPrinter::WeekLabel(Date monday) {
    const Date last = monday.AddDays(6);
    const auto& months = kMonthNames;
    // Comparing months is enough, as two days six apart in the same month also share the year. The
    // year is followed by the separator of the part numbers, so changing that constant changes
    // this label too.
    if (last.Month() == monday.Month())
        return fmt::format("{}{}{} {}\u2013{}.", monday.Year(), week_texts::kPartNumberSeparator,
                           months[monday.Month() - 1], monday.Day(), last.Day());
    return fmt::format("{} {}. \u2013 {} {}.", months[monday.Month() - 1], monday.Day(),
                       months[last.Month() - 1], last.Day());
}

}  // namespace tavrel::core::printing

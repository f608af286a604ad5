/*
 * Reads the people and one month's reports, has FieldServiceSummary compute the totals and prints
 * them as three figures above a table of categories. The small helpers all append to the same
 * string, so the order of calls is the order on the page. Several constants hold markup that is
 * left open on purpose and closed by a helper or by the caller.
 */
#include "core/printing/field_service_summary_printer.h"

#include "core/common/display_formats.h"
#include "core/common/errors.h"
#include "core/printing/report_html.h"
#include "core/reporting/field_service_summary.h"
#include "core/scheduling/schedule_texts.h"

namespace tavrel::core::printing {
namespace {

using reporting::CategoryTotals;

constexpr std::string_view kCss =
    ".figures{margin:8pt 0 12pt 0}"
    ".figure{display:inline-block;min-width:120pt;margin-right:12pt;padding:6pt 8pt;border:0.5pt solid #bbb}"
    ".figure b{display:block;font-size:14pt;line-height:18pt}"
    "td.num,th.num{text-align:right}"
    "tr.total td{font-weight:bold;border-top:1pt solid #444}";

constexpr std::string_view kFiguresOpen = "<div class=\"figures\">";
// Each of the three labels leaves its div and b open; Figure adds the number and then
// kFigureClose, which ends both.
constexpr std::string_view kReportingLabel = "<div class=\"figure\">Publishers reporting<b>";
constexpr std::string_view kStudiesLabel = "<div class=\"figure\">Bible studies<b>";
constexpr std::string_view kHoursLabel = "<div class=\"figure\">Hours<b>";
constexpr std::string_view kFigureClose = "</b></div>";
constexpr std::string_view kTableOpen =
    "<table class=\"summary\"><thead><tr><th>Category</th><th class=\"num\">Reports</th>"
    "<th class=\"num\">Hours</th><th class=\"num\">Bible studies</th></tr></thead><tbody>";
constexpr std::string_view kRowOpen = "<tr><td>";
// The first cell is left open after its text, so the caller has to add kCellClose before the
// numbers.
constexpr std::string_view kTotalRowOpen = "<tr class=\"total\"><td>Total";
constexpr std::string_view kNumOpen = "<td class=\"num\">";
constexpr std::string_view kRowClose = "</tr>";
constexpr std::string_view kTableClose = "</tbody></table>";

// Writes the value without escaping; the callers pass only formatted integers or the dash text.
void Number(std::string& out, std::string_view value) {
    out += kNumOpen;
    out += value;
    out += kCellClose;
}

// The label is plain text and gets escaped here. With showHours false the hours cell holds the
// dash text, whatever TotalHours is.
void Row(std::string& out, std::string_view label, const CategoryTotals& totals, bool showHours) {
    out += kRowOpen;
    out += Html(label);
    out += kCellClose;
    Number(out, std::to_string(totals.ReportCount));
    Number(out, showHours ? std::to_string(totals.TotalHours) : std::string(scheduling::kDashText));
    Number(out, std::to_string(totals.TotalBibleStudies));
    out += kRowClose;
}

// Unlike in Row, the label is ready markup and must not be escaped.
void Figure(std::string& out, std::string_view label, std::int32_t value) {
    out += label;
    out += std::to_string(value);
    out += kFigureClose;
}

}  // namespace

std::string FieldServiceSummaryPrinter::BuildMonthHtml(storage::IRidedorudureRepository& repository,
                                                       std::int32_t year, std::int32_t month) {
    const auto people = repository.People().GetAllPeople();
    const auto map = reporting::FieldServiceSummary::MapById(people);
    const auto reports = repository.FieldService().GetFieldServiceReportsForMonth(year, month);
    const auto summary = reporting::FieldServiceSummary::ComputeMonth(year, month, reports, map);
    // Adds up the reports of the four categories for the total row; the figure at the top uses
    // PublishersReporting instead.
    const std::int32_t reportCount = summary.Publishers.ReportCount + summary.AuxiliaryPioneers.ReportCount +
                                     summary.RegularPioneers.ReportCount +
                                     summary.SpecialPioneers.ReportCount;
    // Has to stand before the look-up of the month name, which would otherwise read outside the
    // table. Month 0 passes.
    if (month < 0 || month > 12)
        throw ArgumentError("The month " + std::to_string(month) + " does not exist.");
    // The names are indexed from 0, so month 3 reads entry 2. Month 0 needs its own case, because
    // -1 cast to size_t becomes a huge index; its title is just the space and the year.
    std::string title(month == 0 ? std::string_view()
                                 : kMonthNames[static_cast<std::size_t>(month - 1)]);
    title += ' ';
    title += std::to_string(year);

    std::string doc = DocumentHead(kTitle, kCss);
    doc += "<h1>";
    doc += Html(title);
    doc += "</h1>";
    doc += kFiguresOpen;
    Figure(doc, kReportingLabel, summary.PublishersReporting);
    Figure(doc, kStudiesLabel, summary.TotalBibleStudies);
    Figure(doc, kHoursLabel, summary.TotalHours());
    doc += kClose;
    doc += kTableOpen;
    Row(doc, "Publishers", summary.Publishers, false);
    Row(doc, "Auxiliary pioneers", summary.AuxiliaryPioneers, true);
    Row(doc, "Regular pioneers", summary.RegularPioneers, true);
    Row(doc, "Special pioneers", summary.SpecialPioneers, true);
    doc += kTotalRowOpen;
    doc += kCellClose;
    Number(doc, std::to_string(reportCount));
    Number(doc, std::to_string(summary.TotalHours()));
    Number(doc, std::to_string(summary.TotalBibleStudies));
    doc += kRowClose;
    doc += kTableClose;
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

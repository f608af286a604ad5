/*
 * Holds the print page's decisions as functions of their arguments: report texts, date ranges,
 * titles, orientation and file names. They keep no state apart from the report list, which is
 * built once, and they read no clock, so callers pass today's date in. WeekStarts builds on
 * MonthRange, and a title can go through SafeFileName to become a file name.
 */
#include "core/printing/print_choices.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "core/common/date_format.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/printing/report_html.h"
#include "core/storage/database/kept_file.h"

namespace tavrel::core::printing {

const std::vector<ReportRow>& PrintChoices::Reports() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Keep the rows in the order of the enum's values.
    static const std::vector<ReportRow> rows{
        {PrintReport::FieldServiceSchedule, "Field service schedule",
         "The meetings for field service of chosen weeks of a month, with conductors, hosts and technicians."},
        {PrintReport::GroupsSheet, std::string(kGroupsTitle),
         "The field-service groups with their members and meeting times, on one landscape sheet."},
        {PrintReport::CircuitOverseerFieldSchedule, "Circuit overseer programme",
         "The programme of the circuit overseer's visits of the coming twelve months."},
        {PrintReport::PublicWitnessingApproved, std::string(entities::standard_duty_names::kPublicWitnessing),
         "The active people approved for public witnessing, in alphabetical order."},
    };
    return rows;
}

std::pair<Date, Date> PrintChoices::MonthRange(int year, int month) {
    Date first(year, month, 1);
    // Stepping back from the first of the next month finds the last day without a table of month
    // lengths: February 2024 gives 1 March less a day, 29 February.
    return {first, first.AddMonths(1).AddDays(-1)};
}

std::vector<Date> PrintChoices::WeekStarts(int year, int month) {
    auto [first, last] = MonthRange(year, month);
    std::vector<Date> weeks;
    // May 2024 begins on a Wednesday, so the list is 29 April, then 6, 13, 20 and 27 May. First
    // and last weeks may reach into the neighbouring months.
    for (Date d = MondayOf(first); d <= last; d = d.AddDays(7)) weeks.push_back(d);
    return weeks;
}

std::string PrintChoices::WeekLabel(Date monday) {
    // Only the Sunday carries a year, also across New Year: the week of 30 December 2024 reads
    // 30.12. and 05.01.2025 around the separator.
    return FormatDate(monday, "dd.MM.", kInvariantLocale) + std::string(kRangeSeparator) +
           FormatDate(monday.AddDays(6), "dd.MM.yyyy", kInvariantLocale);
}

std::string PrintChoices::ScheduleTitle(int year, int month) {
    char buf[48];
    // The longest text two ints can give is 37 characters, so it fits the buffer with its end
    // mark.
    std::snprintf(buf, sizeof buf, "Field service %d-%02d", year, month);
    return buf;
}

std::string PrintChoices::VisitProgrammeTitle(Date today) { return "Circuit overseer programme " + CommonDate(today); }

std::pair<Date, Date> PrintChoices::VisitProgrammeRange(Date today) { return {today, today.AddMonths(12)}; }

bool PrintChoices::Landscape(PrintReport report, bool scheduleLandscape) {
    switch (report) {
        case PrintReport::FieldServiceSchedule: return scheduleLandscape;
        case PrintReport::GroupsSheet: return true;
        default: return false;
    }
}

// Field service 2024-05 becomes Field-service-2024-05.pdf. Runs of dashes are not merged, so A & B
// gives A---B.pdf, and a title of signs alone gives report.pdf.
std::string PrintChoices::SafeFileName(std::string_view title) {
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(title.data(), static_cast<int32_t>(title.size())));
    icu::UnicodeString out;
    for (int32_t i = 0; i < in.length(); ++i) {
        char16_t u = in.charAt(i);
        // The test sees one UTF-16 unit at a time, so a character outside the basic plane arrives
        // as two surrogates and becomes two dashes.
        bool keep = !U16_IS_SURROGATE(u) && (u_isalpha(u) || u_isdigit(u) || u == u'-' || u == u'_');
        out.append(keep ? u : u'-');
    }
    int32_t start = 0, end = out.length();
    while (start < end && out.charAt(start) == u'-') ++start;
    while (end > start && out.charAt(end - 1) == u'-') --end;
    std::string name;
    out.tempSubStringBetween(start, end).toUTF8String(name);
    if (name.empty()) name = kDefaultFileName;
    return name + ".pdf";
}

std::string PrintChoices::SaveFailureText(const std::exception_ptr& failure, const std::filesystem::path& target) {
    return storage::KeptFileFailureText("The PDF", failure, target);
}

}  // namespace tavrel::core::printing

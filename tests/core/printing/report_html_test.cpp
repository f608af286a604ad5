/*
 * Checks the text, layout and rounding helpers behind the printed reports, then the choices made
 * before printing (file name, weeks, ranges, titles) and the number that starts a group's name.
 * Most tests walk a table of inputs and expected values and print the input when a case fails. The
 * tests share no state, so their order does not matter.
 */
#include "core/printing/report_html.h"

#include <gtest/gtest.h>

#include "core/printing/groups_sheet_printer.h"
#include "core/printing/print_choices.h"

namespace tavrel::core::printing {
namespace {

// The count is a division rounded up with a floor of one: 27 units at 13 per line need 3 lines,
// and an empty text still takes 1.
TEST(ReportHtml, LinesCountUtf16UnitsAndRoundUp) {
    struct Case {
        std::string text;
        int chars, lines;
    } cases[] = {{"", 13, 1},
                 {std::string(13, 'a'), 13, 1},
                 {std::string(14, 'a'), 13, 2},
                 {std::string(27, 'a'), 13, 3},
                 {"\u00e9\u00e9\u00e9", 3, 1},                  // two bytes each, one unit each
                 {"\U0001F600\U0001F600", 3, 2}};              // two units each
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.chars), c.lines) << c.text;
    EXPECT_EQ(HostLines(std::string(30, 'n'), "", 24, 28), 2);
    // Name and address wrap separately and their lines add up: 24 at 24 is 1, 29 at 28 is 2,
    // together 3. An empty address adds nothing.
    EXPECT_EQ(HostLines(std::string(24, 'n'), std::string(29, 'a'), 24, 28), 3);
    EXPECT_EQ(HostLines("", "", 24, 28), 1);
}

TEST(ReportHtml, EscapesAmpersandFirstThenAngleBrackets) {
    EXPECT_EQ(Html(Text()), "");
    EXPECT_EQ(Html("plain \"quoted\" 'text'"), "plain \"quoted\" 'text'");
    EXPECT_EQ(Html("<a & b>"), "&lt;a &amp; b&gt;");
    // Were the ampersand replaced last, the one in a freshly written "&lt;" would be escaped
    // again. Input that already looks escaped is treated as plain text.
    EXPECT_EQ(Html("&lt;"), "&amp;lt;");
    EXPECT_EQ(Cell(""), "<td></td>");
    EXPECT_EQ(HostCell("", "1 <Road>"), "<td><div class=\"addr\">1 &lt;Road&gt;</div></td>");
}

TEST(ReportHtml, NameIsLastCommaFirstUnlessEitherIsBlank) {
    entities::Person p;
    p.DisplayName = "Shown";
    p.LastName = "Last ";
    p.FirstName = "   ";
    EXPECT_EQ(PersonName(p), "Shown");
    p.FirstName = " First";
    // Blankness ignores spaces, but the parts are joined untrimmed, so the spaces around both
    // names survive.
    EXPECT_EQ(PersonName(p), "Last ,  First");
    EXPECT_EQ(DateLabel(Date(2026, 3, 2)), "02.03.2026 Mo");
}

TEST(ReportHtml, RunningPagesBreakOnlyPastTheBudgetAndTheGuardKeepsAPagesFirstItem) {
    RunningPages pages(100, false);
    pages.StartPage();
    pages.AddFixed(60);
    EXPECT_FALSE(pages.NeedsBreak(40)) << "exactly filling the budget still fits";
    EXPECT_TRUE(pages.NeedsBreak(41));
    EXPECT_TRUE(pages.NeedsBreak(200)) << "without the guard even a page with only its title breaks";
    RunningPages guarded(100, true);
    guarded.StartPage();
    // With the guard, an item larger than the whole budget goes on the empty page, as a new page
    // would not make it fit. Once it is added, even 1 more breaks.
    EXPECT_FALSE(guarded.NeedsBreak(500));
    guarded.Add(500);
    EXPECT_TRUE(guarded.NeedsBreak(1));
}

TEST(ReportHtml, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        double value;
        std::int32_t rounded;
    } cases[] = {{82.5, 82}, {83.5, 84}, {0.5, 0},  {1.5, 2},   {92.49, 92}, {92.51, 93},
                 {7.0, 7},   {0.0, 0},   {-0.5, 0}, {-1.5, -2}, {-2.6, -3}};
    // Ties are what matter here: 82.5 gives 82 and 83.5 gives 84, whereas std::round would give 83
    // for the first.
    for (const auto& c : cases) EXPECT_EQ(RoundHalfToEven(c.value), c.rounded) << c.value;
}

TEST(PrintChoices, SafeFileNameKeepsLettersDigitsHyphensAndLowLines) {
    struct Case {
        const char* title;
        const char* file;
    } cases[] = {{"Field service: May 2024", "Field-service--May-2024.pdf"},
                 {"***", "report.pdf"},
                 {"", "report.pdf"},
                 {"-a-", "a.pdf"},
                 {"_a_", "_a_.pdf"},
                 {"../../etc/passwd", "etc-passwd.pdf"},
                 {"Gr\u00fc\u00dfe \u0661\u0662", "Gr\u00fc\u00dfe-\u0661\u0662.pdf"},
                 {"a\U0001F600b", "a--b.pdf"}};
    // Each rejected UTF-16 unit becomes its own hyphen, so ": " gives two. Hyphens at the ends are
    // then dropped, and "report" stands in when nothing is left.
    for (const auto& c : cases) EXPECT_EQ(PrintChoices::SafeFileName(c.title), c.file) << c.title;
}

TEST(PrintChoices, WeeksOfAMonthRunFromTheMondayOnOrBeforeTheFirst) {
    struct Case {
        int year, month;
        std::size_t rows;
        Date first;
    } cases[] = {{2026, 6, 5, Date(2026, 6, 1)},     // the 1st is a Monday
                 {2027, 2, 4, Date(2027, 2, 1)},     // 28 days from a Monday
                 {2027, 8, 6, Date(2027, 7, 26)}};   // 31 days from a Sunday
    // August 2027 has 6 days before its first Sunday's date in the row, so 6 + 31 = 37 days need a
    // sixth week.
    for (const auto& c : cases) {
        auto weeks = PrintChoices::WeekStarts(c.year, c.month);
        EXPECT_EQ(weeks.size(), c.rows) << c.month;
        EXPECT_EQ(weeks.front(), c.first) << c.month;
    }
    EXPECT_EQ(PrintChoices::WeekLabel(Date(2026, 12, 28)), "28.12. \u2013 03.01.2027");
    auto [from, to] = PrintChoices::VisitProgrammeRange(Date(2028, 2, 29));
    EXPECT_EQ(from, Date(2028, 2, 29));
    EXPECT_EQ(to, Date(2029, 2, 28));
    EXPECT_TRUE(PrintChoices::PlanOnly(false, false));
    EXPECT_FALSE(PrintChoices::PlanOnly(true, false));
    EXPECT_TRUE(PrintChoices::Landscape(PrintReport::GroupsSheet, false));
    EXPECT_FALSE(PrintChoices::Landscape(PrintReport::PublicWitnessingApproved, true));
    EXPECT_EQ(PrintChoices::ScheduleTitle(2026, 3), "Field service 2026-03");
}

TEST(GroupsSheet, LeadingNumber) {
    struct Case {
        const char* name;
        std::int32_t number;
    } cases[] = {{"12 East", 12}, {"007", 7}, {"North 3", 2147483647}, {"12345678901 Big", 2147483647},
                 {"\u0661\u0662 Arabic digits", 2147483647}, {"", 2147483647}};
    // The largest 32-bit value means "no usable number", which also covers digits too long to fit
    // and digits outside ASCII.
    for (const auto& c : cases) EXPECT_EQ(GroupsSheetPrinter::LeadingNumber(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace tavrel::core::printing

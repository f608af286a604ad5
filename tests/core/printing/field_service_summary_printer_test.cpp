/*
 * Builds the monthly field service summary from stored reports and checks the printed figures.
 * People are added to the fixture, adjusted and saved before their reports, and the page is then
 * built from the repository for one year and month. The expected numbers depend on which category
 * each person falls into and on which reports count at all, so changing one report usually changes
 * several assertions.
 */
#include "core/printing/field_service_summary_printer.h"

#include "core/common/errors.h"
#include "core/reporting/reporting_fixture.h"
#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;

class FieldServiceSummaryPrinterTest : public test::PrintoutFixture {
protected:
    void Report(const Person& person, int year, int month, bool participated, Optional<std::int32_t> hours,
                Optional<std::int32_t> studies, bool auxiliary = false) {
        repo.FieldService().SaveFieldServiceReport(
            reporting::testing::Report(person, year, month, participated, hours, studies, auxiliary));
    }
};

TEST_F(FieldServiceSummaryPrinterTest, TotalsEachCategoryAndCountsPublishersHoursOnlyInTheTotals) {
    const Person publisher = Add(1, "Publisher");
    const Person auxiliary = Add(2, "Auxiliary for the month");
    // Taken by reference, unlike the copies above, so that the status set next is part of what
    // SavePeople stores.
    Person& regular = Add(3, "Regular pioneer");
    regular.PioneerStatus = PioneerStatus::RegularPioneer;
    Person& special = Add(4, "Special pioneer");
    special.PioneerStatus = PioneerStatus::SpecialPioneer;
    Person& byRole = Add(5, "Pioneer by role");
    byRole.RidedorudureRoles = {RidedorudureRole::RegularPioneer};
    const Person studiesOnly = Add(6, "Studies only");
    Person stranger;
    stranger.Id = test::IdN(99);  // never saved
    SavePeople();
    Report(publisher, 2025, 12, true, 3, 1);
    Report(auxiliary, 2025, 12, true, 30, 2, true);
    Report(regular, 2025, 12, true, 50, 3, true);  // a standing pioneer status wins over the month's flag
    Report(special, 2025, 12, true, 100, 0);
    Report(byRole, 2025, 12, false, 40, std::nullopt);  // counts by its hours alone
    Report(studiesOnly, 2025, 12, false, 0, 5);         // studies alone do not count
    Report(stranger, 2025, 12, true, 10, 10);
    Report(auxiliary, 2025, 11, true, 70, 7);  // another month

    const std::string html = FieldServiceSummaryPrinter::BuildMonthHtml(repo, 2025, 12);
    EXPECT_NE(html.find("<h1>December 2025</h1>"), std::string::npos);
    // Reports, studies and hours, in this order. Hours are 3 + 30 + 50 + 100 + 40 = 223 and
    // studies 1 + 2 + 3 + 0 = 6, the missing value adding nothing. The person with studies only,
    // the unsaved person and the November report are left out.
    EXPECT_EQ(Between(html, "<b>", "</b>"), (std::vector<std::string>{"5", "6", "223"}));
    const auto rows = Between(html, "<tr><td>", "</tr>");
    const std::string n = "</td><td class=\"num\">";
    // The two regular pioneers are the one by status and the one by role, 50 + 40 = 90 hours.
    // Publishers show a dash for hours, so the visible hours add up to 220 while the total row has
    // 223.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Publishers" + n + "1" + n + "\u2014" + n + "1</td>",
                        "Auxiliary pioneers" + n + "1" + n + "30" + n + "2</td>",
                        "Regular pioneers" + n + "2" + n + "90" + n + "3</td>",
                        "Special pioneers" + n + "1" + n + "100" + n + "0</td>",
                    }));
    EXPECT_NE(html.find("<tr class=\"total\"><td>Total" + n + "5" + n + "223" + n + "6</td></tr>"),
              std::string::npos);
}

TEST_F(FieldServiceSummaryPrinterTest, AMonthWithoutReportsPrintsZerosAndAMonthOutOfRangeFails) {
    const std::string html = FieldServiceSummaryPrinter::BuildMonthHtml(repo, 2026, 1);
    EXPECT_NE(html.find("<h1>January 2026</h1>"), std::string::npos);
    EXPECT_EQ(Between(html, "<b>", "</b>"), (std::vector<std::string>{"0", "0", "0"}));
    // Four category rows of three cells, less the dash in the publishers' hours, plus three cells
    // in the total row: 14 zeros.
    EXPECT_EQ(Occurrences(html, "<td class=\"num\">0</td>"), 4 * 3 - 1 + 3);
    EXPECT_EQ(Occurrences(html, "<td class=\"num\">\u2014</td>"), 1);
    EXPECT_THROW(FieldServiceSummaryPrinter::BuildMonthHtml(repo, 2026, 13), ArgumentError);
    EXPECT_THROW(FieldServiceSummaryPrinter::BuildMonthHtml(repo, 2026, -1), ArgumentError);
    // Month 0 has the empty name.
    EXPECT_NE(FieldServiceSummaryPrinter::BuildMonthHtml(repo, 2026, 0).find("<h1> 2026</h1>"),
              std::string::npos);
}

}  // namespace
}  // namespace tavrel::core::printing

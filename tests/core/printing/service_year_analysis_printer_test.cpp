#include "core/printing/service_year_analysis_printer.h"

#include "core/common/errors.h"
#include "core/reporting/reporting_fixture.h"
#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;

class AnalysisReportPrinterTest : public test::PrintoutFixture {
protected:
    // Participated reports of the person for each month from (year, month), `count` months on.
    void Reports(const Person& person, int year, int month, int count) {
        for (int i = 0; i < count; ++i)
            repo.FieldService().SaveFieldServiceReport(
                reporting::testing::Report(person, year + (month - 1 + i) / 12, (month - 1 + i) % 12 + 1));
    }
    void Territory(int n, std::string number, Optional<Date> out) {
        entities::Territory t;
        t.Id = test::IdN(800 + n);
        t.Number = std::move(number);
        repo.Territories().SaveTerritory(t);
        if (!out) return;
        TerritoryAssignment a;
        a.Id = test::IdN(850 + n);
        a.TerritoryId = t.Id;
        a.PersonId = test::IdN(1);
        a.DateOut = *out;
        a.DateReturned = out->AddDays(30);
        repo.Territories().SaveTerritoryAssignment(a);
    }
    static std::vector<std::string> Values(const std::string& html) {
        return Between(html, "<td class=\"value\">", "</td>");
    }
};

TEST_F(AnalysisReportPrinterTest, PrintsAttendanceActivityNeedsAndCoverageOfTheServiceYear) {
    SaveProfile(test::kHostile);
    RidedorudureMeetingSchedule midweek;
    midweek.EventType = EventType::Midweek;
    midweek.DayOfWeek = DayOfWeek::Thursday;
    midweek.IsActive = false;  // still gives the weekday
    repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(midweek);

    // Sundays (no weekend schedule): October has four meetings of 100, November one of 50: 75, not 90.
    for (int day : {6, 13, 20}) SaveAttendance(Date(2024, 10, day), 100, std::nullopt);
    SaveAttendance(Date(2024, 10, 27), std::nullopt, 100);
    SaveAttendance(Date(2024, 11, 3), 40, 10);
    SaveAttendance(Date(2024, 11, 10), std::nullopt, std::nullopt);  // no meeting
    SaveAttendance(Date(2024, 10, 5), 1000, 0);                      // a Saturday
    // Thursdays: 80 and 85 average 82.5, which rounds to 82.
    SaveAttendance(Date(2025, 1, 2), 80, std::nullopt);
    SaveAttendance(Date(2025, 1, 9), 80, 5);
    SaveAttendance(Date(2025, 1, 8), 500, 0);  // a Wednesday
    SaveAttendance(Date(2025, 9, 7), 999, 0);  // a Sunday of the next service year

    const Person everyMonth = Add(1, "Reports every month");
    const Person stopped = Add(2, "Stopped after February");
    const Person back = Add(3, "Back in August");
    struct Deaf {
        int n;
        PersonStatus status;
        RidedorudurePrivilege privilege;
    };
    for (auto [n, status, privilege] :
         {Deaf{4, PersonStatus::Idle, RidedorudurePrivilege::Publisher},  // counts
          Deaf{5, PersonStatus::Moved, RidedorudurePrivilege::Publisher},
          Deaf{6, PersonStatus::Active, RidedorudurePrivilege::None}}) {
        Person& p = Add(n, "Deaf " + std::to_string(n));
        p.IsDeaf = true;
        p.Status = status;
        p.Privilege = privilege;
    }
    Add(7, "Blind").IsBlind = true;
    SavePeople();
    Reports(everyMonth, 2024, 9, 12);
    Reports(stopped, 2024, 9, 6);
    Reports(back, 2024, 1, 1);
    Reports(back, 2025, 8, 1);

    Territory(1, "1", Date(2024, 8, 31));  // taken out in the year before
    Territory(2, "2", Date(2024, 9, 1));
    Territory(3, "3", std::nullopt);

    const std::string html = AnalysisReportPrinter::BuildHtml(repo, 2025);
    EXPECT_NE(html.find("Service year 2024/2025</div>"), std::string::npos);
    EXPECT_TRUE(InOrder(html, {"<div class=\"ident\">042-907-310<span",
                               "<div class=\"ident\">" + std::string(test::kHostileEscaped) + "<span"}));
    // Weekend, midweek, then active, inactive, reactivated, deaf, blind, imprisoned, territories, not worked.
    EXPECT_EQ(Values(html), (std::vector<std::string>{"75", "82", "2", "1", "1", "1", "1", "0", "3", "2"}));
    EXPECT_TRUE(InOrder(
        html, {"Active publishers", "Inactive publishers", "Reactivated publishers", "Deaf publishers",
               "Blind publishers", "Imprisoned publishers", "Territories", "Territories not worked"}));
}

// The activity at the end of the year looks at every earlier year: a publisher who last reported years ago is
// inactive, one who comes back after years is reactivated; reports after the year change nothing.
TEST_F(AnalysisReportPrinterTest, TheActivityTakesEveryEarlierYearIntoAccount) {
    const Person longGone = Add(1, "Last reported three years before");
    const Person returning = Add(2, "Back after two years");
    const Person later = Add(3, "Reports only after the year");
    SavePeople();
    Reports(longGone, 2022, 3, 1);
    Reports(returning, 2022, 5, 1);
    Reports(returning, 2025, 7, 2);
    Reports(returning, 2025, 9, 12);
    Reports(later, 2025, 9, 3);

    const std::string html = AnalysisReportPrinter::BuildHtml(repo, 2025);
    const auto values = Values(html);
    ASSERT_EQ(values.size(), 10u);
    // Active, inactive, reactivated.
    EXPECT_EQ(std::vector<std::string>(values.begin() + 2, values.begin() + 5),
              (std::vector<std::string>{"1", "1", "1"}));
}

TEST_F(AnalysisReportPrinterTest, AnEmptyStorePrintsEmptyValuesAndAYearOutOfRangeFails) {
    const std::string html = AnalysisReportPrinter::BuildHtml(repo, 2026);
    EXPECT_EQ(Occurrences(html, "<div class=\"ident\"><span class=\"caption\">"), 2);
    EXPECT_EQ(Values(html), (std::vector<std::string>{"", "", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_THROW(AnalysisReportPrinter::BuildHtml(repo, 1), ArgumentError);
    EXPECT_THROW(AnalysisReportPrinter::BuildHtml(repo, 10000), ArgumentError);
}

}  // namespace
}  // namespace tavrel::core::printing

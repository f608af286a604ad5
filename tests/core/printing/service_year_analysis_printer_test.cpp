#include "core/printing/service_year_analysis_printer.h"

#include "core/common/errors.h"
#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;

class AnalysisReportPrinterTest : public test::PrintoutFixture {
protected:
    void Attendance(Date date, Optional<std::int32_t> inPerson, Optional<std::int32_t> online) {
        MeetingAttendance a;
        a.Date = date;
        a.InPerson = inPerson;
        a.Online = online;
        repo.MeetingAttendance().SaveMeetingAttendance(a);
    }
    // Participated reports of the person for each month from (year, month), `count` months on.
    void Reports(int person, int year, int month, int count) {
        for (int i = 0; i < count; ++i, ++reportId) {
            FieldServiceReport r;
            r.Id = test::IdN(5000 + reportId);
            r.PersonId = test::IdN(person);
            r.Year = year + (month - 1 + i) / 12;
            r.Month = (month - 1 + i) % 12 + 1;
            r.Participated = true;
            repo.FieldService().SaveFieldServiceReport(r);
        }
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
    int reportId = 0;
};

TEST_F(AnalysisReportPrinterTest, PrintsAttendanceActivityNeedsAndCoverageOfTheServiceYear) {
    RidedorudureProfile profile;
    profile.Id = test::IdN(900);
    profile.Name = std::string(test::kHostile);
    profile.Code = "042-907-310";
    repo.Profile().SaveRidedorudureProfile(profile);
    RidedorudureMeetingSchedule midweek;
    midweek.EventType = EventType::Midweek;
    midweek.DayOfWeek = DayOfWeek::Thursday;
    midweek.IsActive = false;  // still gives the weekday
    repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(midweek);

    // Sundays (no weekend schedule): October has four meetings of 100, November one of 50: 75, not 90.
    for (int day : {6, 13, 20}) Attendance(Date(2024, 10, day), 100, std::nullopt);
    Attendance(Date(2024, 10, 27), std::nullopt, 100);
    Attendance(Date(2024, 11, 3), 40, 10);
    Attendance(Date(2024, 11, 10), std::nullopt, std::nullopt);  // no meeting
    Attendance(Date(2024, 10, 5), 1000, 0);                      // a Saturday
    // Thursdays: 80 and 85 average 82.5, which rounds to 82.
    Attendance(Date(2025, 1, 2), 80, std::nullopt);
    Attendance(Date(2025, 1, 9), 80, 5);
    Attendance(Date(2025, 1, 8), 500, 0);  // a Wednesday
    Attendance(Date(2025, 9, 7), 999, 0);  // a Sunday of the next service year

    Add(1, "Reports every month");
    Add(2, "Stopped after February");
    Add(3, "Back in August");
    struct Deaf {
        int n;
        PersonStatus status;
        RidedorudurePrivilege privilege;
    };
    for (auto [n, status, privilege] : {Deaf{4, PersonStatus::Idle, RidedorudurePrivilege::Publisher},  // counts
                                        Deaf{5, PersonStatus::Moved, RidedorudurePrivilege::Publisher},
                                        Deaf{6, PersonStatus::Active, RidedorudurePrivilege::None}}) {
        Person& p = Add(n, "Deaf " + std::to_string(n));
        p.IsDeaf = true;
        p.Status = status;
        p.Privilege = privilege;
    }
    Add(7, "Blind").IsBlind = true;
    SavePeople();
    Reports(1, 2024, 9, 12);
    Reports(2, 2024, 9, 6);
    Reports(3, 2024, 1, 1);
    Reports(3, 2025, 8, 1);

    Territory(1, "1", Date(2024, 8, 31));  // taken out in the year before
    Territory(2, "2", Date(2024, 9, 1));
    Territory(3, "3", std::nullopt);

    const std::string html = AnalysisReportPrinter::BuildHtml(repo, 2025);
    EXPECT_NE(html.find("Service year 2024/2025</div>"), std::string::npos);
    EXPECT_TRUE(InOrder(html, {"<div class=\"ident\">042-907-310<span", "<div class=\"ident\">" +
                                                                           std::string(test::kHostileEscaped) + "<span"}));
    // Weekend, midweek, then active, inactive, reactivated, deaf, blind, imprisoned, territories, not worked.
    EXPECT_EQ(Values(html), (std::vector<std::string>{"75", "82", "2", "1", "1", "1", "1", "0", "3", "2"}));
    EXPECT_TRUE(InOrder(html, {"Active publishers", "Inactive publishers", "Reactivated publishers", "Deaf publishers",
                               "Blind publishers", "Imprisoned publishers", "Territories", "Territories not worked"}));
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

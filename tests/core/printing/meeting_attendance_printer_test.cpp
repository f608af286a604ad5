/*
 * Checks the attendance tables, which set each month of a service year beside the same month of
 * the year before. Attendance is saved by date, the weekday decides between the midweek and the
 * weekend table, and the page is cut back into tables so that whole rows can be compared. The
 * second test covers the choice of tables by mode and the look of a year without data.
 */
#include "core/printing/meeting_attendance_printer.h"

#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using Mode = AttendancePrinter::Mode;

class AttendancePrinterTest : public test::PrintoutFixture {
protected:
    // Each half holds the number of meetings, the total and the average, and repeats the month
    // cell. Empty strings stand for a month without meetings.
    static std::string Row(std::string_view month, const std::vector<std::string>& current,
                           const std::vector<std::string>& previous) {
        auto cells = [&](const std::vector<std::string>& v) {
            std::string out = "<td class=\"month\">" + std::string(month) + "</td>";
            for (const auto& c : v) out += "<td class=\"num\">" + c + "</td>";
            return out;
        };
        return "<tr>" + cells(current) + "<td class=\"gap\"></td>" + cells(previous) + "</tr>";
    }
    static std::vector<std::string> Tables(const std::string& html) {
        return Between(html, "<table class=\"attendance\">", "</table>");
    }
};

TEST_F(AttendancePrinterTest, MonthsBesideThePreviousYearWithAveragesRoundedHalfToEven) {
    SaveProfile(test::kHostile);
    // Sundays and Wednesdays: no schedules are stored.
    SaveAttendance(Date(2024, 9, 1), 90, std::nullopt);
    SaveAttendance(Date(2024, 9, 8), 80, 15);              // 185 over 2 is 92.5: 92
    // One missing count is treated as nothing added: 90 here and 97 a week later make 187 for two
    // meetings.
    SaveAttendance(Date(2024, 10, 6), std::nullopt, 90);
    SaveAttendance(Date(2024, 10, 13), 97, std::nullopt);  // 187 over 2 is 93.5: 94
    SaveAttendance(Date(2024, 11, 3), 0, std::nullopt);    // a meeting of nobody
    // With both counts missing the day is no meeting, so November keeps a count of 1, whereas the
    // zero entered for the 3rd does count.
    SaveAttendance(Date(2024, 11, 10), std::nullopt, std::nullopt);
    SaveAttendance(Date(2024, 11, 4), 100, 0);  // a Monday
    SaveAttendance(Date(2023, 9, 3), 80, 0);
    SaveAttendance(Date(2023, 10, 1), 85, 0);  // the foot average 82.5 gives 82
    SaveAttendance(Date(2024, 9, 4), 50, 10);  // a Wednesday

    // The year is named by its end: 2025 runs from September 2024 to August 2025.
    const std::string html = AttendancePrinter::BuildHtml(repo, 2025, Mode::Both);
    EXPECT_NE(html.find(std::string(kHeadingOpen) + std::string(test::kHostileEscaped) + "</div>"), std::string::npos);
    const auto tables = Tables(html);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_TRUE(InOrder(html, {"Midweek meeting", tables[0], "Weekend meeting", tables[1]}));
    for (const auto& table : tables)
        EXPECT_TRUE(InOrder(table, {"<th class=\"year\">2024/2025</th>", "<th class=\"year\">2023/2024</th>", ">Sep<",
                                    ">Oct<", ">Nov<", ">Dec<", ">Jan<", ">Aug<", ">Average<"}));
    const std::string& weekend = tables[1];
    EXPECT_NE(weekend.find(Row("Sep", {"2", "185", "92"}, {"1", "80", "80"})), std::string::npos);
    EXPECT_NE(weekend.find(Row("Oct", {"2", "187", "94"}, {"1", "85", "85"})), std::string::npos);
    EXPECT_NE(weekend.find(Row("Nov", {"1", "0", "0"}, {"", "", ""})), std::string::npos);
    // The foot averages the months, not the meetings: (92 + 94 + 0) / 3 = 62, while 372 people
    // over five meetings would give 74. Months without meetings are not divided by.
    EXPECT_NE(weekend.find("<tr class=\"foot\"><td class=\"month\" colspan=\"3\">Average</td><td class=\"num\">62</td>"
                           "<td class=\"gap\"></td><td class=\"month\" colspan=\"3\">Average</td>"
                           "<td class=\"num\">82</td></tr>"),
              std::string::npos);
    EXPECT_NE(tables[0].find(Row("Sep", {"1", "60", "60"}, {"", "", ""})), std::string::npos);
}

TEST_F(AttendancePrinterTest, TheModeChoosesTheTablesAndNoAttendanceLeavesEveryFigureEmpty) {
    struct Case {
        // Kept as a plain number so that 7, which is no named mode, can be cast and shown to print
        // neither table.
        std::int32_t mode;
        bool midweek, weekend;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {7, false, false}};
    for (const auto& c : cases) {
        const std::string html = AttendancePrinter::BuildHtml(repo, 2025, static_cast<Mode>(c.mode));
        EXPECT_EQ(Occurrences(html, "<h2>Midweek meeting</h2>"), c.midweek ? 1 : 0) << c.mode;
        EXPECT_EQ(Occurrences(html, "<h2>Weekend meeting</h2>"), c.weekend ? 1 : 0) << c.mode;
        for (const auto& table : Tables(html)) {
            // For each of the two years twelve months of three cells and one average: 74 empty
            // cells. Without data the cells stay blank instead of showing 0.
            EXPECT_EQ(Occurrences(table, "<td class=\"num\"></td>"), 2 * (12 * 3 + 1)) << c.mode;
            EXPECT_EQ(Occurrences(table, "<td class=\"num\">0"), 0);
        }
    }
}

}  // namespace
}  // namespace tavrel::core::printing

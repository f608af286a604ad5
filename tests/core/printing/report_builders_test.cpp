/*
 * Builds small inputs in memory, hands them to the printers and checks the HTML they return as
 * text: which rows and cells appear, in what order, how they are split over pages and whether
 * stored text is escaped. Helpers make the meeting times, visits, people and one shared visit
 * programme, while Pages and Count cut the HTML at the page marker and count fragments in it. Some
 * tests call a printer's own steps directly, such as Paginate, BlockHeight and AgendaRows, to
 * check the split or the order without reading HTML. The tests share no changing state, so each
 * one fills its own input and can run alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printing/circuit_overseer_field_schedule_printer.h"
#include "core/printing/circuit_overseer_week_agenda_printer.h"
#include "core/printing/field_service_schedule_printer.h"
#include "core/printing/groups_sheet_printer.h"
#include "core/printing/public_witnessing_approved_printer.h"
#include "core/printing/report_html.h"
#include "core/scheduling/field_service_group_label.h"
#include "core/scheduling/schedule_texts.h"
#include "support/print_fixtures.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using test::FixtureId;

// 2 March 2026 is a Monday. Tests reach the other days by adding to it, so AddDays(5) is Saturday
// the 7th, and expected strings such as "02.03.2026 Mo" depend on this date.
const Date kMonday(2026, 3, 2);

// Text before the first page marker is dropped, and the last piece runs to the end of the
// document, so a footer after the last table counts as part of the last page. A document without
// the marker gives an empty list, which the tests use to recognise output without page wrappers.
std::vector<std::string> Pages(const std::string& html) {
    std::vector<std::string> pages;
    for (std::size_t at = html.find(kPageOpen); at != std::string::npos;) {
        // The search starts one past the current marker, because starting at the marker itself
        // would find it again and the loop would never end.
        std::size_t next = html.find(kPageOpen, at + 1);
        pages.push_back(html.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return pages;
}

// Counts plain text matches, not elements: "<tr>" does not match a row that has a class, and
// "<td>" does not match a cell with attributes. Several expectations rely on that to tell plain
// rows and cells from styled ones.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The id follows from the day and the start. Minutes of a day stay below 1440 and the days are
// 2000 apart, so different starts never share an id; the same day and start give the same id
// again, and a test that wants two such times must set one itself.
FieldServiceMeetingTime Time(DayOfWeek day, int hour, int minute = 0) {
    FieldServiceMeetingTime t;
    t.Id = FixtureId(500 + hour * 60 + minute + static_cast<int>(day) * 2000);
    t.DayOfWeek = day;
    t.StartTime = TimeOfDay(hour, minute);
    return t;
}

// `perDay` one-line meetings on each day of the week.
FieldServiceScheduleInput OneLineRows(int perDay) {
    // The meetings start at 06:00 and go on hourly, so perDay may be at most 18 before the hour
    // passes 23. They have no groups, hosts or assignments, which keeps every row one line high
    // and makes the page budgets countable.
    FieldServiceScheduleInput in;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < perDay; ++h) in.MeetingTimes.push_back(Time(static_cast<DayOfWeek>(d), 6 + h));
    return in;
}

// The angle brackets in the name and the spaces around the spouse's name are deliberate: the
// programme test expects the first escaped and the second trimmed, as "Overseer &lt;O&gt; &amp;
// Spouse".
RidedorudureEvent Visit(Date start, Date end, int id = 77) {
    RidedorudureEvent e;
    e.Id = FixtureId(id);
    e.Type = RidedorudureEventType::CircuitOverseerVisit;
    e.StartDate = start;
    e.EndDate = end;
    e.CircuitOverseerName = "Overseer <O>";
    e.CircuitOverseerSpouseName = "  Spouse  ";
    return e;
}

// Seven meetings on each of seven days over two weeks make 98 rows, and both splits add up to
// that: 39 + 41 + 18 upright and 25 + 27 + 27 + 19 in landscape. The first page holds two rows
// fewer than a full later one because it also carries the title. A change to row height, margins
// or heading size shows up here first.
TEST(FieldServiceSchedule, FillsEachPageUpToItsBudgetInBothOrientations) {
    struct Case {
        bool landscape;
        std::vector<int> rows;
    } cases[] = {{false, {39, 41, 18}}, {true, {25, 27, 27, 19}}};
    for (const auto& c : cases) {
        FieldServiceScheduleOptions o{{kMonday, kMonday.AddDays(7)}, c.landscape, {}, {}};
        auto pages = Pages(FieldServiceSchedulePrinter::BuildHtml(OneLineRows(7), o));
        // This has to stop the test on a mismatch, since the loop below uses the page index to
        // read c.rows.
        ASSERT_EQ(pages.size(), c.rows.size()) << c.landscape;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The header row is a plain "<tr>" too, so one is taken off for it on each page.
            EXPECT_EQ(Count(pages[i], "<tr>") - 1, c.rows[i]) << "page " << i;
            EXPECT_EQ(Count(pages[i], "<th>Technician</th>"), 1) << "the header on every page";
            EXPECT_EQ(Count(pages[i], "<h1>"), i == 0 ? 1 : 0) << "the title on the first page only";
        }
    }
}

// The same upright first page takes 39 one-line rows in the test above. With 37 rows the notice
// still fits, with 38 it moves to a second page, so it needs more room than a single row. Both
// sides of the limit are tried, so an error of one row in either direction fails.
TEST(FieldServiceSchedule, AVisitNoticeThatExactlyFillsThePageStaysAndOneMoreRowMovesIt) {
    for (int rows : {37, 38}) {
        FieldServiceScheduleInput in;
        for (int h = 0; h < rows; ++h) in.MeetingTimes.push_back(Time(DayOfWeek::Monday, 0, h));
        // The visit starts on Tuesday, because the days of a visit print no rows; were Monday part
        // of it, the rows that fill the page would vanish.
        in.Events = {Visit(kMonday.AddDays(1), kMonday.AddDays(6))};
        FieldServiceScheduleOptions o{{kMonday}, false, {}, {}};
        auto pages = Pages(FieldServiceSchedulePrinter::BuildHtml(in, o));
        ASSERT_EQ(pages.size(), rows == 37 ? 1u : 2u) << rows;
        EXPECT_EQ(Count(pages.back(), "class=\"visit\""), 1);
    }
}

// The notice names the visit's days, also those the printout does not reach, so that no one reads its
// meetings as the only ones.
TEST(FieldServiceSchedule, TheVisitNoticeNamesTheVisitsDays) {
    struct Case {
        Date start, end;
        const char* said;
    } cases[] = {
        {Date(2026, 3, 3), Date(2026, 3, 8), "from 03.03.2026 to 08.03.2026"},
        {Date(2026, 3, 7), Date(2026, 3, 11), "from 07.03.2026 to 11.03.2026"},  // past the printed week
        {Date(2026, 3, 4), Date(2026, 3, 4), "on 04.03.2026"},
    };
    for (const auto& c : cases) {
        FieldServiceScheduleInput in = OneLineRows(1);
        in.Events = {Visit(c.start, c.end)};
        FieldServiceScheduleOptions o{{Date(2026, 3, 2)}, false, {}, {}};
        const std::string html = FieldServiceSchedulePrinter::BuildHtml(in, o);
        // The whole sentence is matched, so both the dates and the wording around them are fixed.
        // A visit of one day must say "on" with a single date and not a range from a day to
        // itself.
        const std::string notice = std::string("The meetings for field service ") + c.said +
                                   " follow the visit programme.";
        EXPECT_EQ(Count(html, notice), 1) << c.said;
        EXPECT_EQ(html.find("these days"), std::string::npos);
    }
}

// Puts several rules into one printout of two weeks: a combined meeting displaces the other time
// of its day, a visit removes the rows of its days, and a visit that crosses from one week into
// the next still gets a single notice.
TEST(FieldServiceSchedule, OneNoticePerVisitAndOnlyTheFirstCombinedMeetingOfADay) {
    FieldServiceScheduleInput in;
    in.Groups = {ServiceGroup{FixtureId(901), "1 North", {}, {}}, ServiceGroup{FixtureId(902), "2 South", {}, {}}};
    for (int d = 0; d < 7; ++d) {
        in.MeetingTimes.push_back(Time(static_cast<DayOfWeek>(d), 9));
        in.MeetingTimes.push_back(Time(static_cast<DayOfWeek>(d), 10));
    }
    in.MeetingTimes[2].GroupIds = {FixtureId(901)};  // Monday 09:00
    // Belongs to the Monday 10:00 time by its date and start. Since it is combined, the 09:00
    // meeting of the group North on the same day must not be printed.
    FieldServiceAssignment combined;
    combined.Date = kMonday;
    combined.StartTime = TimeOfDay(10, 0);
    combined.Combined = true;
    combined.HostIsKingdomHall = true;
    combined.HostId = FixtureId(1);
    in.Assignments = {combined};
    in.Profile = RidedorudureProfile{};
    in.Profile->KingdomHallAddress = "  1 Hall Road ";
    in.Events = {Visit(kMonday.AddDays(5), kMonday.AddDays(9))};  // Saturday to the next Wednesday
    // The weeks are given out of order and one of them twice. The printout must still run from 2
    // to 15 March with each day once, which the count of Monday's date and the subtitle check.
    FieldServiceScheduleOptions o{{kMonday.AddDays(7), kMonday, kMonday}, false, {}, {}};
    std::string html = FieldServiceSchedulePrinter::BuildHtml(in, o);
    EXPECT_EQ(Count(html, "class=\"visit\""), 1);
    // Monday: only 10:00, for all groups, at the Kingdom Hall with the trimmed address.
    EXPECT_EQ(Count(html, "02.03.2026 Mo"), 1);
    // The technician cell is empty because the assignment names none. A host id is set as well,
    // yet the place must read Kingdom Hall, with the address from the profile.
    EXPECT_NE(html.find("<td>02.03.2026 Mo</td><td>10:00</td><td>All groups</td><td></td><td>Kingdom Hall<div "
                        "class=\"addr\">1 Hall Road</div></td>"),
              std::string::npos);
    // Tuesday to Friday print both times, the visit's days nothing, the second week from Thursday on.
    EXPECT_EQ(Count(html, "<tr>") - Count(html, "<tr><td colspan") - 1, 1 + 2 * 4 + 2 * 4);
    // The opening cell tag matters here: the notice itself contains 07.03.2026, so a search for
    // the bare date would always find it.
    EXPECT_EQ(html.find("<td>07.03.2026"), std::string::npos) << "no row of a visit's day";
    EXPECT_EQ(Count(html, "from 07.03.2026 to 11.03.2026"), 1) << "the notice names them";
    EXPECT_NE(html.find("02.03.2026 \u2013 15.03.2026"), std::string::npos) << "the subtitle";
}

// Two times at one weekday and start (from a sync, a restore or an older version) are one meeting: its row is
// printed once, with the groups of both.
TEST(FieldServiceSchedule, TwoTimesAtOneStartPrintOneMeetingWithTheGroupsOfBoth) {
    // The second time is a copy of the first with its own id and group, so only the weekday and
    // start are equal. The merged row must name both groups, and West, which belongs to neither
    // time, must stay out of it.
    FieldServiceScheduleInput in;
    in.Groups = {ServiceGroup{FixtureId(901), "North", {}, {}}, ServiceGroup{FixtureId(902), "South", {}, {}},
                 ServiceGroup{FixtureId(903), "West", {}, {}}};
    FieldServiceMeetingTime north = Time(DayOfWeek::Monday, 9);
    north.GroupIds = {FixtureId(901)};
    FieldServiceMeetingTime south = north;
    south.Id = FixtureId(601);
    south.GroupIds = {FixtureId(902)};
    in.MeetingTimes = {north, south};
    FieldServiceScheduleOptions o{{kMonday}, false, {}, {}};
    const std::string html = FieldServiceSchedulePrinter::BuildHtml(in, o);
    EXPECT_EQ(Count(html, "02.03.2026 Mo"), 1);
    EXPECT_NE(html.find("<td>02.03.2026 Mo</td><td>09:00</td><td>North / South</td>"), std::string::npos) << html;
}

// The week of 23 February ends on Sunday 1 March, so a lower bound of 1 March leaves one of its
// seven rows. The subtitle shows the bounds themselves, up to 31 March, although the only week
// given ends on the 1st.
TEST(FieldServiceSchedule, TheMonthBoundsCutTheOuterWeeksAndTheSubtitle) {
    FieldServiceScheduleOptions o{{Date(2026, 2, 23)}, false, Date(2026, 3, 1), Date(2026, 3, 31)};
    std::string html = FieldServiceSchedulePrinter::BuildHtml(OneLineRows(1), o);
    EXPECT_EQ(Count(html, "<tr>") - 1, 1) << "only Sunday the 1st";
    EXPECT_NE(html.find("01.03.2026 \u2013 31.03.2026"), std::string::npos);
}

// Checks both sides of escaping: no raw tag from the stored text survives, and the escaped form is
// really there, so text that was merely dropped would fail too. Quotes and apostrophes are
// expected unchanged, as they need no escaping between tags.
TEST(FieldServiceSchedule, StoredTextIsEscapedEverywhere) {
    auto in = test::ScheduleFixture(kMonday, 1);
    FieldServiceScheduleOptions o{{kMonday}, false, {}, {}};
    std::string html = FieldServiceSchedulePrinter::BuildHtml(in, o);
    EXPECT_EQ(html.find("<b>Bold"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;Bold&lt;/b&gt;, \"Quote\" &amp; 'Apos'"), std::string::npos);
    EXPECT_NE(html.find("<h1>Riverside &amp; &lt;East&gt;</h1>"), std::string::npos);
}

// Tells apart two kinds of empty result: no meeting times at all, and times that exist but fall
// outside the printed days. Here the lower bound of Tuesday cuts off the only meeting, on Monday.
// Neither message may be confused with the other, since the user has to act differently on them.
TEST(FieldServiceSchedule, WithoutMeetingsItSaysWhy) {
    FieldServiceScheduleOptions o{{kMonday}, false, {}, {}};
    std::string none = FieldServiceSchedulePrinter::BuildHtml({}, o);
    EXPECT_NE(none.find(FieldServiceSchedulePrinter::kNoTimesText), std::string::npos);
    EXPECT_EQ(none.find(kPageOpen), std::string::npos);
    FieldServiceScheduleInput in;
    in.MeetingTimes = {Time(DayOfWeek::Monday, 9)};
    o.From = kMonday.AddDays(1);
    EXPECT_NE(FieldServiceSchedulePrinter::BuildHtml(in, o).find(FieldServiceSchedulePrinter::kNoMeetingsText),
              std::string::npos);
    // A visit inside the printed days is enough for a real page, even when no meeting row is left,
    // because its notice has to be printed.
    in.Events = {Visit(kMonday.AddDays(2), kMonday.AddDays(2))};
    EXPECT_NE(FieldServiceSchedulePrinter::BuildHtml(in, o).find(kPageOpen), std::string::npos);
}

// Leaves the privilege and the status at their defaults; tests that need marks, counts or idle
// people change them afterwards through the index in in.People.
Person Member(int id, const char* name, Guid group, GroupRole role = GroupRole::None) {
    Person p;
    p.Id = FixtureId(id);
    p.DisplayName = name;
    p.ServiceGroupId = group;
    p.GroupRole = role;
    return p;
}

// Groups with a leading number sort by its value, so 10 East follows 2 West, and the names without
// a number come after them by alphabet. Within a group the overseer stands first, then the
// assistant, then the others, which puts bob and zed before Amy.
TEST(GroupsSheet, OrdersGroupsAndMembersAndListsEachGroupsOwnMeetings) {
    GroupsSheetInput in;
    const char* names[] = {"10 East", "2 West", "North", "1 South", "Annex"};
    for (int i = 0; i < 5; ++i) in.Groups.push_back(ServiceGroup{FixtureId(910 + i), names[i], {}, {}});
    Guid east = FixtureId(910), west = FixtureId(911);
    in.People = {Member(1, "zed", east, GroupRole::GroupAssistant), Member(2, "Amy", east),
                 Member(3, "bob", east, GroupRole::GroupOverseer), Member(4, "Ann <x>", east)};
    in.People[3].Status = PersonStatus::Idle;
    in.People.push_back(Member(5, "Gone", east));
    in.People.back().Status = PersonStatus::Moved;
    auto time = [](DayOfWeek d, int h, std::vector<Guid> g) {
        FieldServiceMeetingTime t;
        t.DayOfWeek = d;
        t.StartTime = TimeOfDay(h, 0);
        t.GroupIds = g;
        return t;
    };
    // Two meetings count as combined for different reasons: Monday's has no groups, and
    // Wednesday's lists all five. Both must leave the group cells and stand in the line for all
    // groups.
    in.MeetingTimes = {time(DayOfWeek::Saturday, 9, {east}), time(DayOfWeek::Monday, 18, {}),
                       time(DayOfWeek::Tuesday, 10, {west}), time(DayOfWeek::Sunday, 8, {east}),
                       time(DayOfWeek::Wednesday, 7, {FixtureId(910), FixtureId(911), FixtureId(912), FixtureId(913),
                                                      FixtureId(914)})};
    std::string html = GroupsSheetPrinter::BuildHtml(in, {true, true, false}, Date(2026, 3, 1));
    std::size_t at = 0;
    for (const char* g : {"1 South", "2 West", "10 East", "Annex", "North"}) {
        // Each search starts where the previous heading was found, so a heading in the wrong place
        // is not found and the order is proved along with the presence.
        std::size_t next = html.find("<th>" + std::string(g) + "</th>", at);
        ASSERT_NE(next, std::string::npos) << g;
        at = next;
    }
    std::size_t bob = html.find("bob"), zed = html.find("zed"), amy = html.find("Amy");
    EXPECT_LT(bob, zed);
    EXPECT_LT(zed, amy);
    EXPECT_EQ(html.find("Ann &lt;x&gt;"), std::string::npos) << "idle people are left out";
    EXPECT_EQ(html.find("Gone"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"meetings\">Saturday, 09:00<br>Sunday, 08:00</td>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"meetings\">Tuesday, 10:00</td>"), std::string::npos);
    EXPECT_EQ(Count(html, "Monday"), 1) << "a meeting without groups is combined";
    EXPECT_EQ(Count(html, "Wednesday"), 1);
    EXPECT_NE(html.find("<div class=\"combined\"><b>All groups: </b>Monday, 18:00; Wednesday, 07:00</div>"),
              std::string::npos);
    EXPECT_EQ(Count(html, GroupsSheetPrinter::kNoMeetingText.data()), 0) << "the combined meetings are theirs";
    // The count covers only the people listed: Ann is idle and Gone has moved, which leaves three
    // of the five.
    EXPECT_NE(html.find("<b>3</b> in all<br>Publishers: 3"), std::string::npos);
    EXPECT_NE(html.find("Printed 01.03.2026"), std::string::npos);

    // The same input with other options: the idle person now appears with a mark after the name,
    // and the totals are gone.
    std::string withIdle = GroupsSheetPrinter::BuildHtml(in, {false, false, true}, Date(2026, 3, 1));
    EXPECT_NE(withIdle.find("Ann &lt;x&gt; <span class=\"idle\">(idle)</span>"), std::string::npos);
    EXPECT_EQ(withIdle.find("in all"), std::string::npos);
}

// Four groups that all meet on Saturday, two of them also on Wednesday: Saturday stands once under the table,
// and no group is told that it has no meeting unless it has none at all.
TEST(GroupsSheet, TheMeetingsOfAllGroupsStandOnceUnderTheTable) {
    struct Case {
        const char* name;
        int groups;
        bool shared;
        std::vector<std::string> cells;  // the meeting cells in group order
        int combinedLines;
    };
    const std::string none(GroupsSheetPrinter::kNoMeetingText);
    // With a shared Saturday, the groups without a meeting of their own get an empty cell, because
    // the line under the table already speaks for them. Without it the same cells must say that
    // there is no meeting. Eight groups need two pages, which shows that the line is not repeated
    // on each.
    const std::vector<Case> cases = {
        {"shared", 4, true, {"Wednesday, 18:00", "Wednesday, 18:00", "", ""}, 1},
        {"none shared", 4, false, {"Wednesday, 18:00", "Wednesday, 18:00", none, none}, 0},
        {"on the last of two pages", 8, true,
         {"Wednesday, 18:00", "Wednesday, 18:00", "", "", "", "", "", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupsSheetInput in;
        std::vector<Guid> all;
        for (int i = 0; i < c.groups; ++i) {
            in.Groups.push_back(ServiceGroup{FixtureId(940 + i), std::to_string(i + 1) + " G", {}, {}});
            all.push_back(in.Groups.back().Id);
        }
        FieldServiceMeetingTime wednesday = Time(DayOfWeek::Wednesday, 18);
        wednesday.GroupIds = {all[0], all[1]};
        in.MeetingTimes = {wednesday};
        if (c.shared) {
            in.MeetingTimes.push_back(Time(DayOfWeek::Saturday, 9, 30));
            in.MeetingTimes.back().GroupIds = all;
        }
        std::string html = GroupsSheetPrinter::BuildHtml(in, {}, Date(2026, 3, 1));
        std::vector<std::string> cells;
        const std::string open = "<td class=\"meetings\">";
        // Collects the text of every meeting cell from behind its opening tag to the next closing
        // tag, so comparing the lists checks the order and the number of cells as well as their
        // content.
        for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
            const std::size_t from = at + open.size();
            cells.push_back(html.substr(from, html.find("</td>", from) - from));
        }
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(Count(html, "<div class=\"combined\"><b>All groups: </b>Saturday, 09:30</div>"), c.combinedLines);
        EXPECT_EQ(Count(html, "Saturday"), c.combinedLines);
        auto pages = Pages(html);
        // Four groups fit one table without page wrappers, so the list is empty there and this
        // check applies only to the case with eight groups.
        if (!pages.empty()) {
            EXPECT_EQ(Count(pages.back(), "All groups: "), 1) << "with the footer on the last page";
        }
        const std::size_t line = html.find("class=\"combined\"");
        if (c.shared) {
            // The line must stand after the last table and before the footer. The position is
            // meaningful only when the line exists, hence the condition.
            EXPECT_LT(html.rfind("</table>"), line);
            EXPECT_LT(line, html.find("Printed 01.03.2026"));
        }
    }
}

// Six groups still fit one table. Beyond that the groups are spread evenly and not filled up to
// six: 7 become 4 + 3 and not 6 + 1, and 13 become 5 + 5 + 3. The heading and the footer are still
// printed once in the whole document.
TEST(GroupsSheet, MoreGroupsThanASheetHoldsGoOnPagesOfEvenlyManyWithTheFooterOnTheLast) {
    struct Case {
        int groups;
        std::vector<int> perPage;  // empty: one table without page wrappers
    };
    for (const Case& c : {Case{6, {}}, Case{7, {4, 3}}, Case{13, {5, 5, 3}}}) {
        GroupsSheetInput in;
        for (int i = 0; i < c.groups; ++i)
            in.Groups.push_back(ServiceGroup{FixtureId(930 + i), std::to_string(i + 1) + " G", {}, {}});
        std::string html = GroupsSheetPrinter::BuildHtml(in, {}, Date(2026, 3, 1));
        EXPECT_EQ(Count(html, "<th>"), c.groups);
        EXPECT_EQ(Count(html, "Printed 01.03.2026"), 1);
        EXPECT_EQ(Count(html, "<h1>"), 1);
        auto pages = Pages(html);
        ASSERT_EQ(pages.size(), c.perPage.size()) << c.groups;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(Count(pages[i], "<th>"), c.perPage[i]) << c.groups << " page " << i;
            EXPECT_EQ(Count(pages[i], "<table"), 1);
            EXPECT_EQ(pages[i].find("Printed") != std::string::npos, i + 1 == pages.size()) << "the footer ends the last page";
        }
        // A shorter last page must narrow its table, or its columns would stretch. For 7 groups
        // the width is 100 * 3 / 4 = 75, for 13 it is 100 * 3 / 5 = 60, both in whole numbers.
        if (!pages.empty() && c.perPage.back() < c.perPage.front()) {
            EXPECT_NE(pages.back().find("style=\"width:" + std::to_string(100 * c.perPage.back() / c.perPage.front())),
                      std::string::npos)
                << "the last page's columns are as wide as the others";
        }
    }
}

// The counts overlap on purpose: B is an elder and an auxiliary pioneer and is also counted as a
// publisher, so the lines add up to more than the three people. Only the unbaptized A is kept out
// of the publishers. C, a plain publisher, has no mark at all.
TEST(GroupsSheet, MarksAndCounts) {
    GroupsSheetInput in;
    Guid g = FixtureId(920);
    in.Groups = {ServiceGroup{g, "1", {}, {}}};
    in.People = {Member(1, "A", g), Member(2, "B", g), Member(3, "C", g)};
    in.People[0].Privilege = RidedorudurePrivilege::UnbaptizedPublisher;
    in.People[1].Privilege = RidedorudurePrivilege::Elder;
    in.People[1].PioneerStatus = PioneerStatus::AuxiliaryPioneer;
    in.People[2].Privilege = RidedorudurePrivilege::Publisher;
    std::string html = GroupsSheetPrinter::BuildHtml(in, {true, true, false}, Date(2026, 3, 1));
    EXPECT_NE(html.find("B <span class=\"mark\">E</span><span class=\"mark\">AP</span><br>"), std::string::npos);
    EXPECT_NE(html.find("C<br>"), std::string::npos);
    EXPECT_NE(html.find("<b>3</b> in all<br>Publishers: 2<br>Unbaptized: 1<br>Elders: 1<br>Auxiliary pioneers: 1</td>"),
              std::string::npos);
}

// Uses the other groups printer with its own input type, which differs in form: a comma stands
// before the marks, and an idle person is listed like anyone else, without a mark or a separate
// total.
TEST(GroupsSheet, TheLibraryCopyHasNoMeetingsNoIdleMarkAndMarksAfterTheSeparator) {
    Guid g = FixtureId(920);
    FieldServiceGroupsInput in;
    in.Groups = {ServiceGroup{g, "1", {}, {}}};
    in.People = {Member(1, "B", g), Member(2, "Idle one", g)};
    in.People[0].Privilege = RidedorudurePrivilege::Elder;
    in.People[1].Status = PersonStatus::Idle;
    std::string html = FieldServiceGroupsPrinter::BuildHtml(in, {true, true, true}, Date(2026, 3, 1));
    EXPECT_NE(html.find("B, <span class=\"mark\">E</span><br>"), std::string::npos);
    EXPECT_NE(html.find("Idle one<br>"), std::string::npos);
    EXPECT_EQ(html.find("(idle)"), std::string::npos);
    EXPECT_EQ(html.find("Idle: "), std::string::npos);
    EXPECT_EQ(html.find(GroupsSheetPrinter::kNoMeetingText), std::string::npos);
}

TEST(PublicWitnessing, ListsActiveApprovedPeopleFourToARowOnPagesOfTheirBudget) {
    PublicWitnessingInput in;
    // The two duty types have the same name apart from the letter case and differ in their
    // section. Only people linked to the second one, in the field service section, may be listed.
    in.DutyTypes = {DutyType{FixtureId(600), "public witnessing", DutyCategory::FieldService, DutySection::Weekend, {}, {}},
                    DutyType{FixtureId(601), "PUBLIC WITNESSING", DutyCategory::FieldService, DutySection::FieldService, {}, {}}};
    for (int i = 0; i < 161; ++i) {
        Person p;
        p.Id = FixtureId(i + 1);
        char name[24];
        std::snprintf(name, sizeof name, "Name %03d", i);
        p.DisplayName = name;
        in.People.push_back(p);
        in.Links.push_back({p.Id, FixtureId(601)});
    }
    // The total stays at 161: Name 003 drops out as idle and the person with the script tag, added
    // below, takes the free place. The link to id 999 has no person behind it and must add
    // nothing.
    in.People[3].Status = PersonStatus::Idle;
    in.Links.push_back({FixtureId(999), FixtureId(601)});
    Person other;
    other.Id = FixtureId(998);
    other.DisplayName = "Other duty";
    in.People.push_back(other);
    in.Links.push_back({other.Id, FixtureId(600)});
    Person hostile;
    hostile.Id = FixtureId(997);
    hostile.DisplayName = "<script>x</script>";
    in.People.push_back(hostile);
    in.Links.push_back({hostile.Id, FixtureId(601)});

    auto pages = Pages(PublicWitnessingApprovedPrinter::BuildHtml(in, Date(2026, 3, 1)));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("161 people, printed 01.03.2026"), std::string::npos);
    // Forty rows of four names make 160, so the last name in order, Name 160, goes to page 2 alone
    // and three filler cells complete its row.
    EXPECT_EQ(Count(pages[0], "<tr>"), 40);
    EXPECT_EQ(Count(pages[1], "<td>"), 1) << "the 161st name starts page 2";
    EXPECT_NE(pages[1].find("<td>Name 160</td>"), std::string::npos);
    EXPECT_EQ(Count(pages[1], "<td class=\"filler\"></td>"), 3);
    EXPECT_EQ(pages[0].find("Name 003"), std::string::npos) << "idle";
    EXPECT_EQ(pages[0].find("Other duty"), std::string::npos);
    EXPECT_NE(pages[0].find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);

    // Removes the field service duty type and leaves only the weekend one, which must not be used
    // in its place. The result is a message without any page.
    in.DutyTypes.pop_back();
    std::string none = PublicWitnessingApprovedPrinter::BuildHtml(in, Date(2026, 3, 1));
    EXPECT_NE(none.find(PublicWitnessingApprovedPrinter::kNoDataText), std::string::npos);
    EXPECT_EQ(none.find(kPageOpen), std::string::npos);
}

// The lines a name takes in its cell: by the letters' widths, wrapped at spaces, a word wider than the cell
// broken; never fewer than the page shows.
TEST(PublicWitnessing, ANameTakesTheLinesItsLettersFill) {
    struct Case {
        const char* name;
        int lines;
    } cases[] = {
        {"", 1},
        {"Zoë Żółkiewska 10001", 1},         // 20 letters, within one line of the cell
        {"Łukasz Ó Súilleabháin 10007", 2},  // too wide for one
        {"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", 1},  // narrow letters: many fit
        {"WWWWWWWWWWWWWWWWWW", 2},           // wide ones: few, the word broken
        {"Ab WWWWWWWWWWWWWW", 2},            // a word that fits a line of its own goes to the next
        {"ÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆ", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrappedLines(c.name, PublicWitnessingApprovedPrinter::kNameWidth,
                               PublicWitnessingApprovedPrinter::kNameFont),
                  c.lines)
            << c.name;
}

// At the most people a database holds, with accented names as the large printouts have, a page is filled:
// every name once, in order, and about 172 names to a page where each fits one line.
TEST(PublicWitnessing, PagesAreFilledToTheirRoomAtFiftyFiveThousand) {
    static const char* first[] = {"Zoë", "Dóra", "Søren", "Renée"};
    static const char* last[] = {"Żółkiewska", "Čapková", "Gülşen", "Niño-Peña"};
    // The vector gets its full size at once and does not grow later, so the pointers collected in
    // the loop stay valid.
    std::vector<Person> people(55000);
    std::vector<const Person*> listed;
    for (std::size_t i = 0; i < people.size(); ++i) {
        // The first name changes with each person and the last name with every fourth, giving 16
        // combinations. The number from 10000 to 64999 makes each name unique and always has five
        // digits, so the widths stay similar.
        people[i].DisplayName = std::string(first[i % 4]) + " " + last[(i / 4) % 4] + " " + std::to_string(10000 + i);
        listed.push_back(&people[i]);
    }
    const auto pages = PublicWitnessingApprovedPrinter::Paginate(listed);
    std::vector<const Person*> back;
    // Null entries are the fillers of an unfinished row and are skipped. Comparing the pointers
    // then shows that nobody was lost, repeated or moved.
    for (const auto& page : pages)
        for (const Person* p : page)
            if (p) back.push_back(p);
    EXPECT_EQ(back, listed);
    // At about 172 names a page, 55000 names need about 320 pages. The upper limit catches pages
    // left partly empty, the lower one pages filled beyond their room.
    EXPECT_LE(pages.size(), 330u);
    EXPECT_GE(pages.size(), 300u) << "a page holds no more than its room";
}

// Five people take two rows of four, so the page has eight entries: the fifth person opens the
// second row and three nulls follow. An empty list still gives one page, so a caller can rely on
// there being a first page.
TEST(PublicWitnessing, PaginateFillsTheLastRowAndGivesOneEmptyPageForNobody) {
    std::vector<Person> people(5);
    std::vector<const Person*> ptrs;
    for (auto& p : people) ptrs.push_back(&p);
    people[4].DisplayName = std::string(16, 'x');
    auto pages = PublicWitnessingApprovedPrinter::Paginate(ptrs);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 8u);
    EXPECT_EQ(pages[0][4], &people[4]);
    EXPECT_EQ(pages[0][5], nullptr);
    auto empty = PublicWitnessingApprovedPrinter::Paginate({});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].empty());
}

// The plan is built to be awkward: Thursday's times are out of order, one host id belongs to
// nobody, Monday lies outside the visit from Tuesday to Sunday, and Friday has two lunches. The
// tests expect sorted times, an empty place, no Monday row and one lunch.
VisitProgrammeInput ProgrammeWithPlan() {
    VisitProgrammeInput in;
    Person host;
    host.Id = FixtureId(1);
    host.DisplayName = "Host <H>";
    host.Address = " 5 Road ";
    in.People = {host};
    RidedorudureEvent v = Visit(Date(2026, 3, 3), Date(2026, 3, 8));  // Tuesday to Sunday
    v.FieldServicePlan = {CoFieldServiceSlot(DayOfWeek::Wednesday, TimeOfDay(9, 0), FixtureId(1), false),
                          CoFieldServiceSlot(DayOfWeek::Thursday, TimeOfDay(18, 0), {}, true),
                          CoFieldServiceSlot(DayOfWeek::Thursday, TimeOfDay(9, 30), FixtureId(404), false),
                          CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 0), {}, true),
                          CoFieldServiceSlot(DayOfWeek::Monday, TimeOfDay(9, 0), {}, true)};
    v.LunchPlan = {CoLunchSlot(DayOfWeek::Friday, FixtureId(1)), CoLunchSlot(DayOfWeek::Friday, {})};
    v.PioneerMeeting = CoPioneerMeetingSlot(DayOfWeek::Thursday, TimeOfDay(18, 0), {}, true);
    in.Events = {v};
    return in;
}

// Shading alternates by date and not by row: Wednesday is shaded, both Thursday rows are plain and
// Saturday is shaded again. The date cell stands only in the first row of its day and spans the
// rest, so Thursday has a rowspan of 2.
TEST(VisitProgramme, GroupsRowsByDateShadingAlternateGroups) {
    VisitProgrammeInput in = ProgrammeWithPlan();
    std::string html = CircuitOverseerFieldSchedulePrinter::BuildHtml(in, Date(2026, 3, 1), Date(2026, 3, 31), true);
    EXPECT_NE(html.find("03.03.2026 \u2013 08.03.2026 \u00B7 Overseer &lt;O&gt; &amp; Spouse"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"gs shade\"><td rowspan=\"1\">04.03.2026 We</td><td>09:00</td><td>Host &lt;H&gt;"
                        "<div class=\"addr\">5 Road</div></td>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"gs\"><td rowspan=\"2\">05.03.2026 Th</td><td>09:30</td><td></td></tr>"
                        "<tr class=\"\"><td>18:00</td><td>Kingdom Hall</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"gs shade\"><td rowspan=\"1\">07.03.2026 Sa</td>"), std::string::npos);
    EXPECT_EQ(html.find("Lunches"), std::string::npos) << "plan only";
    std::string full = CircuitOverseerFieldSchedulePrinter::BuildHtml(in, Date(2026, 3, 1), Date(2026, 3, 31), false);
    // Friday has no field service in the plan, so its date can only come from the lunches and
    // appears once although two lunches are stored.
    EXPECT_EQ(Count(full, "06.03.2026 Fr"), 1) << "one lunch a day";
    EXPECT_NE(full.find("Meeting with the pioneers"), std::string::npos);
    std::string none = CircuitOverseerFieldSchedulePrinter::BuildHtml(in, Date(2026, 4, 1), Date(2026, 4, 30), false);
    EXPECT_EQ(none.find(kPageOpen), std::string::npos);
}

TEST(VisitProgramme, ABlockIsNeverSplitAndAPageNeverStartsEmpty) {
    VisitProgrammeInput in = ProgrammeWithPlan();
    const RidedorudureEvent base = in.Events[0];
    // The height is taken from the printer and not written here as a number, so the test follows a
    // change of the row heights. The page height of 730 is repeated below and has to match the
    // printer's.
    double h = CircuitOverseerFieldSchedulePrinter::BlockHeight(in, base, true);
    // Blocks of height h after the 34-point header: the page takes floor((730 - 34) / h) of them.
    int perPage = static_cast<int>((730 - CircuitOverseerFieldSchedulePrinter::kHeaderHeight) / h);
    in.Events.clear();
    // Makes one block more than a page holds, each a week later and with its own id. As the blocks
    // are equally high, exactly one must move to page 2, whole and without a repeated title.
    for (int i = 0; i <= perPage; ++i) {
        RidedorudureEvent v = base;
        v.Id = FixtureId(300 + i);
        v.StartDate = base.StartDate.AddDays(7 * i);
        v.EndDate = base.EndDate->AddDays(7 * i);
        in.Events.push_back(v);
    }
    auto pages = Pages(CircuitOverseerFieldSchedulePrinter::BuildHtml(in, Date(2026, 1, 1), Date(2027, 12, 31), true));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Count(pages[0], "class=\"vhead\""), perPage);
    EXPECT_EQ(Count(pages[1], "class=\"vhead\""), 1);
    EXPECT_EQ(pages[1].find("<h1>"), std::string::npos);
}

// Field service, the meetings and the pioneers' meeting merge into one list by day and time. On
// Thursday two entries start at 18:00, and field service is expected before the pioneers. Lunches
// give no row, so Friday is missing from the list.
TEST(WeekAgenda, OrdersTheDayByTimeWithMeetingsTalksAndHosts) {
    WeekAgendaInput in;
    VisitProgrammeInput plan = ProgrammeWithPlan();
    in.People = plan.People;
    in.Events = plan.Events;
    in.Events[0].PublicTalkTitle = " Talk <one> ";
    in.Events[0].ConcludingTalkTitle = "Last";
    in.Weekend = RidedorudureMeetingSchedule{};
    in.Weekend->DayOfWeek = DayOfWeek::Saturday;
    in.Weekend->StartTime = TimeOfDay(17, 0);
    in.Profile = RidedorudureProfile{};
    in.Profile->KingdomHallAddress = "1 Hall";
    auto rows = CircuitOverseerWeekAgendaPrinter::AgendaRows(in, in.Events[0]);
    std::vector<std::string> got;
    for (const auto& r : rows) got.push_back(CommonDate(r.Day) + " " + CommonTime(r.Time) + " " + r.Title);
    // Only the weekend schedule is set above, yet the midweek meeting is expected too, on the
    // visit's first day at 18:00. The weekend meeting follows the schedule, Saturday at 17:00.
    std::vector<std::string> want = {
        "03.03.2026 18:00 Midweek meeting",           "04.03.2026 09:00 Meeting for field service",
        "05.03.2026 09:30 Meeting for field service", "05.03.2026 18:00 Meeting for field service",
        "05.03.2026 18:00 Meeting with the pioneers", "07.03.2026 09:00 Meeting for field service",
        "07.03.2026 17:00 Weekend meeting"};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(rows[0].Details.empty());
    // Row 3 is Thursday's field service at the Kingdom Hall: the place comes first and the
    // profile's address after it.
    EXPECT_EQ(rows[3].Details, (std::vector<std::string>{"Kingdom Hall", "1 Hall"}));
    std::string html = CircuitOverseerWeekAgendaPrinter::BuildHtml(in, Date(2026, 3, 1), Date(2026, 3, 31));
    EXPECT_NE(html.find("<div class=\"talk\">Public talk: <b>Talk &lt;one&gt;</b></div><div class=\"talk next\">"
                        "Concluding talk: <b>Last</b></div>"),
              std::string::npos);
}

}  // namespace
}  // namespace tavrel::core::printing

/*
 * Checks how loaded meeting times, assignments and visits become the ordered rows of the schedule.
 * A test fills a ScheduleWorld, calls Load to take the data and the date into a schedule, then
 * calls BuildRows and inspects the result. The window runs from 28 days before the date of the
 * load to 120 days after it, and stays put until the next Load. The clock is consulted again by
 * BuildRows to mark the next row. Fixed dates around Wednesday 4 March 2026 keep the weekday
 * arithmetic exact.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/scheduling/field_service_group_label.h"
#include "core/scheduling/field_service_schedule.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace test;
namespace RidedorudureEventRules = core::events::RidedorudureEventRules;

const Date kToday(2026, 3, 4);  // a Wednesday
const TimeOfDay kNine(9, 0);
const TimeOfDay kHalfTen(10, 30);

// Returns pointers into the caller's vector, so that vector must be a named variable that outlives
// the result. This is why the tests keep the whole list in rows or all instead of passing the
// temporary from BuildRows.
std::vector<const ScheduleRow*> RowsOn(const std::vector<ScheduleRow>& rows, Date day) {
    std::vector<const ScheduleRow*> out;
    for (const auto& r : rows)
        if (r.Date == day) out.push_back(&r);
    return out;
}

TEST(ScheduleRowsTest, OneRowPerMeetingOfEveryDayOfTheWindow) {
    ScheduleWorld world(kToday);
    Guid north = world.AddGroup("1 North");
    world.AddGroup("2 South");
    // Only the nine o'clock meeting lists a group; the one at half past ten lists none, so one day
    // shows both forms of the Groups text.
    world.AddTime(DayOfWeek::Wednesday, kNine, {north});
    world.AddTime(DayOfWeek::Wednesday, kHalfTen);
    Person& ann = world.AddPerson("Ann");
    world.AddAssignment(kToday, kNine, ann.Id);
    auto rows = world.Load().BuildRows();

    // The 22 Wednesdays from today - 28 to today + 119 (today + 120 is a Thursday).
    EXPECT_EQ(rows.size(), 2u * 22);
    EXPECT_EQ(rows.front().Date, kToday.AddDays(-28));
    // The last Wednesday is 119 days ahead: 28 + 119 = 147 days is 21 weeks, which makes 22
    // Wednesdays with both ends counted.
    EXPECT_EQ(rows.back().Date, kToday.AddDays(119));
    auto today = RowsOn(rows, kToday);
    ASSERT_EQ(today.size(), 2u);
    EXPECT_EQ(today[0]->StartTime, kNine);
    EXPECT_EQ(today[0]->DateLabel, "04.03.2026, Wednesday");
    EXPECT_EQ(today[0]->TimeLabel, "09:00");
    // The label takes the leading number of the group name "1 North" and adds the suffix; the rest
    // of the name is dropped.
    EXPECT_EQ(today[0]->Groups, "1" + std::string(FieldServiceGroupLabel::kSuffix));
    EXPECT_EQ(today[0]->Conductor, "Ann");
    EXPECT_EQ(today[0]->Host, kDashText);
    EXPECT_EQ(today[0]->Technician, kDashText);
    EXPECT_EQ(today[1]->Groups, FieldServiceGroupLabel::kNoneText);
    EXPECT_FALSE(today[0]->IsCoVisitNotice);
}

// With a meeting on all seven weekdays each day of the window gives one row, so the count measures
// the window itself: 28 days before, today, and 120 days after make 149. An end left out by
// mistake would show as 148.
TEST(ScheduleRowsTest, TheWindowsEdgesGiveRows) {
    ScheduleWorld world(kToday);
    for (int day = 0; day < 7; ++day) world.AddTime(static_cast<DayOfWeek>(day), kNine);
    auto rows = world.Load().BuildRows();
    EXPECT_EQ(rows.size(), 149u);
    EXPECT_EQ(rows.front().Date, kToday.AddDays(-28));
    EXPECT_EQ(rows.back().Date, kToday.AddDays(120));
}

TEST(ScheduleRowsTest, AVisitReplacesTheMeetingsOfItsDaysWithOneNotice) {
    ScheduleWorld world(kToday);
    for (int day = 0; day < 7; ++day) world.AddTime(static_cast<DayOfWeek>(day), kNine);
    // 10 March 2026 is a Tuesday and 15 March a Sunday, so the visit spans six days of daily
    // meetings.
    const Date tuesday(2026, 3, 10), sunday(2026, 3, 15);
    auto visit = world.AddVisit(tuesday, sunday);
    auto rows = world.Load().BuildRows();

    EXPECT_EQ(RowsOn(rows, tuesday.AddDays(-1)).size(), 1u);  // Monday before
    EXPECT_EQ(RowsOn(rows, sunday.AddDays(1)).size(), 1u);    // Monday after
    // The loop includes the Sunday, so the visit's last day loses its meeting too. Only the first
    // day carries the notice.
    for (Date d = tuesday.AddDays(1); d <= sunday; d = d.AddDays(1)) EXPECT_TRUE(RowsOn(rows, d).empty());
    auto notice = RowsOn(rows, tuesday);
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_TRUE(notice[0]->IsCoVisitNotice);
    // A notice belongs to a day and not to a meeting, so its start time keeps the default value
    // and its time and group labels stay empty.
    EXPECT_EQ(notice[0]->StartTime, TimeOfDay());
    EXPECT_EQ(notice[0]->TimeLabel, "");
    EXPECT_EQ(notice[0]->Groups, "");
    EXPECT_EQ(notice[0]->Conductor, kDashText);
    EXPECT_EQ(notice[0]->CoVisitMessage, RidedorudureEventRules::FieldServiceCoVisitNotice(visit));
}

TEST(ScheduleRowsTest, AVisitBegunBeforeTheWindowIsAnnouncedFirstWithItsOwnDate) {
    ScheduleWorld world(kToday);
    world.AddTime(DayOfWeek::Monday, kNine);
    const Date first = kToday.AddDays(-28);
    // The window opens on Wednesday 4 February; this visit runs from Sunday 1 February to Friday 6
    // February. It overlaps the window, so its notice is shown, dated three days before the
    // window's first day.
    world.AddVisit(first.AddDays(-3), first.AddDays(2));
    // Today + 40 is Monday 13 April, a meeting day. Without an end date the visit replaces the
    // meeting of that day alone.
    world.AddVisit(kToday.AddDays(40));  // no end: its start day only
    auto rows = world.Load().BuildRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows[0].IsCoVisitNotice);
    EXPECT_EQ(rows[0].Date, first.AddDays(-3));
    EXPECT_EQ(rows[0].DateLabel, FieldServiceSchedule::FormatDate(first.AddDays(-3)));
    std::size_t notices = 0;
    // The flag counts as 0 or 1, so the sum is the number of notices.
    for (const auto& r : rows) notices += r.IsCoVisitNotice;
    EXPECT_EQ(notices, 2u);
}

// One combined meeting hides the day's other meetings. When two are marked combined, the one with
// the earlier meeting time wins, so a day never shows two combined rows.
TEST(ScheduleRowsTest, ACombinedMeetingIsTheDaysOnlyRow) {
    const Date saturday(2026, 3, 7);
    struct Case {
        const char* what;
        bool nineCombined;
        bool halfTenCombined;
        std::vector<TimeOfDay> starts;
    };
    const Case cases[] = {
        {"none combined", false, false, {kNine, kHalfTen}},
        {"the later one combined", false, true, {kHalfTen}},
        {"both combined: the first meeting time", true, true, {kNine}},
    };
    for (const Case& c : cases) {
        ScheduleWorld world(kToday);
        world.AddTime(DayOfWeek::Saturday, kNine);
        world.AddTime(DayOfWeek::Saturday, kHalfTen);
        world.AddAssignment(saturday, kNine, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt,
                            c.nineCombined);
        world.AddAssignment(saturday, kHalfTen, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt,
                            c.halfTenCombined);
        // The full list is held in a variable because RowsOn hands back pointers into it.
        const auto all = world.Load().BuildRows();
        auto rows = RowsOn(all, saturday);
        std::vector<TimeOfDay> starts;
        for (const auto* r : rows) starts.push_back(r->StartTime);
        EXPECT_EQ(starts, c.starts) << c.what;
        // This flag is set in both cases that have a combined meeting, so the text is checked for
        // the later meeting as well as for the nine o'clock one.
        if (c.halfTenCombined) {
            EXPECT_EQ(rows[0]->Groups, kCombinedGroupsText) << c.what;
        }
    }
}

// Rows come from the meeting times, and assignments only fill them in. Ann's assignment at 10:30
// has no Wednesday meeting to attach to, so it adds no row and her name must not slip into the
// nine o'clock row either.
TEST(ScheduleRowsTest, AnOccurrenceWithoutItsMeetingTimeIsNotShown) {
    ScheduleWorld world(kToday);
    world.AddTime(DayOfWeek::Wednesday, kNine);
    Person& ann = world.AddPerson("Ann");
    world.AddAssignment(kToday, kHalfTen, ann.Id);
    const auto all = world.Load().BuildRows();
    auto rows = RowsOn(all, kToday);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->Conductor, kDashText);
}

TEST(ScheduleRowsTest, RoleLabels) {
    ScheduleWorld world(kToday);
    Person& ann = world.AddPerson("Ann");
    // AddPerson returns a reference to the stored person, so edits made before Load are what the
    // schedule sees.
    ann.Address = "3 Elm Street";
    Person& idle = world.AddPerson("Idle");
    idle.Status = core::entities::PersonStatus::Idle;
    auto schedule = world.Load();

    EXPECT_EQ(schedule.NameOrDash(ann.Id), "Ann");
    // An idle person is treated like a missing one: the same dash as for the empty id and for no
    // id at all.
    EXPECT_EQ(schedule.NameOrDash(idle.Id), kDashText);
    EXPECT_EQ(schedule.NameOrDash(Guid::Empty()), kDashText);
    EXPECT_EQ(schedule.NameOrDash(std::nullopt), kDashText);
    EXPECT_EQ(schedule.HostLabel(ann.Id, false), "Ann, 3 Elm Street");
    EXPECT_EQ(schedule.HostLabel(ann.Id, true), kKingdomHallText);  // the id beside the flag is ignored
    // An address of blanks counts as none, so the label falls back to the plain hall text instead
    // of a prefix with nothing after it. The address is set after Load and takes effect at once.
    schedule.SetKingdomHallAddress("  ");
    EXPECT_EQ(schedule.HostLabel(std::nullopt, true), kKingdomHallText);
    schedule.SetKingdomHallAddress("1 Hall Road");
    EXPECT_EQ(schedule.HostLabel(std::nullopt, true), std::string(kKingdomHallPrefix) + "1 Hall Road");
    EXPECT_EQ(schedule.HostLabel(idle.Id, false), kDashText);

    // HostLabelOf needs no loaded schedule. A blank address must not leave a trailing comma after
    // the name.
    Person blank;
    blank.DisplayName = "Bob";
    blank.Address = " ";
    EXPECT_EQ(FieldServiceSchedule::HostLabelOf(blank), "Bob");
}

TEST(ScheduleRowsTest, FormatsAndDayNames) {
    EXPECT_EQ(FieldServiceSchedule::FormatTime(TimeOfDay(7, 5)), "07:05");
    // Seconds are cut off, not rounded.
    EXPECT_EQ(FieldServiceSchedule::FormatTime(TimeOfDay(18, 30, 15)), "18:30");
    EXPECT_EQ(FieldServiceSchedule::FormatDate(Date(2026, 12, 25)), "25.12.2026, Friday");
    EXPECT_EQ(FieldServiceSchedule::DayName(0), "Sunday");
    EXPECT_EQ(FieldServiceSchedule::DayName(6), "Saturday");
    // A number outside 0 to 6 is returned as its digits instead of failing or reading past the
    // list of names.
    EXPECT_EQ(FieldServiceSchedule::DayName(9), "9");
    EXPECT_EQ(FieldServiceSchedule::DayName(-1), "-1");
}

// A row is matched to its meeting time by the weekday of its date and by its start, with the
// earliest added entry winning among equals. Half past ten exists only on Thursday, so a Wednesday
// row with that start finds nothing and gets null.
TEST(ScheduleRowsTest, TimeForFindsTheFirstMeetingTimeOfTheRow) {
    ScheduleWorld world(kToday);
    auto first = world.AddTime(DayOfWeek::Wednesday, kNine);
    world.AddTime(DayOfWeek::Wednesday, kNine);
    world.AddTime(DayOfWeek::Thursday, kHalfTen);
    auto schedule = world.Load();
    ScheduleRow row;
    row.Date = kToday;
    row.StartTime = kNine;
    ASSERT_NE(schedule.TimeFor(row), nullptr);
    EXPECT_EQ(schedule.TimeFor(row)->Id, first.Id);
    row.StartTime = kHalfTen;
    EXPECT_EQ(schedule.TimeFor(row), nullptr);
    // The start must agree to the tick; a row that would print the same "09:00" still does not
    // match.
    row.StartTime = TimeOfDay::FromTicks(kNine.Ticks() + 1);
    EXPECT_EQ(schedule.TimeFor(row), nullptr);
}

// A time of day on kToday and the row expected to carry the mark at that moment.
struct NextCase {
    const char* what;
    TimeOfDay now;
    Date expectedDate;
    TimeOfDay expectedStart;
};

// A row counts as not yet begun while its start is equal to or later than the present time. At
// 09:00 exactly the nine o'clock row is still next; one tick later the mark moves to 11:00, and at
// 20:00 to Thursday at nine.
TEST(ScheduleRowsTest, MarksTheFirstRowNotYetBegun) {
    const NextCase cases[] = {
        {"at ten the eleven o'clock row", TimeOfDay(10, 0), kToday, TimeOfDay(11, 0)},
        {"at nine sharp the nine o'clock row", kNine, kToday, kNine},
        {"a tick after nine the eleven o'clock row", TimeOfDay::FromTicks(kNine.Ticks() + 1), kToday, TimeOfDay(11, 0)},
        {"in the evening tomorrow's row", TimeOfDay(20, 0), kToday.AddDays(1), kNine},
    };
    for (const NextCase& c : cases) {
        ScheduleWorld world(kToday, c.now);
        world.AddTime(DayOfWeek::Wednesday, kNine);
        world.AddTime(DayOfWeek::Wednesday, TimeOfDay(11, 0));
        world.AddTime(DayOfWeek::Thursday, kNine);
        auto rows = world.Load().BuildRows();
        std::vector<const ScheduleRow*> next;
        for (const auto& r : rows)
            if (r.IsNext) next.push_back(&r);
        // Exactly one row may carry the mark, although many later rows have not begun either.
        ASSERT_EQ(next.size(), 1u) << c.what;
        EXPECT_EQ(next[0]->Date, c.expectedDate) << c.what;
        EXPECT_EQ(next[0]->StartTime, c.expectedStart) << c.what;
    }
}

TEST(ScheduleRowsTest, ANoticeCanBeTheNextRow) {
    ScheduleWorld world(kToday, TimeOfDay(20, 0));
    world.AddTime(DayOfWeek::Wednesday, kNine);
    world.AddTime(DayOfWeek::Friday, kNine);
    // A visit on Thursday alone: its notice comes before Friday's meeting, so the notice takes the
    // mark at 20:00 on Wednesday.
    world.AddVisit(kToday.AddDays(1), kToday.AddDays(1));
    auto rows = world.Load().BuildRows();
    auto it = std::find_if(rows.begin(), rows.end(), [](const ScheduleRow& r) { return r.IsNext; });
    ASSERT_NE(it, rows.end());
    EXPECT_TRUE(it->IsCoVisitNotice);

    // A visit begun yesterday has its notice in the past: the next row is the first meeting after it.
    ScheduleWorld later(kToday, TimeOfDay(8, 0));
    later.AddTime(DayOfWeek::Wednesday, kNine);
    later.AddTime(DayOfWeek::Friday, kNine);
    // The visit runs from Tuesday 3 March to Monday 9 March and swallows the meetings of Wednesday
    // 4 and Friday 6 March. The first meeting left is on Wednesday 11 March, seven days ahead.
    later.AddVisit(kToday.AddDays(-1), kToday.AddDays(5));
    rows = later.Load().BuildRows();
    it = std::find_if(rows.begin(), rows.end(), [](const ScheduleRow& r) { return r.IsNext; });
    ASSERT_NE(it, rows.end());
    EXPECT_FALSE(it->IsCoVisitNotice);
    EXPECT_EQ(it->Date, kToday.AddDays(7));
}

// Without meeting times or visits the days of the window produce nothing, so callers must check
// for an empty list before using front or back.
TEST(ScheduleRowsTest, NothingToShowGivesNoRows) {
    ScheduleWorld world(kToday);
    EXPECT_TRUE(world.Load().BuildRows().empty());
}

// The rows follow the date of the load, so a midnight between the load and the rows neither drops the last
// loaded day's meeting nor shows a day whose meeting was never loaded as empty.
TEST(ScheduleRowsTest, RowsAfterMidnightKeepTheLoadsWindow) {
    ScheduleWorld world(kToday, TimeOfDay(23, 59, 59));
    for (int day = 0; day < 7; ++day) world.AddTime(static_cast<DayOfWeek>(day), kNine);
    Person& ann = world.AddPerson("Ann");
    const Date lastDay = kToday.AddDays(120);
    world.AddAssignment(lastDay, kNine, ann.Id);
    // One day past the window. Rows that followed the clock would reach this day, and it becomes
    // the last day after the second load.
    world.AddAssignment(lastDay.AddDays(1), kNine, ann.Id);
    auto schedule = world.Load();

    // Two seconds pass and the date changes, but the schedule is not reloaded.
    world.clock->Set(Instant(kToday.AddDays(1), TimeOfDay(0, 0, 1)));
    auto rows = schedule.BuildRows();
    EXPECT_EQ(rows.front().Date, kToday.AddDays(-28));
    ASSERT_EQ(rows.back().Date, lastDay);
    EXPECT_EQ(rows.back().Conductor, "Ann");
    EXPECT_TRUE(RowsOn(rows, lastDay.AddDays(1)).empty());
    // The next row is measured against the clock's present date and time.
    auto next = std::find_if(rows.begin(), rows.end(), [](const ScheduleRow& r) { return r.IsNext; });
    ASSERT_NE(next, rows.end());
    // At one second past midnight Thursday's nine o'clock meeting is still ahead while Wednesday's
    // is over, even though Wednesday is the day of the load.
    EXPECT_EQ(next->Date, kToday.AddDays(1));

    // The next load moves the window.
    schedule.Load(world.store);
    rows = schedule.BuildRows();
    EXPECT_EQ(rows.back().Date, lastDay.AddDays(1));
    EXPECT_EQ(rows.back().Conductor, "Ann");
}

}  // namespace
}  // namespace tavrel::core::scheduling

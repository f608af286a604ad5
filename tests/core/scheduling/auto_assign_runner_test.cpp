/*
 * Runs the monthly assignment on small hand-built worlds and compares the stored names, counts and
 * notes with results worked out by hand. Most tests add meeting times, people and stored meetings
 * to a RunWorld, call Run, which loads the schedule, builds the rows and fills the month, and then
 * read the outcome back from the store through Names. Setup has to come before Run, because the
 * schedule is a snapshot taken at that moment. Later tests check the summary text, the notes about
 * days outside the schedule's window, Choose and Keep on their own, and the balance over a whole
 * year.
 */
#include "core/scheduling/auto_assign_runner.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "core/common/errors.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace test;
using core::entities::GroupRole;
using core::entities::RidedorudurePrivilege;

// The same day as kMonth, so the whole of March lies within the days that a load covers.
const Date kToday(2026, 3, 1);
const Date kMonth(2026, 3, 1);  // its Saturdays: 7, 14, 21, 28
const TimeOfDay kNine(9, 0);
const TimeOfDay kEleven(11, 0);

enum class Role { Conductor, Host, Technician };

// A ridedorudure with one Saturday meeting, or more, and the run's outcome as names.
class RunWorld : public ScheduleWorld {
public:
    RunWorld() : ScheduleWorld(kToday) {}

    // Loads afresh on each call, so it picks up what the test has added so far. The schedule and
    // rows stay in the members, where a test can look at the refreshed labels and where Names
    // finds people's names.
    AutoAssignRunner::Result Run(const AutoAssignOptions& options) {
        schedule = Load();
        rows = schedule.BuildRows();
        return AutoAssignRunner::Run(schedule, store, rows, options);
    }

    // The name stored in the role at each meeting of the month, "-" for nobody.
    std::vector<std::string> Names(Role role, TimeOfDay start = kNine) {
        // Reads the store and not the schedule, so it shows what was really saved. Only Saturdays
        // are visited: the result has four entries, for 7, 14, 21 and 28 March. The schedule
        // member must be loaded first, as it turns ids into names.
        std::vector<std::string> out;
        for (Date d = kMonth; d < kMonth.AddMonths(1); d = d.AddDays(1)) {
            if (d.GetDayOfWeek() != DayOfWeek::Saturday) continue;
            auto a = store.FindAssignment(d, start);
            Optional<Guid> id;
            if (a) id = role == Role::Conductor ? a->ConductorId : role == Role::Host ? a->HostId : a->TechnicianId;
            // "-" means that no meeting or no id is stored. An id that is set but empty goes
            // through NameOrDash and comes out as kDashText, so the two cases can be told apart.
            out.push_back(id ? schedule.NameOrDash(id) : "-");
        }
        return out;
    }

    FieldServiceSchedule schedule;
    std::vector<ScheduleRow> rows;
};

// Options for filling a single role in March. The other two are switched off, so their stored
// people are kept whatever keep says.
AutoAssignOptions Only(Role role, bool keep = false) {
    return AutoAssignOptions(kMonth, role == Role::Conductor, role == Role::Host, role == Role::Technician, keep);
}

const AutoAssignOptions kAll(kMonth, true, true, true, false);

using Names = std::vector<std::string>;

TEST(AutoAssignRunnerTest, RotatesByCountThenLastDateThenName) {
    // Each case has three conductors and four meetings, so the fourth name shows who comes round
    // again once the counts are equal. In the second case C, who never served, goes first, then A
    // after 60 days, then B after 30; the fourth meeting returns to C, whose last date is now the
    // oldest.
    struct Case {
        const char* what;
        std::vector<int> daysBefore;  // per person A, B, C: the last meeting that many days before the month; 0: none
        Names expected;
    };
    const Case cases[] = {
        {"no history", {0, 0, 0}, {"A", "B", "C", "A"}},
        {"B last month, A two months ago, C never", {60, 30, 0}, {"C", "A", "B", "C"}},
        {"the horizon's last day still counts", {730, 0, 0}, {"B", "C", "A", "B"}},
        {"a day past the horizon is forgotten", {731, 0, 0}, {"A", "B", "C", "A"}},
    };
    for (const Case& c : cases) {
        RunWorld world;
        world.AddTime(DayOfWeek::Saturday, kNine);
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            Person& p = world.AddPerson(names[i], {true, false, false});
            // The history lies at eleven, a start without a meeting time here. It supplies a last
            // date without becoming a row or showing up in Names.
            if (c.daysBefore[i]) world.AddAssignment(kMonth.AddDays(-c.daysBefore[i]), kEleven, p.Id);
        }
        auto result = world.Run(Only(Role::Conductor));
        EXPECT_EQ(world.Names(Role::Conductor), c.expected) << c.what;
        EXPECT_EQ(result.Assigned, 4) << c.what;
        EXPECT_EQ(result.Skipped, 0) << c.what;
        ASSERT_FALSE(world.store.RangeReads().empty());
        // Both ends of the history are included: it runs from 730 days before the month to the day
        // before it. That is why 730 days back still pushes A to third place, while 731 days back
        // leaves the plain order by name.
        EXPECT_EQ(world.store.RangeReads().back(), std::make_pair(kMonth.AddDays(-730), kMonth.AddDays(-1))) << c.what;
    }
}

TEST(AutoAssignRunnerTest, RankOrdersConductorsAndTechniciansButNotHosts) {
    // Four people who are equal in count and history, with names in the reverse order of their
    // rank. An order by name and one by rank therefore cannot be confused.
    auto build = [](RunWorld& world) {
        world.AddTime(DayOfWeek::Saturday, kNine);
        Roles all{true, true, true};
        world.AddPerson("Ames", all).Privilege = RidedorudurePrivilege::Publisher;
        world.AddPerson("Bell", all).Privilege = RidedorudurePrivilege::MinisterialServant;
        world.AddPerson("Cole", all).Privilege = RidedorudurePrivilege::Elder;
        // Dunn gets only a group role and no privilege of his own here, yet comes before the
        // elder: overseeing a group outranks the privileges.
        world.AddPerson("Dunn", all).GroupRole = GroupRole::GroupOverseer;
    };
    // With four people and four meetings each serves once. Rank decides who goes first among
    // people with equal counts; it does not earn anyone a second turn before the others had one.
    const std::pair<Role, Names> cases[] = {
        {Role::Conductor, {"Dunn", "Cole", "Bell", "Ames"}},
        {Role::Technician, {"Dunn", "Cole", "Bell", "Ames"}},
        {Role::Host, {"Ames", "Bell", "Cole", "Dunn"}},
    };
    for (const auto& [role, expected] : cases) {
        RunWorld world;
        build(world);
        world.Run(Only(role));
        EXPECT_EQ(world.Names(role), expected);
    }
}

TEST(AutoAssignRunnerTest, KeptValuesStayAndCountForTheRotation) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    world.AddPerson("A", {true, true, false});
    Person& b = world.AddPerson("B", {true, true, false});
    world.AddPerson("C", {true, true, false});
    // The first Saturday keeps B as conductor and the Kingdom Hall as host; the third keeps its host B.
    world.AddAssignment(Date(2026, 3, 7), kNine, b.Id, std::nullopt, true, std::nullopt, "Bring maps", false);
    world.AddAssignment(Date(2026, 3, 21), kNine, std::nullopt, b.Id);
    // Conductors and hosts are filled with existing values kept; technicians are off. Counts
    // belong to a role, so B's conducting on the 7th does not hold him back as host on the 14th,
    // where he precedes C by name.
    auto result = world.Run(AutoAssignOptions(kMonth, true, true, false, true));

    // Conductors: B kept, then A and C by name, then B, whose last meeting is the earliest.
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"B", "A", "C", "B"}));
    // Hosts: B (A conducts), B kept (now counting 2), then A, who counts 0.
    EXPECT_EQ(world.Names(Role::Host), (Names{"-", "B", "B", "A"}));
    auto first = world.store.FindAssignment(Date(2026, 3, 7), kNine);
    EXPECT_TRUE(first->HostIsKingdomHall);
    EXPECT_EQ(first->Note, "Bring maps");
    // The 14th and 28th gain both roles and the 21st gains a conductor. Saves match changed
    // meetings and not filled roles, so there are three of them for five choices.
    EXPECT_EQ(result.Assigned, 3);  // the first Saturday had nothing to change
    EXPECT_EQ(world.store.CallCount("SaveFieldServiceAssignment"), 3u);
}

TEST(AutoAssignRunnerTest, AChosenHostReplacesTheKingdomHall) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    Person& a = world.AddPerson("A", {false, true, false});
    world.AddAssignment(Date(2026, 3, 7), kNine, std::nullopt, std::nullopt, true);
    // Keeping is off, so the hall does not hold the role. A person and the hall exclude each
    // other, and choosing A has to set the id and clear the flag together.
    world.Run(Only(Role::Host));
    auto first = world.store.FindAssignment(Date(2026, 3, 7), kNine);
    EXPECT_EQ(first->HostId, a.Id);
    EXPECT_FALSE(first->HostIsKingdomHall);
}

TEST(AutoAssignRunnerTest, NobodyHoldsTwoRolesOfOneMeeting) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    world.AddPerson("Solo", {true, true, true});
    auto result = world.Run(kAll);
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"Solo", "Solo", "Solo", "Solo"}));
    EXPECT_EQ(world.Names(Role::Host), (Names{"-", "-", "-", "-"}));
    EXPECT_EQ(world.Names(Role::Technician), (Names{"-", "-", "-", "-"}));
    // Host and technician stay open at four meetings each, which makes 8, while the 4 counts
    // meetings saved and not roles filled.
    EXPECT_EQ(result.Skipped, 8);
    EXPECT_EQ(result.Assigned, 4);
}

TEST(AutoAssignRunnerTest, ARoleSwitchedOffKeepsItsPersonWhoCountsAndIsNotChosenAgain) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    Person& a = world.AddPerson("A", {true, false, true});
    world.AddPerson("B", {true, false, true});
    world.AddAssignment(Date(2026, 3, 7), kNine, std::nullopt, std::nullopt, false, a.Id);
    // A is already technician on the 7th, so B conducts although A comes first by name. That
    // service does not count towards conducting: A has no turn yet on the 14th and takes it. From
    // then on the two alternate by last date.
    world.Run(Only(Role::Conductor));
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"B", "A", "B", "A"}));
    EXPECT_EQ(world.Names(Role::Technician), (Names{"A", "-", "-", "-"}));
}

TEST(AutoAssignRunnerTest, WhenNobodyIsFoundTheStoredPersonStaysAndIsSkipped) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    Person& a = world.AddPerson("A", {true, false, false});
    Person& stale = world.AddPerson("Stale", {false, false, true});  // no longer a conductor
    // A is away from 1 to 31 March, which leaves no conductor to choose on any of the four
    // Saturdays.
    world.AddUnavailability(a.Id, kMonth, kMonth.AddDays(30));
    world.AddAssignment(Date(2026, 3, 7), kNine, stale.Id);
    auto result = world.Run(AutoAssignOptions(kMonth, true, false, true, false));
    // Stale stays conductor of the first Saturday and so is not also made its technician.
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"Stale", "-", "-", "-"}));
    EXPECT_EQ(world.Names(Role::Technician), (Names{"-", "Stale", "Stale", "Stale"}));
    // Four conductor roles find nobody, and so does the technician of the 7th, where Stale is held
    // back by the role he still has. That makes five. The first Saturday ends as it began and is
    // not saved, hence three assigned.
    EXPECT_EQ(result.Skipped, 5);
    EXPECT_EQ(result.Assigned, 3);
}

TEST(AutoAssignRunnerTest, AStoredPersonGivenAnotherRoleGivesUpTheOneLeftUnfilled) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    Person& x = world.AddPerson("X", {true, false, true});
    world.AddAssignment(Date(2026, 3, 7), kNine, std::nullopt, std::nullopt, false, x.Id);
    // The conductor is filled first and takes X, the only candidate. No one is then left as
    // technician, and X's old entry must go, or he would hold both roles on the 7th.
    world.Run(AutoAssignOptions(kMonth, true, false, true, false));
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"X", "X", "X", "X"}));
    EXPECT_EQ(world.Names(Role::Technician), (Names{"-", "-", "-", "-"}));
}

TEST(AutoAssignRunnerTest, OnlyAllowedAndAvailablePeopleAreChosen) {
    RunWorld world;
    Guid north = world.AddGroup("1 North");
    Guid south = world.AddGroup("2 South");
    world.AddTime(DayOfWeek::Saturday, kNine, {north});
    world.AddPerson("Away", {true, false, false}, north);
    world.AddPerson("Near", {true, false, false}, north);
    world.AddPerson("South", {true, false, false}, south);
    world.AddPerson("Alone", {true, false, false});
    // The last Saturday's meeting is combined: everybody may take it.
    world.AddAssignment(Date(2026, 3, 28), kNine, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true);
    world.StorePeople();
    // The index depends on the order of People(), where Away comes second although he was added
    // first. Adding or renaming people in this test can make it point to someone else. The people
    // are stored first so that this extra load can find them.
    world.AddUnavailability(world.Load().People()[1].Id, Date(2026, 3, 14), Date(2026, 3, 14));  // "Away"
    world.Run(Only(Role::Conductor));
    // On the 7th Away precedes Near by name; on the 14th he is absent. On the 21st both count one
    // and his last date is older. On the 28th the combined meeting admits everybody, so Alone,
    // without a group and with no turn yet, comes before South by name.
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"Away", "Near", "Away", "Alone"}));
    EXPECT_TRUE(world.store.FindAssignment(Date(2026, 3, 28), kNine)->Combined);
}

TEST(AutoAssignRunnerTest, VisitDaysAndUnchangedRowsAreLeftAlone) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    Person& a = world.AddPerson("A", {true, false, false});
    world.AddPerson("B", {true, false, false});
    // The visit covers the 14th, the only Saturday between the 10th and the 15th.
    world.AddVisit(Date(2026, 3, 10), Date(2026, 3, 15));
    world.AddAssignment(Date(2026, 3, 7), kNine, a.Id, std::nullopt, false, std::nullopt, "kept note");
    auto result = world.Run(AutoAssignOptions(kMonth, true, false, false, true));
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"A", "-", "B", "A"}));
    EXPECT_EQ(result.Assigned, 2);
    // The visit day stays empty without being reported as an open role: a skipped role means that
    // a choice was tried and nobody was found.
    EXPECT_EQ(result.Skipped, 0);
    EXPECT_EQ(world.store.FindAssignment(Date(2026, 3, 7), kNine)->Note, "kept note");
}

TEST(AutoAssignRunnerTest, TheEmptyIdIsAValueToKeepButNobodyToCount) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    world.AddPerson("A", {true, false, false});
    world.AddPerson("B", {true, false, false});
    world.AddAssignment(Date(2026, 3, 7), kNine, Guid::Empty());
    // With keeping on, the empty id holds its place on the 7th like any stored value. It uses up
    // nobody's turn, so A and B start their rotation on the 14th.
    world.Run(AutoAssignOptions(kMonth, true, false, false, true));
    auto first = world.store.FindAssignment(Date(2026, 3, 7), kNine);
    EXPECT_EQ(first->ConductorId, Guid::Empty());
    EXPECT_EQ(world.Names(Role::Conductor), (Names{kDashText.data(), "A", "B", "A"}));
}

TEST(AutoAssignRunnerTest, RefreshesTheLabelsOfTheRowsItSaves) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    Person& a = world.AddPerson("A", {true, true, false});
    a.Address = "1 Elm";
    world.AddAssignment(Date(2026, 3, 14), kNine, std::nullopt, std::nullopt, true);
    world.Run(Only(Role::Conductor, true));
    // The rows reach beyond March in both directions, and those outside the month must keep their
    // dash. The host role is off, so the hall's label has to survive the refresh that follows the
    // new conductor on the 14th.
    for (const ScheduleRow& row : world.rows) {
        if (row.Date < kMonth || row.Date >= kMonth.AddMonths(1)) {
            EXPECT_EQ(row.Conductor, kDashText);
            continue;
        }
        EXPECT_EQ(row.Conductor, "A");
        EXPECT_EQ(row.Host, row.Date == Date(2026, 3, 14) ? std::string(kKingdomHallText) : std::string(kDashText));
    }
}

TEST(AutoAssignRunnerTest, NothingToFillSavesNothing) {
    RunWorld world;
    world.AddPerson("A", {true, true, true});
    auto empty = world.Run(kAll);  // no meeting times: no rows
    EXPECT_EQ(empty, (AutoAssignRunner::Result{"2026, March", 0, 0}));
    // The history is read even when there is no row to fill, and that is the only call to the
    // store.
    EXPECT_EQ(world.store.Calls(), std::vector<std::string>{"GetFieldServiceAssignmentsInRange"});

    // Here rows exist but the three roles are off. Nothing changes, so nothing is saved, and the
    // empty roles are not reported as skipped.
    RunWorld off;
    off.AddTime(DayOfWeek::Saturday, kNine);
    off.AddPerson("A", {true, true, true});
    EXPECT_EQ(off.Run(AutoAssignOptions(kMonth, false, false, false, false)),
              (AutoAssignRunner::Result{"2026, March", 0, 0}));
    EXPECT_EQ(off.store.CallCount("SaveFieldServiceAssignment"), 0u);
}

TEST(AutoAssignRunnerTest, AFailedSaveEndsTheRunKeepingTheEarlierSaves) {
    RunWorld world;
    world.AddTime(DayOfWeek::Saturday, kNine);
    world.AddPerson("A", {true, false, false});
    world.AddPerson("B", {true, false, false});
    world.schedule = world.Load();
    world.rows = world.schedule.BuildRows();
    // The third save is that of 21 March, as the rows are filled in date order and each changed
    // meeting is saved on its own.
    world.store.FailAt("SaveFieldServiceAssignment", 3);
    EXPECT_THROW(AutoAssignRunner::Run(world.schedule, world.store, world.rows, Only(Role::Conductor)), DatabaseError);
    // The run is not undone as a whole: the 7th and 14th stay saved, and the 28th is never
    // reached.
    EXPECT_EQ(world.Names(Role::Conductor), (Names{"A", "B", "-", "-"}));
    EXPECT_TRUE(world.schedule.Assignments().contains({Date(2026, 3, 14), kNine}));
    // A save that fails must leave the schedule and the row label as they were, so that memory
    // does not show an assignment the store lacks.
    EXPECT_FALSE(world.schedule.Assignments().contains({Date(2026, 3, 21), kNine}));
    for (const ScheduleRow& row : world.rows)
        if (row.Date == Date(2026, 3, 21)) {
            EXPECT_EQ(row.Conductor, kDashText);
        }
}

TEST(AutoAssignRunnerTest, TheSummary) {
    // The short text appears only when both numbers are zero. Open roles alone still give the full
    // sentence with "0 meetings saved". One meeting and one role take the singular, each
    // independently of the other.
    const std::pair<AutoAssignRunner::Result, std::string> cases[] = {
        {{"2026, March", 0, 0}, "2026, March" + std::string(kNothingToDoText)},
        {{"2026, March", 5, 0}, "2026, March: 5 meetings saved."},
        {{"2026, March", 0, 2}, "2026, March: 0 meetings saved, 2 roles left open (nobody available)."},
        {{"2026, March", 1, 0}, "2026, March: 1 meeting saved."},
        {{"2026, March", 1, 1}, "2026, March: 1 meeting saved, 1 role left open (nobody available)."},
        {{"2026, March", 2, 1}, "2026, March: 2 meetings saved, 1 role left open (nobody available)."},
    };
    for (const auto& [result, text] : cases) EXPECT_EQ(result.ToString(), text);
    // The day does not matter to the label; only year and month are shown.
    EXPECT_EQ(AutoAssignRunner::MonthLabel(Date(2027, 1, 31)), "2027, January");
    EXPECT_EQ(AutoAssignRunner::MonthLabel(Date(2026, 12, 1)), "2026, December");
}

TEST(AutoAssignRunnerTest, TheSummaryNamesTheMeetingsWithoutMembersAndTheDaysBeyondTheWindow) {
    using Meeting = AutoAssignRunner::MeetingWithoutMembers;
    using Beyond = AutoAssignRunner::DaysBeyondWindow;
    // The group names arrive as one ready text, so a meeting of two groups carries "North / South"
    // as a single value.
    const Meeting thursday{DayOfWeek::Thursday, TimeOfDay(10, 0), "North"};
    const Meeting saturday{DayOfWeek::Saturday, TimeOfDay(9, 30), "North / South"};
    const Meeting monday{DayOfWeek::Monday, TimeOfDay(18, 5), "West"};
    const std::string people = ": a person's group is chosen on the People page.";
    // Meetings are listed in the order given, with commas and a final "and". A range of one day is
    // written as one date with a singular verb. The date from which the whole month can be filled
    // is the last day less 120: 30 April 2027 gives 31 December 2026, and 31 March 2028 gives 2
    // December 2027. When both notes apply, the one about members comes first.
    const std::pair<AutoAssignRunner::Result, std::string> cases[] = {
        {{"2027, April", 15, 12, {thursday}},
         "2027, April: 15 meetings saved, 12 roles left open (nobody available). No members in the groups of "
         "Thursday 10:00 (North)" + people},
        {{"2027, April", 0, 6, {thursday, saturday}},
         "2027, April: 0 meetings saved, 6 roles left open (nobody available). No members in the groups of "
         "Thursday 10:00 (North) and Saturday 09:30 (North / South)" + people},
        {{"2027, April", 0, 9, {saturday, thursday, monday}},
         "2027, April: 0 meetings saved, 9 roles left open (nobody available). No members in the groups of "
         "Saturday 09:30 (North / South), Thursday 10:00 (North) and Monday 18:05 (West)" + people},
        {{"2027, April", 15, 0, {}, Beyond{Date(2027, 4, 28), Date(2027, 4, 30)}},
         "2027, April: 15 meetings saved. 28.04.2027 - 30.04.2027 lie beyond the schedule's 120 days and were not "
         "filled; the whole month can be filled from 31.12.2026."},
        {{"2027, April", 15, 0, {}, Beyond{Date(2027, 4, 30), Date(2027, 4, 30)}},
         "2027, April: 15 meetings saved. 30.04.2027 lies beyond the schedule's 120 days and was not filled; the "
         "whole month can be filled from 31.12.2026."},
        {{"2028, March", 0, 0, {}, Beyond{Date(2028, 3, 1), Date(2028, 3, 31)}},
         "2028, March: nothing to assign. 01.03.2028 - 31.03.2028 lie beyond the schedule's 120 days and were not "
         "filled; the whole month can be filled from 02.12.2027."},
        {{"2027, April", 2, 3, {thursday}, Beyond{Date(2027, 4, 29), Date(2027, 4, 30)}},
         "2027, April: 2 meetings saved, 3 roles left open (nobody available). No members in the groups of "
         "Thursday 10:00 (North)" + people +
             " 29.04.2027 - 30.04.2027 lie beyond the schedule's 120 days and were not filled; the whole month can "
             "be filled from 31.12.2026."},
    };
    for (const auto& [result, text] : cases) EXPECT_EQ(result.ToString(), text);
}

// The window of a load on 1 March 2026 ends on 29 June 2026 (a Monday); 30 June is a Tuesday.
TEST(AutoAssignRunnerTest, NotesTheDaysOfTheMonthPastTheWindowWhenAMeetingFallsOnOne) {
    using Beyond = AutoAssignRunner::DaysBeyondWindow;
    // A note needs a meeting that would fall on a day past the window, outside a visit. The range
    // then covers the days themselves and not just the meetings: for July it runs from the 1st to
    // the 31st although the first Saturday is the 4th.
    struct Case {
        const char* what;
        Date month;
        std::vector<DayOfWeek> days;
        bool visitAtTheEnd;
        std::optional<Beyond> beyond;
    } cases[] = {
        {"within the window", Date(2026, 3, 1), {DayOfWeek::Tuesday}, false, std::nullopt},
        {"the window ends on the month's last day", Date(2026, 6, 1), {DayOfWeek::Monday}, false, std::nullopt},
        {"no meeting on the day past it", Date(2026, 6, 1), {DayOfWeek::Saturday}, false, std::nullopt},
        {"a meeting on the day past it", Date(2026, 6, 1), {DayOfWeek::Saturday, DayOfWeek::Tuesday}, false,
         Beyond{Date(2026, 6, 30), Date(2026, 6, 30)}},
        {"a visit covers the day past it", Date(2026, 6, 1), {DayOfWeek::Tuesday}, true, std::nullopt},
        {"the whole month past it", Date(2026, 7, 1), {DayOfWeek::Saturday}, false,
         Beyond{Date(2026, 7, 1), Date(2026, 7, 31)}},
        {"no meeting times", Date(2026, 7, 1), {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunWorld world;
        for (DayOfWeek d : c.days) world.AddTime(d, kNine);
        world.AddPerson("A", {true, false, false});
        // The visit starts on the one June day past the window, so the Tuesday meeting there would
        // not be filled anyway and no note is due.
        if (c.visitAtTheEnd) world.AddVisit(Date(2026, 6, 30), Date(2026, 7, 5));
        const auto result = world.Run(AutoAssignOptions(c.month, true, false, false, false));
        EXPECT_EQ(result.BeyondWindow, c.beyond);
        if (c.beyond) {
            // Loading on the day WholeMonthFrom gives must just reach the month's last day. For
            // June that is 2 March, 120 days before 30 June.
            EXPECT_EQ(c.beyond->WholeMonthFrom().AddDays(FieldServiceSchedule::kDaysAfter), c.beyond->Last);
            EXPECT_FALSE(world.store.FindAssignment(c.beyond->First, kNine)) << "past the window nothing is filled";
        }
    }
}

// On a month's last days the window of the load (28 days back) starts after the month's first days, where no
// rows exist: those days are said when a meeting falls on one. 1 January 2027 is a Friday.
TEST(AutoAssignRunnerTest, NotesTheDaysOfTheMonthBeforeTheWindowWhenAMeetingFallsOnOne) {
    using Before = AutoAssignRunner::DaysBeforeWindow;
    // Loaded on 29 January, the window starts exactly on the 1st. One day later it starts on the
    // 2nd and the 1st falls out; on the 31st both the 1st and 2nd do. That last range begins on
    // the Friday although the only meeting is on Saturday the 2nd.
    struct Case {
        const char* what;
        Date today;
        std::vector<DayOfWeek> days;
        bool visitOnTheFirst;
        std::optional<Before> before;
    } cases[] = {
        {"the window holds the first", Date(2027, 1, 29), {DayOfWeek::Friday}, false, std::nullopt},
        {"a meeting on the day before it", Date(2027, 1, 30), {DayOfWeek::Friday}, false,
         Before{Date(2027, 1, 1), Date(2027, 1, 1)}},
        {"no meeting on the day before it", Date(2027, 1, 30), {DayOfWeek::Saturday}, false, std::nullopt},
        {"two days before it", Date(2027, 1, 31), {DayOfWeek::Saturday}, false,
         Before{Date(2027, 1, 1), Date(2027, 1, 2)}},
        {"a visit covers the day before it", Date(2027, 1, 30), {DayOfWeek::Friday}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Uses ScheduleWorld directly because each case needs its own day of loading, while
        // RunWorld is fixed to 1 March 2026.
        ScheduleWorld world(c.today);
        for (DayOfWeek d : c.days) world.AddTime(d, kNine);
        world.AddPerson("A", {true, false, false});
        if (c.visitOnTheFirst) world.AddVisit(Date(2026, 12, 29), Date(2027, 1, 1));
        FieldServiceSchedule schedule = world.Load();
        auto rows = schedule.BuildRows();
        const auto result =
            AutoAssignRunner::Run(schedule, world.store, rows, AutoAssignOptions(Date(2027, 1, 1), true, false, false, false));
        EXPECT_EQ(result.BeforeWindow, c.before);
        if (c.before) {
            // In the cases with a note, the last day before the window is itself a meeting day, so
            // an assignment there would be found at this date and start.
            EXPECT_FALSE(world.store.FindAssignment(c.before->Last, kNine)) << "before the window nothing is filled";
        }
    }
    using Result = AutoAssignRunner::Result;
    Result one{"2027, January", 4, 0};
    one.BeforeWindow = Before{Date(2027, 1, 1), Date(2027, 1, 1)};
    EXPECT_EQ(one.ToString(), "2027, January: 4 meetings saved. 01.01.2027 lies before the schedule's 28 days back and "
                              "was not filled.");
    // With both counts at zero the note still follows the short text: days left out must be told
    // even when nothing was assigned.
    Result two{"2027, January", 0, 0};
    two.BeforeWindow = Before{Date(2027, 1, 1), Date(2027, 1, 2)};
    EXPECT_EQ(two.ToString(), "2027, January" + std::string(kNothingToDoText) +
                                  " 01.01.2027 - 02.01.2027 lie before the schedule's 28 days back and were not filled.");
}

TEST(AutoAssignRunnerTest, NamesEachMeetingTimeWhoseGroupsHaveNoMembersOnceWhenItsRolesStayOpen) {
    RunWorld world;
    // Only North gets a member. Empty and Vacant exist as groups but nobody belongs to them, so a
    // meeting limited to them has no candidates.
    Guid north = world.AddGroup("North");
    Guid empty = world.AddGroup("Empty");
    Guid vacant = world.AddGroup("Vacant");
    world.AddTime(DayOfWeek::Saturday, kNine, {north});
    world.AddTime(DayOfWeek::Thursday, TimeOfDay(10, 0), {empty});
    world.AddTime(DayOfWeek::Tuesday, kNine, {empty, vacant});
    world.AddTime(DayOfWeek::Friday, kEleven, {vacant});
    Person& a = world.AddPerson("A", {true, false, false}, north);
    // Every Friday's conductor is kept, so nothing of Friday is left to fill.
    for (Date d : {Date(2026, 3, 6), Date(2026, 3, 13), Date(2026, 3, 20), Date(2026, 3, 27)})
        world.AddAssignment(d, kEleven, a.Id);
    // One Thursday is combined: everybody may take it.
    world.AddAssignment(Date(2026, 3, 12), TimeOfDay(10, 0), std::nullopt, std::nullopt, false, std::nullopt,
                        std::nullopt, true);
    const auto result = world.Run(Only(Role::Conductor, true));
    using Meeting = AutoAssignRunner::MeetingWithoutMembers;
    // Each meeting time appears once, however many of its dates stayed open, and Tuesday comes
    // before Thursday although it was added later. Friday is absent despite its vacant group,
    // because keeping its conductors left nothing to choose.
    EXPECT_EQ(result.WithoutMembers, (std::vector<Meeting>{{DayOfWeek::Tuesday, kNine, "Empty / Vacant"},
                                                           {DayOfWeek::Thursday, TimeOfDay(10, 0), "Empty"}}));
    // Tuesdays 3, 10, 17, 24, 31 and three Thursdays; the combined Thursday and the Saturdays get A.
    EXPECT_EQ(result.Skipped, 8);
    EXPECT_EQ(world.store.FindAssignment(Date(2026, 3, 12), TimeOfDay(10, 0))->ConductorId, a.Id);
}

TEST(AutoAssignRunnerTest, ChooseNarrowsThePoolBeforePicking) {
    ScheduleWorld world(kToday);
    Person& a = world.AddPerson("A", {true, false, false});
    Person& b = world.AddPerson("B", {true, false, false});
    Person& c = world.AddPerson("C", {true, false, false});
    // A is away on the day asked for. The first choice therefore falls on B, and a set allowing A
    // and C leaves only C.
    world.AddUnavailability(a.Id, kMonth, kMonth);
    auto schedule = world.Load();
    const auto& pool = schedule.Conductors();
    AutoAssignRunner::AutoAssign::CountMap counts;
    AutoAssignRunner::AutoAssign::LastDateMap last;
    auto chosen = AutoAssignRunner::Choose(schedule, pool, std::nullopt, kMonth, {}, counts, true, last);
    EXPECT_EQ(chosen->Id, b.Id);
    chosen = AutoAssignRunner::Choose(schedule, pool, AllowedSet{a.Id, c.Id}, kMonth, {}, counts, true, last);
    EXPECT_EQ(chosen->Id, c.Id);
    // When the narrowing leaves nobody, the result is empty: the person who is absent is not taken
    // as a last resort.
    EXPECT_FALSE(AutoAssignRunner::Choose(schedule, pool, AllowedSet{a.Id}, kMonth, {}, counts, true, last));

    AutoAssignRunner::AutoAssign::PersonSet used;
    // Choose only picks; Keep is what records. B was returned by the first Choose, yet his count
    // is 1 after this single Keep. The empty id that follows must leave no trace in the set, the
    // counts or the last dates.
    AutoAssignRunner::Keep(b.Id, used, counts, last, kMonth);
    AutoAssignRunner::Keep(Guid::Empty(), used, counts, last, kMonth);
    EXPECT_EQ(used, AutoAssignRunner::AutoAssign::PersonSet{b.Id});
    EXPECT_EQ(counts.at(b.Id), 1);
    EXPECT_EQ(last.at(b.Id), kMonth);
}


// Filled a month at a time through 2027, two Saturday meetings a week: each role's meetings are shared out
// within one of each other among its eligible people, whatever their rank.
TEST(AutoAssignRunnerTest, AYearOfTwoMeetingsADayBalancesEachRoleWithinOne) {
    // Each role is tried alone and then together with the others. The people of different roles
    // never overlap, so a choice for one role cannot block another and the balance is expected to
    // hold in the combined case too.
    struct Case {
        const char* what;
        bool conductors, hosts, technicians;
    } cases[] = {
        {"conductors", true, false, false},
        {"hosts", false, true, false},
        {"technicians", false, false, true},
        {"all three roles", true, true, true},
    };
    const TimeOfDay second(10, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScheduleWorld world(Date(2027, 1, 1));
        world.AddTime(DayOfWeek::Saturday, kNine);
        // Two meetings on one day give two people the same last date, so the date alone cannot
        // tell which of them served earlier.
        world.AddTime(DayOfWeek::Saturday, second);
        auto add = [&](const std::string& name, Roles roles, GroupRole groupRole, RidedorudurePrivilege privilege) {
            Person& p = world.AddPerson(name, roles);
            p.GroupRole = groupRole;
            p.Privilege = privilege;
            return p.Id;
        };
        // Remembers the role for which each person was added, so that the counts can later be
        // compared within a role. Conductors and technicians differ in rank on purpose, while
        // hosts have the same.
        std::vector<std::pair<Role, Guid>> people;
        if (c.conductors)
            for (auto [name, groupRole, privilege] :
                 {std::tuple{"Conductor Overseer", GroupRole::GroupOverseer, RidedorudurePrivilege::Elder},
                  std::tuple{"Conductor Elder", GroupRole::None, RidedorudurePrivilege::Elder},
                  std::tuple{"Conductor Servant", GroupRole::None, RidedorudurePrivilege::MinisterialServant}})
                people.emplace_back(Role::Conductor, add(name, {true, false, false}, groupRole, privilege));
        if (c.hosts)
            for (const char* name : {"Host A", "Host B", "Host C"})
                people.emplace_back(Role::Host, add(name, {false, true, false}, GroupRole::None,
                                                    RidedorudurePrivilege::Publisher));
        if (c.technicians)
            for (auto [name, groupRole, privilege] :
                 {std::tuple{"Technician Assistant", GroupRole::GroupAssistant, RidedorudurePrivilege::Publisher},
                  std::tuple{"Technician Servant", GroupRole::None, RidedorudurePrivilege::MinisterialServant},
                  std::tuple{"Technician Publisher", GroupRole::None, RidedorudurePrivilege::Publisher}})
                people.emplace_back(Role::Technician, add(name, {false, false, true}, groupRole, privilege));

        for (int month = 1; month <= 12; ++month) {
            const Date first(2027, month, 1);
            // Moves the clock to the month's first day before loading, so the window covers the
            // whole month. Each run starts its counts at zero, and only the last dates carry over
            // from the months before. Without them the first in rank could gain an extra meeting
            // in each month that does not divide evenly, such as January with 10 meetings for
            // three people.
            world.clock->Set(Instant(first, TimeOfDay(8, 0)));
            FieldServiceSchedule schedule = world.Load();
            std::vector<ScheduleRow> rows = schedule.BuildRows();
            AutoAssignRunner::Run(schedule, world.store, rows,
                                  AutoAssignOptions(first, c.conductors, c.hosts, c.technicians, false));
        }

        std::map<Guid, int> counts;
        int meetings = 0;
        for (Date d(2027, 1, 1); d.Year() == 2027; d = d.AddDays(1)) {
            if (d.GetDayOfWeek() != DayOfWeek::Saturday) continue;
            for (TimeOfDay start : {kNine, second}) {
                auto a = world.store.FindAssignment(d, start);
                ASSERT_TRUE(a) << "every meeting is filled";
                ++meetings;
                // In the cases with one role the other two ids are empty and add nothing.
                for (const Optional<Guid>& id : {a->ConductorId, a->HostId, a->TechnicianId})
                    if (id) ++counts[*id];
            }
        }
        // 2027 has 52 Saturdays, from 2 January to 25 December, with two meetings on each.
        EXPECT_EQ(meetings, 104);
        std::string told;
        for (Role role : {Role::Conductor, Role::Host, Role::Technician}) {
            // least starts at the number of meetings, which no person's count can exceed, so the
            // first person of the role always replaces it.
            int least = meetings, most = 0;
            for (const auto& [r, id] : people) {
                if (r != role) continue;
                // Reading through the brackets gives 0 for somebody who was never chosen, so a
                // person left out lowers the minimum as they should.
                least = std::min(least, counts[id]);
                most = std::max(most, counts[id]);
                told += world.Load().NameOrDash(id) + " " + std::to_string(counts[id]) + "; ";
            }
            // A role without people in this case leaves most at 0 and has nothing to compare. With
            // three people the 104 meetings can split at best into 35, 35 and 34.
            if (most > 0) {
                EXPECT_LE(most - least, 1);
            }
        }
        // Puts the individual counts into the test report under a key for each case. Nothing is
        // checked by it.
        RecordProperty(std::string("counts of ") + c.what, told);
    }
}

}  // namespace
}  // namespace tavrel::core::scheduling

// Meeting times that share a weekday and a start: found, refused by name, and taken by the schedule as one.
#include "core/scheduling/meeting_time_row.h"

#include <gtest/gtest.h>

#include <map>

#include "core/scheduling/auto_assign_runner.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "schedule_fixture.h"
#include "support/repository_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using core::entities::FieldServiceMeetingTime;

// Made once for the whole test program, so the groups saved by the fixture and those named by the
// meeting times carry the same ids.
const Guid kNorth = Guid::NewGuid();
const Guid kSouth = Guid::NewGuid();
const Guid kWest = Guid::NewGuid();

// Each call gives a new Id, so two times at one start are still two separate records. Without
// groups the time is open to everybody.
FieldServiceMeetingTime At(DayOfWeek day, int hour, int minute, std::vector<Guid> groups = {}) {
    FieldServiceMeetingTime t;
    t.Id = Guid::NewGuid();
    t.DayOfWeek = day;
    t.StartTime = TimeOfDay(hour, minute);
    t.GroupIds = std::move(groups);
    return t;
}

// Each case gives the shared starts in the order in which they first appear, with zero-based
// positions in the list. Merging keeps the first time of each start and appends the groups it
// lacks: {North} followed by {South, North} becomes {North, South}. An empty group list means
// everybody, so it wins over any named group instead of adding nothing to them.
TEST(MeetingTimesAtOneStart, FindsEachSharedStartAndMergesItsGroupsIntoTheFirst) {
    using Same = MeetingTimesAtOneStart;
    const auto sat = DayOfWeek::Saturday;
    const auto mon = DayOfWeek::Monday;
    struct Case {
        const char* what;
        std::vector<FieldServiceMeetingTime> times;
        std::vector<Same> same;
        std::vector<std::vector<Guid>> mergedGroups;  // of each merged time, in order
    } cases[] = {
        {"none", {}, {}, {}},
        {"another start or another day is another meeting",
         {At(sat, 9, 0, {kNorth}), At(sat, 9, 30, {kSouth}), At(mon, 9, 0, {kWest})},
         {},
         {{kNorth}, {kSouth}, {kWest}}},
        {"a pair apart in the list", {At(sat, 9, 0, {kNorth}), At(mon, 18, 0), At(sat, 9, 0, {kSouth, kNorth})},
         {Same{sat, TimeOfDay(9, 0), {0, 2}}},
         {{kNorth, kSouth}, {}}},
        {"three at one start, and a second pair",
         {At(mon, 18, 0, {kWest}), At(sat, 9, 0, {kNorth}), At(mon, 18, 0, {kSouth}), At(sat, 9, 0, {kSouth}),
          At(mon, 18, 0, {kNorth})},
         {Same{mon, TimeOfDay(18, 0), {0, 2, 4}}, Same{sat, TimeOfDay(9, 0), {1, 3}}},
         {{kWest, kSouth, kNorth}, {kNorth, kSouth}}},
        {"one of them open to everybody makes the meeting so", {At(sat, 9, 0, {kNorth}), At(sat, 9, 0)},
         {Same{sat, TimeOfDay(9, 0), {0, 1}}},
         {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindMeetingTimesAtOneStart(c.times), c.same);
        const auto merged = MergeMeetingTimesAtOneStart(c.times);
        ASSERT_EQ(merged.size(), c.mergedGroups.size());
        // The cast compares the ids as a plain vector, so the order of the merged groups is
        // checked as well as their presence.
        for (std::size_t i = 0; i < merged.size(); ++i)
            EXPECT_EQ(static_cast<const std::vector<Guid>&>(merged[i].GroupIds), c.mergedGroups[i]) << i;
        // Merging must leave no shared start behind, so a second merge would find nothing to do.
        EXPECT_TRUE(FindMeetingTimesAtOneStart(merged).empty());
        // The first of each start keeps its id and place.
        if (!c.same.empty()) {
            // The same index serves both lists because nothing before the first shared position is
            // dropped: a merge removes later times of a start.
            const std::size_t first = c.same.front().Positions.front();
            EXPECT_EQ(merged[first].Id, c.times[first].Id);
        }
    }
}

TEST(MeetingTimesAtOneStart, TheTextsNameTheRowsCountedFromOne) {
    // Positions count from zero and the texts from one: {1, 2} is told as rows 2 and 3, and {0, 3,
    // 4} as rows 1, 4 and 5.
    const MeetingTimesAtOneStart pair{DayOfWeek::Saturday, TimeOfDay(9, 0), {1, 2}};
    const MeetingTimesAtOneStart three{DayOfWeek::Monday, TimeOfDay(18, 30), {0, 3, 4}};
    EXPECT_EQ(SameStartRefusalText(pair),
              "Rows 2 and 3 are both Saturday 09:00. A meeting has one row: choose the groups of both in one of them "
              "and remove the other.");
    const MeetingTimesAtOneStart both[] = {pair, three};
    // Each shared start gets a sentence of its own, in the order given, while the advice on what
    // to do closes the text once. With no shared start the text is empty, without that advice.
    EXPECT_EQ(SameStartMergeText(both),
              "Rows 2 and 3 are both Saturday 09:00: one meeting, filled and shown once with the groups of both. "
              "Rows 1, 4 and 5 are both Monday 18:30: one meeting, filled and shown once with the groups of both. "
              "Put their groups in one row, remove the others and save.");
    EXPECT_EQ(SameStartMergeText({}), "");
}

// Two conductors, two meeting times on Monday 09:00 from an older version: the month's five Mondays are five
// meetings, shared between both, and the count told is what the database holds.
class SameStartFillTest : public tavrel::test::RepositoryFixture {
protected:
    SameStartFillTest() {
        // Seeded before the people are linked, since each link below names the conductor duty by
        // its id.
        core::storage::StandardDutyTypeSeeder::Ensure(repo);
        // One conductor in each of the two groups, so the filled month can show whether both
        // groups were drawn on.
        for (auto [name, group] : {std::pair{"Ann Adams", kNorth}, std::pair{"Bea Brown", kSouth}}) {
            core::entities::Person p;
            p.Id = Guid::NewGuid();
            p.DisplayName = name;
            p.LastName = name;
            p.FullName = name;
            p.ServiceGroupId = group;
            repo.People().SavePerson(p);
            core::entities::PersonDutyTypeAssignment link;
            link.PersonId = p.Id;
            link.DutyTypeId = FieldServiceEligibility::ConductorDutyId();
            repo.GroupsAndLinks().SavePersonDutyTypeAssignment(link);
            people.push_back(p.Id);
        }
        // West is stored but used by no person or meeting time here, so a row that named it would
        // have taken its groups from the wrong place.
        for (auto [id, name] : {std::pair{kNorth, "North"}, std::pair{kSouth, "South"}, std::pair{kWest, "West"}}) {
            core::entities::ServiceGroup g;
            g.Id = id;
            g.Name = name;
            repo.GroupsAndLinks().SaveServiceGroup(g);
        }
    }

    // Saves two records that differ in their groups at most; without groups they differ in nothing
    // but the Id.
    void AddTheTwoTimes(bool withGroups) {
        repo.FieldService().SaveFieldServiceMeetingTime(
            At(DayOfWeek::Monday, 9, 0, withGroups ? std::vector{kNorth} : std::vector<Guid>{}));
        repo.FieldService().SaveFieldServiceMeetingTime(
            At(DayOfWeek::Monday, 9, 0, withGroups ? std::vector{kSouth} : std::vector<Guid>{}));
    }
    void FillAndCheck(bool withGroups);

    // Loads a new schedule on each call, so a second fill starts from what the first one stored
    // and not from what is left in memory.
    AutoAssignRunner::Result Fill() {
        FieldServiceSchedule schedule(clock);
        schedule.Load(repo.Schedule());
        auto rows = schedule.BuildRows();
        return AutoAssignRunner::Run(schedule, repo.Schedule(), rows,
                                     AutoAssignOptions(Date(2027, 3, 1), true, false, false, false));
    }

    std::vector<Guid> people;
    // Monday 1 March 2027 at 08:00, an hour before the first of the month's meetings at 09:00.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Instant(Date(2027, 3, 1), TimeOfDay(8, 0)));
};

// Follows the pair of times through the rows, the fill, the table and a second fill. March 2027
// has Mondays on the 1st, 8th, 15th, 22nd and 29th, so each stage must speak of 5 meetings; taking
// the two times separately would make 10 rows.
void SameStartFillTest::FillAndCheck(bool withGroups) {
    AddTheTwoTimes(withGroups);
    FieldServiceSchedule schedule(clock);
    schedule.Load(repo.Schedule());
    int marchRows = 0;
    for (const ScheduleRow& row : schedule.BuildRows())
        if (row.Date.Month() == 3 && row.Date.Year() == 2027) {
            ++marchRows;
            EXPECT_EQ(row.Groups, withGroups ? "North / South" : "—") << "the groups of both";
        }
    EXPECT_EQ(marchRows, 5);

    const auto result = Fill();
    // Counted in the table itself, so the number the runner reports is held against what was
    // stored.
    const auto stored = Count("SELECT count(*) FROM FieldServiceAssignment WHERE Date LIKE '2027-03-%'");
    EXPECT_EQ(stored, 5);
    EXPECT_EQ(result.Assigned, stored);
    EXPECT_EQ(result.ToString(), "2027, March: 5 meetings saved.");
    // Both groups' conductors take turns, as the union of the groups allows.
    FieldServiceSchedule reread(clock);
    // A fresh schedule shows the conductors as they were saved.
    reread.Load(repo.Schedule());
    std::map<Guid, int> conducted;
    for (const auto& [slot, occurrence] : reread.Assignments())
        if (occurrence.ConductorId) ++conducted[*occurrence.ConductorId];
    // Five meetings between two people split 3 and 2, so each has at least 2. A person who never
    // conducts is read from the map as 0 and fails here.
    for (const Guid& person : people) EXPECT_GE(conducted[person], 2);

    EXPECT_EQ(Fill().Assigned, 0) << "the same fill again changes nothing and says so";
    EXPECT_EQ(Count("SELECT count(*) FROM FieldServiceAssignment WHERE Date LIKE '2027-03-%'"), 5);
}

// Both times are open to everybody, so the rows show a dash for the groups.
TEST_F(SameStartFillTest, IsFilledAndShownOncePerMeetingAndToldAsStored) { FillAndCheck(false); }
// One time is for North and the other for South. Keeping the first time's groups alone would lose
// South from the rows.
TEST_F(SameStartFillTest, TakesTheGroupsOfBothTimes) { FillAndCheck(true); }

}  // namespace
}  // namespace tavrel::core::scheduling

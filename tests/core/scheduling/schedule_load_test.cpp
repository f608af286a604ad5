/*
 * Checks what a field service schedule holds after loading: which records it keeps, how it sorts
 * them and what happens when a load is repeated, fails or is cancelled. Most tests fill a
 * ScheduleWorld and let it load the schedule. Those that look at the reads themselves, or load a
 * second time, call Load on the schedule directly. The order of the reads matters beyond the first
 * test, because it decides which parts are new and which are old after a failure.
 */
#include <gtest/gtest.h>

#include <stop_token>

#include "core/scheduling/field_service_schedule.h"
#include "core/common/errors.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace test;
using core::entities::PersonStatus;

// Expected dates are counted from this day, which the fixed clock reports as today.
const Date kToday(2026, 3, 1);
const TimeOfDay kNine(9, 0);

std::vector<std::string> NamesOf(const std::vector<Person>& people) {
    std::vector<std::string> names;
    for (const Person& p : people) names.push_back(p.DisplayName.value_or("(none)"));
    return names;
}

TEST(ScheduleLoadTest, ReadsEverythingInItsFixedOrder) {
    ScheduleWorld world(kToday);
    world.StorePeople();
    world.store.ClearCalls();
    // The schedule is built by hand because ScheduleWorld::Load would clear the call log this test
    // reads.
    FieldServiceSchedule schedule(world.clock);
    schedule.Load(world.store);
    EXPECT_EQ(world.store.Calls(),
              (std::vector<std::string>{"GetAllPeople", "GetAllServiceGroups", "GetRidedorudureProfile",
                                        "GetAllPersonDutyTypeAssignments", "GetAllFieldServiceMeetingTimes",
                                        "GetFieldServiceAssignmentsInRange", "GetAllRidedorudureEvents",
                                        "GetAllUnavailability"}));
    ASSERT_EQ(world.store.RangeReads().size(), 1u);
    // The window runs from 28 days before today to 120 days after it: 1 March gives 1 February and
    // 29 June.
    EXPECT_EQ(world.store.RangeReads()[0], std::make_pair(Date(2026, 2, 1), Date(2026, 6, 29)));
}

TEST(ScheduleLoadTest, KeepsOnlyActivePeopleInEveryList) {
    ScheduleWorld world(kToday);
    // Everyone has all three roles, so only the status can keep a person out of a list.
    Roles all{true, true, true};
    world.AddPerson("Active", all);
    world.AddPerson("Idle", all).Status = PersonStatus::Idle;
    world.AddPerson("Moved", all).Status = PersonStatus::Moved;
    auto schedule = world.Load();
    for (const auto* list : {&schedule.People(), &schedule.Hosts(), &schedule.Conductors(), &schedule.Technicians()})
        EXPECT_EQ(NamesOf(*list), std::vector<std::string>{"Active"});
}

TEST(ScheduleLoadTest, SortsPeopleByLastNameElseDisplayNameIgnoringCase) {
    ScheduleWorld world(kToday);
    // AddPerson copies the display name into the last name, so the last name is overwritten here.
    // The explicit reference return type is needed: plain auto would return a copy, and clearing
    // the display name below would be lost.
    auto add = [&](const char* display, Text last, Roles roles = {}) -> Person& {
        Person& p = world.AddPerson(display, roles);
        p.LastName = last;
        return p;
    };
    add("Zed Miller", "miller", {true, false, false});
    add("Carl", std::nullopt);               // placed by the display name
    add("Anna Miller", "Miller", {true, false, false});  // equal key ignoring case: store order
    add("Empty last", "");                   // before every non-empty key
    add("Nobody", std::nullopt).DisplayName = std::nullopt;  // no key at all: first
    add("Bea Adams", "Adams");
    auto schedule = world.Load();
    // An absent last name falls back to the display name, but an empty one is used as it is. The
    // keys are therefore none, empty, adams, carl and twice miller; the two equal keys keep the
    // order in which they were added.
    EXPECT_EQ(NamesOf(schedule.People()),
              (std::vector<std::string>{"(none)", "Empty last", "Bea Adams", "Carl", "Zed Miller", "Anna Miller"}));
    // The role lists follow the same order as the full list, ties included.
    EXPECT_EQ(NamesOf(schedule.Conductors()), (std::vector<std::string>{"Zed Miller", "Anna Miller"}));
}

TEST(ScheduleLoadTest, SortsGroupsByName) {
    ScheduleWorld world(kToday);
    world.AddGroup("south");
    world.AddGroup("North");
    world.AddGroup("Centre");
    auto schedule = world.Load();
    std::vector<std::string> names;
    for (const auto& g : schedule.Groups()) names.push_back(*g.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Centre", "North", "south"}));
}

TEST(ScheduleLoadTest, TrimsTheKingdomHallAddress) {
    struct Case {
        const char* what;
        bool profile;
        Text address;
        Text expected;
    };
    // An address of spaces only becomes an empty text, which is still different from an absent
    // one.
    const Case cases[] = {
        {"no profile", false, std::nullopt, std::nullopt},
        {"no address", true, std::nullopt, std::nullopt},
        {"spaces only", true, "   ", ""},
        {"spaces around", true, "  1 Hall Road \t", "1 Hall Road"},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the profile of one case from reaching the next.
        ScheduleWorld world(kToday);
        if (c.profile) {
            core::entities::RidedorudureProfile profile;
            profile.Id = Guid::NewGuid();
            profile.KingdomHallAddress = c.address;
            world.store.SaveRidedorudureProfile(profile);
        }
        EXPECT_EQ(world.Load().KingdomHallAddress(), c.expected) << c.what;
    }
}

TEST(ScheduleLoadTest, LoadsTheWindowsAssignmentsAsOccurrences) {
    ScheduleWorld world(kToday);
    const Guid x = Guid::NewGuid();
    // The offsets lie on both sides of each limit: 28 days back and 120 ahead are loaded, one day
    // further is not.
    for (int offset : {-29, -28, 120, 121}) world.AddAssignment(kToday.AddDays(offset), kNine, x);
    FieldServiceAssignment onlyGroup;
    onlyGroup.Date = kToday;
    onlyGroup.StartTime = kNine;
    onlyGroup.GroupId = Guid::NewGuid();
    onlyGroup.Published = true;
    world.store.SaveFieldServiceAssignment(onlyGroup, {});
    world.AddAssignment(kToday.AddDays(1), kNine, std::nullopt, x, true, x, " note ", true);

    auto schedule = world.Load();
    const auto& map = schedule.Assignments();
    EXPECT_FALSE(map.contains({kToday.AddDays(-29), kNine}));
    EXPECT_TRUE(map.contains({kToday.AddDays(-28), kNine}));
    EXPECT_TRUE(map.contains({kToday.AddDays(120), kNine}));
    EXPECT_FALSE(map.contains({kToday.AddDays(121), kNine}));
    // The stored record has a group and is published, yet it equals a default Occurrence, so
    // neither field is carried over. The entry itself is still in the map.
    EXPECT_EQ(map.at({kToday, kNine}), Occurrence());
    // The note keeps its surrounding spaces, unlike the hall address, which is trimmed.
    EXPECT_EQ(map.at({kToday.AddDays(1), kNine}), Occurrence(std::nullopt, x, true, x, " note ", true));
    EXPECT_EQ(schedule.LoadDate(), kToday);
}

TEST(ScheduleLoadTest, KeepsOnlyCircuitOverseerVisits) {
    ScheduleWorld world(kToday);
    auto visit = world.AddVisit(kToday);
    RidedorudureEvent convention = world.AddVisit(kToday);
    convention.Type = core::entities::RidedorudureEventType::ConventionA;
    // Saving under the same id replaces the visit that AddVisit stored, so the store holds one
    // visit and one convention.
    world.store.SaveRidedorudureEvent(convention);
    auto schedule = world.Load();
    ASSERT_EQ(schedule.CircuitOverseerVisits().size(), 1u);
    EXPECT_EQ(schedule.CircuitOverseerVisits()[0].Id, visit.Id);
}

TEST(ScheduleLoadTest, ASecondLoadReplacesEverything) {
    ScheduleWorld world(kToday);
    Person& first = world.AddPerson("First");
    world.AddAssignment(kToday, kNine, first.Id);
    auto schedule = world.Load();
    // The map's address is kept to show that a second load refills the same map, so a reference
    // taken earlier stays usable and sees the new content. The people list is copied instead, to
    // compare the old names later.
    const auto* map = &schedule.Assignments();
    auto peopleBefore = schedule.People();

    world.AddPerson("Second");
    world.store.DeleteFieldServiceAssignment(kToday, kNine, {});
    world.AddAssignment(kToday.AddDays(2), kNine, first.Id);
    // People added after the first load are only waiting in the world, and calling Load on the
    // schedule itself does not store them.
    world.StorePeople();
    schedule.Load(world.store);

    EXPECT_EQ(NamesOf(peopleBefore), std::vector<std::string>{"First"});
    EXPECT_EQ(NamesOf(schedule.People()), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(&schedule.Assignments(), map);
    EXPECT_EQ(schedule.Assignments().size(), 1u);
    EXPECT_TRUE(schedule.Assignments().contains({kToday.AddDays(2), kNine}));
}

TEST(ScheduleLoadTest, AFailedReadKeepsWhatTheEarlierStepsLoaded) {
    ScheduleWorld world(kToday);
    Person& old = world.AddPerson("Old", {true, true, true});
    world.AddAssignment(kToday, kNine, old.Id);
    world.AddVisit(kToday.AddDays(3));
    world.AddUnavailability(old.Id, kToday, kToday);
    auto schedule = world.Load();

    // Each addition changes a count, so the sizes below tell whether a list was reloaded or is
    // still the old one.
    world.AddPerson("New", {true, true, true});
    world.AddTime(DayOfWeek::Monday, kNine);
    world.AddVisit(kToday.AddDays(10));
    world.AddUnavailability(old.Id, kToday.AddDays(1), kToday.AddDays(1));
    world.StorePeople();
    world.store.FailAt("GetFieldServiceAssignmentsInRange", 1);
    EXPECT_THROW(schedule.Load(world.store), DatabaseError);

    // People, duty links and meeting times are read before the failing step and are already new.
    EXPECT_EQ(schedule.People().size(), 2u);
    EXPECT_EQ(schedule.Conductors().size(), 2u);
    EXPECT_EQ(schedule.Times().size(), 1u);
    // The old assignment is gone although the read for new ones failed, so the map is emptied
    // before that read.
    EXPECT_TRUE(schedule.Assignments().empty());
    // Visits and absences come after the failing read, so each still has its one entry from the
    // first load.
    EXPECT_EQ(schedule.CircuitOverseerVisits().size(), 1u);
    EXPECT_EQ(schedule.Unavailability().size(), 1u);
}

TEST(ScheduleLoadTest, AStoppedTokenEndsTheLoadAtItsFirstRead) {
    ScheduleWorld world(kToday);
    world.AddPerson("Someone");
    world.StorePeople();
    world.store.ClearCalls();
    std::stop_source source;
    source.request_stop();
    FieldServiceSchedule schedule(world.clock);
    EXPECT_THROW(schedule.Load(world.store, source.get_token()), OperationCanceledError);
    // The read is logged although the token was already stopped, so cancellation takes effect
    // inside the first read and no later one starts.
    EXPECT_EQ(world.store.Calls(), std::vector<std::string>{"GetAllPeople"});
    EXPECT_TRUE(schedule.People().empty());
}

TEST(ScheduleLoadTest, AScheduleNeverLoadedIsEmpty) {
    FieldServiceSchedule schedule(std::make_shared<FixedClock>(kToday));
    EXPECT_TRUE(schedule.People().empty());
    EXPECT_TRUE(schedule.Assignments().empty());
    EXPECT_EQ(schedule.KingdomHallAddress(), std::nullopt);
    // Rows and warnings can be asked for before any load and come back empty instead of failing.
    // The missing load date is what tells this state from a loaded but empty schedule.
    EXPECT_TRUE(schedule.BuildRows().empty());
    EXPECT_TRUE(schedule.Warnings(kToday, kNine).empty());
    EXPECT_FALSE(schedule.LoadDate().has_value());
}

}  // namespace
}  // namespace tavrel::core::scheduling

/*
 * Checks the answers the schedule gives while one slot is being filled: who is unavailable, which
 * warnings a person carries, whom the meeting's groups allow, and the text describing those
 * groups. A test fills a ScheduleWorld, calls Load, and then queries the loaded schedule. Two
 * different results for group limits matter throughout: no set means no limit, while an empty set
 * means nobody is allowed. The date kToday is a Monday.
 */
#include <gtest/gtest.h>

#include "core/scheduling/field_service_group_label.h"
#include "core/scheduling/field_service_schedule.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace test;

const Date kToday(2026, 6, 1);
const TimeOfDay kNine(9, 0);
const TimeOfDay kHalfTen(10, 30);

// Builds the expected warning for a role held at another time of the same day: the common lead,
// the time as hours and minutes, and the closing for that role.
std::string Role(TimeOfDay at, std::string_view closing) {
    return std::string(kRoleWarningLead) + FieldServiceSchedule::FormatTime(at) + std::string(closing);
}

TEST(ScheduleSlotsTest, UnavailabilityCoversBothEndsOfItsRange) {
    ScheduleWorld world(kToday);
    Person& one = world.AddPerson("One day");
    Person& backwards = world.AddPerson("Backwards");
    Person& two = world.AddPerson("Two entries");
    world.AddUnavailability(one.Id, Date(2026, 6, 1), Date(2026, 6, 1), "  Holiday  ");
    // The end lies before the start, so the entry covers no day at all, not even the day between
    // them.
    world.AddUnavailability(backwards.Id, Date(2026, 6, 3), Date(2026, 6, 1), "Never");
    // On 2 June both of this person's entries apply. The first one added decides, so its blank
    // reason gives no reason, and "Travel" is not used in its place.
    world.AddUnavailability(two.Id, Date(2026, 6, 1), Date(2026, 6, 9), "   ");
    world.AddUnavailability(two.Id, Date(2026, 6, 1), Date(2026, 6, 2), "Travel");
    auto schedule = world.Load();

    struct Case {
        const char* what;
        Guid person;
        Date date;
        bool unavailable;
        Text reason;
    };
    const Case cases[] = {
        {"the day itself, reason trimmed", one.Id, Date(2026, 6, 1), true, "Holiday"},
        {"the day after", one.Id, Date(2026, 6, 2), false, std::nullopt},
        {"an end before the start", backwards.Id, Date(2026, 6, 2), false, std::nullopt},
        {"the first entry decides: blank reason", two.Id, Date(2026, 6, 2), true, std::nullopt},
        {"the last day of the first entry", two.Id, Date(2026, 6, 9), true, std::nullopt},
        {"nobody recorded", Guid::NewGuid(), Date(2026, 6, 1), false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Starts with a wrong value so that a call which leaves the output untouched, above all
        // when it returns false, is caught.
        Text reason = "stale";
        EXPECT_EQ(schedule.IsUnavailable(c.person, c.date, &reason), c.unavailable) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }

    const std::vector<Person> all = schedule.People();
    // On 2 June the person with two entries is away, the one-day entry is over and the backwards
    // one never applies. The remaining two keep the order of the People list, which is not the
    // order they were added in.
    auto available = schedule.AvailableOn(all, Date(2026, 6, 2));
    ASSERT_EQ(available.size(), 2u);
    EXPECT_EQ(available[0].Id, backwards.Id);
    EXPECT_EQ(available[1].Id, one.Id);
}

// Warnings gathers, per person, the unavailability entries of the day and the roles held in its
// other slots. The slot being edited is left out, as its own roles are no conflict. People without
// a warning have no entry in the map.
TEST(ScheduleSlotsTest, WarningsListUnavailabilityAndTheDaysOtherRoles) {
    ScheduleWorld world(kToday);
    Person& ann = world.AddPerson("Ann");
    Person& bob = world.AddPerson("Bob");
    Person& cat = world.AddPerson("Cat");
    Person& gone = world.AddPerson("Gone");
    gone.Status = core::entities::PersonStatus::Moved;
    world.AddUnavailability(bob.Id, kToday, kToday, " Sick ");
    world.AddUnavailability(bob.Id, kToday.AddDays(-2), kToday);
    // A person who has moved away still gets the warning, so status does not filter this list.
    world.AddUnavailability(gone.Id, kToday, kToday);
    // Ann conducts and is technician at nine; at half past ten Cat conducts and hosts the slot being edited.
    world.AddAssignment(kToday, kNine, ann.Id, std::nullopt, true, ann.Id);
    world.AddAssignment(kToday, kHalfTen, cat.Id, cat.Id);
    // A role on the next day must not count against today; Bob's expected list below has no role
    // warning.
    world.AddAssignment(kToday.AddDays(1), kNine, bob.Id);
    auto schedule = world.Load();

    auto warnings = schedule.Warnings(kToday, kHalfTen);
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings.at(ann.Id),
              (std::vector<std::string>{Role(kNine, kConductorWarningClosing), Role(kNine, kTechnicianWarningClosing)}));
    // Unlike IsUnavailable, both entries are listed here, in the order they were added. The reason
    // is trimmed, and the entry without one uses the text that has no prefix.
    EXPECT_EQ(warnings.at(bob.Id),
              (std::vector<std::string>{std::string(kUnavailablePrefix) + "Sick", std::string(kUnavailableText)}));
    EXPECT_EQ(warnings.at(gone.Id), std::vector<std::string>{std::string(kUnavailableText)});
    EXPECT_FALSE(warnings.contains(cat.Id));

    // From the nine o'clock slot Cat's roles at half past ten warn; the Kingdom Hall gives no host warning.
    warnings = schedule.Warnings(kToday, kNine);
    EXPECT_EQ(warnings.at(cat.Id),
              (std::vector<std::string>{Role(kHalfTen, kConductorWarningClosing), Role(kHalfTen, kHostWarningClosing)}));
    // Ann's two roles are in the slot now being edited, so they no longer warn.
    EXPECT_FALSE(warnings.contains(ann.Id));
}

// The empty id stands in all three roles and in an unavailability entry, so neither source may
// turn it into a warning.
TEST(ScheduleSlotsTest, TheEmptyIdNeverWarns) {
    ScheduleWorld world(kToday);
    world.AddAssignment(kToday, kNine, Guid::Empty(), Guid::Empty(), false, Guid::Empty());
    world.AddUnavailability(Guid::Empty(), kToday, kToday);
    EXPECT_TRUE(world.Load().Warnings(kToday, kHalfTen).empty());
}

// The second argument is the combined flag, which lifts the limit whatever groups are listed.
TEST(ScheduleSlotsTest, AllowedForDayLimitsToTheListedGroupsActiveMembers) {
    ScheduleWorld world(kToday);
    Guid a = world.AddGroup("1 North");
    Guid b = world.AddGroup("2 South");
    Person& inA = world.AddPerson("In A", {}, a);
    world.AddPerson("In B", {}, b);
    world.AddPerson("No group");
    Person& idleInA = world.AddPerson("Idle in A", {}, a);
    idleInA.Status = core::entities::PersonStatus::Idle;
    auto onlyA = world.AddTime(DayOfWeek::Monday, kNine, {a});
    auto both = world.AddTime(DayOfWeek::Monday, kHalfTen, {b, a});
    auto none = world.AddTime(DayOfWeek::Tuesday, kNine);
    auto unknown = world.AddTime(DayOfWeek::Tuesday, kHalfTen, {Guid::NewGuid()});
    auto schedule = world.Load();

    EXPECT_EQ(schedule.AllowedForDay(&onlyA, false), AllowedSet{inA.Id});
    EXPECT_EQ(schedule.AllowedForDay(&onlyA, true), std::nullopt);
    EXPECT_EQ(schedule.AllowedForDay(nullptr, false), std::nullopt);
    // No listed groups means the choice is open to everyone, the same as having no meeting time.
    EXPECT_EQ(schedule.AllowedForDay(&none, false), std::nullopt);
    // Listing both known groups leaves nothing to limit, in whatever order they are listed. Even
    // the person without a group may then be chosen.
    EXPECT_EQ(schedule.AllowedForDay(&both, false), std::nullopt);
    // The listed id belongs to no group, so nobody qualifies. Returning no set here would wrongly
    // open the choice to everyone.
    EXPECT_EQ(schedule.AllowedForDay(&unknown, false), AllowedSet{});

    // Without any known group a listed id still limits the choice to the people of that id.
    ScheduleWorld bare(kToday);
    Guid loose = Guid::NewGuid();
    Person& member = bare.AddPerson("Member", {}, loose);
    bare.AddPerson("Other");
    auto time = bare.AddTime(DayOfWeek::Monday, kNine, {loose});
    // With no groups known, a test for "all known groups are listed" would be true of nothing and
    // lift the limit; the expected set guards against that.
    EXPECT_EQ(bare.Load().AllowedForDay(&time, false), AllowedSet{member.Id});
}

// The combined flag is looked at before the groups. Otherwise a missing meeting time gives an
// empty text, a meeting without groups gives its own wording, and listed groups are shown by
// number after the prefix.
TEST(ScheduleSlotsTest, GroupsDayText) {
    ScheduleWorld world(kToday);
    Guid a = world.AddGroup("1 North");
    world.AddGroup("2 South");
    auto onlyA = world.AddTime(DayOfWeek::Monday, kNine, {a});
    auto none = world.AddTime(DayOfWeek::Tuesday, kNine);
    auto schedule = world.Load();
    EXPECT_EQ(schedule.GroupsDayText(&onlyA, true), kCombinedDayText);
    EXPECT_EQ(schedule.GroupsDayText(nullptr, false), "");
    EXPECT_EQ(schedule.GroupsDayText(&none, false), kNoGroupsText);
    EXPECT_EQ(schedule.GroupsDayText(&onlyA, false),
              std::string(kGroupsPrefix) + "1" + std::string(FieldServiceGroupLabel::kSuffix));
}

}  // namespace
}  // namespace tavrel::core::scheduling

// A period saved over meetings the person already has: which meetings and roles it covers, and the marks the
// schedule's rows then carry until the role changes.
#include "core/scheduling/unavailability_rows.h"

#include <gtest/gtest.h>

#include "core/scheduling/field_service_schedule.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace test;

// The expected lists below put 09:00 before 10:30 on the same day, so these two values also serve
// to check the order within a day.
const TimeOfDay kNine(9, 0);
const TimeOfDay kHalfTen(10, 30);

TEST(CoveredMeetings, NamesTheMeetingsAndRolesWithinThePeriod) {
    ScheduleWorld world(Date(2027, 1, 1));
    Person& jurgen = world.AddPerson("Jürgen Müller");
    Person& other = world.AddPerson("Other");
    // Saturdays 2, 9, 16 and 23 January 2027.
    world.AddAssignment(Date(2027, 1, 2), kNine, IdOf(jurgen));                                   // before
    // One person can hold two roles at one meeting. This must give a single covered meeting with
    // both roles, host before technician, and not two entries.
    world.AddAssignment(Date(2027, 1, 9), kNine, IdOf(other), IdOf(jurgen), false, IdOf(jurgen));  // first day
    world.AddAssignment(Date(2027, 1, 9), kHalfTen, IdOf(other), IdOf(other));                    // not his
    // Jürgen's id is stored as host here too, but the hall flag is set, so the expected roles name
    // him as conductor alone.
    world.AddAssignment(Date(2027, 1, 16), kHalfTen, IdOf(jurgen), IdOf(jurgen), true);            // the hall hosts
    // Added after the 10:30 meeting of that day, yet expected before it: the result is ordered by
    // start time and not by the order of saving. It also has no conductor and no host, so absent
    // ids must match nobody.
    world.AddAssignment(Date(2027, 1, 16), kNine, std::nullopt, std::nullopt, false, IdOf(jurgen));
    world.AddAssignment(Date(2027, 1, 23), kNine, IdOf(jurgen));                                  // after
    struct Case {
        const char* what;
        Date start, end;
        std::vector<CoveredMeeting> covered;
    } cases[] = {
        {"two days of meetings, both ends included",
         Date(2027, 1, 9),
         Date(2027, 1, 16),
         {{Date(2027, 1, 9), kNine, {"host", "technician"}},
          {Date(2027, 1, 16), kNine, {"technician"}},
          {Date(2027, 1, 16), kHalfTen, {"conductor"}}}},
        {"a day without his meetings", Date(2027, 1, 10), Date(2027, 1, 15), {}},
        {"an end before its start covers nothing", Date(2027, 1, 16), Date(2027, 1, 9), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::entities::UnavailabilityEntry entry;
        entry.PersonId = jurgen.Id;
        entry.DateRangeStart = c.start;
        entry.DateRangeEnd = c.end;
        // The query takes in the whole of January, so the meetings on 2 and 23 January reach
        // MeetingsCoveredBy, and it has to drop them by the entry's dates itself.
        const auto all = world.store.GetFieldServiceAssignmentsInRange(Date(2027, 1, 1), Date(2027, 1, 31), {});
        EXPECT_EQ(MeetingsCoveredBy(all, entry), c.covered);
        // The overload that reads the store must find the same meetings by itself. For the two
        // cases that cover nothing, both sides are the empty text.
        EXPECT_EQ(CoveredMeetingsText(world.store, entry, "Jürgen Müller"),
                  CoveredMeetingsText("Jürgen Müller", c.covered));
    }
}

TEST(CoveredMeetings, TheText) {
    const std::vector<CoveredMeeting> one{{Date(2027, 1, 9), kNine, {"host", "technician"}}};
    EXPECT_EQ(CoveredMeetingsText("Jürgen Müller", one),
              "Jürgen Müller already has 1 meeting in this period: 09.01.2027, Saturday 09:00 as host and technician. "
              "Its row on the Schedule is marked until someone else takes the role.");
    std::vector<CoveredMeeting> many;
    // Ten meetings are more than the text spells out: 1 to 8 March are named and the other 10 - 8
    // = 2 become "and 2 more". The closing sentence changes from "Its row" to "Their rows".
    for (int d = 1; d <= 10; ++d) many.push_back({Date(2027, 3, d), kNine, {"conductor"}});
    const std::string text = CoveredMeetingsText("Anna", many);
    // The first 47 characters end just after the day of the first date, which pins the plural and
    // the start of the list without repeating all of it.
    EXPECT_EQ(text.substr(0, 47), "Anna already has 10 meetings in this period: 01");
    EXPECT_NE(text.find("08.03.2027, Monday 09:00 as conductor and 2 more. Their rows"), std::string::npos) << text;
    EXPECT_EQ(CoveredMeetingsText("Anna", {}), "");
}

// The rows of the meetings a period covers carry the person's unavailability for that role, and lose it once
// someone else takes it; a role at the day's other meeting marks no row.
TEST(CoveredMeetings, TheirRowsCarryThePersonsUnavailabilityUntilTheRoleChanges) {
    ScheduleWorld world(Date(2027, 1, 1));
    world.AddTime(DayOfWeek::Saturday, kNine);
    world.AddTime(DayOfWeek::Saturday, kHalfTen);
    Person& jurgen = world.AddPerson("Jürgen Müller");
    Person& bea = world.AddPerson("Bea Brown");
    world.AddAssignment(Date(2027, 1, 9), kNine, IdOf(bea), IdOf(jurgen), false, IdOf(jurgen));
    world.AddAssignment(Date(2027, 1, 9), kHalfTen, IdOf(bea));
    // The spaces around the reason must not reach the mark, which reads "Urlaub". The entry below
    // has no reason and shows as "Unavailability"; both cover 9 January, so the mark joins them
    // with "; ".
    world.AddUnavailability(jurgen.Id, Date(2027, 1, 8), Date(2027, 1, 20), std::string("  Urlaub "));
    world.AddUnavailability(jurgen.Id, Date(2027, 1, 9), Date(2027, 1, 9));  // a second, without a reason
    FieldServiceSchedule schedule = world.Load();

    // Builds the rows anew on each call and returns a copy, so a row fetched before a Save has to
    // be fetched again to show its effect.
    auto rowAt = [&](TimeOfDay start) {
        for (const ScheduleRow& row : schedule.BuildRows())
            if (row.Date == Date(2027, 1, 9) && row.StartTime == start) return row;
        // ADD_FAILURE does not stop the test, so a missing row is reported even where the next
        // check expects no mark.
        ADD_FAILURE() << "no row";
        return ScheduleRow();
    };
    ScheduleRow nine = rowAt(kNine);
    EXPECT_EQ(nine.HostWarning, "Unavailable: Urlaub; Unavailability");
    EXPECT_EQ(nine.TechnicianWarning, "Unavailable: Urlaub; Unavailability");
    EXPECT_EQ(nine.ConductorWarning, "") << "Bea conducts both meetings: no mark";
    EXPECT_EQ(rowAt(kHalfTen).ConductorWarning, "");

    // Bea takes over as host and the technician's role is left empty. Both ways of leaving a role
    // must clear its mark, although Jürgen's two unavailability entries still stand.
    schedule.Save(world.store, Date(2027, 1, 9), kNine, Occurrence(IdOf(bea), IdOf(bea), false, std::nullopt, {}, false));
    nine = rowAt(kNine);
    EXPECT_EQ(nine.HostWarning, "");
    EXPECT_EQ(nine.TechnicianWarning, "");
    // Index 1 is the host's warning. Jürgen is unavailable on that day and his id is set as host,
    // so the hall flag alone keeps the mark away.
    EXPECT_EQ(schedule.RoleWarnings(Date(2027, 1, 9), Occurrence(std::nullopt, IdOf(jurgen), true, std::nullopt, {}, false))[1],
              "") << "a meeting the Kingdom Hall hosts shows no host to warn of";
}

}  // namespace
}  // namespace tavrel::core::scheduling

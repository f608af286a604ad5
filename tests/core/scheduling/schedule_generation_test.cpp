// Roster generation over a real encrypted repository.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/scheduling/schedule_generation_service.h"
#include "roster_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace entities;
using test::IdN;

const Instant kNow(Date(2024, 1, 1), TimeOfDay(9, 0), 60);
// The first Thursday of March 2024, so the 14th falls in the second week of the month, which the
// cadence test needs.
const Date kThursday(2024, 3, 7);

class ScheduleGenerationTest : public test::RosterFixture {
protected:
    void Schedule(EventType kind, DayOfWeek day, std::int32_t horizon, bool active = true) {
        RidedorudureMeetingSchedule s;
        s.EventType = kind;
        s.DayOfWeek = day;
        s.HorizonDays = horizon;
        s.IsActive = active;
        repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(s);
    }
    void Template(int n, EventType kind, std::int32_t order, Cadence cadence, bool active = true) {
        SlotTemplate t;
        t.Id = IdN(n);
        t.EventType = kind;
        // No test here calls SaveDuty, so generation has to work from the template's duty id
        // without the duty type being stored.
        t.DutyTypeId = IdN(n + 50);
        t.OrderIndex = order;
        t.Cadence = cadence;
        t.IsActive = active;
        repo.SlotTemplates().SaveSlotTemplate(t);
    }
    // User and time are fixed, which lets a test compare UpdatedBy and UpdatedAt with known
    // values.
    std::vector<ScheduleEvent> Run(Date start) { return service.Generate(start, IdN(7), kNow); }
    // Keeps the order of the events, so comparing the result checks the order as well as the
    // dates.
    static std::vector<Date> Dates(const std::vector<ScheduleEvent>& events) {
        std::vector<Date> out;
        for (const auto& e : events) out.push_back(e.Date);
        return out;
    }

    void ClearSchedules() { Exec(R"(DELETE FROM "RidedorudureMeetingSchedule")"); }

    ScheduleGenerationService service{repo};
};

TEST_F(ScheduleGenerationTest, GeneratesEachMeetingDayUpToAndIncludingTheFarEnd) {
    struct Case {
        Date Start;
        std::int32_t Horizon;
        std::vector<Date> Expected;
    };
    // Start plus horizon is the last day that counts. From Friday the 8th with horizon 14 the
    // window ends on the 22nd, so it holds the 14th and the 21st but not the 28th.
    const std::vector<Case> cases{
        {kThursday, 0, {kThursday}},    // horizon 0, on the weekday
        {kThursday.AddDays(1), 0, {}},  // horizon 0, a day after
        {kThursday, 14, {kThursday, kThursday.AddDays(7), kThursday.AddDays(14)}},  // far end included
        {kThursday.AddDays(1), 14, {kThursday.AddDays(7), kThursday.AddDays(14)}},  // first date 6 days later
        {kThursday, -1, {}},                                                        // negative horizon
    };
    for (const Case& c : cases) {
        // Both tables are emptied for each case. Events left by an earlier case would make their
        // dates count as taken, and its schedule should not affect the next one.
        ClearSchedules();
        Exec(R"(DELETE FROM "ScheduleEvent")");
        Schedule(EventType::Midweek, DayOfWeek::Thursday, c.Horizon);
        EXPECT_EQ(Dates(Run(c.Start)), c.Expected) << c.Start.ToIsoString() << " +" << c.Horizon;
    }
}

TEST_F(ScheduleGenerationTest, ATakenDateIsSkippedOnlyForItsEventTypeAndASecondRunAddsNothing) {
    Schedule(EventType::Midweek, DayOfWeek::Thursday, 7);
    Schedule(EventType::Weekend, DayOfWeek::Thursday, 56);  // the window reaches the larger horizon
    ScheduleEvent stored;
    stored.Id = IdN(1);
    stored.Date = kThursday.AddDays(7);
    stored.EventType = EventType::Weekend;
    repo.ScheduleEvents().SaveScheduleEvent(stored);

    const auto created = Run(kThursday);
    // Midweek yields the 7th and the 14th. Weekend has nine Thursdays from day 0 to day 56, less
    // the stored one on the 14th, which leaves eight. With the stored event that makes the 11 rows
    // counted at the end.
    ASSERT_EQ(created.size(), 2u + 8u);
    EXPECT_EQ(created[0].EventType, EventType::Midweek);
    EXPECT_EQ(created[1].Date, kThursday.AddDays(7));  // the midweek event beside the stored weekend one
    // Events come grouped by schedule and not merged by date, so the weekend event of the 7th
    // follows the midweek event of the 14th.
    EXPECT_EQ(created[2].EventType, EventType::Weekend);
    EXPECT_EQ(created[3].Date, kThursday.AddDays(14));  // the stored weekend date skipped
    EXPECT_EQ(created.back().Date, kThursday.AddDays(56));
    // Every date of both schedules is now taken for its own event type, so running again is
    // harmless.
    EXPECT_TRUE(Run(kThursday).empty());
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "ScheduleEvent")"), 11);
}

TEST_F(ScheduleGenerationTest, SlotsComeFromActiveTemplatesWhoseCadenceApplies) {
    Schedule(EventType::Midweek, DayOfWeek::Thursday, 7);
    // Templates 1 and 3 share order 2 and stay in that sequence, behind template 2 with order 1.
    // Template 6 has order 0 and so leads on the 14th, but is missing on the 7th.
    Template(1, EventType::Midweek, 2, Cadence{CadenceKind::Weekly, std::nullopt});
    Template(2, EventType::Midweek, 1, Cadence{CadenceKind::Weekly, std::nullopt});
    Template(3, EventType::Midweek, 2, Cadence{CadenceKind::Weekly, std::nullopt});
    Template(4, EventType::Midweek, 0, Cadence{CadenceKind::Weekly, std::nullopt}, false);   // inactive
    Template(5, EventType::Midweek, 0, Cadence{CadenceKind::NthWeekOfMonth, std::nullopt});  // no week
    Template(6, EventType::Midweek, 0, Cadence{CadenceKind::NthWeekOfMonth, 2});             // days 8-14
    Template(7, EventType::Weekend, 0, Cadence{CadenceKind::Weekly, std::nullopt});          // other kind

    const auto created = Run(kThursday);  // the 7th (first week) and the 14th (second week)
    ASSERT_EQ(created.size(), 2u);
    auto templatesOf = [](const ScheduleEvent& e) {
        std::vector<Guid> ids;
        // The template id is read without a check, so every generated slot must carry one.
        for (const auto& s : e.Slots) ids.push_back(*s.SlotTemplateId);
        return ids;
    };
    EXPECT_EQ(templatesOf(created[0]), (std::vector<Guid>{IdN(2), IdN(1), IdN(3)}));
    EXPECT_EQ(templatesOf(created[1]), (std::vector<Guid>{IdN(6), IdN(2), IdN(1), IdN(3)}));
    for (const auto& s : created[0].Slots) {
        EXPECT_EQ(s.ScheduleEventId, created[0].Id);
        EXPECT_EQ(s.Status, AssignmentSlotStatus::Unpublished);
        EXPECT_FALSE(s.AssignedPersonId);
        EXPECT_FALSE(s.Notes);
    }
    // Reads the event back, since the returned objects alone would not prove that slots and stamps
    // were stored.
    const auto stored = repo.ScheduleEvents().FindScheduleEvent(created[1].Id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Slots.size(), 4u);
    EXPECT_EQ(stored->UpdatedBy, IdN(7));
    EXPECT_EQ(stored->UpdatedAt, kNow);
}

TEST_F(ScheduleGenerationTest, AKindOneTemplateWithoutAWeekStillLeavesAnEventWithoutSlots) {
    Schedule(EventType::Midweek, DayOfWeek::Thursday, 0);
    // A monthly cadence without a week number matches no date and raises no error. The event is
    // still created, because events come from the schedule and templates only fill them.
    Template(5, EventType::Midweek, 0, Cadence{CadenceKind::NthWeekOfMonth, std::nullopt});
    const auto created = Run(kThursday);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(created[0].Slots.empty());
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "ScheduleEvent")"), 1);
}

TEST_F(ScheduleGenerationTest, NoActiveScheduleReadsAndWritesNothing) {
    // The schedule exists and would match its start day, so only the inactive flag keeps the run
    // empty.
    Schedule(EventType::Midweek, DayOfWeek::Thursday, 30, false);
    EXPECT_TRUE(Run(kThursday).empty());
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "ScheduleEvent")"), 0);
}

TEST_F(ScheduleGenerationTest, AHorizonPastTheLastDateIsAnArgumentErrorBeforeAnythingIsStored) {
    Schedule(EventType::Midweek, DayOfWeek::Thursday, 30);
    // Thirty days from 20 December would pass 31 December 9999, the last date there is. The window
    // also holds valid Thursdays, yet none is stored, so the far end must be worked out before the
    // first save.
    EXPECT_THROW(Run(Date(9999, 12, 20)), ArgumentError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "ScheduleEvent")"), 0);
}

TEST_F(ScheduleGenerationTest, AFarEndOnTheLastDateIsReachedWithoutStepping) {
    ClearSchedules();
    // The weekday is taken from the last date itself, so both the start, seven days earlier, and
    // the far end match. Another step of seven days would leave the date range, so the loop has to
    // end without taking it.
    Schedule(EventType::Midweek, Date(9999, 12, 31).GetDayOfWeek(), 7);
    EXPECT_EQ(Dates(Run(Date(9999, 12, 24))), (std::vector<Date>{Date(9999, 12, 24), Date(9999, 12, 31)}));
}

TEST_F(ScheduleGenerationTest, AnUnsupportedCadenceStopsTheRunAndEarlierEventsStayStored) {
    Schedule(EventType::Midweek, DayOfWeek::Thursday, 0);
    Schedule(EventType::Weekend, DayOfWeek::Thursday, 0);
    // The cast makes a cadence kind the service does not support. Only the Weekend template has
    // it, so the Midweek event is generated and stored first and the run then fails, without
    // undoing that event.
    Template(1, EventType::Weekend, 0, Cadence{static_cast<CadenceKind>(7), std::nullopt});
    EXPECT_THROW(Run(kThursday), NotSupportedError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "ScheduleEvent")"), 1);
}

}  // namespace
}  // namespace tavrel::core::scheduling

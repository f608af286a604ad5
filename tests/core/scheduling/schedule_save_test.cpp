/*
 * Checks what Save does to the store and to the schedule's own map. An occurrence with content is
 * written under its date and start time, an empty one is turned into a delete, and the map is
 * changed to match. ScheduleWorld's store records the calls it receives, can be told to fail one,
 * and lets a test look at the stored assignment directly. A schedule is obtained from Load before
 * Save is called on it.
 */
#include <gtest/gtest.h>

#include "core/scheduling/field_service_schedule.h"
#include "core/common/errors.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace test;

const Date kToday(2026, 6, 1);
const TimeOfDay kNine(9, 0);

// Fills the note and leaves the other fields empty: conductor, host, hall flag, technician and
// combined flag, in that order around the note.
Occurrence WithNote(Text note) { return Occurrence(std::nullopt, std::nullopt, false, std::nullopt, note, false); }

// The cases differ from the empty occurrence in a single field. A note of one blank counts as
// content and is stored untrimmed, and either flag is enough on its own, so a slot without people
// can still be saved.
TEST(ScheduleSaveTest, AnythingButTheEmptyOccurrenceIsSaved) {
    const Occurrence cases[] = {
        WithNote(" "),
        Occurrence(std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true),
        Occurrence(std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, false),
    };
    for (const Occurrence& o : cases) {
        ScheduleWorld world(kToday);
        auto schedule = world.Load();
        schedule.Save(world.store, kToday, kNine, o);
        // Comparing the whole call list also proves that no delete was sent along with the save.
        EXPECT_EQ(world.store.Calls(), std::vector<std::string>{"SaveFieldServiceAssignment"});
        auto stored = world.store.FindAssignment(kToday, kNine);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Note, o.Note);
        EXPECT_EQ(stored->Combined, o.Combined);
        EXPECT_EQ(stored->HostIsKingdomHall, o.HostIsKingdomHall);
        EXPECT_EQ(schedule.Assignments().at({kToday, kNine}), o);
    }
}

TEST(ScheduleSaveTest, ASaveReplacesTheWholeStoredAssignment) {
    ScheduleWorld world(kToday, TimeOfDay(14, 15));
    // The offset is in minutes. 14:15 at 120 minutes east is 12:15 UTC, the value expected in
    // UpdatedAt below.
    world.clock->Set(Instant(kToday, TimeOfDay(14, 15), 120));  // two hours east of UTC
    core::entities::FieldServiceAssignment old;
    old.Date = kToday;
    old.StartTime = kNine;
    old.GroupId = Guid::NewGuid();
    old.Published = true;
    old.Note = "old";
    old.UpdatedBy = Guid::NewGuid();
    // Written straight to the store, because GroupId, Published and UpdatedBy have no counterpart
    // in an Occurrence and could not be set through Save.
    world.store.SaveFieldServiceAssignment(old, {});
    auto schedule = world.Load();

    const Guid x = Guid::NewGuid(), y = Guid::NewGuid();
    Occurrence first(x, y, true, x, std::nullopt, false);
    Occurrence second(y, std::nullopt, false, std::nullopt, "new", true);
    schedule.Save(world.store, kToday, kNine, first);
    // Same date and start as the first save, so it replaces that entry; the host, hall flag and
    // technician of the first must not survive.
    schedule.Save(world.store, kToday, kNine, second);

    EXPECT_EQ(world.store.AssignmentCount(), 1u);
    auto stored = world.store.FindAssignment(kToday, kNine);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ConductorId, y);
    EXPECT_EQ(stored->HostId, std::nullopt);
    EXPECT_FALSE(stored->HostIsKingdomHall);
    EXPECT_EQ(stored->TechnicianId, std::nullopt);
    EXPECT_EQ(stored->Note, "new");
    EXPECT_TRUE(stored->Combined);
    // Fields that an Occurrence does not carry are reset, not merged from the older assignment.
    EXPECT_EQ(stored->GroupId, std::nullopt);
    EXPECT_FALSE(stored->Published);
    EXPECT_EQ(stored->UpdatedAt, Instant(kToday, TimeOfDay(12, 15), 0));
    EXPECT_EQ(stored->UpdatedBy, Guid::Empty());
    EXPECT_EQ(schedule.Assignments().size(), 1u);
    EXPECT_EQ(schedule.Assignments().at({kToday, kNine}), second);
}

// The delete is sent to the store without asking whether the slot is known there. Ten o'clock was
// never stored, yet it too reaches the store and leaves a tombstone, in the order of the calls.
TEST(ScheduleSaveTest, AnEmptyOccurrenceDeletesEvenWhatWasNeverStored) {
    ScheduleWorld world(kToday);
    world.AddAssignment(kToday, kNine, Guid::NewGuid());
    auto schedule = world.Load();
    const TimeOfDay ten(10, 0);

    schedule.Save(world.store, kToday, kNine, Occurrence());
    schedule.Save(world.store, kToday, ten, Occurrence());
    EXPECT_EQ(world.store.CallCount("DeleteFieldServiceAssignment"), 2u);
    EXPECT_EQ(world.store.Tombstones(),
              (std::vector<std::string>{core::entities::FieldServiceAssignment::KeyText(kToday, kNine),
                                        core::entities::FieldServiceAssignment::KeyText(kToday, ten)}));
    EXPECT_FALSE(world.store.FindAssignment(kToday, kNine));
    EXPECT_TRUE(schedule.Assignments().empty());
}

// Save must call the store first and touch the map only after success. The three parts cover
// replacing an entry, removing one and adding a new one; in each the exception leaves the map
// equal to its earlier content.
TEST(ScheduleSaveTest, AFailedStoreCallLeavesTheMapAsItWas) {
    ScheduleWorld world(kToday);
    const Guid x = Guid::NewGuid();
    world.AddAssignment(kToday, kNine, x);
    auto schedule = world.Load();
    // Held as a copy, since a reference into the map would change along with it and the
    // comparisons would prove nothing.
    const Occurrence before = schedule.Assignments().at({kToday, kNine});

    world.store.FailAt("SaveFieldServiceAssignment", 1);
    EXPECT_THROW(schedule.Save(world.store, kToday, kNine, WithNote("x")), DatabaseError);
    EXPECT_EQ(schedule.Assignments().at({kToday, kNine}), before);

    world.store.FailAt("DeleteFieldServiceAssignment", 1);
    EXPECT_THROW(schedule.Save(world.store, kToday, kNine, Occurrence()), DatabaseError);
    EXPECT_EQ(schedule.Assignments().at({kToday, kNine}), before);

    world.store.FailAt("SaveFieldServiceAssignment", 1);
    EXPECT_THROW(schedule.Save(world.store, kToday, TimeOfDay(11, 0), WithNote("x")), DatabaseError);
    EXPECT_FALSE(schedule.Assignments().contains({kToday, TimeOfDay(11, 0)}));
}

}  // namespace
}  // namespace tavrel::core::scheduling

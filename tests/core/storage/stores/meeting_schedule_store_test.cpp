// The meeting schedules, the local-needs topics and the attendance counts: what their rows store and read
// back beyond the shared frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "meetings_store_fixture.h"

namespace tavrel::core::storage {
namespace {

using namespace entities;

// Checks how schedules, local-needs topics and attendance counts look in their tables and how they
// read back, with emphasis on absent values and on values outside the usual range. The three store
// references are bound to the fixture's repository, so they share one database and one set of
// change records. Tests write through a store and inspect the raw rows, or plant raw rows and read
// them through the store, which reaches stored forms that a save does not produce.
class MeetingScheduleStoreTest : public test::MeetingsStoreTest {
protected:
    IMeetingScheduleStore& schedules = repo.MeetingSchedules();
    ILocalNeedsStore& topics = repo.LocalNeeds();
    IMeetingAttendanceStore& attendance = repo.MeetingAttendance();

    // values is spliced into the statement as SQL text in the column order EventType, DayOfWeek,
    // StartTime, IsActive, HorizonDays, so callers write NULL and the quotes themselves. The time
    // and the empty actor are fixed, as the cases do not vary them.
    void StoreRow(std::string_view values) {
        Exec(R"(INSERT INTO "RidedorudureMeetingSchedule" ("EventType", "DayOfWeek", "StartTime", "IsActive", )"
             R"("HorizonDays", "UpdatedAt", "UpdatedBy") VALUES ()" +
             std::string(values) + ", '2026-03-01T08:00:00.0000000+00:00', '" + std::string(kEmpty) + "');");
    }
};

TEST_F(MeetingScheduleStoreTest, SchedulesRoundTripAndReadStoredValuesUnchecked) {
    EXPECT_FALSE(schedules.FindRidedorudureMeetingSchedule(EventType::Midweek));
    EXPECT_TRUE(schedules.GetAllRidedorudureMeetingSchedules().empty());

    RidedorudureMeetingSchedule midweek;
    midweek.EventType = EventType::Midweek;
    midweek.DayOfWeek = DayOfWeek::Thursday;
    midweek.StartTime = TimeOfDay(18, 30);
    midweek.IsActive = false;
    // A negative horizon is neither refused nor clamped: -3 comes back as -3.
    midweek.HorizonDays = -3;
    midweek.UpdatedAt = At(4);
    schedules.SaveRidedorudureMeetingSchedule(midweek);
    auto found = schedules.FindRidedorudureMeetingSchedule(EventType::Midweek);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->DayOfWeek, DayOfWeek::Thursday);
    EXPECT_EQ(found->StartTime, TimeOfDay(18, 30));
    EXPECT_FALSE(found->IsActive);
    EXPECT_EQ(found->HorizonDays, -3);
    EXPECT_EQ(found->UpdatedAt, At(4));
    EXPECT_FALSE(schedules.FindRidedorudureMeetingSchedule(EventType::Weekend));

    struct Case {
        std::string values;
        Optional<TimeOfDay> start;
        bool active;
        int day;
    };
    // Readers accept what the columns hold. In the first row IsActive 2 counts as true and a NULL
    // start stays absent; in the second '7:05 PM' becomes 19:05 and day 9 passes through; in the
    // third the unreadable 'tomorrow' becomes an absent start, not an error.
    for (const Case& c : std::vector<Case>{{"1, 0, NULL, 2, 548", std::nullopt, true, 0},
                                           {"1, 9, '7:05 PM', 1, 0", TimeOfDay(19, 5), true, 9},
                                           {"1, 6, 'tomorrow', 0, 0", std::nullopt, false, 6}}) {
        // Clears the weekend row of the previous case so that the find below can only see the row
        // just planted.
        Exec(R"(DELETE FROM "RidedorudureMeetingSchedule" WHERE "EventType" = 1;)");
        StoreRow(c.values);
        auto weekend = schedules.FindRidedorudureMeetingSchedule(EventType::Weekend);
        ASSERT_TRUE(weekend) << c.values;
        EXPECT_EQ(weekend->StartTime, c.start) << c.values;
        EXPECT_EQ(weekend->IsActive, c.active) << c.values;
        // Compared as a number because 9 lies beyond the seven days of a week.
        EXPECT_EQ(static_cast<int>(weekend->DayOfWeek), c.day) << c.values;
    }
    // The midweek schedule saved at the start and the weekend row of the last case.
    EXPECT_EQ(schedules.GetAllRidedorudureMeetingSchedules().size(), 2u);
}

// Midweek is keyed "0" and Weekend "1". The weekend delete finds no row to remove and still leaves
// a tombstone, which gives the second key.
TEST_F(MeetingScheduleStoreTest, TheKeysAreTheEventTypesDigits) {
    RidedorudureMeetingSchedule s;
    s.EventType = EventType::Midweek;
    schedules.SaveRidedorudureMeetingSchedule(s);
    schedules.DeleteRidedorudureMeetingSchedule(EventType::Weekend);
    EXPECT_EQ(Rows(R"(SELECT "EntityId" FROM "sync_state")"), "0\n");
    EXPECT_EQ(Rows(R"(SELECT "EntityId" FROM "sync_tombstone")"), "1\n");
}

// An absent description is stored as NULL and an empty one as empty text, and both survive the
// read. A title may be empty but not absent.
TEST_F(MeetingScheduleStoreTest, TopicsKeepAbsentAndEmptyDescriptionsApartAndNeedATitle) {
    LocalNeedsTopic none{G(1), "Kindness", std::nullopt, Instant(), Guid()};
    LocalNeedsTopic empty{G(2), "", "", At(3), G(9)};
    topics.SaveLocalNeedsTopic(none);
    topics.SaveLocalNeedsTopic(empty);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "LocalNeedsTopic" WHERE "Description" IS NULL)"), 1);
    auto all = topics.GetAllLocalNeedsTopics();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Description, std::nullopt);
    EXPECT_EQ(all[1].Description, "");
    EXPECT_EQ(all[1].Title, "");
    EXPECT_EQ(all[0].UpdatedAt, Instant());

    // Taken before the refused save, so the comparison shows that no record was added and that the
    // clock values of the existing ones did not move.
    const std::string changes = ChangeRecords();
    LocalNeedsTopic untitled{G(3), std::nullopt, "x", Instant(), Guid()};
    EXPECT_THROW(topics.SaveLocalNeedsTopic(untitled), InvalidOperationError);
    EXPECT_EQ(topics.GetAllLocalNeedsTopics().size(), 2u);
    EXPECT_EQ(ChangeRecords(), changes);

    Exec(R"(UPDATE "LocalNeedsTopic" SET "Id" = upper("Id") WHERE "Title" = 'Kindness';)");
    EXPECT_EQ(topics.GetAllLocalNeedsTopics()[0].Id, G(1));
}

// The two rows are mirror images, one without an in-person count and one without an online count,
// so a reader that turned NULL into 0 would fail on either side.
TEST_F(MeetingScheduleStoreTest, AttendanceKeepsAnAbsentCountApartFromZero) {
    const Date day(2026, 3, 12);
    attendance.SaveMeetingAttendance({day, std::nullopt, 0, At(1), Guid()});
    attendance.SaveMeetingAttendance({day.AddDays(3), 70, std::nullopt, At(1), Guid()});
    EXPECT_EQ(Rows(R"(SELECT "Date", "InPerson", "Online" FROM "MeetingAttendance" ORDER BY 1)"),
              "2026-03-12 | NULL | 0\n2026-03-15 | 70 | NULL\n");
    auto rows = attendance.GetMeetingAttendanceInRange(day, day.AddDays(3));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].InPerson, std::nullopt);
    EXPECT_EQ(rows[0].Online, 0);
    EXPECT_EQ(rows[1].InPerson, 70);

    // A second save for the same date replaces the row, actor included, and the negative count is
    // stored as given.
    attendance.SaveMeetingAttendance({day, -4, 5, At(2), G(3)});
    rows = attendance.GetMeetingAttendanceInRange(day, day);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].InPerson, -4);
    EXPECT_EQ(rows[0].UpdatedBy, G(3));
    // Three saves leave two entries, because the second save of 2026-03-12 takes the place of the
    // first in the outbox.
    EXPECT_EQ(Rows(R"(SELECT "EntityId" FROM "sync_outbox" ORDER BY 1)"), "2026-03-12\n2026-03-15\n");
}

}  // namespace
}  // namespace tavrel::core::storage

// The meeting-task rota: one person per (date, duty type, position), keyed "date|duty|position".
#include <gtest/gtest.h>

#include <string>

#include "core/changes/change_keys.h"
#include "meetings_store_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::MeetingTaskAssignment;

// Checks that date, duty and position together identify a rota row, both in the table and in the
// change records. Tests save through the store, read back with a range of one day, and compare the
// EntityId texts in the sync tables with the expected key. That key is also taken apart again with
// the change-key helpers, so the text the store writes and the text they parse have to agree.
const Date kDay(2026, 3, 12);
const Guid kDuty = Guid::Parse("5d8a4c62-3b1e-4f0a-9c77-0e2b6d1f9a10");

class MeetingTaskStoreTest : public test::MeetingsStoreTest {
protected:
    IMeetingTaskStore& store = repo.MeetingTasks();

    // day sets both the time and the actor, so the last writer can be told from a row: Task(1, 3,
    // 5) is stamped 2026-03-05 by G(95), and the default day gives G(91).
    static MeetingTaskAssignment Task(std::int32_t position, int person, int day = 1) {
        return {kDay, kDuty, position, G(person), At(day), G(90 + day)};
    }
};

TEST_F(MeetingTaskStoreTest, PositionsAreRowsOfTheirOwnAndASecondPersonReplacesTheFirst) {
    store.SaveMeetingTaskAssignment(Task(1, 1));
    store.SaveMeetingTaskAssignment(Task(2, 2));
    // Same date, duty and position as the first save, so person 3 replaces person 1 instead of
    // adding a third row.
    store.SaveMeetingTaskAssignment(Task(1, 3, 5));
    auto rows = store.GetMeetingTaskAssignmentsInRange(kDay, kDay);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Position, 1);
    EXPECT_EQ(rows[0].PersonId, G(3));
    EXPECT_EQ(rows[0].UpdatedAt, At(5));
    EXPECT_EQ(rows[0].UpdatedBy, G(95));
    EXPECT_EQ(rows[1].PersonId, G(2));

    store.DeleteMeetingTaskAssignment(kDay, kDuty, 1);
    rows = store.GetMeetingTaskAssignmentsInRange(kDay, kDay);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Position, 2);
}

TEST_F(MeetingTaskStoreTest, SaveAndDeleteShareOneKeyThatSplitsBackIntoItsParts) {
    const std::string key = "2026-03-12|5d8a4c62-3b1e-4f0a-9c77-0e2b6d1f9a10|12";
    store.SaveMeetingTaskAssignment(Task(12, 1));
    EXPECT_EQ(Rows(R"(SELECT "EntityId" FROM "sync_state")"), key + "\n");
    store.DeleteMeetingTaskAssignment(kDay, kDuty, 12);
    EXPECT_EQ(Rows(R"(SELECT "EntityId" FROM "sync_tombstone")"), key + "\n");

    // The split depends on the type, which here yields three parts; each is then parsed back to
    // the value that was saved.
    auto parts = changes::SplitKey(key, changes::ReplicatedTypeOf("MeetingTaskAssignment"));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(changes::ParseDatePart(parts[0]), kDay);
    EXPECT_EQ(changes::ParseGuidPart(parts[1]), kDuty);
    EXPECT_EQ(changes::ParseIntegerPart(parts[2]), 12);
}

// A default entity has the date 0001-01-01, empty Guids and position 0. None of these is treated
// as missing, so the key becomes "0001-01-01|00000000-...|0".
TEST_F(MeetingTaskStoreTest, ANewAssignmentIsStoredAndStampedLikeAnyOther) {
    store.SaveMeetingTaskAssignment(MeetingTaskAssignment{});
    auto rows = store.GetMeetingTaskAssignmentsInRange(Date(1, 1, 1), Date(1, 1, 1));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].UpdatedAt, Instant());
    EXPECT_EQ(KeyState("MeetingTaskAssignment", "0001-01-01|" + std::string(kEmpty) + "|0"),
              "state / Upsert | " + std::string(kEmpty) + "\n");
}

}  // namespace
}  // namespace tavrel::core::storage

// What the meeting store families share, as tables over the families: inclusive range reads, and saves and
// deletes that commit together with their change records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "meetings_store_fixture.h"

namespace tavrel::core::storage {
namespace {

using namespace entities;
using Repo = SqliteRidedorudureRepository;

// Runs the same checks over tables of store families, so a test loops over entries of lambdas
// instead of being written once per store. Small builders make one entity per family;
// RangeFamilies wraps them for range reads, and StampedFamilies wraps them for saves and deletes
// together with the key their change records should carry. Within a test the families write to one
// repository, so checks on change records either filter by entity type or count over the whole
// database. A further family joins the checks by getting an entry in a table.
const Guid kDuty = Guid::Parse("5d8a4c62-3b1e-4f0a-9c77-0e2b6d1f9a10");
const Guid kPerson = Guid::Parse("c0ffee00-1234-4abc-8def-0123456789ab");
const Guid kActor = Guid::Parse("abcdefab-0000-4000-8000-000000000042");

// The default position is also the last part of the key "2026-03-12|...|12" in StampedFamilies and
// the argument of the delete there, so the three have to change together.
MeetingTaskAssignment Task(Date date, std::int32_t position = 12) {
    return {date, kDuty, position, kPerson, ParseInstant("2026-03-01T08:00:00.0000000+01:00"), kActor};
}
CleaningAssignment CleaningRow(Date week) {
    return {week, kDuty, kPerson, ParseInstant("2026-03-01T08:00:00.0000000+01:00"), kActor};
}
MeetingAttendance Attendance(Date date) {
    return {date, 80, 0, ParseInstant("2026-03-01T08:00:00.0000000+01:00"), kActor};
}
// Weekend is the event type that the delete in StampedFamilies names, and its key is "1". With
// another type here, save and delete would touch different keys.
RidedorudureMeetingSchedule Schedule() {
    RidedorudureMeetingSchedule s;
    s.EventType = EventType::Weekend;
    s.DayOfWeek = DayOfWeek::Sunday;
    s.HorizonDays = 548;
    s.UpdatedBy = kActor;
    return s;
}
LocalNeedsTopic Topic() { return {kPerson, "Kindness", std::nullopt, Instant(), kActor}; }

// read reduces the rows to their dates, in the order the store returned them, so one comparison
// serves entities of different types.
struct RangeFamily {
    std::string name;
    std::function<void(Repo&, Date)> saveOn;
    std::function<std::vector<Date>(Repo&, Date, Date)> read;
};

std::vector<RangeFamily> RangeFamilies() {
    // member is a pointer to the date member, such as &CleaningAssignment::WeekStart, which lets
    // one generic lambda serve the four row types. The read lambdas capture it by copy because
    // they outlive this function.
    auto dates = [](const auto& rows, auto member) {
        std::vector<Date> out;
        for (const auto& r : rows) out.push_back(r.*member);
        return out;
    };
    return {
        {"meeting tasks", [](Repo& r, Date d) { r.MeetingTasks().SaveMeetingTaskAssignment(Task(d)); },
         [=](Repo& r, Date a, Date b) {
             return dates(r.MeetingTasks().GetMeetingTaskAssignmentsInRange(a, b), &MeetingTaskAssignment::Date);
         }},
        {"cleaning", [](Repo& r, Date d) { r.Cleaning().UpsertCleaningAssignment(CleaningRow(d)); },
         [=](Repo& r, Date a, Date b) {
             return dates(r.Cleaning().GetCleaningAssignmentsInRange(a, b), &CleaningAssignment::WeekStart);
         }},
        {"attendance", [](Repo& r, Date d) { r.MeetingAttendance().SaveMeetingAttendance(Attendance(d)); },
         [=](Repo& r, Date a, Date b) {
             return dates(r.MeetingAttendance().GetMeetingAttendanceInRange(a, b), &MeetingAttendance::Date);
         }},
        {"midweek meetings",
         [](Repo& r, Date d) {
             LifeAndMinistryMeeting m;
             m.WeekStart = d;
             r.MidweekMeetings().SaveLifeAndMinistryMeeting(m);
         },
         [=](Repo& r, Date a, Date b) {
             return dates(r.MidweekMeetings().GetLifeAndMinistryMeetingsInRange(a, b),
                          &LifeAndMinistryMeeting::WeekStart);
         }},
    };
}

class MeetingFamiliesTest : public test::MeetingsStoreTest {};

TEST_F(MeetingFamiliesTest, RangeReadsIncludeBothBoundsAndNothingOutside) {
    const Date first(2025, 9, 1), last(2026, 8, 31);
    // Both sides of each bound are present: 2025-08-31 and 2026-09-01 must stay out of the first
    // case, while 2025-09-01 and 2026-08-31 must come back. The list is also the expected result
    // of the widest range, and vectors compare element by element, so it has to stay in ascending
    // date order.
    const std::vector<Date> stored{Date(1, 1, 1),     first.AddDays(-1), first,  Date(2026, 2, 28),
                                   last,              last.AddDays(1),   Date(9999, 12, 31)};
    struct Case {
        Date from, to;
        std::vector<Date> want;
    };
    // A range of a single day returns that day, and a range that ends before it starts gives an
    // empty result, not an error.
    const std::vector<Case> cases{
        {first, last, {first, Date(2026, 2, 28), last}},
        {last, last, {last}},
        {last, first, {}},
        {Date(1, 1, 1), Date(9999, 12, 31), stored},
    };
    for (const RangeFamily& family : RangeFamilies()) {
        for (Date d : stored) family.saveOn(repo, d);
        for (const Case& c : cases)
            EXPECT_EQ(family.read(repo, c.from, c.to), c.want)
                << family.name << ": " << c.from.ToIsoString() << " to " << c.to.ToIsoString();
    }
}

// type and key are the EntityType and EntityId texts that the sync tables hold for the saved
// entity. An empty remove tests false, and calling it would throw std::bad_function_call, so tests
// check it first.
struct StampedFamily {
    std::string name;
    std::string type, key;
    std::string rows;  // counts the family's rows
    std::function<void(Repo&)> save;
    std::function<void(Repo&)> remove;  // none for a family without a delete
};

// Each remove addresses the key its save wrote; the topic, for instance, is deleted by kPerson
// because Topic uses that Guid as its Id.
std::vector<StampedFamily> StampedFamilies() {
    const Date day(2026, 3, 12);
    return {
        {"meeting task", "MeetingTaskAssignment",
         "2026-03-12|5d8a4c62-3b1e-4f0a-9c77-0e2b6d1f9a10|12", R"(SELECT count(*) FROM "MeetingTaskAssignment")",
         [=](Repo& r) { r.MeetingTasks().SaveMeetingTaskAssignment(Task(day)); },
         [=](Repo& r) { r.MeetingTasks().DeleteMeetingTaskAssignment(day, kDuty, 12); }},
        {"meeting schedule", "RidedorudureMeetingSchedule", "1",
         R"(SELECT count(*) FROM "RidedorudureMeetingSchedule")",
         [](Repo& r) { r.MeetingSchedules().SaveRidedorudureMeetingSchedule(Schedule()); },
         [](Repo& r) { r.MeetingSchedules().DeleteRidedorudureMeetingSchedule(EventType::Weekend); }},
        {"local-needs topic", "LocalNeedsTopic", "c0ffee00-1234-4abc-8def-0123456789ab",
         R"(SELECT count(*) FROM "LocalNeedsTopic")", [](Repo& r) { r.LocalNeeds().SaveLocalNeedsTopic(Topic()); },
         [](Repo& r) { r.LocalNeeds().DeleteLocalNeedsTopic(kPerson); }},
        {"attendance", "MeetingAttendance", "2026-03-12", R"(SELECT count(*) FROM "MeetingAttendance")",
         [=](Repo& r) { r.MeetingAttendance().SaveMeetingAttendance(Attendance(day)); }, nullptr},
    };
}

// Takes one key through delete, save, save, delete and save. After a stamp the key sits in
// sync_state or in sync_tombstone but not in both, and the outbox holds just the latest operation,
// since KeyState would print a second entry as a further line. Deletes are given no actor, so
// their records carry the empty Guid, while saves carry the entity's UpdatedBy.
TEST_F(MeetingFamiliesTest, SaveDeleteAndSaveAgainMoveTheKeyBetweenStateAndTombstone) {
    const std::string empty(kEmpty);
    const std::string actor = kActor.ToString();
    for (const StampedFamily& f : StampedFamilies()) {
        if (f.remove) {
            f.remove(repo);  // no row yet: tombstoned all the same
            EXPECT_EQ(KeyState(f.type, f.key), "tombstone by " + empty + "\n / Delete | " + empty + "\n") << f.name;
        }
        f.save(repo);
        EXPECT_EQ(Count(f.rows), 1) << f.name;
        EXPECT_EQ(KeyState(f.type, f.key), "state / Upsert | " + actor + "\n") << f.name;
        f.save(repo);
        EXPECT_EQ(Count(f.rows), 1) << f.name;
        if (!f.remove) continue;
        f.remove(repo);
        EXPECT_EQ(Count(f.rows), 0) << f.name;
        EXPECT_EQ(KeyState(f.type, f.key), "tombstone by " + empty + "\n / Delete | " + empty + "\n") << f.name;
        f.save(repo);
        EXPECT_EQ(KeyState(f.type, f.key), "state / Upsert | " + actor + "\n") << f.name;
    }
}

TEST_F(MeetingFamiliesTest, ASecondSaveQueuesOneEntryWithALaterClockValue) {
    for (const StampedFamily& f : StampedFamilies()) {
        f.save(repo);
        const std::string where = " WHERE \"EntityType\" = '" + f.type + "'";
        // Only one entity of this type has been saved, so the type alone selects a single row and
        // Count can return its clock value as a number.
        std::int64_t firstHlc = Count("SELECT \"HlcTimestamp\" FROM \"sync_outbox\"" + where);
        f.save(repo);
        EXPECT_EQ(Count("SELECT count(*) FROM \"sync_outbox\"" + where), 1) << f.name;
        // The value must grow strictly, however quickly the second save follows the first, and
        // sync_state must carry the same value as the outbox entry.
        EXPECT_GT(Count("SELECT \"HlcTimestamp\" FROM \"sync_outbox\"" + where), firstHlc) << f.name;
        EXPECT_EQ(Count("SELECT \"HlcTimestamp\" FROM \"sync_state\"" + where),
                  Count("SELECT \"HlcTimestamp\" FROM \"sync_outbox\"" + where))
            << f.name;
    }
}

TEST_F(MeetingFamiliesTest, SuppressedSavesAndDeletesChangeRowsAndWriteNoChangeRecords) {
    for (const StampedFamily& f : StampedFamilies()) {
        // The guard lasts to the end of the loop body, so it covers the save as well as the
        // delete.
        auto suppressed = repo.Changes().SuppressSyncStamping();
        f.save(repo);
        EXPECT_EQ(Count(f.rows), 1) << f.name;
        if (f.remove) {
            f.remove(repo);
            EXPECT_EQ(Count(f.rows), 0) << f.name;
        }
    }
    EXPECT_EQ(ChangeCount(), 0);
}

TEST_F(MeetingFamiliesTest, AFailingStampLeavesNeitherTheRowNorAChangeRecord) {
    // RAISE(ABORT) undoes only the statement that fired the trigger. An entity row or sync state
    // written earlier in the same transaction disappears only if the store rolls that transaction
    // back, which the zero counts below demand.
    FailOn(R"(INSERT ON "sync_outbox")");
    for (const StampedFamily& f : StampedFamilies()) {
        EXPECT_THROW(f.save(repo), DatabaseError) << f.name;
        EXPECT_EQ(Count(f.rows), 0) << f.name;
    }
    EXPECT_EQ(ChangeCount(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage

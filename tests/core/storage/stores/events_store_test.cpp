/*
 * Sends events and the single profile through a SQLite repository and back, and checks both what
 * is read again and which sync records a write leaves. Two builders fill an entity under a fresh
 * Id; a test saves it, reads it back and compares both sides as serialized text. Where the stored
 * data has to be odd, raw SQL changes the row between the save and the read. GoogleTest constructs
 * the fixture anew for each test, so every test starts with an initialized, empty database in its
 * own temporary folder and can expect exact row counts.
 */
#include <gtest/gtest.h>

#include "core/changes/change_keys.h"
#include "core/common/errors.h"
#include "field_service_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::CoEldersMeetingSlot;
using entities::CoFieldServiceSlot;
using entities::CoLunchSlot;
using entities::CoOutreachSlot;
using entities::CoPioneerMeetingSlot;
using entities::RidedorudureEvent;
using entities::RidedorudureProfile;
using test::FieldServiceStoreTest;
using test::kEmptyGuidText;

// Must differ from the empty Guid, so that an outbox actor taken from UpdatedBy can be told from
// the empty actor a delete records.
const Guid kEditor = Guid::Parse("5b1e2d3c-4f5a-4b6c-8d7e-9f0a1b2c3d4e");
const Guid kHost = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");

// Fills all five plans and the optional fields, so a column lost on the way shows in the
// comparison. The plans mix slots with a host and slots without one, which covers both forms of
// the optional Guid. Each call makes a new Id, so two visits can be stored side by side.
RidedorudureEvent Visit() {
    RidedorudureEvent e;
    e.Id = Guid::NewGuid();
    e.Type = entities::RidedorudureEventType::CircuitOverseerVisit;
    e.Name = "Visit";
    e.Description = "";
    e.Link = "https://example.org/visit";
    e.StartDate = Date(2026, 3, 10);
    e.SingleDay = false;
    e.StartTime = TimeOfDay(19, 0);
    e.EndDate = Date(2026, 3, 15);
    e.EndTime = TimeOfDay(12, 30);
    e.ServiceGroupId = Guid::NewGuid();
    e.CircuitOverseerName = "Overseer";
    e.CircuitOverseerSpouseName = "Spouse";
    e.ServiceTalkTitle = "Service talk";
    e.PublicTalkTitle = "Public talk";
    e.ConcludingTalkTitle = "Concluding talk";
    e.FieldServicePlan = {CoFieldServiceSlot(DayOfWeek::Wednesday, TimeOfDay(9, 30), kHost, false),
                          CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 30), std::nullopt, true)};
    e.LunchPlan = {CoLunchSlot(DayOfWeek::Thursday, kHost), CoLunchSlot(DayOfWeek::Friday, std::nullopt)};
    e.OutreachPlan = {CoOutreachSlot(DayOfWeek::Tuesday, TimeOfDay(15, 0), entities::CoOutreachWith::Spouse,
                                     entities::CoOutreachType::Targeted, kHost, Guid::NewGuid())};
    e.PioneerMeeting = CoPioneerMeetingSlot(DayOfWeek::Saturday, TimeOfDay(11, 0), std::nullopt, true);
    e.EldersMeeting = CoEldersMeetingSlot(DayOfWeek::Tuesday, TimeOfDay(20, 0), kHost, false);
    // The seven-digit fraction and the non-zero last argument make a round trip that rounds the
    // time or drops that argument visible.
    e.UpdatedAt = Instant(Date(2026, 3, 1), TimeOfDay(8, 15, 30, 1234567), 60);
    e.UpdatedBy = kEditor;
    return e;
}

// Latitude and Longitude hold text that is no plain decimal number, so the round trip also shows
// that they are kept as given. Number stays unset here for a test to fill. The new Id on each call
// makes a second profile a different one even under the same code.
RidedorudureProfile Profile(const char* code = "042-907-310") {
    RidedorudureProfile p;
    p.Id = Guid::NewGuid();
    p.Code = code;
    p.Name = "North";
    p.KingdomHallAddress = "1 Hall Street";
    p.Latitude = "51,5074";
    p.Longitude = "west";
    p.MeetingPassword = "secret";
    p.RequireAssignmentConfirmations = true;
    p.UpdatedAt = Instant(Date(2026, 2, 2), TimeOfDay(7, 0), -300);
    p.UpdatedBy = kEditor;
    return p;
}

using EventsStoreTest = FieldServiceStoreTest;

// Finding nothing is a normal result, not an error: the list is empty and the profile is nullopt.
TEST_F(EventsStoreTest, EmptyStoreHasNoEventsAndNoProfile) {
    EXPECT_TRUE(repo.Events().GetAllRidedorudureEvents({}).empty());
    EXPECT_EQ(repo.Profile().GetRidedorudureProfile({}), std::nullopt);
}

TEST_F(EventsStoreTest, VisitRoundTripsWithItsFivePlansAndIsStamped) {
    RidedorudureEvent visit = Visit();
    repo.Events().SaveRidedorudureEvent(visit, {});
    auto events = repo.Events().GetAllRidedorudureEvents({});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Fields(events[0]), Fields(visit));

    // The actor is the event's own UpdatedBy. Keep r: its clock value is the baseline for the
    // second save below.
    auto r = RecordsOf("RidedorudureEvent", visit.Id.ToString());
    EXPECT_EQ(r.State, 1);
    EXPECT_EQ(r.Outbox, "Upsert");
    EXPECT_EQ(r.Actor, kEditor.ToString());

    // A second save replaces the row and stamps again with a later clock value.
    visit.Name = "Visit, moved";
    // Going from two slots to none catches a save that would leave the old plan in place when the
    // new list is empty.
    visit.FieldServicePlan.clear();
    repo.Events().SaveRidedorudureEvent(visit, {});
    events = repo.Events().GetAllRidedorudureEvents({});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Fields(events[0]), Fields(visit));
    EXPECT_GT(RecordsOf("RidedorudureEvent", visit.Id.ToString()).Hlc, r.Hlc);
}

// A list without slots goes in as NULL and comes out as an empty list. SingleDay is not set here,
// so the expected 1 is the entity's default.
TEST_F(EventsStoreTest, EventWithoutPlansStoresNullsAndReadsBackEmpty) {
    RidedorudureEvent e;
    e.Id = Guid::NewGuid();
    e.Name = "Memorial";
    e.StartDate = Date(2026, 4, 2);
    repo.Events().SaveRidedorudureEvent(e, {});
    // The table holds one row, so a count of 1 means that this row meets every condition at once;
    // a single column with another value makes it 0.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "RidedorudureEvent" WHERE "FieldServicePlan" IS NULL AND )"
                    R"("LunchPlan" IS NULL AND "OutreachPlan" IS NULL AND "PioneerMeeting" IS NULL AND )"
                    R"("EldersMeeting" IS NULL AND "StartTime" IS NULL AND "EndDate" IS NULL AND )"
                    R"("ServiceGroupId" IS NULL AND "SingleDay" = 1)"),
              1);
    auto events = repo.Events().GetAllRidedorudureEvents({});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Fields(events[0]), Fields(e));
    // A List can be null as well as empty, and callers get the empty kind even though the column
    // is NULL.
    EXPECT_FALSE(events[0].FieldServicePlan.IsNull());
}

// Damage in an optional column costs only that value: the event is still read, and the plans that
// were not touched come back whole.
TEST_F(EventsStoreTest, MalformedStoredTextsLeaveTheRestOfTheEvent) {
    RidedorudureEvent visit = Visit();
    repo.Events().SaveRidedorudureEvent(visit, {});
    // Plan lines hold day, time, host and flag, split by tabs. "Wednesday" is not a day number and
    // "later" is not a time, so both lines are dropped, as are the blank ones. The line with 6,
    // 09:30, no host and 1 reads as Saturday 9:30 without a host and with the flag true, which is
    // the visit's second slot.
    Exec(R"(UPDATE "RidedorudureEvent" SET "FieldServicePlan" = @Plan, "PioneerMeeting" = 'x', )"
         R"("LunchPlan" = '   ', "StartTime" = 'soon', "SingleDay" = 2, "Type" = 42)",
         {{"@Plan", "Wednesday\t09:30\n3\tlater\n6\t09:30:00.0000000\t\t1\n\n"}});
    auto events = repo.Events().GetAllRidedorudureEvents({});
    ASSERT_EQ(events.size(), 1u);
    const RidedorudureEvent& e = events[0];
    EXPECT_EQ(e.FieldServicePlan, List<CoFieldServiceSlot>({visit.FieldServicePlan[1]}));
    EXPECT_TRUE(e.LunchPlan.empty());
    EXPECT_EQ(e.PioneerMeeting, std::nullopt);
    EXPECT_EQ(e.StartTime, std::nullopt);
    // The stored 2 reads as true, and below the type 42 passes through as a number although no
    // check maps it to a known one.
    EXPECT_TRUE(e.SingleDay);
    EXPECT_EQ(static_cast<int>(e.Type), 42);
    EXPECT_EQ(e.OutreachPlan, visit.OutreachPlan);
    EXPECT_EQ(e.EldersMeeting, visit.EldersMeeting);
}

// StartDate has no fallback, unlike StartTime: one unreadable date makes the read throw, and the
// intact first event is not returned either.
TEST_F(EventsStoreTest, MalformedStartDateFailsTheWholeRead) {
    repo.Events().SaveRidedorudureEvent(Visit(), {});
    RidedorudureEvent second = Visit();
    repo.Events().SaveRidedorudureEvent(second, {});
    Exec(R"(UPDATE "RidedorudureEvent" SET "StartDate" = '10.03.2026' WHERE "Id" = @Id)",
         {{"@Id", second.Id.ToString()}});
    EXPECT_THROW(repo.Events().GetAllRidedorudureEvents({}), FormatError);
    EXPECT_NO_THROW(repo.Profile().GetRidedorudureProfile({}));  // the gate is free again
}

// Name is optional in the type but required by the save. Both counts are 0, so the refusal leaves
// neither a row nor an outbox entry behind.
TEST_F(EventsStoreTest, EventWithoutNameIsNeitherSavedNorStamped) {
    RidedorudureEvent e = Visit();
    e.Name = std::nullopt;
    EXPECT_THROW(repo.Events().SaveRidedorudureEvent(e, {}), InvalidOperationError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "RidedorudureEvent")"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox"), 0);
}

TEST_F(EventsStoreTest, DeleteRemovesOneEventAndLeavesATombstone) {
    RidedorudureEvent kept = Visit(), gone = Visit();
    repo.Events().SaveRidedorudureEvent(kept, {});
    repo.Events().SaveRidedorudureEvent(gone, {});
    repo.Events().DeleteRidedorudureEvent(gone.Id, {});
    auto events = repo.Events().GetAllRidedorudureEvents({});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Fields(events[0]), Fields(kept));

    // The delete swaps the sync state entry for a tombstone. The actor is the empty Guid although
    // the event was saved with kEditor.
    auto r = RecordsOf("RidedorudureEvent", gone.Id.ToString());
    EXPECT_EQ(r.State, 0);
    EXPECT_EQ(r.Tombstone, 1);
    EXPECT_EQ(r.Outbox, "Delete");
    EXPECT_EQ(r.Actor, kEmptyGuidText);  // whoever edited it last

    // The row is already gone, yet the delete is stamped again with a higher clock value.
    repo.Events().DeleteRidedorudureEvent(gone.Id, {});
    EXPECT_GT(RecordsOf("RidedorudureEvent", gone.Id.ToString()).Hlc, r.Hlc);
}

TEST_F(EventsStoreTest, ProfileRoundTripsAndStaysSingle) {
    RidedorudureProfile first = Profile();
    first.Number = "";  // empty stays empty, absent stays absent
    repo.Profile().SaveRidedorudureProfile(first, {});
    auto read = repo.Profile().GetRidedorudureProfile({});
    ASSERT_TRUE(read);
    EXPECT_EQ(Fields(*read), Fields(first));
    EXPECT_EQ(RecordsOf("RidedorudureProfile", first.Id.ToString()).Actor, kEditor.ToString());

    // A profile of another id (a restore, a received profile) takes the place of the stored one.
    RidedorudureProfile second = Profile("111-222-333");
    repo.Profile().SaveRidedorudureProfile(second, {});
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "RidedorudureProfile")"), 1);
    read = repo.Profile().GetRidedorudureProfile({});
    ASSERT_TRUE(read);
    EXPECT_EQ(Fields(*read), Fields(second));

    // As with SingleDay, a flag other than 0 and 1 reads as true, here -1.
    Exec(R"(UPDATE "RidedorudureProfile" SET "RequireAssignmentConfirmations" = -1)");
    EXPECT_TRUE(repo.Profile().GetRidedorudureProfile({})->RequireAssignmentConfirmations);
}

// Covers two ways to fail: a missing Code, refused with InvalidOperationError, and an insert
// refused by the database itself. In both the stored profile has to survive.
TEST_F(EventsStoreTest, FailedProfileSaveKeepsTheStoredProfile) {
    RidedorudureProfile stored = Profile();
    repo.Profile().SaveRidedorudureProfile(stored, {});
    const auto outboxBefore = Count("SELECT count(*) FROM sync_outbox");

    RidedorudureProfile noCode = Profile();
    noCode.Code = std::nullopt;
    EXPECT_THROW(repo.Profile().SaveRidedorudureProfile(noCode, {}), InvalidOperationError);

    // A write that fails after the other profiles were removed takes the removal back with it.
    Exec(R"(CREATE TRIGGER "refuse_profile" BEFORE INSERT ON "RidedorudureProfile" )"
         R"(BEGIN SELECT RAISE(ABORT, 'refused'); END)");
    // The new Id and code matter: were the removal kept or the new row written, the read below
    // would not match the stored profile.
    EXPECT_THROW(repo.Profile().SaveRidedorudureProfile(Profile("555-555-555"), {}), DatabaseError);
    Exec(R"(DROP TRIGGER "refuse_profile")");

    auto read = repo.Profile().GetRidedorudureProfile({});
    ASSERT_TRUE(read);
    EXPECT_EQ(Fields(*read), Fields(stored));
    // An unchanged count shows that neither failed save left an outbox entry.
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox"), outboxBefore);
}

}  // namespace
}  // namespace tavrel::core::storage

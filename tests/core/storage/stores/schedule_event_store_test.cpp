// Schedule events with their slots as one change document, on a real encrypted database.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"
#include "support/numbered_ids.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::AssignmentSlot;
using entities::AssignmentSlotStatus;
using entities::EventType;
using entities::ScheduleEvent;

using tavrel::test::IdN;

// Treats a schedule event and its slots as one document: slots have rows of their own, but their
// changes are stamped on the event that owns them. Tests save or delete through store(), then
// compare the stored slots, the outbox payload and the event's clock value in sync_state. A
// greater clock value means the event was stamped again, and an equal one means it was not. Slots
// of an event that is not stored, and deletes of unknown ids, mark the limits of that rule.
class ScheduleEventStoreTest : public test::RepositoryFixture {
protected:
    IScheduleEventStore& store() { return repo.ScheduleEvents(); }

    // Slot ids start at 1000, so slot 1 has id 1001 and cannot clash with the low event ids.
    // Person, notes and template stay unset, which the test for absent values relies on.
    static AssignmentSlot Slot(const Guid& eventId, int n) {
        AssignmentSlot s;
        s.Id = IdN(1000 + n);
        s.ScheduleEventId = eventId;
        s.DutyTypeId = IdN(500);
        s.Status = AssignmentSlotStatus::Published;
        return s;
    }
    // The actor 77 and the +01:00 instant are distinctive, so the slot-save test can recognise
    // them when the event is stamped again.
    static ScheduleEvent Event(int n, Date date) {
        ScheduleEvent e;
        e.Id = IdN(n);
        e.Date = date;
        e.EventType = EventType::Weekend;
        e.UpdatedAt = ParseInstant("2024-03-01T08:00:00.0000000+01:00");
        e.UpdatedBy = IdN(77);
        return e;
    }
    // The payload is cast to text so that tests can search it for ids. Tests that use it keep a
    // single event in the outbox, so a match can come from no other event.
    std::string Payload() {
        return Rows(
            R"(SELECT CAST("Payload" AS TEXT) FROM "sync_outbox" WHERE "EntityType" = 'ScheduleEvent')");
    }
    std::int64_t Hlc(std::string_view table, std::string_view type, std::string_view id) {
        return Count(
            fmt::format(R"(SELECT "HlcTimestamp" FROM "{}" WHERE "EntityType" = '{}' AND "EntityId" = '{}')",
                        table, type, id));
    }
};

TEST_F(ScheduleEventStoreTest, SavingSlotsABOverStoredACDropsCWithoutATombstoneAndStampsOnceWithAB) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9));
    AssignmentSlot a = Slot(e.Id, 1), b = Slot(e.Id, 2), c = Slot(e.Id, 3);
    e.Slots = {a, c};
    store().SaveScheduleEvent(e);

    a.Notes = "bring keys";
    // The stored slots are a and c, and the new list is a and b. One save therefore has to update
    // a, insert b and remove c.
    e.Slots = {a, b};
    store().SaveScheduleEvent(e);

    auto found = store().FindScheduleEvent(e.Id);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->Slots.size(), 2u);
    EXPECT_EQ(found->Slots[0].Id, a.Id);
    EXPECT_EQ(found->Slots[0].Notes, "bring keys");
    EXPECT_EQ(found->Slots[1].Id, b.Id);
    // The removal of c leaves no tombstone. It is carried by the event payload, which lists a and
    // b and no longer mentions c.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), 0);
    // The second save replaces the outbox entry of the first, so the payload checked below is the
    // latest state of the event.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox")"), 1);
    const std::string payload = Payload();
    EXPECT_NE(payload.find(ToText(a.Id)), std::string::npos);
    EXPECT_NE(payload.find(ToText(b.Id)), std::string::npos);
    EXPECT_EQ(payload.find(ToText(c.Id)), std::string::npos);
}

TEST_F(ScheduleEventStoreTest, AnEmptySlotListDeletesEveryStoredSlotAndOtherEventsKeepTheirs) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9)), other = Event(2, Date(2024, 3, 9));
    e.Slots = {Slot(e.Id, 1), Slot(e.Id, 2)};
    other.Slots = {Slot(other.Id, 3)};
    store().SaveScheduleEvent(e);
    store().SaveScheduleEvent(other);
    // With no slot left to keep, the save must still remove both stored ones, yet stay bound to
    // this event: the slot of event 2 has to survive.
    e.Slots.clear();
    store().SaveScheduleEvent(e);
    EXPECT_TRUE(store().FindScheduleEvent(e.Id)->Slots.empty());
    EXPECT_EQ(store().FindScheduleEvent(other.Id)->Slots.size(), 1u);
}

TEST_F(ScheduleEventStoreTest, TwelveHundredSlotsSaveAndPruneBeyondTheParameterLimit) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9));
    // Older SQLite builds allow 999 bound parameters in a statement by default. With 1200 slots, a
    // statement that bound one parameter for each slot id would go over that.
    for (int i = 0; i < 1200; ++i) e.Slots.push_back(Slot(e.Id, i));
    store().SaveScheduleEvent(e);
    EXPECT_EQ(store().FindScheduleEvent(e.Id)->Slots.size(), 1200u);

    // Keep 1,100 of them and add one: 100 go.
    e.Slots.erase(e.Slots.begin() + 500, e.Slots.begin() + 600);
    e.Slots.push_back(Slot(e.Id, 5000));
    store().SaveScheduleEvent(e);
    const auto found = store().FindScheduleEvent(e.Id);
    ASSERT_EQ(found->Slots.size(), 1101u);
    EXPECT_EQ(
        Count(fmt::format(R"(SELECT count(*) FROM "AssignmentSlot" WHERE "Id" = '{}')", ToText(IdN(1550)))),
        0);
    // Slot 5000 has id 1000 + 5000 = 6000. It is both the highest id and the last one added, and
    // it is read back last.
    EXPECT_EQ(found->Slots.back().Id, IdN(6000));
}

TEST_F(ScheduleEventStoreTest, ASlotSaveRestampsTheEventWithItsStoredUpdatedByAndUpdatedAt) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9));
    AssignmentSlot s = Slot(e.Id, 1);
    e.Slots = {s};
    store().SaveScheduleEvent(e);
    const std::int64_t first = Hlc("sync_state", "ScheduleEvent", ToText(e.Id));

    // Here s is a separate copy from the one in e.Slots, so the event object stays as it was and
    // the change reaches the database through the slot save alone.
    s.AssignedPersonId = IdN(42);
    s.Status = AssignmentSlotStatus::Settled;
    store().SaveAssignmentSlot(s);

    EXPECT_GT(Hlc("sync_state", "ScheduleEvent", ToText(e.Id)), first);
    // A slot carries no actor of its own, so the new stamp takes 77 from the stored event. The
    // event row also keeps its UpdatedAt, which means that the clock value, not the date, shows
    // that something changed.
    EXPECT_EQ(Rows(R"(SELECT "UpdatedBy" FROM "sync_outbox")"), ToText(IdN(77)) + "\n");
    EXPECT_EQ(Rows(R"(SELECT "UpdatedAt", "UpdatedBy" FROM "ScheduleEvent")"),
              "2024-03-01T08:00:00.0000000+01:00 | " + ToText(IdN(77)) + "\n");
    const std::string payload = Payload();
    // The payload is built again from what is stored: it holds the newly assigned person 42
    // together with the old event date.
    EXPECT_NE(payload.find(ToText(IdN(42))), std::string::npos);
    EXPECT_NE(payload.find("2024-03-01T08:00:00"), std::string::npos);
}

TEST_F(ScheduleEventStoreTest, ASlotOfAnEventThatIsNotStoredIsWrittenWithoutAStamp) {
    // Event 9 does not exist, so there is no document to stamp. The slot row is kept all the same.
    store().SaveAssignmentSlot(Slot(IdN(9), 1));
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "AssignmentSlot")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox")"), 0);
}

TEST_F(ScheduleEventStoreTest, ASlotDeleteRestampsItsEventAndAnUnknownSlotStampsNothing) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9));
    e.Slots = {Slot(e.Id, 1), Slot(e.Id, 2)};
    store().SaveScheduleEvent(e);
    const std::int64_t first = Hlc("sync_state", "ScheduleEvent", ToText(e.Id));

    // No slot has id 999, so no owning event can be found and the clock value must stay exactly as
    // it was.
    store().DeleteAssignmentSlot(IdN(999));
    EXPECT_EQ(Hlc("sync_state", "ScheduleEvent", ToText(e.Id)), first);

    // Id 1001 is the first of the two slots. After the delete the event is stamped with a payload
    // that no longer names it.
    store().DeleteAssignmentSlot(IdN(1001));
    EXPECT_GT(Hlc("sync_state", "ScheduleEvent", ToText(e.Id)), first);
    EXPECT_EQ(Payload().find(ToText(IdN(1001))), std::string::npos);
    EXPECT_EQ(store().FindScheduleEvent(e.Id)->Slots.size(), 1u);
}

TEST_F(ScheduleEventStoreTest, ASlotWhoseStoredEventIdIsNoGuidFailsBeforeAnythingIsDeleted) {
    // The id has to match the text of IdN(1001), or the delete would find no row and nothing would
    // throw. The delete needs the owning event's id for the stamp, and it parses that id before it
    // removes the row.
    Exec(R"(INSERT INTO "AssignmentSlot" ("Id", "ScheduleEventId", "DutyTypeId", "Status") )"
         R"(VALUES ('00000000-0000-4000-8000-000000001001', 'not-a-guid', 'x', 0))");
    EXPECT_THROW(store().DeleteAssignmentSlot(IdN(1001)), FormatError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "AssignmentSlot")"), 1);
}

TEST_F(ScheduleEventStoreTest, TheRangeIncludesBothEndsAndSlotsComeWithEachEvent) {
    // The five events fall on 1 to 5 March, so the range from 2 to 4 March must return three, in
    // date order, each with its own slot.
    for (int d = 1; d <= 5; ++d) {
        ScheduleEvent e = Event(d, Date(2024, 3, d));
        e.Slots = {Slot(e.Id, d)};
        store().SaveScheduleEvent(e);
    }
    auto events = store().GetScheduleEventsInRange(Date(2024, 3, 2), Date(2024, 3, 4));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.front().Date, Date(2024, 3, 2));
    EXPECT_EQ(events.back().Date, Date(2024, 3, 4));
    for (const auto& e : events) ASSERT_EQ(e.Slots.size(), 1u);
    // The extreme dates are accepted as bounds, which gives callers a way to ask for all events.
    EXPECT_EQ(store().GetScheduleEventsInRange(Date::MinValue(), Date::MaxValue()).size(), 5u);
    // A range whose start lies after its end gives an empty list and no error.
    EXPECT_TRUE(store().GetScheduleEventsInRange(Date(2024, 3, 4), Date(2024, 3, 2)).empty());
}

TEST_F(ScheduleEventStoreTest, AbsentSlotValuesStoreNullAndReadBackAbsent) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9));
    e.Slots = {Slot(e.Id, 1)};
    store().SaveScheduleEvent(e);
    EXPECT_EQ(Rows(R"(SELECT "AssignedPersonId", "Notes", "SlotTemplateId" FROM "AssignmentSlot")"),
              "NULL | NULL | NULL\n");
    // The slot is copied out because the event returned by the call does not outlive this
    // statement.
    const AssignmentSlot read = store().FindScheduleEvent(e.Id)->Slots[0];
    EXPECT_FALSE(read.AssignedPersonId);
    EXPECT_FALSE(read.Notes);
    EXPECT_FALSE(read.SlotTemplateId);
}

TEST_F(ScheduleEventStoreTest, AnEventDeleteRemovesItsSlotsAndTombstonesTheEventAlone) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9));
    e.Slots = {Slot(e.Id, 1), Slot(e.Id, 2), Slot(e.Id, 3)};
    store().SaveScheduleEvent(e);
    store().DeleteScheduleEvent(e.Id);
    // Event 404 was never stored but gets a tombstone as well, so the ordered list below has two
    // lines. The three slots of the first event add none.
    store().DeleteScheduleEvent(IdN(404));

    EXPECT_FALSE(store().FindScheduleEvent(e.Id));
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "AssignmentSlot")"), 0);
    EXPECT_EQ(
        Rows(R"(SELECT "EntityType", "EntityId", "DeletedBy" FROM "sync_tombstone" ORDER BY "HlcTimestamp")"),
        "ScheduleEvent | " + ToText(e.Id) + " | " + ToText(Guid()) + "\nScheduleEvent | " + ToText(IdN(404)) +
            " | " + ToText(Guid()) + "\n");
    // The delete also removes the sync_state row that the save had made, which leaves the
    // tombstone as the event's remaining clock record there.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_state")"), 0);
}

TEST_F(ScheduleEventStoreTest, SuppressedDeletesRemoveRowsAndDrawNoClockValue) {
    ScheduleEvent e = Event(1, Date(2024, 3, 9));
    e.Slots = {Slot(e.Id, 1)};
    store().SaveScheduleEvent(e);
    const std::int64_t clock = repo.Db().Hlc().Current();
    {
        // A slot delete would normally stamp its event again. While this object lives, neither
        // that stamp nor the tombstone of the event delete is made, so the clock stays at the
        // value read before.
        auto suppression = repo.Changes().SuppressSyncStamping();
        store().DeleteAssignmentSlot(IdN(1001));
        store().DeleteScheduleEvent(e.Id);
    }
    EXPECT_EQ(repo.Db().Hlc().Current(), clock);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "ScheduleEvent")"), 0);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), 0);
}

}  // namespace
}  // namespace tavrel::core::storage

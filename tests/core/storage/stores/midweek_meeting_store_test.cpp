// The midweek programme store on a real encrypted database: the meeting row and its parts as one unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/changes/sync_json.h"
#include "core/common/errors.h"
#include "meetings_store_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::LifeAndMinistryMeeting;
using entities::LifeAndMinistryPart;
using entities::MeetingSection;

// Checks that a week's meeting and its parts are stored, read and replaced as one unit with one
// change record under the week date. Part and Meeting build the input, while StoredParts and
// Stored read the tables directly, so leftovers that the store would not return still show up. The
// failure tests take snapshots of the rows and the change records first and compare them
// afterwards. Saves are all or nothing; deletes run in steps that commit separately, and the tests
// pin down both.
const Date kWeek(2026, 3, 9);

class MidweekMeetingStoreTest : public test::MeetingsStoreTest {
protected:
    IMidweekMeetingStore& store = repo.MidweekMeetings();

    // WeekStart is kWeek even for parts given to another week's meeting, which works because the
    // store files parts under the week of their meeting.
    static LifeAndMinistryPart Part(int id, int ordinal, std::string title) {
        LifeAndMinistryPart p;
        p.Id = G(id);
        p.WeekStart = kWeek;
        p.Ordinal = ordinal;
        p.Section = MeetingSection::Ministry;
        p.Title = std::move(title);
        return p;
    }
    static LifeAndMinistryMeeting Meeting(Date week, std::vector<LifeAndMinistryPart> parts = {}) {
        LifeAndMinistryMeeting m;
        m.WeekStart = week;
        m.WeekLabel = "March 9-15";
        m.UpdatedAt = At(1);
        m.UpdatedBy = G(77);
        m.Parts = std::move(parts);
        return m;
    }
    // Sorted by rowid, so the text shows the order in which the parts were inserted and not their
    // Ordinal.
    std::string StoredParts(Date week) {
        return Rows(R"(SELECT "Id", "Ordinal", "Title" FROM "LifeAndMinistryPart" WHERE "WeekStart" = ')" +
                    week.ToIsoString() + "' ORDER BY rowid");
    }
    std::string Stored() {
        return Rows(R"(SELECT * FROM "LifeAndMinistryMeeting" ORDER BY 1)") +
               Rows(R"(SELECT * FROM "LifeAndMinistryPart" ORDER BY rowid)");
    }
};

TEST_F(MidweekMeetingStoreTest, SaveAndFindRoundTripEveryValue) {
    LifeAndMinistryMeeting m = Meeting(kWeek);
    m.BibleReading = "";
    m.OpeningSong = 12;
    m.ClosingSong = 0;
    m.ChairmanId = G(1);
    m.ClosingPrayerId = G(3);
    m.ChairmanNote = "note";
    m.OpeningPrayerNote = "";
    m.IsDraft = true;
    // The ordinals 5, 1 and 3 are out of order on purpose for the checks at the end: parts come
    // back in list order, not sorted by Ordinal.
    LifeAndMinistryPart full = Part(10, 5, "Talk");
    full.Section = MeetingSection::Living;
    full.Number = 7;
    full.PartType = "";
    full.Minutes = 15;
    full.AssigneeId = G(4);
    full.AssistantId = G(5);
    full.AssigneeNote = "a";
    full.AssistantNote = "";
    LifeAndMinistryPart bare = Part(11, 1, "");
    bare.PartType = std::nullopt;  // stored as NULL, read back as the empty text
    // Not one of the named sections; the number has to pass through the store unchecked.
    bare.Section = static_cast<MeetingSection>(9);
    LifeAndMinistryPart elsewhere = Part(12, 3, "Reading");
    elsewhere.WeekStart = Date(2020, 1, 6);  // stored under the meeting's week all the same
    m.Parts = {full, bare, elsewhere};
    store.SaveLifeAndMinistryMeeting(m);

    EXPECT_EQ(Count(R"(SELECT count(*) FROM "LifeAndMinistryPart" WHERE "PartType" IS NULL)"), 1);
    EXPECT_EQ(Count(R"(SELECT "IsDraft" FROM "LifeAndMinistryMeeting")"), 1);
    auto found = store.FindLifeAndMinistryMeeting(kWeek);
    ASSERT_TRUE(found);
    // The result equals the input except in two places: the absent part type of the second part
    // reads back as empty text, and the third part takes the week of the meeting.
    LifeAndMinistryMeeting want = m;
    want.Parts[1].PartType = "";
    want.Parts[2].WeekStart = kWeek;
    // Comparing the serialized text covers many members at once and prints readable text when they
    // differ.
    EXPECT_EQ(changes::SyncJson::SerializeObject(*found), changes::SyncJson::SerializeObject(want));
    ASSERT_EQ(found->Parts.size(), 3u);
    EXPECT_EQ(found->Parts[0].Ordinal, 5);
    EXPECT_EQ(found->Parts[1].Ordinal, 1);
    EXPECT_EQ(found->Parts[2].Ordinal, 3);
}

TEST_F(MidweekMeetingStoreTest, ASaveReplacesTheWeeksPartsAndNoOtherWeeks) {
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek, {Part(1, 0, "A"), Part(2, 1, "B"), Part(3, 2, "C")}));
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek.AddDays(7), {Part(9, 0, "Next")}));

    // Part 2 is dropped, part 4 is new and part 3 moves from ordinal 2 to 1. Reusing ids 1 and 3
    // works because the old parts of the week do not stay beside the new ones.
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek, {Part(1, 0, "A"), Part(3, 1, "C"), Part(4, 2, "D")}));
    EXPECT_EQ(StoredParts(kWeek), "00000000-0000-0000-0000-000000000001 | 0 | A\n"
                                  "00000000-0000-0000-0000-000000000003 | 1 | C\n"
                                  "00000000-0000-0000-0000-000000000004 | 2 | D\n");
    // An empty list removes the week's parts but keeps its meeting row, so the count of meetings
    // stays at 2.
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek));
    EXPECT_EQ(StoredParts(kWeek), "");
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "LifeAndMinistryMeeting")"), 2);
    EXPECT_EQ(StoredParts(kWeek.AddDays(7)), "00000000-0000-0000-0000-000000000009 | 0 | Next\n");
}

TEST_F(MidweekMeetingStoreTest, FindReadsPartsOnlyOfAStoredMeeting) {
    // A part without a meeting row. Find must report the week as absent instead of building a
    // meeting from it.
    Exec(R"(INSERT INTO "LifeAndMinistryPart" ("Id", "WeekStart", "Title") VALUES ('x', '2026-03-09', 'Orphan'))");
    EXPECT_FALSE(store.FindLifeAndMinistryMeeting(kWeek));
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek.AddDays(7)));
    auto found = store.FindLifeAndMinistryMeeting(kWeek.AddDays(7));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->Parts.empty());
}

TEST_F(MidweekMeetingStoreTest, RangeReadIncludesBothBoundsWithEachWeeksOwnParts) {
    const Date first(2026, 3, 2), last(2026, 3, 16);
    // Part ids come from the day of the month, so 2 March gets 20 and 21 and 16 March gets 160 and
    // 161. They have to differ between weeks, because an id already used by another week is
    // refused.
    for (Date d : {first.AddDays(-1), first, Date(2026, 3, 9), last, last.AddDays(1)})
        store.SaveLifeAndMinistryMeeting(
            Meeting(d, {Part(d.Day() * 10, 0, "P" + std::to_string(d.Day())), Part(d.Day() * 10 + 1, 1, "Q")}));

    struct Case {
        Date from, to;
        std::vector<int> days;
    };
    // The days of the month are enough to identify the weeks, since the five dates all lie in
    // March: 1 and 17 fall just outside the first range, 2 and 16 on its bounds.
    for (const Case& c : std::vector<Case>{{first, last, {2, 9, 16}},
                                           {first, first, {2}},
                                           {last, first, {}},
                                           {Date(1, 1, 1), Date(9999, 12, 31), {1, 2, 9, 16, 17}}}) {
        auto meetings = store.GetLifeAndMinistryMeetingsInRange(c.from, c.to);
        std::vector<int> days;
        for (const auto& m : meetings) {
            days.push_back(m.WeekStart.Day());
            ASSERT_EQ(m.Parts.size(), 2u);
            EXPECT_EQ(m.Parts[0].Title, "P" + std::to_string(m.WeekStart.Day()));
            // Catches a range read that hands parts to the wrong meeting.
            for (const auto& p : m.Parts) EXPECT_EQ(p.WeekStart, m.WeekStart);
        }
        EXPECT_EQ(days, c.days) << c.from.ToIsoString() << " to " << c.to.ToIsoString();
    }
}

TEST_F(MidweekMeetingStoreTest, TheChangeRecordCarriesTheWholeMeetingUnderTheWeekDate) {
    LifeAndMinistryMeeting m = Meeting(kWeek, {Part(1, 0, "A"), Part(2, 1, "B")});
    m.UpdatedBy = Guid();
    store.SaveLifeAndMinistryMeeting(m);
    EXPECT_EQ(KeyState("LifeAndMinistryMeeting", "2026-03-09"), std::string("state / Upsert | ") + kEmpty.data() + "\n");
    auto payload = changes::SyncJson::SerializeObject(m);
    // The outbox payload is the serialized meeting, parts included, so it must match the text of
    // the entity that was passed in.
    EXPECT_EQ(Rows(R"(SELECT "Payload" FROM "sync_outbox")"), std::string(payload.begin(), payload.end()) + "\n");
    EXPECT_EQ(ChangeCount(), 2);  // the sync state and the outbox entry: the parts have none of their own
}

// Each case fails at the second part, when the save has already begun to replace the week. The old
// parts, the old label and the old clock values must still be there afterwards.
TEST_F(MidweekMeetingStoreTest, AFailingPartLeavesTheWeekAndItsChangeRecordsAsTheyWere) {
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek, {Part(1, 0, "Old A"), Part(2, 1, "Old B")}));
    const std::string rows = Stored(), changes = ChangeRecords();

    struct Case {
        std::string name;
        std::string trigger;  // empty: no trigger
        LifeAndMinistryPart second;
    };
    LifeAndMinistryPart untitled = Part(4, 1, "");
    untitled.Title = std::nullopt;
    for (const Case& c : std::vector<Case>{
             {"trigger on the second insert", R"(INSERT ON "LifeAndMinistryPart")", Part(4, 1, "New B")},
             {"a part without a title", "", untitled},
             {"a part id twice", "", Part(3, 1, "Same id")}}) {
        // Only the row with ordinal 1 trips the trigger, so the first new part is inserted before
        // the failure and has to be rolled back.
        if (!c.trigger.empty()) FailOn(c.trigger, R"(NEW."Ordinal" = 1)");
        LifeAndMinistryMeeting next = Meeting(kWeek, {Part(3, 0, "New A"), c.second});
        // Label and actor differ from the stored ones, so an update of the meeting row that
        // outlived the failure would show in Stored.
        next.WeekLabel = "changed";
        next.UpdatedBy = G(78);
        EXPECT_THROW(store.SaveLifeAndMinistryMeeting(next), DatabaseError) << c.name;
        EXPECT_EQ(Stored(), rows) << c.name;
        EXPECT_EQ(ChangeRecords(), changes) << c.name;
        // The trigger would otherwise stay for the next case; IF EXISTS covers the cases that
        // create none.
        Exec("DROP TRIGGER IF EXISTS fault;");
    }
}

// A null list is not an empty one: an empty list clears the week's parts, a null list is an
// argument error that leaves the database untouched.
TEST_F(MidweekMeetingStoreTest, ANullPartListIsRefusedBeforeAnythingIsWritten) {
    LifeAndMinistryMeeting m = Meeting(kWeek);
    m.Parts = List<LifeAndMinistryPart>::Null();
    EXPECT_THROW(store.SaveLifeAndMinistryMeeting(m), ArgumentError);
    EXPECT_EQ(Stored(), "");
    EXPECT_EQ(ChangeCount(), 0);
}

TEST_F(MidweekMeetingStoreTest, PartIdsOfAnotherWeekAreRefusedNotMoved) {
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek, {Part(1, 0, "A")}));
    const std::string rows = Stored();
    // Part 1 belongs to kWeek. The save fails as a whole, so the following week does not get a
    // meeting row either.
    EXPECT_THROW(store.SaveLifeAndMinistryMeeting(Meeting(kWeek.AddDays(7), {Part(1, 0, "A")})), DatabaseError);
    EXPECT_EQ(Stored(), rows);
}

TEST_F(MidweekMeetingStoreTest, DeleteRemovesTheWeekAndTombstonesItAlsoWhenNothingWasStored) {
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek, {Part(1, 0, "A"), Part(2, 1, "B"), Part(3, 2, "C")}));
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek.AddDays(-7), {Part(4, 0, "Before")}));
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek.AddDays(7), {Part(5, 0, "After")}));

    store.DeleteLifeAndMinistryMeeting(kWeek);
    EXPECT_FALSE(store.FindLifeAndMinistryMeeting(kWeek));
    EXPECT_EQ(StoredParts(kWeek), "");
    EXPECT_EQ(KeyState("LifeAndMinistryMeeting", "2026-03-09"),
              std::string("tombstone by ") + kEmpty.data() + "\n / Delete | " + kEmpty.data() + "\n");
    // The neighbouring weeks, 2 and 16 March, are untouched.
    EXPECT_EQ(store.GetLifeAndMinistryMeetingsInRange(Date(1, 1, 1), Date(9999, 12, 31)).size(), 2u);

    // A week with a stray part and no meeting row: the delete still clears the part and writes a
    // tombstone for the week.
    Exec(R"(INSERT INTO "LifeAndMinistryPart" ("Id", "WeekStart", "Title") VALUES ('x', '2027-01-04', 'Orphan'))");
    store.DeleteLifeAndMinistryMeeting(Date(2027, 1, 4));
    EXPECT_EQ(StoredParts(Date(2027, 1, 4)), "");
    EXPECT_EQ(KeyState("LifeAndMinistryMeeting", "2027-01-04"),
              std::string("tombstone by ") + kEmpty.data() + "\n / Delete | " + kEmpty.data() + "\n");

    // A new save turns the tombstone back into a state, now with the actor 77 that Meeting sets.
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek));
    EXPECT_EQ(KeyState("LifeAndMinistryMeeting", "2026-03-09"),
              std::string("state / Upsert | 00000000-0000-0000-0000-000000000077\n"));
}

// Shows the order of the delete: first the parts, then the meeting row, then the change record. A
// failure at one step keeps the steps before it and skips those after it.
TEST_F(MidweekMeetingStoreTest, DeleteStepsCommitOnTheirOwnAndACancelledCallDoesNothing) {
    store.SaveLifeAndMinistryMeeting(Meeting(kWeek, {Part(1, 0, "A")}));
    const std::string rows = Stored(), changes = ChangeRecords();
    std::stop_source cancelled;
    cancelled.request_stop();
    // The stop is requested before the call, so the delete throws without removing even the parts.
    EXPECT_THROW(store.DeleteLifeAndMinistryMeeting(kWeek, cancelled.get_token()), OperationCanceledError);
    EXPECT_EQ(Stored(), rows);
    EXPECT_EQ(ChangeRecords(), changes);

    // Fails the second step. The week is then still found, but without parts, and its change
    // records still describe the earlier save.
    FailOn(R"(DELETE ON "LifeAndMinistryMeeting")");
    EXPECT_THROW(store.DeleteLifeAndMinistryMeeting(kWeek), DatabaseError);
    EXPECT_EQ(StoredParts(kWeek), "");  // the parts statement had committed
    EXPECT_TRUE(store.FindLifeAndMinistryMeeting(kWeek));
    EXPECT_EQ(ChangeRecords(), changes);
}

TEST_F(MidweekMeetingStoreTest, SuppressedSavesAndDeletesWriteNoChangeRecords) {
    {
        auto suppressed = repo.Changes().SuppressSyncStamping();
        store.SaveLifeAndMinistryMeeting(Meeting(kWeek, {Part(1, 0, "A")}));
        // Deletes a week that was not stored, which would otherwise leave a tombstone, so the zero
        // count covers the delete as well as the save.
        store.DeleteLifeAndMinistryMeeting(kWeek.AddDays(7));
    }
    EXPECT_EQ(StoredParts(kWeek), "00000000-0000-0000-0000-000000000001 | 0 | A\n");
    EXPECT_EQ(ChangeCount(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage

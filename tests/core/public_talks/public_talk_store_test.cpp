// The public-talk families: outlines, external ridedorudures, speakers and weekend meetings.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/common/errors.h"
#include "core/storage/change_log/change_log.h"
#include "core/storage/stores/communication_fixture.h"
#include "core/storage/stores/public_talk_meeting_store.h"
#include "core/storage/stores/public_talk_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::ExternalRidedorudure;
using entities::MealHostRequestStatus;
using entities::PublicTalkMeeting;
using entities::PublicTalkOutline;
using entities::RidedorudurePrivilege;
using entities::Speaker;

const Guid kActor = Guid::Parse("99999999-8888-7777-6666-555555555555");
const Guid kA = Guid::Parse("0a0a0a0a-0000-0000-0000-000000000001");
const Guid kB = Guid::Parse("0b0b0b0b-0000-0000-0000-000000000002");

class PublicTalkStoreTest : public CommunicationTest {
protected:
    IPublicTalkStore& talks() { return repo.PublicTalks(); }
    IPublicTalkMeetingStore& meetings() { return repo.PublicTalkMeetings(); }

    // Name is filled in because saving a speaker without one throws. The optional columns stay
    // unset, so a test sets just the ones it is about.
    static Speaker MinimalSpeaker(const Guid& id) {
        Speaker s;
        s.Id = id;
        s.Name = "Brother Visitor";
        s.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        s.UpdatedBy = kActor;
        return s;
    }
    // The date is the key, so saving two of these with one date leaves a single row. No text is
    // needed for a meeting to be saved.
    static PublicTalkMeeting MinimalMeeting(Date date) {
        PublicTalkMeeting m;
        m.Date = date;
        m.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        m.UpdatedBy = kActor;
        return m;
    }
};

TEST_F(PublicTalkStoreTest, OutlinesAndRidedoruduresRoundTripAndStampTheirActor) {
    PublicTalkOutline outline;
    outline.Id = kA;
    // A negative number and an empty title are stored as given. Empty is not the same as missing
    // here: an outline whose title is unset is refused.
    outline.Number = -4;
    outline.Title = "";
    outline.IsActive = false;
    // UpdatedBy stays at its default on purpose, which the check of the recorded actor below
    // relies on.
    outline.UpdatedAt = At("0001-01-01T00:00:00.0000000+00:00");
    ExternalRidedorudure ridedorudure;
    ridedorudure.Id = kB;
    ridedorudure.Name = "Northside";
    ridedorudure.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
    ridedorudure.UpdatedBy = kActor;
    EXPECT_TRUE(talks().GetAllPublicTalkOutlines().empty());
    talks().SavePublicTalkOutline(outline);
    talks().SaveExternalRidedorudure(ridedorudure);
    auto outlines = talks().GetAllPublicTalkOutlines();
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(Members(outlines[0]), Members(outline));
    auto ridedorudures = talks().GetAllExternalRidedorudures();
    ASSERT_EQ(ridedorudures.size(), 1u);
    EXPECT_EQ(Members(ridedorudures[0]), Members(ridedorudure));
    // The change record takes its actor from the entity's UpdatedBy. The outline had none set, so
    // the text of the default id is recorded, while the other entity records kActor.
    EXPECT_EQ(RecordsOf("PublicTalkOutline", ToText(kA)).Actor, ToText(Guid()));
    EXPECT_EQ(RecordsOf("ExternalRidedorudure", ToText(kB)).Actor, ToText(kActor));
    // Columns are joined by " | ", so the empty title leaves nothing before the separator. A null
    // column would print as NULL.
    EXPECT_EQ(Rows(R"(SELECT "Title", "IsActive" FROM "PublicTalkOutline")"), " | 0\n");
}

TEST_F(PublicTalkStoreTest, SpeakersRoundTripFullAndWithOptionalsAbsent) {
    Speaker full = MinimalSpeaker(kA);
    full.RidedorudureId = kB;
    // An empty phone must come back as empty, not as absent.
    full.Phone = "";
    full.Mobile = "+44 7700 900123";
    full.Email = "visitor@example.org";
    full.TalkNumbers = "3, 17";
    // Stored as its plain integer, so 99 has to survive the round trip unchanged.
    full.Privilege = RidedorudurePrivilege(99);
    full.IsActive = false;
    Speaker minimal = MinimalSpeaker(kB);
    talks().SaveSpeaker(full);
    talks().SaveSpeaker(minimal);
    auto speakers = talks().GetAllSpeakers();
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(Members(speakers[0]), Members(full));
    EXPECT_EQ(Members(speakers[1]), Members(minimal));
    // The raw columns show what equal members alone would not: the empty phone is an empty string
    // in the table, whereas the absent optionals of the second speaker are NULL. Privilege is
    // written for both, as 0 when left at its default.
    EXPECT_EQ(Rows(R"(SELECT "RidedorudureId", "Phone", "Mobile", "Email", "TalkNumbers", "Privilege"
                      FROM "Speaker" ORDER BY rowid)"),
              ToText(kB) + " |  | +44 7700 900123 | visitor@example.org | 3, 17 | 99\nNULL | NULL | NULL | NULL | NULL | 0\n");
}

TEST_F(PublicTalkStoreTest, AnyNonZeroStoredFlagReadsTrue) {
    talks().SaveSpeaker(MinimalSpeaker(kA));
    meetings().SavePublicTalkMeeting(MinimalMeeting(Date(2024, 3, 10)));
    // The rows are changed by SQL because saving a bool cannot produce 2 or -1. Reading must test
    // for non-zero: comparing with 1 would turn both into false.
    for (int flag : {0, 1, 2, -1}) {
        // Both placeholders are {0}, so one argument fills the two statements. Neither needs a
        // WHERE clause, as each table holds one row.
        Exec(fmt::format(R"(UPDATE "Speaker" SET "IsActive" = {0}; UPDATE "PublicTalkMeeting" SET "ReminderSent" = {0})",
                         flag));
        EXPECT_EQ(talks().GetAllSpeakers().at(0).IsActive, flag != 0) << flag;
        EXPECT_EQ(meetings().FindPublicTalkMeeting(Date(2024, 3, 10))->ReminderSent, flag != 0) << flag;
    }
}

TEST_F(PublicTalkStoreTest, MissingRequiredTextWritesNothing) {
    // The title here and the name below are left unset, and the speaker's name is cleared, so each
    // entity lacks exactly its required text.
    PublicTalkOutline outline;
    outline.Id = kA;
    ExternalRidedorudure ridedorudure;
    ridedorudure.Id = kA;
    Speaker speaker = MinimalSpeaker(kA);
    speaker.Name = std::nullopt;
    EXPECT_THROW(talks().SavePublicTalkOutline(outline), InvalidOperationError);
    EXPECT_THROW(talks().SaveExternalRidedorudure(ridedorudure), InvalidOperationError);
    EXPECT_THROW(talks().SaveSpeaker(speaker), InvalidOperationError);
    // Counts cannot be negative, so a sum of zero means that all three tables are empty.
    EXPECT_EQ(Count(R"(SELECT (SELECT count(*) FROM "PublicTalkOutline") + (SELECT count(*) FROM "ExternalRidedorudure")
                              + (SELECT count(*) FROM "Speaker"))"),
              0);
    // A refused save must leave the change log untouched as well, or a record would exist for a
    // row that was not written.
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(PublicTalkStoreTest, DeletesTombstoneMissingKeysAndDoNotCascade) {
    ExternalRidedorudure ridedorudure;
    ridedorudure.Id = kB;
    ridedorudure.Name = "Northside";
    talks().SaveExternalRidedorudure(ridedorudure);
    Speaker speaker = MinimalSpeaker(kA);
    speaker.RidedorudureId = kB;
    talks().SaveSpeaker(speaker);
    // The speaker saved above still refers to this row. The delete goes through regardless, and
    // the speaker keeps the id although nothing is stored under it any more.
    talks().DeleteExternalRidedorudure(kB);
    EXPECT_TRUE(talks().GetAllExternalRidedorudures().empty());
    EXPECT_EQ(talks().GetAllSpeakers().at(0).RidedorudureId, kB);
    EXPECT_EQ(RecordsOf("ExternalRidedorudure", ToText(kB)).Operation, "Delete");
    // The three keys from here on were not saved under these entity types in this test. Deleting a
    // key without a row must still leave a tombstone, and repeating the delete must not add
    // another.
    ExpectRepeatedDeleteTombstonesOnce("PublicTalkOutline", ToText(kA), [&] { talks().DeletePublicTalkOutline(kA); });
    ExpectRepeatedDeleteTombstonesOnce("Speaker", ToText(kB), [&] { talks().DeleteSpeaker(kB); });
    ExpectRepeatedDeleteTombstonesOnce("PublicTalkMeeting", "2024-03-17",
                                       [&] { meetings().DeletePublicTalkMeeting(Date(2024, 3, 17)); });
}

// Saves a meeting with its optional fields filled, then a nearly bare one under the same date, to
// show that a save replaces the row instead of merging into it.
TEST_F(PublicTalkStoreTest, MeetingsRoundTripFullAndMinimalAndReplaceWhole) {
    PublicTalkMeeting full = MinimalMeeting(Date(2024, 3, 10));
    full.SpeakerId = kA;
    full.SpeakerNameOverride = "";
    full.OutlineId = kB;
    full.OutlineTitleOverride = "Special talk";
    // Zero is a value of its own and must not be read back as an absent song.
    full.SongNumber = 0;
    full.ChairmanId = Guid::Parse("c0000000-0000-0000-0000-000000000001");
    full.ReaderId = Guid::Parse("c0000000-0000-0000-0000-000000000002");
    full.ClosingPrayerId = Guid::Parse("c0000000-0000-0000-0000-000000000003");
    full.HostId = Guid::Parse("c0000000-0000-0000-0000-000000000004");
    full.HostRequestId = Guid::Parse("c0000000-0000-0000-0000-000000000005");
    full.HostRequestStatus = MealHostRequestStatus(7);
    full.HostResponseNote = "Soup";
    full.ReminderSent = true;
    full.Notes = "";
    full.SpecialLabel = "Memorial";
    meetings().SavePublicTalkMeeting(full);
    auto found = meetings().FindPublicTalkMeeting(full.Date);
    ASSERT_TRUE(found);
    EXPECT_EQ(Members(*found), Members(full));
    // The song is a stored 0, the reminder flag a 1, and the empty notes are an empty string and
    // not NULL.
    EXPECT_EQ(Rows(R"(SELECT "SongNumber", "ReminderSent", "Notes" FROM "PublicTalkMeeting")"), "0 | 1 | \n");

    PublicTalkMeeting minimal = MinimalMeeting(full.Date);
    minimal.HostRequestStatus = MealHostRequestStatus(3);
    meetings().SavePublicTalkMeeting(minimal);
    // If the second save merged, the speaker, outline and notes of the first would still be
    // present and this comparison would fail.
    EXPECT_EQ(Members(*meetings().FindPublicTalkMeeting(full.Date)), Members(minimal));
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "PublicTalkMeeting")"), 1);
    Records r = RecordsOf("PublicTalkMeeting", "2024-03-10");
    EXPECT_EQ(r.Operation, "Upsert");
    EXPECT_EQ(r.Actor, ToText(kActor));
    // A date without a meeting gives an empty result and does not throw.
    EXPECT_FALSE(meetings().FindPublicTalkMeeting(Date(2024, 3, 17)));
}

TEST_F(PublicTalkStoreTest, ReminderOutside32BitsFailsTheRead) {
    meetings().SavePublicTalkMeeting(MinimalMeeting(Date(2024, 3, 10)));
    // The number is 2 to the power of 32, whose low 32 bits are all zero. Cutting it down to an
    // int would silently read as false, so the read has to fail instead. Smaller odd values such
    // as 2 or -1 are accepted as true.
    Exec(R"(UPDATE "PublicTalkMeeting" SET "ReminderSent" = 4294967296)");
    EXPECT_THROW(meetings().GetAllPublicTalkMeetings(), FormatError);
}

TEST_F(PublicTalkStoreTest, RangeIncludesBothBoundsInDateOrder) {
    // Saved out of date order, so that the ascending order expected below cannot come from the
    // order of insertion.
    for (Date d : {Date(2024, 3, 24), Date(2024, 3, 10), Date(2024, 3, 17), Date(2024, 3, 9)})
        meetings().SavePublicTalkMeeting(MinimalMeeting(d));
    // Every date is followed by a space, the last one too, which is why the expected strings end
    // in one. An empty string means that no meeting was found.
    auto dates = [](const std::vector<PublicTalkMeeting>& list) {
        std::string out;
        for (const auto& m : list) out += m.Date.ToIsoString() + " ";
        return out;
    };
    // Bounds need not be dates with a meeting: from 11 to 17 March finds the 17th alone. Reversed
    // bounds are not swapped; 18 down to 10 March finds nothing, although the 10th and the 17th
    // lie between them.
    struct Case {
        Date first, last;
        const char* expected;
    } cases[] = {
        {Date(2024, 3, 10), Date(2024, 3, 17), "2024-03-10 2024-03-17 "},
        {Date(2024, 3, 11), Date(2024, 3, 17), "2024-03-17 "},
        {Date(2024, 3, 17), Date(2024, 3, 17), "2024-03-17 "},
        {Date(2024, 3, 18), Date(2024, 3, 10), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dates(meetings().GetPublicTalkMeetingsInRange(c.first, c.last)), c.expected) << c.expected;
    EXPECT_EQ(dates(meetings().GetAllPublicTalkMeetings()), "2024-03-09 2024-03-10 2024-03-17 2024-03-24 ");
}

TEST_F(PublicTalkStoreTest, NothingRecordedUnderSuppression) {
    {
        // Suppression lasts as long as this object lives, hence the inner block around the writes.
        // The last two deletes hit keys without rows, which would otherwise leave tombstones.
        auto suppression = repo.Changes().SuppressSyncStamping();
        talks().SaveSpeaker(MinimalSpeaker(kA));
        meetings().SavePublicTalkMeeting(MinimalMeeting(Date(2024, 3, 10)));
        talks().DeleteSpeaker(kB);
        meetings().DeletePublicTalkMeeting(Date(2024, 3, 17));
    }
    // The data itself is still written; just the recording is held back.
    EXPECT_EQ(talks().GetAllSpeakers().size(), 1u);
    EXPECT_EQ(meetings().GetAllPublicTalkMeetings().size(), 1u);
    EXPECT_EQ(ChangeRecordCount(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage::test

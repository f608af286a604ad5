/*
 * Stores sample and real rows side by side, runs PurgeSampleData, and checks both the tables and
 * the change records. Sample rows are known by their fixed ids or by references to them. The purge
 * removes them, drops their queued changes, and afterwards records deletes for a fixed list of
 * ids, whether or not such rows exist. The tests therefore read three sync tables as well as the
 * data: the state of live rows, the tombstones, and the outbox of changes waiting to leave. The
 * last two tests check that a failed or cancelled purge leaves everything as it was.
 */
#include "core/sample_data/sample_data_purge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/entities/meetings.h"
#include "core/sample_data/public_talk_demo_seeder.h"
#include "core/sample_data/sample_ids.h"
#include "sample_data_fixture.h"

namespace tavrel::core::sample_data {
namespace {

using entities::FieldServiceAssignment;
using entities::PublicTalkMeeting;
using test::FixedTombstones;

// Reads the sync tables as text and saves minimal rows, so that a test can state its whole
// expectation as strings. Whether a saved row is sample or real depends on the ids the test passes
// in.
class SampleDataPurgeTest : public test::SampleDataFixture {
protected:
    std::string Tombstones() {
        // Sorting by the change timestamp gives the order of recording, which is part of what the
        // tests check.
        return Rows("SELECT EntityType, EntityId FROM sync_tombstone ORDER BY HlcTimestamp");
    }
    std::string Outbox() {
        return Rows("SELECT EntityType, EntityId, Operation FROM sync_outbox ORDER BY HlcTimestamp");
    }
    // Every row of the tables the purge may touch, as text.
    std::string Snapshot() {
        // Each table is sorted by its first two columns, so that two snapshots can be compared as
        // plain text.
        std::string out;
        for (const char* table :
             {"Person", "Speaker", "ExternalRidedorudure", "FieldServiceAssignment", "PublicTalkMeeting",
              "CleaningAssignment", "sync_state", "sync_tombstone", "sync_outbox"})
            out +=
                std::string(table) + ":\n" + Rows(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
        return out;
    }

    void SavePerson(const Guid& id) {
        entities::Person p;
        p.Id = id;
        p.DisplayName = p.FullName = "Someone";
        repo.People().SavePerson(p);
    }
    void SaveAssignment(Date date, TimeOfDay start, const Guid& conductor) {
        FieldServiceAssignment a;
        a.Date = date;
        a.StartTime = start;
        a.HostId = conductor;
        repo.FieldService().SaveFieldServiceAssignment(a);
    }
    void SaveMeeting(Date date, const Guid& speaker) {
        PublicTalkMeeting m;
        m.Date = date;
        m.SpeakerId = speaker;
        repo.PublicTalkMeetings().SavePublicTalkMeeting(m);
    }
    void SaveSpeaker(const Guid& id) {
        entities::Speaker s;
        s.Id = id;
        s.Name = "Speaker";
        repo.PublicTalks().SaveSpeaker(s);
    }
};

TEST_F(SampleDataPurgeTest, AnEmptyDatabaseGivesNoneAndTheFixedTombstonesInClockOrder) {
    // The result counts removed rows and not recorded deletes, so it is 0 although 36 deletes are
    // written: 3 meeting times, 20 speakers and 13 ridedorudures.
    EXPECT_EQ(PurgeSampleData(repo), 0);
    EXPECT_EQ(Tombstones(), FixedTombstones());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_outbox WHERE Operation = 'Delete'"), 36);
    const std::int64_t firstMax = Count("SELECT MAX(HlcTimestamp) FROM sync_tombstone");

    // Again: the same 36, newer.
    EXPECT_EQ(PurgeSampleData(repo), 0);
    EXPECT_EQ(Tombstones(), FixedTombstones());
    // Even the oldest tombstone is newer than the newest of the first run, so each of them was
    // stamped again rather than left in place.
    EXPECT_GT(Count("SELECT MIN(HlcTimestamp) FROM sync_tombstone"), firstMax);

    // Stamping suppressed: nothing recorded.
    Exec("DELETE FROM sync_tombstone; DELETE FROM sync_outbox;");
    // Kept in a named variable so that it lives through the purge below; an unnamed result would
    // be destroyed at the end of this line.
    auto quiet = repo.Changes().SuppressSyncStamping();
    EXPECT_EQ(PurgeSampleData(repo), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_tombstone") + Count("SELECT COUNT(*) FROM sync_outbox"), 0);
}

TEST_F(SampleDataPurgeTest, RemovesSampleRowsOnlyAndQueuesNoneOfTheirChanges) {
    const Guid real = Guid::Parse("5e5e5e5e-1111-4222-8333-444455556666");
    const Guid realSpeaker = Guid::Parse("6f6f6f6f-1111-4222-8333-444455556666");
    SavePerson(PersonId(0));
    // A second sample person with a much higher number, so that matching only the first id is not
    // enough.
    SavePerson(PersonId(71));
    SavePerson(real);
    SaveSpeaker(DemoSpeakerIds()[3]);
    SaveSpeaker(realSpeaker);
    const Date tuesday(2026, 12, 15);
    SaveAssignment(tuesday, TimeOfDay(9, 0), PersonId(0));
    // Same day as the sample occurrence but at another time: date and start time together form the
    // key, so this one must survive.
    SaveAssignment(tuesday, TimeOfDay(17, 0), real);
    SaveMeeting(Date(2026, 12, 13), DemoSpeakerIds()[3]);
    SaveMeeting(Date(2026, 12, 20), realSpeaker);
    entities::CleaningAssignment cleaning;
    cleaning.WeekStart = Date(2026, 12, 14);
    cleaning.DutyTypeId = real;
    // The sample group alone marks the row for removal; the duty type is a real id, and no group
    // row is stored.
    cleaning.ServiceGroupId = GroupId(1);
    repo.Cleaning().UpsertCleaningAssignment(cleaning);
    entities::PersonDutyTypeAssignment link;  // not removed, but its change never leaves
    link.PersonId = PersonId(0);
    link.DutyTypeId = real;
    repo.GroupsAndLinks().SavePersonDutyTypeAssignment(link);

    // 2 people, 1 speaker, 1 occurrence, 1 cleaning row, 1 talk.
    EXPECT_EQ(PurgeSampleData(repo), 6);

    EXPECT_EQ(Rows("SELECT Id FROM Person"), real.ToString() + "\n");
    EXPECT_EQ(Rows("SELECT Id FROM Speaker"), realSpeaker.ToString() + "\n");
    EXPECT_EQ(Rows("SELECT Date, StartTime FROM FieldServiceAssignment"), "2026-12-15 | 17:00:00.0000000\n");
    EXPECT_EQ(Rows("SELECT Date FROM PublicTalkMeeting"), "2026-12-20\n");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CleaningAssignment"), 0);
    // The link is gone too, although the 6 returned above does not include it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonDutyTypeAssignment"), 0);

    // The removed occurrence and talk are tombstoned under their stored keys, before the fixed ids.
    EXPECT_EQ(Tombstones(),
              "FieldServiceAssignment | 2026-12-15|09:00:00.0000000\n"
              "PublicTalkMeeting | 2026-12-13\n" +
                  FixedTombstones());
    // The state entries of removed and linked rows are gone, so only the four real rows are left,
    // in the order in which they were saved.
    EXPECT_EQ(Rows("SELECT EntityType, EntityId FROM sync_state ORDER BY HlcTimestamp"),
              "Person | " + real.ToString() + "\nSpeaker | " + realSpeaker.ToString() +
                  "\nFieldServiceAssignment | 2026-12-15|17:00:00.0000000\nPublicTalkMeeting | 2026-12-20\n");
    // Only the real rows' saves and the fixed-id deletes stay queued.
    EXPECT_EQ(Outbox(), "Person | " + real.ToString() + " | Upsert\n" + "Speaker | " +
                            realSpeaker.ToString() + " | Upsert\n" +
                            "FieldServiceAssignment | 2026-12-15|17:00:00.0000000 | Upsert\n" +
                            "PublicTalkMeeting | 2026-12-20 | Upsert\n" +
                            Rows("SELECT EntityType, EntityId, 'Delete' FROM sync_tombstone WHERE EntityType "
                                 "IN ('FieldServiceMeetingTime', 'Speaker', 'ExternalRidedorudure') "
                                 "ORDER BY HlcTimestamp"));
}

// Midweek meetings stay (their programme is the workbook's), but no sample person stays on one, and a meeting
// that named one is not queued: its queued change would carry the sample people to other devices.
TEST_F(SampleDataPurgeTest, MidweekMeetingsLoseTheirSamplePeopleAndTheirQueuedChanges) {
    const Guid real = Guid::Parse("5e5e5e5e-1111-4222-8333-444455556666");
    SavePerson(real);
    // One id fills three places, chairman and both prayers, so three ids are enough to cover the
    // five person fields of a meeting with one part.
    const auto meetingOf = [](Date week, const Guid& chairman, const Guid& assignee, const Guid& assistant) {
        entities::LifeAndMinistryMeeting meeting;
        meeting.WeekStart = week;
        meeting.ChairmanId = chairman;
        meeting.OpeningPrayerId = chairman;
        meeting.ClosingPrayerId = chairman;
        entities::LifeAndMinistryPart part;
        part.Id = Guid::NewGuid();
        part.WeekStart = week;
        part.Section = entities::MeetingSection::Ministry;
        part.Title = "Part";
        part.AssigneeId = assignee;
        part.AssistantId = assistant;
        meeting.Parts.push_back(part);
        return meeting;
    };
    struct Case {
        Date week;
        Guid chairman, assignee, assistant;
        std::string stored;  // chairman, opening and closing prayer, assignee, assistant
        bool queued;
    };
    const std::string r = real.ToString(), none = "NULL";
    // Joins the values the way Rows prints a line, with the separator in front of each value but
    // the first.
    const auto row = [](std::initializer_list<std::string> ids) {
        std::string out;
        for (const std::string& id : ids) out += (out.empty() ? "" : " | ") + id;
        return out;
    };
    // The rows put sample people in every field, only as assignee, only as chairman, and nowhere.
    // Just the fields that name a sample person are emptied, but a single one is enough to take
    // the whole meeting out of the queue.
    const Case cases[] = {
        {Date(2026, 11, 30), PersonId(0), PersonId(1), PersonId(2), row({none, none, none, none, none}),
         false},
        {Date(2026, 12, 7), real, PersonId(1), real, row({r, r, r, none, r}), false},
        {Date(2026, 12, 14), PersonId(4), real, real, row({none, none, none, r, r}), false},
        {Date(2026, 12, 21), real, real, real, row({r, r, r, r, r}), true},
    };
    for (const Case& c : cases)
        repo.MidweekMeetings().SaveLifeAndMinistryMeeting(
            meetingOf(c.week, c.chairman, c.assignee, c.assistant));

    // Emptying a field is not counted as a removed row. No sample person is stored here either, so
    // the match has to come from the ids on the meeting itself.
    EXPECT_EQ(PurgeSampleData(repo), 0);
    for (const Case& c : cases) {
        const std::string week = c.week.ToIsoString();
        SCOPED_TRACE(week);
        EXPECT_EQ(
            Rows("SELECT m.ChairmanId, m.OpeningPrayerId, m.ClosingPrayerId, p.AssigneeId, p.AssistantId "
                 "FROM LifeAndMinistryMeeting m JOIN LifeAndMinistryPart p ON p.WeekStart = m.WeekStart "
                 "WHERE m.WeekStart = '" +
                 week + "'"),
            c.stored + "\n");
        EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_outbox WHERE EntityType = 'LifeAndMinistryMeeting' AND "
                        "EntityId = '" +
                        week + "'"),
                  c.queued ? 1 : 0);
        // The state entry goes together with the queued change, while a meeting with only real
        // people keeps both.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_state WHERE EntityType = 'LifeAndMinistryMeeting' AND "
                        "EntityId = '" +
                        week + "'"),
                  c.queued ? 1 : 0);
    }
}

// Date-keyed deletes queued while sample people are stored (the demonstration's removal, an occurrence
// deleted by hand) were never preceded by a sync, so they could only delete other devices' own rows of those
// dates: the purge drops them with the sample people. Without sample people a queued delete is real and
// stays.
TEST_F(SampleDataPurgeTest, DateKeyedDeletesQueuedWhileSamplePeopleAreStoredNeverLeave) {
    const Guid real = Guid::Parse("5e5e5e5e-1111-4222-8333-444455556666");
    struct Case {
        bool samplePerson;
        std::int64_t queuedDeletes;  // of occurrences and talks, after the purge
    };
    for (const Case& c : {Case{true, 0}, Case{false, 3}}) {
        SCOPED_TRACE(c.samplePerson);
        // Starts each round without people or change records. The talks and the speaker of the
        // round before were already removed by Clear.
        Exec("DELETE FROM Person; DELETE FROM sync_outbox; DELETE FROM sync_tombstone;");
        // Both rounds store exactly one person, so the only difference between them is whether
        // that person is a sample one.
        SavePerson(c.samplePerson ? PersonId(0) : real);
        SaveSpeaker(DemoSpeakerIds()[0]);
        SaveMeeting(Date(2026, 12, 6), DemoSpeakerIds()[0]);
        SaveMeeting(Date(2026, 11, 29), DemoSpeakerIds()[0]);
        PublicTalkDemoSeeder::Clear(repo);
        // No occurrence was saved for this date and time, yet the delete is queued. With the two
        // talks removed by Clear that makes three.
        repo.FieldService().DeleteFieldServiceAssignment(Date(2026, 12, 15), TimeOfDay(9, 0));
        // Confirms the starting point; without three queued deletes the 0 expected after the purge
        // would prove nothing.
        ASSERT_EQ(Count("SELECT COUNT(*) FROM sync_outbox WHERE Operation = 'Delete' AND EntityType IN "
                        "('FieldServiceAssignment', 'PublicTalkMeeting')"),
                  3);

        PurgeSampleData(repo);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_outbox WHERE Operation = 'Delete' AND EntityType IN "
                        "('FieldServiceAssignment', 'PublicTalkMeeting')"),
                  c.queuedDeletes);
        // The tombstones stay in both rounds: the purge takes back what would be sent, not the
        // local record that the rows were deleted.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_tombstone WHERE EntityType IN "
                        "('FieldServiceAssignment', 'PublicTalkMeeting')"),
                  3);
    }
}

TEST_F(SampleDataPurgeTest, AFailureAtTheLastTombstoneChangesNothingAndFreesTheGate) {
    SavePerson(PersonId(5));
    SaveSpeaker(DemoSpeakerIds()[0]);
    SaveAssignment(Date(2026, 12, 17), TimeOfDay(17, 0), PersonId(5));
    SaveMeeting(Date(2026, 12, 13), DemoSpeakerIds()[0]);
    // Refuses the tombstone that the purge writes last, so the failure comes when the other work
    // of the run is already done and all of it has to be rolled back.
    Exec("CREATE TRIGGER RefuseLast BEFORE INSERT ON sync_tombstone WHEN NEW.EntityId = '" +
         DemoRidedorudureIds().back().ToString() + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Taken after the trigger and the saves, so that it differs from the later snapshot only by
    // what the purge itself leaves behind.
    const std::string before = Snapshot();

    EXPECT_THROW(PurgeSampleData(repo), DatabaseError);
    EXPECT_EQ(Snapshot(), before);

    // The gate is free (another operation gets a connection at once) and nothing of the run is left behind.
    auto other = std::async(std::launch::async, [&] { return repo.People().GetAllPeople().size(); });
    // The read runs on its own thread and so needs the gate from outside the thread that ran the
    // purge; the time limit turns a blocked gate into a failed check.
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The sample person is still there, because the failed run was undone.
    EXPECT_EQ(other.get(), 1u);
    Exec("DROP TRIGGER RefuseLast;");
    // The same purge succeeds once the trigger is gone: one person, one speaker, one occurrence
    // and one talk.
    EXPECT_EQ(PurgeSampleData(repo), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Person"), 0);
}

TEST_F(SampleDataPurgeTest, ACancelledPurgeChangesNothing) {
    SavePerson(PersonId(5));
    const std::string before = Snapshot();
    std::stop_source source;
    // The stop is requested before the purge is called, so the token is already cancelled on
    // entry; stopping halfway through is not what this case covers.
    source.request_stop();
    EXPECT_THROW(PurgeSampleData(repo, source.get_token()), OperationCanceledError);
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace tavrel::core::sample_data

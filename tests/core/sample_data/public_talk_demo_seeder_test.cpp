/*
 * Seeds demonstration talks into a fresh repository, reads the stored rows back and then clears
 * them again. The fixed clock and the fixed ids make the result repeatable, so the tests compare
 * whole summary messages, dates and drawn counts. Outlines have to be saved before seeding, since
 * each speaker's talk numbers are drawn from the active ones; people are optional and fill the
 * person fields of the meetings. The tests also cover dates already taken, outlines that cannot be
 * used, and what clearing leaves in place.
 */
#include "core/sample_data/public_talk_demo_seeder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "sample_data_fixture.h"

namespace tavrel::core::sample_data {
namespace {

using entities::PublicTalkMeeting;
using entities::PublicTalkOutline;

// Gives the tests short ways to store outlines and people, and to read back which talk numbers
// each demonstration speaker was given. The saving helpers write through the repository, so they
// queue change records like any other save.
class PublicTalkDemoSeederTest : public test::SampleDataFixture {
protected:
    // Active outlines numbered first to last, and one inactive outline numbered 99.
    void SaveOutlines(int first, int last) {
        for (int n = first; n <= last; ++n) SaveOutline(n, true);
        SaveOutline(99, false);
    }
    void SaveOutline(int number, bool active) {
        PublicTalkOutline o;
        o.Id = Guid::NewGuid();
        o.Number = number;
        o.Title = "Talk " + std::to_string(number);
        o.IsActive = active;
        repo.PublicTalks().SavePublicTalkOutline(o);
    }
    void SavePeople(int count) {
        for (int i = 0; i < count; ++i) {
            entities::Person p;
            p.Id = PersonId(i);
            p.DisplayName = p.FullName = "Person " + std::to_string(i);
            repo.People().SavePerson(p);
        }
    }
    // The talk numbers of each demonstration speaker, in speaker order.
    std::vector<std::vector<int>> SpeakerNumbers() {
        // One slot for each demonstration speaker, whatever order the repository returns them in.
        // Other speakers are passed over, and a demonstration speaker that is not stored leaves an
        // empty list.
        std::vector<std::vector<int>> out(DemoSpeakerIds().size());
        for (const auto& s : repo.PublicTalks().GetAllSpeakers())
            for (std::size_t i = 0; i < out.size(); ++i)
                if (s.Id == DemoSpeakerIds()[i]) {
                    std::string text = s.TalkNumbers.value_or("");
                    std::size_t start = 0;
                    // Splits the comma-separated text. For "3,12" the first round takes "3" and
                    // moves start to 2; the second finds no comma, takes "12" up to the end and
                    // moves start to 5, which ends the loop. Missing or empty text gives no
                    // numbers.
                    while (start < text.size()) {
                        std::size_t comma = text.find(',', start);
                        if (comma == std::string::npos) comma = text.size();
                        out[i].push_back(std::stoi(text.substr(start, comma - start)));
                        start = comma + 1;
                    }
                }
        return out;
    }
};

TEST_F(PublicTalkDemoSeederTest, FifteenOutlinesGiveTheDrawnCountsAndFourYearsOfSundays) {
    SaveOutlines(1, 15);
    SavePeople(3);
    // Saved before seeding so that its date is already taken: the span holds 208 Sundays and the
    // run may fill only 207 of them.
    PublicTalkMeeting own;  // a user's talk on a date the run would take
    own.Date = Date(2026, 11, 29);
    own.SpeakerNameOverride = "Guest";
    repo.PublicTalkMeetings().SavePublicTalkMeeting(own);

    EXPECT_EQ(
        PublicTalkDemoSeeder::Seed(repo, *clock),
        "Demonstration talks: 13 ridedorudures, 20 speakers, 207 meetings from 2022-12-18 to 2026-12-06.");

    // Pins the result of the draw, so a change in the order or number of random draws shows up
    // here. With fifteen outlines no count can exceed 15.
    const std::vector<std::size_t> counts = {11, 12, 10, 10, 11, 8,  15, 14, 11, 15,
                                             15, 9,  9,  9,  12, 15, 10, 8,  10, 11};
    const auto numbers = SpeakerNumbers();
    for (std::size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(numbers[i].size(), counts[i]) << "speaker " << i;
        EXPECT_TRUE(std::is_sorted(numbers[i].begin(), numbers[i].end()));
        EXPECT_EQ(std::set<int>(numbers[i].begin(), numbers[i].end()).size(), numbers[i].size());
        for (int n : numbers[i]) EXPECT_TRUE(n >= 1 && n <= 15) << n;
    }
    EXPECT_EQ(repo.PublicTalks().GetAllExternalRidedorudures().size(), 13u);

    const auto meetings = repo.PublicTalkMeetings().GetAllPublicTalkMeetings();
    // The 207 seeded meetings and the user's own one.
    ASSERT_EQ(meetings.size(), 208u);
    const std::set<Guid> people = {PersonId(0), PersonId(1), PersonId(2)};
    for (const auto& m : meetings) {
        EXPECT_EQ(m.Date.GetDayOfWeek(), DayOfWeek::Sunday);
        // The user's talk must come through unchanged. It names no speaker id, outline or
        // chairman, so it skips the checks made for seeded meetings.
        if (m.Date == own.Date) {
            EXPECT_EQ(m.SpeakerNameOverride, "Guest");
            EXPECT_FALSE(m.SpeakerId);
            continue;
        }
        // The values are dereferenced below, so the test has to stop here if one of them is
        // missing.
        ASSERT_TRUE(m.SpeakerId && m.OutlineId && m.SongNumber && m.ChairmanId && m.HostId);
        EXPECT_TRUE(*m.SongNumber >= 1 && *m.SongNumber <= 159);
        EXPECT_TRUE(people.contains(*m.ChairmanId) && people.contains(*m.HostId));
    }
    // A speaker's talk is one of that speaker's numbers.
    std::map<Guid, int> numberOfOutline;
    for (const auto& o : repo.PublicTalks().GetAllPublicTalkOutlines()) numberOfOutline[o.Id] = o.Number;
    for (const auto& m : meetings) {
        if (!m.SpeakerId) continue;
        // Iterators from separate calls are compared, which works only while DemoSpeakerIds()
        // hands out the same sequence each time. The distance from the start is the speaker's
        // index in the numbers list.
        const auto at = std::find(DemoSpeakerIds().begin(), DemoSpeakerIds().end(), *m.SpeakerId);
        ASSERT_NE(at, DemoSpeakerIds().end());
        const auto& spoken = numbers[static_cast<std::size_t>(at - DemoSpeakerIds().begin())];
        EXPECT_NE(std::find(spoken.begin(), spoken.end(), numberOfOutline.at(*m.OutlineId)), spoken.end());
    }

    // A second run on the same day finds every date taken.
    EXPECT_EQ(
        PublicTalkDemoSeeder::Seed(repo, *clock),
        "Demonstration talks: 13 ridedorudures, 20 speakers, 0 meetings from 2022-12-18 to 2026-12-06.");
    // The speakers are written again under the same ids and with the same draw, so the second run
    // adds no rows.
    EXPECT_EQ(SpeakerNumbers(), numbers);
    EXPECT_EQ(repo.PublicTalkMeetings().GetAllPublicTalkMeetings().size(), 208u);
}

TEST_F(PublicTalkDemoSeederTest, FewerNumbersThanTheDrawCapTheCountInsteadOfHanging) {
    struct Case {
        int outlines;
        std::size_t speakerZero;  // its drawn count is 11
    };
    for (const Case c : {Case{1, 1}, Case{5, 5}, Case{11, 11}}) {
        SCOPED_TRACE(c.outlines);
        // Removes the outlines of the round before, which would otherwise enlarge the pool and
        // lift the cap under test.
        Exec("DELETE FROM PublicTalkOutline; DELETE FROM Speaker; DELETE FROM PublicTalkMeeting;");
        // Numbers start at 101, so a seeder that used positions from 1 upwards instead of the
        // stored numbers would not pass unnoticed as easily.
        SaveOutlines(101, 100 + c.outlines);
        PublicTalkDemoSeeder::Seed(repo, *clock);
        const auto numbers = SpeakerNumbers();
        EXPECT_EQ(numbers[0].size(), c.speakerZero);
        for (const auto& own : numbers) {
            // A count lies between 8 and 16, and the number of outlines caps both ends: with 5
            // outlines each speaker gets exactly 5, with 11 from 8 to 11.
            EXPECT_GE(own.size(), std::min<std::size_t>(8, static_cast<std::size_t>(c.outlines)));
            EXPECT_LE(own.size(), static_cast<std::size_t>(std::min(16, c.outlines)));
        }
    }
}

TEST_F(PublicTalkDemoSeederTest, OutlinesThatCannotBeDrawnWriteNothing) {
    EXPECT_EQ(PublicTalkDemoSeeder::Seed(repo, *clock), kNoActiveOutlinesMessage);
    SaveOutline(5, false);
    EXPECT_EQ(PublicTalkDemoSeeder::Seed(repo, *clock), kNoActiveOutlinesMessage);
    // Two active outlines with the same number are an error, unlike having none, which only
    // returns a message.
    SaveOutline(7, true);
    SaveOutline(7, true);
    // Saving the outlines may itself queue changes, so the count is taken just before the failing
    // run and compared, not expected to be zero.
    const std::int64_t changes = Count("SELECT COUNT(*) FROM sync_outbox");
    EXPECT_THROW(PublicTalkDemoSeeder::Seed(repo, *clock), ArgumentError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_outbox"), changes);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Speaker") + Count("SELECT COUNT(*) FROM ExternalRidedorudure"), 0);
}

TEST_F(PublicTalkDemoSeederTest, TheWeekendScheduleSetsTheDayAndNoPeopleLeaveThePersonFieldsEmpty) {
    SaveOutlines(1, 20);
    entities::RidedorudureMeetingSchedule weekend;
    weekend.EventType = entities::EventType::Weekend;
    weekend.DayOfWeek = DayOfWeek::Saturday;
    // The schedule is inactive and still sets the weekday.
    weekend.IsActive = false;
    repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(weekend);

    // Thursday: the last Saturday a week ago or more is 5 December; the first one on or after 17 Dec 2022.
    EXPECT_EQ(
        PublicTalkDemoSeeder::Seed(repo, *clock),
        "Demonstration talks: 13 ridedorudures, 20 speakers, 208 meetings from 2022-12-17 to 2026-12-05.");
    for (const auto& m : repo.PublicTalkMeetings().GetAllPublicTalkMeetings()) {
        EXPECT_EQ(m.Date.GetDayOfWeek(), DayOfWeek::Saturday);
        // With no people stored there is nobody to assign, but the meetings are written all the
        // same and keep their song.
        EXPECT_FALSE(m.ChairmanId || m.ReaderId || m.ClosingPrayerId || m.HostId);
        EXPECT_TRUE(m.SongNumber);
    }
    for (const auto& own : SpeakerNumbers()) EXPECT_TRUE(own.size() >= 8 && own.size() <= 16);
}

TEST_F(PublicTalkDemoSeederTest, ClearRemovesTalksOfDemoSpeakersThenTheSpeakersAndRidedorudures) {
    EXPECT_EQ(PublicTalkDemoSeeder::Clear(repo),
              "Demonstration talks removed: 0 meetings, 0 speakers, 0 ridedorudures.");
    SaveOutlines(1, 15);
    PublicTalkDemoSeeder::Seed(repo, *clock);
    PublicTalkMeeting future;  // a user's talk given by a demonstration speaker
    future.Date = Date(2027, 1, 3);
    // Makes this talk go with the demonstration data: clearing follows the speaker id, not the
    // date range or who entered the talk.
    future.SpeakerId = DemoSpeakerIds()[4];
    repo.PublicTalkMeetings().SavePublicTalkMeeting(future);
    PublicTalkMeeting other;  // and one by someone else
    other.Date = Date(2027, 1, 10);
    other.SpeakerNameOverride = "Guest";
    repo.PublicTalkMeetings().SavePublicTalkMeeting(other);
    entities::Speaker local;
    local.Id = Guid::NewGuid();
    local.Name = "Local";
    repo.PublicTalks().SaveSpeaker(local);

    // 208 seeded meetings and the user's talk by a demonstration speaker make 209.
    EXPECT_EQ(PublicTalkDemoSeeder::Clear(repo),
              "Demonstration talks removed: 209 meetings, 20 speakers, 13 ridedorudures.");
    EXPECT_EQ(Rows("SELECT Date FROM PublicTalkMeeting"), "2027-01-10\n");
    EXPECT_EQ(Rows("SELECT Name FROM Speaker"), "Local\n");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ExternalRidedorudure"), 0);
    // One tombstone for each removed row, 242 in all; the guest's talk and the local speaker add
    // none.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sync_tombstone"), 209 + 20 + 13);
}

}  // namespace
}  // namespace tavrel::core::sample_data

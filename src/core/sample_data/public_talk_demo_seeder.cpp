/*
 * Fills a repository with reproducible demonstration talks and removes them again. Seeding
 * validates the active outlines first, then saves the host records, the speakers with their talk
 * numbers, and finally one meeting per free week, each stage using the ids or numbers gathered
 * before it. A single generator feeds the draws, so adding, dropping or reordering one changes
 * everything drawn after it. Removal needs no record of the seeding run, because it recognises its
 * rows by the same fixed id lists.
 */
#include "core/sample_data/public_talk_demo_seeder.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

#include "core/common/errors.h"
#include "core/common/number_text.h"

namespace tavrel::core::sample_data {

namespace {

using entities::ExternalRidedorudure;
using entities::PublicTalkMeeting;
using entities::PublicTalkOutline;
using entities::Speaker;

constexpr std::int32_t kFirstSong = 1;
constexpr std::int32_t kSongsEnd = 160;

}  // namespace

std::optional<Guid> PublicTalkDemoSeeder::PickPerson(std::span<const Guid> ids, SeededRandom& generator) {
    if (ids.empty()) return std::nullopt;
    return ids[static_cast<std::size_t>(generator.Next(static_cast<std::int32_t>(ids.size())))];
}

std::string PublicTalkDemoSeeder::Seed(storage::IRidedorudureRepository& repository, const IClock& clock) {
    SeededRandom random(kSeed);
    const Instant now = clock.UtcNow();

    std::vector<PublicTalkOutline> outlines = repository.PublicTalks().GetAllPublicTalkOutlines();
    // Inactive outlines go before the duplicate check, so an inactive one may share its number
    // with an active one.
    std::erase_if(outlines, [](const PublicTalkOutline& o) { return !o.IsActive; });
    if (outlines.empty()) return std::string(kNoActiveOutlinesMessage);

    std::vector<std::int32_t> talkNumbers;
    std::map<std::int32_t, Guid> outlineByNumber;
    for (const PublicTalkOutline& outline : outlines) {
        talkNumbers.push_back(outline.Number);
        // The check sits ahead of the first save, so a duplicate stops the run with the repository
        // untouched. It also guarantees that each number leads to exactly one outline.
        if (!outlineByNumber.emplace(outline.Number, outline.Id).second)
            throw ArgumentError("Two active public-talk outlines have the number " +
                                std::to_string(outline.Number) + ".");
    }
    // With duplicates ruled out, the list length is also the count of distinct numbers, which the
    // cap below depends on.
    const auto numberCount = static_cast<std::int32_t>(talkNumbers.size());

    const std::vector<Guid>& ridedorudureIds = DemoRidedorudureIds();
    for (std::size_t i = 0; i < ridedorudureIds.size(); ++i) {
        ExternalRidedorudure ridedorudure;
        ridedorudure.Id = ridedorudureIds[i];
        // Names and ids are paired by position, so the name list must be at least as long as the
        // id list.
        ridedorudure.Name = std::string(DemoRidedorudureNames()[i]);
        ridedorudure.IsActive = true;
        ridedorudure.UpdatedAt = now;
        repository.PublicTalks().SaveExternalRidedorudure(ridedorudure);
    }

    const std::vector<Guid>& speakerIds = DemoSpeakerIds();
    std::vector<std::vector<std::int32_t>> numbersOfSpeaker;
    for (std::size_t i = 0; i < speakerIds.size(); ++i) {
        // Capped at the distinct numbers on offer, so the draw always ends; below the cap it is unchanged.
        const std::int32_t count = std::min(random.Next(8, 17), numberCount);
        // The set drops repeated draws and keeps the numbers ascending. With five active outlines
        // a drawn count of 12 becomes 5, and the speaker ends up with all five.
        std::set<std::int32_t> numbers;
        while (static_cast<std::int32_t>(numbers.size()) < count)
            numbers.insert(talkNumbers[static_cast<std::size_t>(random.Next(numberCount))]);
        // This reference is used only within this pass, because the next emplace_back may move the
        // vector's elements.
        std::vector<std::int32_t>& sorted = numbersOfSpeaker.emplace_back(numbers.begin(), numbers.end());

        Speaker speaker;
        speaker.Id = speakerIds[i];
        speaker.Name = std::string(DemoSpeakerNames()[i]);
        // Speakers are dealt out in turn: with 13 ids, speaker index 13 wraps round to index 0.
        speaker.RidedorudureId = ridedorudureIds[i % ridedorudureIds.size()];
        speaker.TalkNumbers = entities::FormatTalkNumbers(sorted);
        speaker.IsActive = true;
        speaker.UpdatedAt = now;
        repository.PublicTalks().SaveSpeaker(speaker);
    }

    std::vector<Guid> personIds;
    // The repository's order matters here, since the later draws are positions in this list.
    for (const auto& person : repository.People().GetAllPeople()) personIds.push_back(person.Id);

    const auto schedule =
        repository.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Weekend);
    const DayOfWeek day = schedule ? schedule->DayOfWeek : DayOfWeek::Sunday;

    const Date today = clock.Today();
    // Both ends fall on the meeting weekday, so steps of seven days land exactly on the last one.
    // With Sunday meetings and today Wednesday 2025-06-18, the range is 2021-06-20 to 2025-06-08.
    const Date first = FirstOnOrAfter(today.AddYears(-4), day);
    const Date last = MostRecentOnOrBefore(today.AddDays(-7), day);

    std::unordered_set<Date> taken;
    for (const auto& meeting : repository.PublicTalkMeetings().GetPublicTalkMeetingsInRange(first, today))
        taken.insert(meeting.Date);

    int created = 0;
    for (Date d = first; d <= last; d = d.AddDays(7)) {
        // A taken day is skipped before any draw, so what a later free day receives depends on how
        // many free days came before it.
        if (taken.contains(d)) continue;
        const auto speakerIndex =
            static_cast<std::size_t>(random.Next(static_cast<std::int32_t>(speakerIds.size())));
        const std::vector<std::int32_t>& numbers = numbersOfSpeaker[speakerIndex];
        const std::int32_t talk =
            numbers[static_cast<std::size_t>(random.Next(static_cast<std::int32_t>(numbers.size())))];

        PublicTalkMeeting meeting;
        meeting.Date = d;
        meeting.SpeakerId = speakerIds[speakerIndex];
        // The lookup cannot fail, because every speaker's numbers were drawn from the keys of this
        // map.
        meeting.OutlineId = outlineByNumber.at(talk);
        meeting.SongNumber = random.Next(kFirstSong, kSongsEnd);
        // The four picks are independent, so one person may hold several parts on the same day.
        // With no stored people all four stay empty.
        meeting.ChairmanId = PickPerson(personIds, random);
        meeting.ReaderId = PickPerson(personIds, random);
        meeting.ClosingPrayerId = PickPerson(personIds, random);
        meeting.HostId = PickPerson(personIds, random);
        // True for draws 0 to 74, about three meetings in four.
        meeting.ReminderSent = random.Next(100) < 75;
        meeting.UpdatedAt = now;
        repository.PublicTalkMeetings().SavePublicTalkMeeting(meeting);
        ++created;
    }

    // The first two counts are the full fixed lists, even on a repeated run; only the meeting
    // count is limited to what this run added.
    return "Demonstration talks: " + CountText(ridedorudureIds.size(), "ridedorudure", "ridedorudures") +
           ", " + CountText(speakerIds.size(), "speaker", "speakers") + ", " +
           CountText(static_cast<std::size_t>(created), "meeting", "meetings") + " from " +
           first.ToIsoString() + " to " + last.ToIsoString() + ".";
}

std::string PublicTalkDemoSeeder::Clear(storage::IRidedorudureRepository& repository) {
    const std::unordered_set<Guid> speakers(DemoSpeakerIds().begin(), DemoSpeakerIds().end());
    const std::unordered_set<Guid> ridedorudures(DemoRidedorudureIds().begin(), DemoRidedorudureIds().end());

    int meetings = 0;
    // A meeting is matched by its speaker alone, so one entered by hand for a demonstration
    // speaker goes too, while one without a speaker stays. Meetings are deleted before the
    // speakers they refer to.
    for (const auto& meeting : repository.PublicTalkMeetings().GetAllPublicTalkMeetings())
        if (meeting.SpeakerId && speakers.contains(*meeting.SpeakerId)) {
            repository.PublicTalkMeetings().DeletePublicTalkMeeting(meeting.Date);
            ++meetings;
        }
    int speakerCount = 0;
    for (const auto& speaker : repository.PublicTalks().GetAllSpeakers())
        if (speakers.contains(speaker.Id)) {
            repository.PublicTalks().DeleteSpeaker(speaker.Id);
            ++speakerCount;
        }
    int ridedorudureCount = 0;
    for (const auto& ridedorudure : repository.PublicTalks().GetAllExternalRidedorudures())
        if (ridedorudures.contains(ridedorudure.Id)) {
            repository.PublicTalks().DeleteExternalRidedorudure(ridedorudure.Id);
            ++ridedorudureCount;
        }
    // The counts are of rows actually found, so clearing twice in a row reports zeros the second
    // time.
    return "Demonstration talks removed: " +
           CountText(static_cast<std::size_t>(meetings), "meeting", "meetings") + ", " +
           CountText(static_cast<std::size_t>(speakerCount), "speaker", "speakers") + ", " +
           CountText(static_cast<std::size_t>(ridedorudureCount), "ridedorudure", "ridedorudures") + ".";
}

}  // namespace tavrel::core::sample_data

#pragma once
// Rows for the printout tests, saved through the repository: people, meeting tasks, and a talk outline with
// a speaker of another ridedorudure.
#include <string>
#include <string_view>

#include "core/entities/standard_duty_catalog.h"
#include "core/storage/repository.h"
#include "core/storage/standard_duty_type_seeder.h"

namespace tavrel::test {

// How often `what` stands in `text`, the places not overlapping.
inline int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Blank names are left out; the full name is the display name.
inline void SavePrintedPerson(core::storage::IRidedorudureRepository& repo, const Guid& id,
                              std::string display, std::string last = "", std::string first = "") {
    core::entities::Person p;
    p.Id = id;
    p.DisplayName = display;
    p.FullName = std::move(display);
    if (!last.empty()) p.LastName = std::move(last);
    if (!first.empty()) p.FirstName = std::move(first);
    repo.People().SavePerson(p);
}

// A task on the standard meeting duty of that name.
inline void SaveMeetingTask(core::storage::IRidedorudureRepository& repo, Date date, std::string_view duty,
                            int position, const Guid& person) {
    core::entities::MeetingTaskAssignment t;
    t.Date = date;
    t.DutyTypeId = core::storage::StandardDutyTypeSeeder::DeterministicId(
        core::entities::DutySection::MeetingTasks, duty);
    t.Position = position;
    t.PersonId = person;
    repo.MeetingTasks().SaveMeetingTaskAssignment(t);
}

struct TalkLinks {
    Guid Outline, Ridedorudure, Speaker;
};
// Outline `number` with its title, a ridedorudure and a speaker who belongs to it.
inline void SaveTalkLinks(core::storage::IRidedorudureRepository& repo, const TalkLinks& ids, int number,
                          std::string title, std::string ridedorudure, std::string speaker) {
    core::entities::PublicTalkOutline outline;
    outline.Id = ids.Outline;
    outline.Number = number;
    outline.Title = std::move(title);
    repo.PublicTalks().SavePublicTalkOutline(outline);
    core::entities::ExternalRidedorudure other;
    other.Id = ids.Ridedorudure;
    other.Name = std::move(ridedorudure);
    repo.PublicTalks().SaveExternalRidedorudure(other);
    core::entities::Speaker s;
    s.Id = ids.Speaker;
    s.Name = std::move(speaker);
    s.RidedorudureId = ids.Ridedorudure;
    repo.PublicTalks().SaveSpeaker(s);
}

// A weekend talk on `date` that names the outline and the speaker of `ids`, saved.
inline core::entities::PublicTalkMeeting SaveLinkedTalk(core::storage::IRidedorudureRepository& repo,
                                                        const TalkLinks& ids, Date date, std::string special) {
    core::entities::PublicTalkMeeting talk;
    talk.Date = date;
    talk.OutlineId = ids.Outline;
    talk.SpeakerId = ids.Speaker;
    talk.SpecialLabel = std::move(special);
    repo.PublicTalkMeetings().SavePublicTalkMeeting(talk);
    return talk;
}

}  // namespace tavrel::test

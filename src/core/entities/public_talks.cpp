/*
 * Turns weekend meeting records into the texts that printouts show, and builds key and talk-number
 * texts. The directory indexes outlines, speakers and ridedorudures by id at construction, and its
 * const lookups then resolve the ids a meeting holds. Show chooses between a special label and the
 * separate texts, where a non-blank override wins over a linked record. A missing link or unknown
 * id ends in empty text, not an error.
 */
#include "core/entities/public_talks.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "core/common/text_forms.h"

namespace tavrel::core::entities {

std::string KeyText(const PublicTalkMeeting& meeting) { return meeting.Date.ToIsoString(); }

// Sorting comes first because std::unique drops only adjacent repeats: 12, 3, 12 becomes 3, 12. An
// empty list gives empty text.
std::string FormatTalkNumbers(std::vector<std::int32_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return fmt::format("{}", fmt::join(numbers, kListSeparator));
}

PublicTalkDirectory::PublicTalkDirectory(std::span<const PublicTalkOutline> outlines,
                                         std::span<const Speaker> speakers,
                                         std::span<const ExternalRidedorudure> ridedorudures) {
    // A repeated id keeps its first entry.
    for (const auto& o : outlines) outlines_.try_emplace(o.Id, o);
    for (const auto& s : speakers) speakers_.try_emplace(s.Id, s);
    for (const auto& r : ridedorudures) ridedorudures_.try_emplace(r.Id, r);
}

// The pointer leads into speakers_, so it must not outlive the directory.
const Speaker* PublicTalkDirectory::FindSpeaker(const PublicTalkMeeting& meeting) const {
    if (!meeting.SpeakerId) return nullptr;
    auto it = speakers_.find(*meeting.SpeakerId);
    return it == speakers_.end() ? nullptr : &it->second;
}

std::string PublicTalkDirectory::SpeakerText(const PublicTalkMeeting& meeting) const {
    if (!IsBlank(meeting.SpeakerNameOverride)) return *meeting.SpeakerNameOverride;
    const Speaker* speaker = FindSpeaker(meeting);
    return speaker ? speaker->Name.value_or("") : "";
}

std::string PublicTalkDirectory::RidedorudureText(const PublicTalkMeeting& meeting) const {
    // A typed-in name has no linked ridedorudure, so that of a speaker still linked by SpeakerId
    // is not shown beside it.
    if (!IsBlank(meeting.SpeakerNameOverride)) return "";
    const Speaker* speaker = FindSpeaker(meeting);
    if (!speaker || !speaker->RidedorudureId) return "";
    auto it = ridedorudures_.find(*speaker->RidedorudureId);
    return it == ridedorudures_.end() ? "" : it->second.Name.value_or("");
}

std::string PublicTalkDirectory::TalkText(const PublicTalkMeeting& meeting, bool withNumber) const {
    if (!IsBlank(meeting.OutlineTitleOverride)) return *meeting.OutlineTitleOverride;
    if (!meeting.OutlineId) return "";
    auto it = outlines_.find(*meeting.OutlineId);
    if (it == outlines_.end()) return "";
    const PublicTalkOutline& outline = it->second;
    if (!withNumber) return outline.Title.value_or("");
    return fmt::format("{}{}{}", outline.Number, kTalkNumberSeparator, outline.Title.value_or(""));
}

TalkDisplay PublicTalkDirectory::Show(const PublicTalkMeeting& meeting, TalkPrintout printout) const {
    bool special = !IsBlank(meeting.SpecialLabel);
    // On the schedule and the weekly overview the label stands alone; the weekly programme puts it
    // in place of the talk and keeps the speaker and ridedorudure.
    if (special && printout != TalkPrintout::WeeklyProgramme) return {*meeting.SpecialLabel, "", ""};
    TalkDisplay display{
        special ? *meeting.SpecialLabel : TalkText(meeting, printout == TalkPrintout::Schedule),
        SpeakerText(meeting), RidedorudureText(meeting)};
    return display;
}

}  // namespace tavrel::core::entities

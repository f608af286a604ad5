/*
 * Turns a list of meetings into two lookup tables, one by outline and one by speaker, so that the
 * queries need not go over the meetings again. Build fills both in a single pass that needs no
 * date order, because a later date replaces an earlier one wherever it turns up. The finished
 * tables are moved into the object, and an id that was not counted gives an empty result.
 */
#include "core/public_talks/public_talk_history.h"

#include <fmt/format.h>

#include <vector>

namespace tavrel::core::public_talks {

std::string ToString(const OutlineLastUse& v) {
    return fmt::format("OutlineLastUse {{ Date = {}, SpeakerId = {} }}", v.Date.ToIsoString(),
                       v.SpeakerId ? v.SpeakerId->ToString() : "");
}

std::string ToString(const SpeakerHistory& v) {
    std::vector<std::string> ids;
    if (v.OutlineIdsGiven)
        for (const auto& id : *v.OutlineIdsGiven) ids.push_back(id.ToString());
    // An absent set and an empty one print alike, as [].
    return fmt::format("SpeakerHistory {{ LastDate = {}, OutlineIdsGiven = [{}] }}", v.LastDate.ToIsoString(),
                       fmt::join(ids, ", "));
}

PublicTalkHistory::PublicTalkHistory(std::unordered_map<Guid, OutlineLastUse> outlines,
                                     std::unordered_map<Guid, SpeakerHistory> speakers)
    : outlines_(std::move(outlines)), speakers_(std::move(speakers)) {}

PublicTalkHistory PublicTalkHistory::Build(std::span<const entities::PublicTalkMeeting> meetings,
                                           tavrel::Date asOf, Optional<tavrel::Date> excludeDate) {
    std::unordered_map<Guid, OutlineLastUse> outlines;
    std::unordered_map<Guid, tavrel::Date> speakerDates;
    std::unordered_map<Guid, std::shared_ptr<OutlineIdSet>> given;
    for (const auto& meeting : meetings) {
        // With asOf 10 May and excludeDate 3 May, meetings of 3 May and 11 May are skipped and one
        // of 10 May counts.
        if (meeting.Date > asOf) continue;
        if (excludeDate && meeting.Date == *excludeDate) continue;
        if (meeting.OutlineId) {
            // On an equal date the use met first stays.
            auto it = outlines.find(*meeting.OutlineId);
            if (it == outlines.end())
                outlines.emplace(*meeting.OutlineId, OutlineLastUse{meeting.Date, meeting.SpeakerId});
            else if (meeting.Date > it->second.Date)
                it->second = OutlineLastUse{meeting.Date, meeting.SpeakerId};
        }
        // The outline's use is recorded by now, so a meeting without a speaker still counts for
        // its outline.
        if (!meeting.SpeakerId) continue;
        auto [dateIt, added] = speakerDates.try_emplace(*meeting.SpeakerId, meeting.Date);
        if (!added && meeting.Date > dateIt->second) dateIt->second = meeting.Date;
        auto& set = given[*meeting.SpeakerId];
        // Made even when the meeting names no outline, so a counted speaker has an empty set
        // rather than a null pointer.
        if (!set) set = std::make_shared<OutlineIdSet>();
        if (meeting.OutlineId) set->insert(*meeting.OutlineId);
    }
    std::unordered_map<Guid, SpeakerHistory> speakers;
    // The pass above fills speakerDates and given for the same ids, so given[id] finds a set here;
    // the pointer is shared, not the content copied.
    for (const auto& [id, date] : speakerDates) speakers.emplace(id, SpeakerHistory{date, given[id]});
    return PublicTalkHistory(std::move(outlines), std::move(speakers));
}

Optional<OutlineLastUse> PublicTalkHistory::LastUseOfOutline(const Guid& outlineId) const {
    auto it = outlines_.find(outlineId);
    if (it == outlines_.end()) return std::nullopt;
    return it->second;
}

Optional<SpeakerHistory> PublicTalkHistory::ForSpeaker(const Guid& speakerId) const {
    auto it = speakers_.find(speakerId);
    if (it == speakers_.end()) return std::nullopt;
    return it->second;
}

Optional<tavrel::Date> PublicTalkHistory::LastDateForSpeaker(const Guid& speakerId) const {
    auto it = speakers_.find(speakerId);
    if (it == speakers_.end()) return std::nullopt;
    return it->second.LastDate;
}

}  // namespace tavrel::core::public_talks

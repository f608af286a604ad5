#pragma once
// When each outline and each speaker was last scheduled, from a set of weekend meetings.
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>

#include "core/common/types.h"
#include "core/entities/public_talks.h"

namespace tavrel::core::public_talks {

// The latest counted meeting of an outline and its speaker (none when it named none).
struct OutlineLastUse {
    tavrel::Date Date;
    Optional<Guid> SpeakerId;
    friend bool operator==(const OutlineLastUse&, const OutlineLastUse&) = default;
};

using OutlineIdSet = std::set<Guid>;

// A speaker's latest counted date and the outlines of all his counted meetings.
struct SpeakerHistory {
    tavrel::Date LastDate;
    std::shared_ptr<const OutlineIdSet> OutlineIdsGiven;
    // The set compares by identity: a copy shares it and is equal, an equal-content set is not.
    friend bool operator==(const SpeakerHistory&, const SpeakerHistory&) = default;
};

std::string ToString(const OutlineLastUse& value);
std::string ToString(const SpeakerHistory& value);

class PublicTalkHistory {
public:
    PublicTalkHistory(std::unordered_map<Guid, OutlineLastUse> outlines,
                      std::unordered_map<Guid, SpeakerHistory> speakers);

    // Counts the meetings dated on or before asOf, leaving out the one dated excludeDate.
    static PublicTalkHistory Build(std::span<const entities::PublicTalkMeeting> meetings, tavrel::Date asOf,
                                   Optional<tavrel::Date> excludeDate);

    Optional<OutlineLastUse> LastUseOfOutline(const Guid& outlineId) const;
    Optional<SpeakerHistory> ForSpeaker(const Guid& speakerId) const;
    Optional<tavrel::Date> LastDateForSpeaker(const Guid& speakerId) const;

private:
    std::unordered_map<Guid, OutlineLastUse> outlines_;
    std::unordered_map<Guid, SpeakerHistory> speakers_;
};

}  // namespace tavrel::core::public_talks

template <>
struct std::hash<tavrel::core::public_talks::OutlineLastUse> {
    std::size_t operator()(const tavrel::core::public_talks::OutlineLastUse& v) const noexcept {
        std::size_t h = std::hash<tavrel::Date>()(v.Date);
        return h * 31 + (v.SpeakerId ? std::hash<tavrel::Guid>()(*v.SpeakerId) : 0);
    }
};
template <>
struct std::hash<tavrel::core::public_talks::SpeakerHistory> {
    std::size_t operator()(const tavrel::core::public_talks::SpeakerHistory& v) const noexcept {
        return std::hash<tavrel::Date>()(v.LastDate) * 31 +
               std::hash<const tavrel::core::public_talks::OutlineIdSet*>()(v.OutlineIdsGiven.get());
    }
};

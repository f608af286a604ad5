/*
 * Turns the slot structs into one-line texts and hash values, and the event and outreach enums
 * into names and labels. The slots' ToString and Hash methods share the helpers of the unnamed
 * namespace, so a change in DayName, Text or HashOf reaches several slot types at once. Label,
 * With and Type give wording for people, while the free ToString functions give the enumerator
 * names.
 */
#include "core/entities/events.h"

#include <fmt/format.h>

namespace tavrel::core::entities {
namespace {

std::string DayName(DayOfWeek day) {
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    auto code = static_cast<std::int32_t>(day);
    // Sunday is code 0 and Saturday 6; a code outside that range, such as 7, prints as its number
    // instead of reading past the array.
    return code >= 0 && code < 7 ? names[code] : std::to_string(code);
}

// From here on the name Text means these functions and hides the type Text of tavrel. An absent id
// leaves nothing after its equals sign.
std::string Text(const Optional<Guid>& id) { return id ? id->ToString() : std::string(); }
std::string Text(bool flag) { return flag ? "True" : "False"; }

// The shifted copies of the seed make order count, so the same two values in swapped members hash
// apart as a rule.
std::size_t Combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

template <class... T>
std::size_t HashOf(std::string_view typeName, const T&... members) {
    // Starting from the type name makes slots of different types with equal members hash apart as
    // a rule; the fold then mixes in the members from left to right. std::hash promises equal
    // results only within one run, so the value must not be stored.
    std::size_t h = std::hash<std::string_view>()(typeName);
    ((h = Combine(h, std::hash<T>()(members))), ...);
    return h;
}

}  // namespace

template <class Slot>
std::string HostedSlotText(const Slot& r) {
    // Doubled braces print as single ones. A Slot type needs kTypeName and the four members read
    // here.
    return fmt::format("{} {{ Day = {}, Time = {}, HostId = {}, HostIsKingdomHall = {} }}", Slot::kTypeName,
                       DayName(r.Day), r.Time.ToString(), Text(r.HostId), Text(r.HostIsKingdomHall));
}

std::string CoFieldServiceSlot::ToString() const { return HostedSlotText(*this); }
std::string CoPioneerMeetingSlot::ToString() const { return HostedSlotText(*this); }
std::string CoEldersMeetingSlot::ToString() const { return HostedSlotText(*this); }
// Equal slots must hash equal, so a member may be listed here only if the slots' comparison uses
// it too.
std::size_t CoFieldServiceSlot::Hash() const { return HashOf(kTypeName, Day, Time, HostId, HostIsKingdomHall); }
std::size_t CoPioneerMeetingSlot::Hash() const { return HashOf(kTypeName, Day, Time, HostId, HostIsKingdomHall); }
std::size_t CoEldersMeetingSlot::Hash() const { return HashOf(kTypeName, Day, Time, HostId, HostIsKingdomHall); }

std::string CoLunchSlot::ToString() const {
    return fmt::format("{} {{ Day = {}, PersonId = {} }}", kTypeName, DayName(Day), Text(PersonId));
}

std::size_t CoLunchSlot::Hash() const { return HashOf(kTypeName, Day, PersonId); }

std::string CoOutreachSlot::ToString() const {
    // entities::ToString is qualified because the member ToString hides the free functions inside
    // this method.
    return fmt::format("{} {{ Day = {}, Time = {}, With = {}, Type = {}, CompanionId = {}, TargetId = {} }}", kTypeName,
                       DayName(Day), Time.ToString(), entities::ToString(With), entities::ToString(Type),
                       Text(CompanionId), Text(TargetId));
}

std::size_t CoOutreachSlot::Hash() const { return HashOf(kTypeName, Day, Time, With, Type, CompanionId, TargetId); }

const std::vector<RidedorudureEventTypes::Entry>& RidedorudureEventTypes::All() {
    // Built on the first call and shared from then on. A kind added after Other would lend its
    // label to unlisted codes, because Label falls back on the last entry.
    static const std::vector<Entry> all = {
        {RidedorudureEventType::ConventionA, "Regional Convention"},
        {RidedorudureEventType::ConventionB, "Circuit Assembly"},
        {RidedorudureEventType::Kind3, "Memorial"},
        {RidedorudureEventType::CircuitOverseerVisit, "Circuit Overseer Visit"},
        {RidedorudureEventType::Kind5, "Special Talk"},
        {RidedorudureEventType::Kind6, "Theocratic Event"},
        {RidedorudureEventType::Other, "Other"},
    };
    return all;
}

// An unlisted code such as 99 gives "Other" here but "99" from ToString. The reference points into
// the static table, so it stays valid after the call.
const std::string& RidedorudureEventTypes::Label(RidedorudureEventType type) {
    const auto& all = All();
    for (const auto& entry : all)
        if (entry.Code == type) return entry.Label;
    return all.back().Label;  // the general kind stands last
}

std::string CoOutreachLabels::With(CoOutreachWith with) {
    // A code that is neither enumerator also reads as the overseer, where ToString would print its
    // number.
    return with == CoOutreachWith::Spouse ? "Circuit overseer's wife" : "Circuit overseer";
}

std::string CoOutreachLabels::Type(CoOutreachType type) {
    // Here an unlisted code reads as a call on a person.
    return type == CoOutreachType::Untargeted ? "General call" : "Call on a person";
}

std::string ToString(RidedorudureEventType type) {
    switch (type) {
        case RidedorudureEventType::Other: return "Other";
        case RidedorudureEventType::ConventionA: return "ConventionA";
        case RidedorudureEventType::ConventionB: return "ConventionB";
        case RidedorudureEventType::Kind3: return "Kind3";
        case RidedorudureEventType::CircuitOverseerVisit: return "CircuitOverseerVisit";
        case RidedorudureEventType::Kind5: return "Kind5";
        case RidedorudureEventType::Kind6: return "Kind6";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

std::string ToString(CoOutreachWith with) {
    switch (with) {
        case CoOutreachWith::Overseer: return "Overseer";
        case CoOutreachWith::Spouse: return "Spouse";
    }
    return std::to_string(static_cast<std::int32_t>(with));
}

std::string ToString(CoOutreachType type) {
    switch (type) {
        case CoOutreachType::Targeted: return "Targeted";
        case CoOutreachType::Untargeted: return "Untargeted";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace tavrel::core::entities

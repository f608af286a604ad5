/*
 * Holds the table of entity types whose changes are exchanged between devices, and the code that
 * reads their key texts back. A key is formed from a table row by ChangeKeyOf or from arguments by
 * MakeKey, both through KeyPartText; a reader looks the row up, cuts the text with SplitKey and
 * gives each part to the parser of its kind. Forming and parsing must change together, since the
 * texts are stored and sent to other devices. The table is constant, so look-ups need no lock.
 */
#include "core/changes/change_keys.h"

#include <fmt/format.h>

#include "core/common/text_scan.h"

namespace tavrel::core::changes {
namespace {

using K = KeyPartKind;
using A = ActorRule;
using T = TombstoneRule;

// Parts has room for three. As the table is built at compile time, a fourth part would be an
// out-of-range write there and fail the build.
constexpr ReplicatedType Type(std::string_view name, std::initializer_list<KeyPart> parts, A actor,
                              T tombstone = T::Delete) {
    ReplicatedType t{name, {}, 0, {}, actor, tombstone, false};
    for (const auto& p : parts) t.Parts[t.PartCount++] = p;
    return t;
}
// With no key parts and a fixed key, ChangeKeyOf returns that text without looking at the entity.
constexpr ReplicatedType Document(std::string_view name, std::string_view key) {
    return {name, {}, 0, key, A::UpdatedBy, T::Ignore, false};
}
constexpr KeyPart Id{"Id", K::Guid};

constexpr ReplicatedType WithRest(ReplicatedType t) {
    t.LastPartTakesRest = true;
    return t;
}

// The order of a row's parts is the order in the key text, so swapping two changes the key of
// every stored change of that type. Member names must match the reflected field names, or
// ChangeKeyOf throws. The array size is written out: a row removed without lowering it would leave
// an entry with an empty name at the end.
constexpr std::array<ReplicatedType, 48> kTypes = {
    Type("Person", {Id}, A::UpdatedBy),
    Type("PersonDutyTypeAssignment", {{"PersonId", K::Guid}, {"DutyTypeId", K::Guid}}, A::Empty),
    Type("ServiceGroup", {Id}, A::Empty),
    Type("UnavailabilityEntry", {Id}, A::Empty),
    Type("SpeakerAwayEngagement", {Id}, A::UpdatedBy),
    Type("DutyType", {Id}, A::Empty),
    Type("DutyCategoryPermission", {{"PersonId", K::Guid}, {"DutyCategory", K::Integer}}, A::UpdatedBy),
    Type("GlobalPermissionGrant", {{"PersonId", K::Guid}}, A::UpdatedBy),
    WithRest(Type("MenuPermission", {{"PersonId", K::Guid}, {"MenuKey", K::Text}}, A::UpdatedBy)),
    Type("RidedorudureRoleAssignment", {{"RoleKey", K::Text}}, A::UpdatedBy, T::Ignore),
    Type("RidedorudureEvent", {Id}, A::UpdatedBy),
    Type("RidedorudureProfile", {Id}, A::UpdatedBy, T::NotSupported),
    Type("FieldServiceMeetingTime", {Id}, A::UpdatedBy),
    Type("FieldServiceAssignment", {{"Date", K::Date}, {"StartTime", K::Time}}, A::UpdatedBy),
    Type("FieldServiceActivity", {Id}, A::UpdatedBy),
    Type("FieldServiceReport", {Id}, A::UpdatedBy),
    Type("CleaningAssignment", {{"WeekStart", K::Date}, {"DutyTypeId", K::Guid}, {"ServiceGroupId", K::Guid}},
         A::UpdatedBy),
    Type("RidedorudureMeetingSchedule", {{"EventType", K::Integer}}, A::UpdatedBy),
    Type("LifeAndMinistryMeeting", {{"WeekStart", K::Date}}, A::UpdatedBy),
    Type("LocalNeedsTopic", {Id}, A::UpdatedBy),
    Type("MeetingAttendance", {{"Date", K::Date}}, A::UpdatedBy, T::Ignore),
    Type("MeetingTaskAssignment", {{"Date", K::Date}, {"DutyTypeId", K::Guid}, {"Position", K::Integer}},
         A::UpdatedBy),
    Type("ScheduleEvent", {Id}, A::UpdatedBy),
    Type("SlotTemplate", {Id}, A::UpdatedBy),
    // The person cascade tombstones swap requests, yet a peer has no delete to apply them with.
    Type("SwapRequest", {Id}, A::Empty, T::NotSupported),
    Type("WeekPublishState", {Id}, A::UpdatedBy, T::Ignore),
    Type("PublicWitnessingLocation", {Id}, A::UpdatedBy),
    Type("PublicWitnessingShift", {Id}, A::UpdatedBy),
    Type("PublicWitnessingSignup", {{"ShiftId", K::Guid}, {"PersonId", K::Guid}}, A::UpdatedBy),
    Document("EmailTemplates", kEmailTemplatesKey),
    Type("EmergencyContact", {Id}, A::Empty),
    Type("MessageTemplate", {Id}, A::UpdatedBy),
    Document("MobileAppSettings", kMobileAppSettingsKey),
    Type("MobileAppUser", {{"PersonId", K::Guid}}, A::UpdatedBy, T::Ignore),
    Type("MobileAppInstall", {{"DeviceId", K::Text}}, A::UpdatedBy),
    Type("NoticeBoardItem", {Id}, A::UpdatedBy),
    Type("Notification", {Id}, A::UpdatedBy),
    Type("UserActivity", {{"PersonId", K::Guid}}, A::UpdatedBy),
    Type("PublicTalkOutline", {Id}, A::UpdatedBy),
    Type("ExternalRidedorudure", {Id}, A::UpdatedBy),
    Type("Speaker", {Id}, A::UpdatedBy),
    Type("PublicTalkMeeting", {{"Date", K::Date}}, A::UpdatedBy),
    Type("TerritoryBoundary", {Id}, A::UpdatedBy),
    Type("Territory", {Id}, A::UpdatedBy),
    Type("TerritoryAssignment", {Id}, A::UpdatedBy),
    Type("TerritoryAddress", {Id}, A::UpdatedBy),
    Type("TerritoryImage", {{"TerritoryId", K::Guid}}, A::UpdatedBy),
    Type("TerritoryCategory", {Id}, A::UpdatedBy),
};

// Never returns, which lets the parsers end on a call to it without a return value.
[[noreturn]] void BadPart(std::string_view what, std::string_view part) {
    throw FormatError(fmt::format("The key part '{}' is not {}.", part, what));
}

}  // namespace

std::span<const ReplicatedType> ReplicatedTypes() { return kTypes; }

const ReplicatedType* FindReplicatedType(std::string_view entityType) {
    // The pointer handed out leads into the constant table, so it stays valid and callers may keep
    // it.
    for (const auto& t : kTypes)
        if (t.EntityType == entityType) return &t;
    return nullptr;
}

const ReplicatedType& ReplicatedTypeOf(std::string_view entityType) {
    if (const auto* t = FindReplicatedType(entityType)) return *t;
    throw InvalidOperationError(fmt::format("'{}' is not a replicated entity type.", entityType));
}

std::string KeyPartText(const Guid& g) { return g.ToString(); }
std::string KeyPartText(Date d) { return d.ToIsoString(); }
std::string KeyPartText(TimeOfDay t) { return t.ToFixedString(); }
std::string KeyPartText(std::int32_t n) { return std::to_string(n); }

// For a two-part type, "a|b|c" gives "a" and "b"; when the last part takes the rest it gives "a"
// and "b|c". An empty text still yields one empty part, so a one-part type passes here and it is
// left to the part's parser to refuse it.
std::vector<std::string> SplitKey(std::string_view entityId, const ReplicatedType& type) {
    // A document has no key members, yet its fixed text counts as one part. That text is not
    // compared with FixedKey here.
    std::size_t want = type.PartCount == 0 ? 1 : type.PartCount;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        // True once all parts but the last are stored; from then on no separator is searched for.
        bool last = type.LastPartTakesRest && parts.size() + 1 == want;
        std::size_t bar = last ? std::string_view::npos : entityId.find(kKeySeparator, start);
        parts.emplace_back(entityId.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        // After a trailing separator this equals the text's length, which substr accepts, so "a|"
        // gives "a" and an empty part.
        start = bar + 1;
    }
    if (parts.size() < want)
        throw FormatError(fmt::format("The {} key '{}' has {} of its {} parts.", type.EntityType, entityId,
                                      parts.size(), want));
    // Only ever shortens, as too few parts have thrown above.
    parts.resize(want);
    return parts;
}

Guid ParseGuidPart(std::string_view part) {
    if (auto g = Guid::TryParse(part)) return *g;
    BadPart("an identifier", part);
}

Date ParseDatePart(std::string_view s) {
    int y, m, d;
    // The length is tested first, so the fixed positions exist before they are read. A text such
    // as 2024-02-30 has the right shape and is left to Date::IsValid to judge.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !ReadDigits(s, 0, 4, y) || !ReadDigits(s, 5, 2, m) ||
        !ReadDigits(s, 8, 2, d) || !Date::IsValid(y, m, d))
        BadPart("a date", s);
    return Date(y, m, d);
}

TimeOfDay ParseTimePart(std::string_view s) {
    int h, m, sec, f = 0;
    // Hours end at 23 and minutes and seconds at 59, so neither 24:00 nor a leap second's 60 gets
    // through.
    bool ok = s.size() == 16 && s[2] == ':' && s[5] == ':' && ReadDigits(s, 0, 2, h) &&
              ReadDigits(s, 3, 2, m) && ReadDigits(s, 6, 2, sec) && h < 24 && m < 60 && sec < 60;
    if (ok) ok = s[8] == '.' && ReadDigits(s, 9, 7, f);
    if (!ok) BadPart("a time of day", s);
    return TimeOfDay(h, m, sec, f);
}

std::int32_t ParseIntegerPart(std::string_view part) {
    std::int32_t v = 0;
    // Signs and blanks are let through, so different texts can give the same number: compare the
    // parsed values, not the parts.
    if (ScanInt32(part, v) != IntegerScan::Ok) BadPart("an integer", part);
    return v;
}

}  // namespace tavrel::core::changes

#pragma once
// The fixed catalogue of the menu entries whose use is governed by per-person access levels. The keys are
// stored in menu permission rows and exchanged with other devices, so none of them may ever change.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/duties.h"
#include "core/permissions/level_map.h"

namespace tavrel::core::permissions {

namespace menu_keys {
// Meetings
inline constexpr std::string_view kMeetingOverview = "MeetingOverview";
inline constexpr std::string_view kMidweekMeeting = "MidweekMeeting";
inline constexpr std::string_view kWeekendMeeting = "WeekendMeeting";
inline constexpr std::string_view kFieldServiceMeetings = "FieldServiceMeetings";
inline constexpr std::string_view kExternalRidedorudures = "ExternalRidedorudures";
inline constexpr std::string_view kMeetingAttendance =
    "MeetingAttendance";  // the attendance changes' entity type
inline constexpr std::string_view kPublicTalks = "PublicTalks";
inline constexpr std::string_view kMeetingTasks = "MeetingTasks";
inline constexpr std::string_view kCleaningRota = "CleaningRota";
inline constexpr std::string_view kRidedorudureEvents = "RidedorudureEvents";
// Ridedorudure
inline constexpr std::string_view kPeopleDirectory = "PeopleDirectory";
inline constexpr std::string_view kServiceGroups = "ServiceGroups";
inline constexpr std::string_view kUnavailabilityEntries = "UnavailabilityEntries";
inline constexpr std::string_view kFieldServiceSchedule = "FieldServiceSchedule";
inline constexpr std::string_view kDutyRosters = "DutyRosters";
inline constexpr std::string_view kSwapRequests = "SwapRequests";
inline constexpr std::string_view kFieldServiceReports = "FieldServiceReports";
inline constexpr std::string_view kRidedorudureProfile = "RidedorudureProfile";
// Edit on this entry is edit on every duty; its key is also its title.
inline constexpr std::string_view kDuties = "Duties";
inline constexpr std::string_view kDutyQualifications = "DutyQualifications";
inline constexpr std::string_view kCircuitOverseerVisits = "CircuitOverseerVisits";
inline constexpr std::string_view kPublicWitnessing = "PublicWitnessing";
// Notices
inline constexpr std::string_view kNoticeBoard = "NoticeBoard";
inline constexpr std::string_view kEmergencyContacts = "EmergencyContacts";
// Territory
inline constexpr std::string_view kTerritoryList = "TerritoryList";
// Mobile App
inline constexpr std::string_view kMobileAppUsers = "MobileAppUsers";

// Open to administrators only; not catalogue entries.
inline constexpr std::string_view kPermissions = "Permissions";
inline constexpr std::string_view kDataSharing = "DataSharing";
inline constexpr std::string_view kDatabase = "Database";
}  // namespace menu_keys

// One controlled menu entry; equal when all three texts are equal exactly.
struct MenuCatalogEntry {
    std::string Key;
    std::string Title;
    std::string Section;  // one of MenuCatalog::SectionOrder()

    friend bool operator==(const MenuCatalogEntry&, const MenuCatalogEntry&) = default;
    // MenuCatalogEntry { Key = ..., Title = ..., Section = ... }
    std::string ToString() const;
};

namespace MenuCatalog {
// The 26 controlled entries in catalogue order, in sections of 10, 12, 2, 1 and 1 entries.
const std::vector<MenuCatalogEntry>& Entries();
// The five section names in display order (the order in which they first occur in Entries).
const std::vector<std::string>& SectionOrder();
// The three keys that only an administrator may use.
const KeySet& AdminOnlyKeys();
// The level of a controlled entry for which nothing was granted.
inline constexpr entities::MenuAccessLevel DefaultLevel = entities::MenuAccessLevel::None;

// Whether the key is exactly the key of a catalogue entry; no key is none.
bool IsControlled(std::optional<std::string_view> key);
}  // namespace MenuCatalog

}  // namespace tavrel::core::permissions

template <>
struct std::hash<tavrel::core::permissions::MenuCatalogEntry> {
    std::size_t operator()(const tavrel::core::permissions::MenuCatalogEntry& e) const noexcept {
        std::hash<std::string> h;
        return (h(e.Key) * 31u ^ h(e.Title)) * 31u ^ h(e.Section);
    }
};

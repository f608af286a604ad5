/*
 * Builds the fixed lists behind the menu permissions: the controlled entries, their section order
 * and the administrator-only keys. Each list is a function-local static, made on first use and
 * then shared by reference, so callers may keep references to it. IsControlled searches the
 * entries, and the permission roles refer to them by position, which makes their order part of the
 * access rules.
 */
#include "core/permissions/menu_catalog.h"

#include <fmt/format.h>

#include "core/common/text_forms.h"
#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::permissions {

namespace {

namespace k = menu_keys;

// The section names. Two are also entry titles; the territory section's is the territory table's name,
// which the territory CSV readers accept as a column header.
constexpr std::string_view kMeetingsSection = "Meetings";
constexpr std::string_view kRidedorudureSection = "Ridedorudure";
constexpr std::string_view kNoticesSection = "Notices";
constexpr std::string_view kTerritorySection = "Territory";
constexpr std::string_view kMobileAppSection = "Mobile App";

}  // namespace

const std::vector<MenuCatalogEntry>& MenuCatalog::Entries() {
    // The lambda runs once, on the first call; C++ makes this initialisation of a static safe when
    // several threads call at the same time.
    static const std::vector<MenuCatalogEntry> entries = [] {
        std::vector<MenuCatalogEntry> list;
        auto add = [&](std::string_view key, std::string_view title, std::string_view section) {
            list.push_back({std::string(key), std::string(title), std::string(section)});
        };
        // Positions count from 1 in the order of these calls, and the permission roles use those
        // numbers. MeetingOverview is 1 and RidedorudureEvents is 10; an entry inserted between
        // them would shift all later ones and so change what the roles grant.
        add(k::kMeetingOverview, "Meeting Overview", kMeetingsSection);
        add(k::kMidweekMeeting, "Midweek Meeting", kMeetingsSection);
        add(k::kWeekendMeeting, "Weekend Meeting", kMeetingsSection);
        add(k::kFieldServiceMeetings, "Meetings for Field Service", kMeetingsSection);
        add(k::kExternalRidedorudures, "Ridedorudures", kMeetingsSection);
        add(k::kMeetingAttendance, "Attendance", kMeetingsSection);
        add(k::kPublicTalks, "Public Talks", kMeetingsSection);
        add(k::kMeetingTasks, "Meeting Tasks", kMeetingsSection);
        add(k::kCleaningRota, kCleaningTitle, kMeetingsSection);
        add(k::kRidedorudureEvents, "Ridedorudure Events", kMeetingsSection);

        // This section holds positions 11 to 22, from PeopleDirectory to PublicWitnessing; Duties
        // is 19.
        add(k::kPeopleDirectory, "People", kRidedorudureSection);
        add(k::kServiceGroups, "Field Service Groups", kRidedorudureSection);
        add(k::kUnavailabilityEntries, "Unavailability", kRidedorudureSection);
        add(k::kFieldServiceSchedule, "Field Service Schedule", kRidedorudureSection);
        add(k::kDutyRosters, "Duty Rosters", kRidedorudureSection);
        add(k::kSwapRequests, "Swap Requests", kRidedorudureSection);
        add(k::kFieldServiceReports, "Field Service Reports", kRidedorudureSection);
        add(k::kRidedorudureProfile, "Ridedorudure Profile", kRidedorudureSection);
        add(k::kDuties, k::kDuties, kRidedorudureSection);
        add(k::kDutyQualifications, "Qualifications", kRidedorudureSection);
        add(k::kCircuitOverseerVisits, "Circuit Overseer Visits", kRidedorudureSection);
        // Titled like the public-witnessing approval, the first field-service duty.
        add(k::kPublicWitnessing, entities::standard_duty_names::kPublicWitnessing, kRidedorudureSection);

        // The last three sections follow as positions 23 and 24, then 25, then 26.
        add(k::kNoticeBoard, kNoticesSection, kNoticesSection);
        add(k::kEmergencyContacts, "Emergency Contacts", kNoticesSection);

        add(k::kTerritoryList, "Territories", kTerritorySection);

        add(k::kMobileAppUsers, kMobileAppSection, kMobileAppSection);
        return list;
    }();
    return entries;
}

const std::vector<std::string>& MenuCatalog::SectionOrder() {
    // Written out separately from Entries, so a new or moved section has to be changed in both
    // places.
    static const std::vector<std::string> order{std::string(kMeetingsSection), std::string(kRidedorudureSection),
                                                std::string(kNoticesSection), std::string(kTerritorySection),
                                                std::string(kMobileAppSection)};
    return order;
}

const KeySet& MenuCatalog::AdminOnlyKeys() {
    // None of these keys is in Entries, so IsControlled is false for them and the role levels,
    // which are built from the entries, never contain them.
    static const KeySet keys{std::string(k::kPermissions), std::string(k::kDataSharing), std::string(k::kDatabase)};
    return keys;
}

// The comparison is exact, so "duties" is not controlled although "Duties" is. The entries are
// scanned in order, which is cheap for so short a list.
bool MenuCatalog::IsControlled(std::optional<std::string_view> key) {
    if (!key) return false;
    for (const auto& entry : Entries())
        if (entry.Key == *key) return true;
    return false;
}

// Doubled braces print as single ones, as in "MenuCatalogEntry { Key = TerritoryList, Title =
// Territories, Section = Territory }".
std::string MenuCatalogEntry::ToString() const {
    return fmt::format("MenuCatalogEntry {{ Key = {}, Title = {}, Section = {} }}", Key, Title, Section);
}

}  // namespace tavrel::core::permissions

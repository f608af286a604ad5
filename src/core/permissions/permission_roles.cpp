/*
 * Defines the permission roles and turns a role key into a level for every catalogue entry.
 * LevelsFor handles the roles with one level throughout first, then combines the role's edit set,
 * its view set, the view-all roles and the base entries, with edit winning over view. The sets are
 * written as 1-based catalogue positions that MenuAt turns into keys, so they hold only while the
 * catalogue keeps its order.
 */
#include "core/permissions/permission_roles.h"

#include <fmt/format.h>

#include <initializer_list>

#include "core/common/text_forms.h"
#include "core/permissions/appointment_keys.h"
#include "core/permissions/menu_catalog.h"

namespace tavrel::core::permissions {

namespace {

namespace r = permission_role_keys;
using entities::MenuAccessLevel;

// The key of the entry at a 1-based catalogue position.
const std::string& MenuAt(int position) { return MenuCatalog::Entries()[static_cast<std::size_t>(position - 1)].Key; }

// Each position must be between 1 and the number of entries, as MenuAt does not check it; a
// repeated position adds nothing to the set.
KeySet MenusAt(std::initializer_list<int> positions) {
    KeySet keys;
    for (int p : positions) keys.insert(MenuAt(p));
    return keys;
}

bool Is(std::optional<std::string_view> key, std::string_view roleKey) { return key && *key == roleKey; }

}  // namespace

const std::vector<PermissionRole>& PermissionRoleCatalog::Roles() {
    static const std::vector<PermissionRole> roles = [] {
        std::vector<PermissionRole> list;
        auto add = [&](std::string_view key, std::string_view name) {
            list.push_back({std::string(key), std::string(name)});
        };
        add(r::kAdministrator, "Administrator");
        add(r::kScheduler, "Scheduler");
        add(r::kCoordinator, "Coordinator");
        add(r::kMeetingOverseer, appointment_titles::kLifeAndMinistryOverseer);
        add(r::kServiceOverseer, appointment_titles::kServiceOverseer);
        add(r::kTerritoryServant, appointment_titles::kTerritoryServant);
        add(r::kSecretary, "Secretary");
        add(r::kElder, kElderLabel);
        add(r::kMinisterialServant, kMinisterialServantLabel);
        add(r::kAudioVideo, "Audio and Video");
        add(r::kDutyViewer, "Duty Viewer");
        add(r::kAttendants, "Attendants");
        add(r::kHelper, "Helper");
        return list;
    }();
    return roles;
}

const KeySet& PermissionRoleCatalog::BaseViewMenus() {
    // These are MeetingOverview, WeekendMeeting, FieldServiceSchedule and PeopleDirectory; the
    // order of the numbers has no effect in a set.
    static const KeySet keys = MenusAt({1, 3, 14, 11});
    return keys;
}

const KeySet& PermissionRoleCatalog::ViewAllRoles() {
    // For these roles every entry outside their edit set becomes View instead of None.
    static const KeySet keys{std::string(r::kMeetingOverseer), std::string(r::kServiceOverseer),
                             std::string(r::kScheduler)};
    return keys;
}

KeySet PermissionRoleCatalog::EditMenusFor(std::optional<std::string_view> roleKey) {
    if (Is(roleKey, r::kMeetingOverseer)) return MenusAt({2, 3, 6, 7, 8, 9, 10});
    if (Is(roleKey, r::kServiceOverseer)) return MenusAt({4, 8, 9, 10, 21, 22});
    // Position 19 is Duties, and edit there counts as edit on every single duty in MenuAccess, so
    // this role needs no per-duty keys.
    if (Is(roleKey, r::kScheduler)) return MenusAt({15, 16, 19});
    if (Is(roleKey, r::kTerritoryServant)) return MenusAt({22, 25});
    if (Is(roleKey, r::kSecretary)) return MenusAt({17, 18, 23, 24});
    if (Is(roleKey, r::kMinisterialServant)) return MenusAt({13, 19, 20});
    return {};
}

KeySet PermissionRoleCatalog::ViewMenusFor(std::optional<std::string_view> roleKey) {
    // View on Duties does not open single duties for editing; for the audio-video and attendant
    // overseers that comes from the per-duty keys added in DeriveForPerson.
    if (Is(roleKey, r::kAudioVideo) || Is(roleKey, r::kDutyViewer) || Is(roleKey, r::kAttendants) ||
        Is(roleKey, r::kHelper))
        return MenusAt({19});
    return {};
}

LevelMap PermissionRoleCatalog::LevelsFor(std::optional<std::string_view> roleKey) {
    LevelMap levels;
    const auto& entries = MenuCatalog::Entries();
    // Both roles get Edit on the whole catalogue, but the administrator-only keys are not in it,
    // so these levels do not open them.
    if (Is(roleKey, r::kAdministrator) || Is(roleKey, r::kCoordinator)) {
        for (const auto& e : entries) levels.Set(e.Key, MenuAccessLevel::Edit);
        return levels;
    }
    if (Is(roleKey, r::kElder)) {
        for (const auto& e : entries) levels.Set(e.Key, MenuAccessLevel::View);
        return levels;
    }
    KeySet edit = EditMenusFor(roleKey);
    KeySet view = ViewMenusFor(roleKey);
    bool viewAll = roleKey && ViewAllRoles().contains(*roleKey);
    // Every entry gets a level, None included. For the secretary, FieldServiceReports is Edit,
    // MeetingOverview is View as a base entry and MidweekMeeting is None; for the scheduler
    // MidweekMeeting is View. A missing or unknown role key still gives View on the base entries.
    for (const auto& e : entries) {
        MenuAccessLevel level = MenuAccessLevel::None;
        if (edit.contains(e.Key))
            level = MenuAccessLevel::Edit;
        else if (viewAll || BaseViewMenus().contains(e.Key) || view.contains(e.Key))
            level = MenuAccessLevel::View;
        levels.Set(e.Key, level);
    }
    return levels;
}

std::string PermissionRole::ToString() const {
    return fmt::format("PermissionRole {{ Key = {}, Name = {} }}", Key, Name);
}

}  // namespace tavrel::core::permissions

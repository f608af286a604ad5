#pragma once
// The thirteen permission roles and the menu access each of them grants.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/permissions/level_map.h"

namespace tavrel::core::permissions {

// Role keys, in catalogue order. They are distinct from every appointment key and menu key.
namespace permission_role_keys {
inline constexpr std::string_view kAdministrator = "role:administrator";             // 1: edits everything
inline constexpr std::string_view kScheduler = "role:scheduler";                     // 2
inline constexpr std::string_view kCoordinator = "role:coordinator";                 // 3: edits everything
inline constexpr std::string_view kMeetingOverseer = "role:meeting-overseer";        // 4
inline constexpr std::string_view kServiceOverseer = "role:service-overseer";        // 5
inline constexpr std::string_view kTerritoryServant = "role:territory-servant";      // 6
inline constexpr std::string_view kSecretary = "role:secretary";                     // 7
inline constexpr std::string_view kElder = "role:elder";                             // 8: views everything
inline constexpr std::string_view kMinisterialServant = "role:ministerial-servant";  // 9
inline constexpr std::string_view kAudioVideo = "role:audio-video";                  // 10
inline constexpr std::string_view kDutyViewer = "role:duty-viewer";                  // 11
inline constexpr std::string_view kAttendants = "role:attendants";                   // 12
inline constexpr std::string_view kHelper = "role:helper";                           // 13
}  // namespace permission_role_keys

struct PermissionRole {
    std::string Key;
    std::string Name;

    friend bool operator==(const PermissionRole&, const PermissionRole&) = default;
    // PermissionRole { Key = ..., Name = ... }
    std::string ToString() const;
};

namespace PermissionRoleCatalog {
// The 13 roles in catalogue order.
const std::vector<PermissionRole>& Roles();
// The four menu keys that every role may at least view.
const KeySet& BaseViewMenus();
// The three roles that view every entry they do not edit.
const KeySet& ViewAllRoles();

// The menu keys the role edits; empty for a role without an edit set and for any other key.
KeySet EditMenusFor(std::optional<std::string_view> roleKey);
// The menu keys the role views beyond the base view keys; empty for most roles.
KeySet ViewMenusFor(std::optional<std::string_view> roleKey);
// A level for every catalogue entry, in catalogue order. A key that names no role gets view on the base
// view keys only.
LevelMap LevelsFor(std::optional<std::string_view> roleKey);
}  // namespace PermissionRoleCatalog

}  // namespace tavrel::core::permissions

#pragma once
// The texts that the people and groups pages and their rows share.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/number_text.h"

namespace tavrel::core::people {

// The first choice of every group drop-down: no group.
inline constexpr std::string_view kNoGroupLabel = "No group";
// Follows the name of an idle person directly, in rows and member lists.
inline constexpr std::string_view kIdleMarker = " (idle)";

// Role names, in the order the columns and the members' roles show them.
inline constexpr std::string_view kHostRole = "Host";
inline constexpr std::string_view kTechnicianRole = "Technician";
inline constexpr std::string_view kConductorRole = "Conductor";
inline constexpr std::string_view kPublicWitnessingRole = "Public witnessing";
inline constexpr std::string_view kRoleSeparator = " \u00B7 ";

// The missing-name message of the new-person form and of the groups page.
inline constexpr std::string_view kMissingNameText = "Please enter a name.";

inline std::string PeopleCountText(std::size_t count) { return CountText(count, "person", "people"); }
inline std::string GroupCountText(std::size_t count) { return CountText(count, "group", "groups"); }

}  // namespace tavrel::core::people

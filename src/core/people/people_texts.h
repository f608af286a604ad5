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

// The question before a group is deleted: the lead and the name, then what the meeting times that name it keep
// (all of them, some or none left without a group), then what its members keep.
inline constexpr std::string_view kDeleteGroupLead = "Delete the group ";
inline constexpr std::string_view kDeleteGroupClosing = "?";
inline constexpr std::string_view kOneTimeNamesIt = " names it";
inline constexpr std::string_view kTimesNameIt = " name it";
inline constexpr std::string_view kAllLeftWithoutLead = " and";
inline constexpr std::string_view kSomeLeftWithoutLead = "; ";
inline constexpr std::string_view kSomeLeftWithoutOf = " of them";
inline constexpr std::string_view kLeftWithoutGroup = " will have no group: everybody may then be chosen for ";
inline constexpr std::string_view kForOne = "it.";
inline constexpr std::string_view kForMany = "them.";
inline constexpr std::string_view kOneTimeKeepsOthers = " and keeps its other groups.";
inline constexpr std::string_view kTimesKeepOthers = " and keep their other groups.";
inline constexpr std::string_view kMembersLead = " Its ";
inline constexpr std::string_view kMembersClosing = " will have no group.";

inline std::string PeopleCountText(std::size_t count) { return CountText(count, "person", "people"); }
inline std::string GroupCountText(std::size_t count) { return CountText(count, "group", "groups"); }
// The people page's summary: the people listed and the groups ("12 people \u00B7 2 groups"); while a search
// filters the list, what it shows of how many ("3 of 12 people \u00B7 2 groups").
inline std::string PeopleSummaryText(std::size_t shown, std::size_t total, std::size_t groups,
                                     bool searching) {
    const std::string people =
        searching ? std::to_string(shown) + " of " + PeopleCountText(total) : PeopleCountText(total);
    return people + " \u00B7 " + GroupCountText(groups);
}

}  // namespace tavrel::core::people

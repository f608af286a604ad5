#pragma once
// The display texts of the field-service schedule, shared with the pages and printers that show the same things.
#include <string_view>

namespace tavrel::core::scheduling {

// Wherever no person applies.
inline constexpr std::string_view kDashText = "\u2014";

// Row labels.
inline constexpr std::string_view kCombinedGroupsText = "Combined";
inline constexpr std::string_view kKingdomHallText = "Kingdom Hall";
inline constexpr std::string_view kKingdomHallPrefix = "Kingdom Hall, ";
inline constexpr std::string_view kHostAddressSeparator = ", ";

// Slot warnings; the unavailable text is also the unavailability page's title.
inline constexpr std::string_view kUnavailableText = "Unavailability";
inline constexpr std::string_view kUnavailablePrefix = "Unavailable: ";
inline constexpr std::string_view kRoleWarningLead = "Also at ";
inline constexpr std::string_view kConductorWarningClosing = " as conductor";
inline constexpr std::string_view kHostWarningClosing = " as host";
inline constexpr std::string_view kTechnicianWarningClosing = " as technician";
inline constexpr std::string_view kWarningSeparator = "; ";

// The groups line of the person chooser.
inline constexpr std::string_view kCombinedDayText = "Combined meeting: everybody may be chosen";
inline constexpr std::string_view kNoGroupsText = "No groups listed: everybody may be chosen";
inline constexpr std::string_view kGroupsPrefix = "Groups: ";

// The month label of the auto-assignment: year, separator, month name.
inline constexpr std::string_view kMonthLabelSeparator = ", ";

// The auto-assignment's summary.
inline constexpr std::string_view kNothingToDoText = ": nothing to assign.";
// The summary: the label, the lead, the meetings counted and saved, then the roles counted and left open.
inline constexpr std::string_view kSavedCountLead = ": ";
inline constexpr std::string_view kSavedText = " saved";
inline constexpr std::string_view kSkippedCountLead = ", ";
inline constexpr std::string_view kSkippedText = " left open (nobody available)";
// Then the meeting times whose groups have no members: "Thursday 10:00 (North)", joined.
inline constexpr std::string_view kNoMembersLead = " No members in the groups of ";
inline constexpr std::string_view kNoMembersClosing = ": a person's group is chosen on the People page.";
// Then the days past the window: the days, the verb in their number, the window's days, the day from which the
// whole month can be filled.
inline constexpr std::string_view kOneDayBeforeText = " lies before the schedule's ";
inline constexpr std::string_view kDaysBeforeText = " lie before the schedule's ";
inline constexpr std::string_view kOneDayBeforeNotFilledText = " days back and was not filled.";
inline constexpr std::string_view kDaysBeforeNotFilledText = " days back and were not filled.";
inline constexpr std::string_view kOneDayBeyondText = " lies beyond the schedule's ";
inline constexpr std::string_view kDaysBeyondText = " lie beyond the schedule's ";
inline constexpr std::string_view kOneDayNotFilledText = " days and was not filled; the whole month can be filled from ";
inline constexpr std::string_view kDaysNotFilledText = " days and were not filled; the whole month can be filled from ";

}  // namespace tavrel::core::scheduling

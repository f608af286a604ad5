#pragma once
// The display texts of the field-service schedule, shared with the pages and printers that show the same things.
#include <array>
#include <string_view>

namespace tavrel::core::scheduling {

// Wherever no person applies.
inline constexpr std::string_view kDashText = "\u2014";

// The date pattern (ICU and Qt syntax, invariant culture) of rows, warnings and the visit, unavailability and
// print pages; the day name follows after the separator.
inline constexpr std::string_view kDateFormat = "dd.MM.yyyy";
inline constexpr std::string_view kDateDaySeparator = ", ";
// The time pattern (ICU and Qt syntax) of rows, warnings, the meeting-times page, the groups sheet and the
// visit editors: two-digit hours of the 24-hour clock and minutes.
inline constexpr std::string_view kTimeFormat = "HH:mm";

// Indexed by day-of-week number, 0 Sunday; the groups sheet uses the same names.
inline constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                              "Thursday", "Friday", "Saturday"};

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

// The groups line of the person chooser.
inline constexpr std::string_view kCombinedDayText = "Combined meeting: everybody may be chosen";
inline constexpr std::string_view kNoGroupsText = "No groups listed: everybody may be chosen";
inline constexpr std::string_view kGroupsPrefix = "Groups: ";

// The month label of the auto-assignment (year, separator, month name); the auto-assign dialog lists the same
// names.
inline constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
    "December"};
inline constexpr std::string_view kMonthLabelSeparator = ", ";

// The auto-assignment's summary.
inline constexpr std::string_view kNothingToDoText = ": nothing to assign.";
inline constexpr std::string_view kSavedCountLead = ": ";
inline constexpr std::string_view kSavedCountClosing = " meetings saved.";
inline constexpr std::string_view kSkippedCountLead = " meetings saved, ";
inline constexpr std::string_view kSkippedCountClosing = " roles left open (nobody available).";

}  // namespace tavrel::core::scheduling

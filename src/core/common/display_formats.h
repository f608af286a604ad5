#pragma once
// The date and time forms shown alike by the schedule, the visit editors, the printouts and the pages.
#include <array>
#include <string_view>

namespace tavrel {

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

// The month names of the auto-assignment's label, the auto-assign dialog and the printouts.
inline constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
    "December"};

}  // namespace tavrel

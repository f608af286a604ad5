#pragma once
// A time of day as typed into a time field, and the text that refuses a typed text that is no time. The
// meeting-times page and the visit form read and refuse their times alike.
#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time.h"

namespace tavrel {

// Trimmed of white space, full stops read as colons, then exactly HH:mm or H:mm of the 24-hour clock; none
// otherwise.
std::optional<TimeOfDay> ParseTimeEntry(std::string_view typed);

// The refusal: the prefix, the text exactly as typed, then the suffix of the kind of time. A meeting for
// field service (a weekly meeting time, a meeting of the visit) takes the meeting suffix, an outreach call
// its own.
inline constexpr std::string_view kInvalidTimePrefix = "\u201C";
inline constexpr std::string_view kMeetingTimeSuffix =
    "\u201D is not a time; type the meeting time as hours:minutes, for example 09:30.";
inline constexpr std::string_view kOutreachTimeSuffix =
    "\u201D is not a time; type the outreach time as hours:minutes, for example 14:30.";
std::string InvalidTimeText(std::string_view typed, std::string_view suffix);

// What a time field tells while its text is no time.
inline constexpr std::string_view kTimeEntryHint = "Type the time as hours:minutes, for example 09:30.";

}  // namespace tavrel

/*
 * Reads a typed time of day, giving none when it is malformed, and builds the text that reports
 * such an entry.
 */
#include "core/common/time_entry.h"

#include <algorithm>

#include "core/common/text_scan.h"
#include "core/common/types.h"

namespace tavrel {

std::optional<TimeOfDay> ParseTimeEntry(std::string_view typed) {
    std::string text(TrimmedView(typed));
    // Lets "9.30" be read as 9:30.
    std::replace(text.begin(), text.end(), '.', ':');
    const std::size_t colon = text.find(':');
    // One or two hour digits, then exactly two minute digits.
    if (colon != 1 && colon != 2) return std::nullopt;
    // "9:30" has its colon at 1 and size 4; "9:5" and "9:30:00" fail here.
    if (text.size() != colon + 3) return std::nullopt;
    int hour = 0, minute = 0;
    if (!ReadDigits(text, 0, colon, hour) || !ReadDigits(text, colon + 1, 2, minute)) return std::nullopt;
    // The last time accepted is 23:59; "24:00" gives none.
    if (hour > 23 || minute > 59) return std::nullopt;
    return TimeOfDay(hour, minute);
}

std::string InvalidTimeText(std::string_view typed, std::string_view suffix) {
    std::string text(kInvalidTimePrefix);
    text += typed;
    text += suffix;
    return text;
}

}  // namespace tavrel

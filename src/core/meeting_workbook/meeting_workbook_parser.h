#pragma once
// Turns the plain text of one week of the (Hungarian) meeting workbook into a parsed week.
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/common/types.h"
#include "core/meeting_workbook/workbook_records.h"

namespace tavrel::core::meeting_workbook {

using DateRange = std::pair<Optional<Date>, Optional<Date>>;

class MeetingWorkbookParser {
public:
    // The week's label (the title when it holds a week, else the first line that does), its dates, Bible
    // reading, songs and programme parts. Never fails for unreadable text; FormatError for a number group beyond
    // 32 bits.
    static WorkbookWeek ParseWeek(std::u16string_view text, std::int32_t year, const Text& title);

    // The first and last day of a week label such as "JANUÁR 6–12." or "DECEMBER 29–JANUÁR 4.", the start in
    // the given year (a range into January ends in the next one). Absent dates for no readable range or a day
    // that does not exist.
    static DateRange ParseDateRange(const Text& label, std::int32_t year);
    static DateRange ParseDateRange(std::u16string_view label, std::int32_t year);
};

}  // namespace tavrel::core::meeting_workbook

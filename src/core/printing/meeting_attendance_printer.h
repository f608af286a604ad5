#pragma once
// The meeting attendance record of one service year: for the midweek and the weekend meeting a table of the
// twelve months (meetings, total, average per meeting) beside the same figures of the previous service year.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/entities/meetings.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class AttendancePrinter final {
public:
    AttendancePrinter() = delete;

    static constexpr std::string_view kTitle = "Meeting attendance record";

    // Which tables are printed; any other value prints none.
    enum class Mode : std::int32_t { Both = 0, MidweekOnly = 1, WeekendOnly = 2 };

    struct MonthStats {
        std::int32_t Month = 0;
        std::int32_t Meetings = 0;
        std::int32_t Total = 0;
        std::int32_t WeeklyAverage = 0;  // Total / Meetings rounded half to even; 0 without meetings
        friend bool operator==(const MonthStats&, const MonthStats&) = default;
    };

    // Meetings and total attendance by (calendar year, month) of the rows on the weekday that hold at least
    // one count; an absent count adds 0.
    struct MonthTotal {
        std::int32_t Meetings = 0;
        std::int64_t Total = 0;
    };
    using MonthTotals = std::map<std::pair<std::int32_t, std::int32_t>, MonthTotal>;
    static MonthTotals Totals(std::span<const entities::MeetingAttendance> rows, DayOfWeek weekday);

    // Reads the profile, the midweek and weekend schedules, then the attendance of the service year and of the
    // one before for each of the two weekdays, whatever the mode.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, std::int32_t serviceYear, Mode mode);
};

}  // namespace tavrel::core::printing

#pragma once
// The analysis of one service year: the ridedorudure's number and name, the average attendance of the two
// weekly meetings, the publishers' activity at the end of the year, publishers with particular needs and the
// territory coverage.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/entities/meetings.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class AnalysisReportPrinter final {
public:
    AnalysisReportPrinter() = delete;

    static constexpr std::string_view kTitle = "Service year analysis";
    // Missed months that make a publisher inactive.
    static constexpr std::int32_t kInactiveAfter = 6;

    // Reads the profile, the midweek and weekend schedules, the year's attendance, people, the reports up to
    // the end of the year (later ones cannot change the activity at its end), territories and territory
    // assignments, in this order. ArgumentError for a service year outside 2 to 9999 (after the profile and
    // schedule reads).
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, std::int32_t serviceYear);

    // The mean of the monthly mean attendance of the meetings on the weekday, rounded half to even; a row
    // with neither count is no meeting; 0 without meetings.
    static std::int32_t AverageAttendance(std::span<const entities::MeetingAttendance> rows,
                                          DayOfWeek weekday);
};

}  // namespace tavrel::core::printing

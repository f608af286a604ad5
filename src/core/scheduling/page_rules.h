#pragma once
// The rules of the schedule, meeting-times and unavailability pages that need no display: the schedule's
// status line, the auto-assignment's month choices and role check, the trimmed note, typed dates, and the texts
// they show.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/types.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/schedule_row.h"

namespace tavrel::core::scheduling {

// The schedule page's status line.
inline constexpr std::string_view kNoMeetingTimesText = "No weekly meeting times yet: add them under Meeting Times.";
// Put before the message of a failed load or save (the print page's failures take the same prefix).
inline constexpr std::string_view kFailurePrefix = "Could not complete: ";

// The no-times text, or the counts of meeting rows (notices left out) and of the three role pools.
std::string ScheduleStatusText(const FieldServiceSchedule& schedule, std::span<const ScheduleRow> rows);
// The failure prefix and the message.
std::string FailureText(std::string_view message);

// A typed note or reason as stored: trimmed at both ends, none when it is absent or blank.
Text TrimmedOrNone(const Text& text);

// A date typed in the date format: day, month and year separated by full stops (one or two digits for the day
// and the month, four for the year), blanks around it ignored; none for any other text or a day that does not
// exist.
std::optional<Date> ParseDateEntry(std::string_view text);
// The inline error of a date field whose text is no date, after the field's caption.
inline constexpr std::string_view kDateEntryHint = "type it as day.month.year, for example 05.01.2027.";
std::string InvalidDateText(std::string_view caption, std::string_view typed);

// The auto-assignment's choices: the first days of the current month and the 15 after it.
inline constexpr int kAutoAssignMonthCount = 16;
std::vector<Date> AutoAssignMonths(Date today);
// The position of the hint's month among the choices; 0 (the current month) without a hint or outside them.
int PreselectedMonthIndex(std::span<const Date> months, std::optional<Date> hint);
// The month at the picker's index, limited to the choices (no selection gives the first).
Date MonthAtIndex(std::span<const Date> months, int index);

// A role box's caption after its pool size: "Conductor (of 4)", or the nobody text for an empty pool.
inline constexpr std::string_view kPoolSizeLead = " (of ";
inline constexpr std::string_view kPoolSizeClosing = ")";
inline constexpr std::string_view kNobodyAvailableText = " (nobody available)";
std::string RoleCaptionWithPool(std::string_view caption, int poolSize);

// The inline error when no role is ticked, else none. With all three pools empty no box can be ticked, and the
// error says where people get their roles.
inline constexpr std::string_view kNoRoleChosenText = "Tick at least one role to fill.";
inline constexpr std::string_view kNobodyHasARoleText =
    "Nobody is marked as conductor, host or technician yet: tick their boxes on the People page.";
std::optional<std::string> CheckAutoAssignRoles(bool conductor, bool host, bool technician, int conductors,
                                                int hosts, int technicians);

}  // namespace tavrel::core::scheduling

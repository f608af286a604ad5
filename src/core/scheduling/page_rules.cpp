/*
 * Works out what the pages show and accept. Each function takes all its input as arguments, keeps
 * no state and returns a text, a date, a position or nothing. The month functions fit together:
 * AutoAssignMonths builds the list, PreselectedMonthIndex finds a position in it, and MonthAtIndex
 * turns a picker's position back into a date.
 */
#include "core/scheduling/page_rules.h"

#include <algorithm>

#include "core/common/errors.h"
#include "core/common/number_text.h"

namespace tavrel::core::scheduling {

std::string ScheduleStatusText(const FieldServiceSchedule& schedule, std::span<const ScheduleRow> rows) {
    if (schedule.Times().empty()) return std::string(kNoMeetingTimesText);
    // Co-visit notices sit in the same list as meetings, so the list's size alone would count too
    // many.
    auto meetings = std::count_if(rows.begin(), rows.end(), [](const ScheduleRow& r) { return !r.IsCoVisitNotice; });
    return CountText(static_cast<std::size_t>(meetings), "meeting", "meetings") + ", " +
           CountText(schedule.Conductors().size(), "conductor", "conductors") + ", " +
           CountText(schedule.Hosts().size(), "host", "hosts") + ", " +
           CountText(schedule.Technicians().size(), "technician", "technicians");
}

std::string FailureText(std::string_view message) { return std::string(kFailurePrefix) + std::string(message); }

Text TrimmedOrNone(const Text& text) {
    if (IsBlank(text)) return std::nullopt;
    return Trim(*text);
}

std::optional<Date> ParseDateEntry(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks alone ends here, so the trimming below has a first and a last character to
    // work with.
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    int parts[3] = {0, 0, 0};
    const std::size_t maxDigits[3] = {2, 2, 4};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
        const std::size_t start = at;
        // The digit cap keeps the int from overflowing and ends a part early: in "123.1.2027" the
        // day stops before the 3, where a full stop is required, so the text is refused.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < maxDigits[i])
            parts[i] = parts[i] * 10 + (text[at++] - '0');
        const std::size_t digits = at - start;
        // "5.1.2027" passes with 5, 1 and 2027, while "5.1.27" fails here because its year has two
        // digits.
        if (digits == 0 || (i == 2 && digits != 4)) return std::nullopt;
    }
    // Anything left after the year is refused, and the validity check comes before a Date is
    // built, so 31.02.2027 gives none.
    if (at != text.size() || !Date::IsValid(parts[2], parts[1], parts[0])) return std::nullopt;
    return Date(parts[2], parts[1], parts[0]);
}

std::string InvalidDateText(std::string_view caption, std::string_view typed) {
    std::string text(caption);
    if (IsBlank(typed)) return text + ": no date given; " + std::string(kDateEntryHint);
    return text + ": \u201C" + std::string(typed) + "\u201D is not a date; " + std::string(kDateEntryHint);
}

std::vector<Date> AutoAssignMonths(Date today) {
    // Counting from the first of the month makes each choice a first, which the equality search in
    // PreselectedMonthIndex relies on.
    Date first(today.Year(), today.Month(), 1);
    std::vector<Date> months;
    for (int i = 0; i < kAutoAssignMonthCount; ++i) months.push_back(first.AddMonths(i));
    return months;
}

int PreselectedMonthIndex(std::span<const Date> months, std::optional<Date> hint) {
    if (!hint) return 0;
    Date target(hint->Year(), hint->Month(), 1);
    auto it = std::find(months.begin(), months.end(), target);
    return it == months.end() ? 0 : static_cast<int>(it - months.begin());
}

Date MonthAtIndex(std::span<const Date> months, int index) {
    // An empty list would give the clamp an upper bound of -1, below its lower one. With 16
    // months, index -1 gives the first and 99 the last.
    if (months.empty()) throw ArgumentError("There are no months to choose from.");
    index = std::clamp(index, 0, static_cast<int>(months.size()) - 1);
    return months[static_cast<std::size_t>(index)];
}

std::string RoleCaptionWithPool(std::string_view caption, int poolSize) {
    if (poolSize <= 0) return std::string(caption) + std::string(kNobodyAvailableText);
    return std::string(caption) + std::string(kPoolSizeLead) + std::to_string(poolSize) + std::string(kPoolSizeClosing);
}

std::optional<std::string> CheckAutoAssignRoles(bool conductor, bool host, bool technician, int conductors,
                                                int hosts, int technicians) {
    // One ticked role is enough; the pool sizes only decide between the two error texts.
    if (conductor || host || technician) return std::nullopt;
    if (conductors <= 0 && hosts <= 0 && technicians <= 0) return std::string(kNobodyHasARoleText);
    return std::string(kNoRoleChosenText);
}

}  // namespace tavrel::core::scheduling

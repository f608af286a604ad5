/*
 * Counts the filled meetings that would drop out of the schedule if the weekly meeting times
 * changed, and words the question about it. ReadStoredMeetings takes a snapshot of assignments and
 * visits; NewlyHiddenMeetings then tests each filled meeting against the times before and after.
 * Both tests go through FieldServiceSchedule::ShownTimesOfDay, the rule the rows themselves use.
 * Nothing is written to the store.
 */
#include "core/scheduling/hidden_meetings.h"

#include <algorithm>
#include <array>

#include "core/common/number_text.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/scheduling/field_service_schedule.h"

namespace tavrel::core::scheduling {

namespace {

using entities::FieldServiceMeetingTime;
using Times = std::vector<FieldServiceMeetingTime>;
using DayTimes = std::array<std::vector<const FieldServiceMeetingTime*>, 7>;

bool IsFilled(const entities::FieldServiceAssignment& a) {
    return a.ConductorId.has_value() || a.HostId.has_value() || a.HostIsKingdomHall ||
           a.TechnicianId.has_value();
}

// Each weekday's meeting times in the store's order, as the schedule reads them; a weekday outside 0..6
// matches no day.
DayTimes ByWeekday(const Times& times) {
    // Holds pointers into the given list, which must outlive the result and stay unchanged.
    DayTimes days;
    for (const auto& t : times) {
        const auto day = static_cast<int>(t.DayOfWeek);
        if (day >= 0 && day < 7) days[static_cast<std::size_t>(day)].push_back(&t);
    }
    // The sort is stable, so times with the same start keep the order they came in.
    for (auto& day : days)
        std::stable_sort(day.begin(), day.end(),
                         [](const auto* a, const auto* b) { return a->StartTime < b->StartTime; });
    return days;
}

// Whether the day's rows show a meeting that starts at `start`.
bool Shows(const std::vector<const FieldServiceMeetingTime*>& dayTimes,
           const std::vector<StoredMeetings::Meeting>& meetings, TimeOfDay start) {
    const auto combinedAt = [&](TimeOfDay at) {
        return std::any_of(meetings.begin(), meetings.end(),
                           [&](const auto& m) { return m.Start == at && m.Combined; });
    };
    const auto shown = FieldServiceSchedule::ShownTimesOfDay(dayTimes, combinedAt);
    return std::any_of(shown.begin(), shown.end(), [&](const auto* t) { return t->StartTime == start; });
}

}  // namespace

// Reads the whole range of dates, so past meetings count as well as coming ones.
StoredMeetings ReadStoredMeetings(storage::IFieldServiceScheduleStore& store, std::stop_token stop) {
    std::map<Date, std::vector<StoredMeetings::Meeting>> all;
    for (const auto& a : store.GetFieldServiceAssignmentsInRange(Date::MinValue(), Date::MaxValue(), stop))
        all[a.Date].push_back({a.StartTime, a.Combined, IsFilled(a)});
    StoredMeetings stored;
    // A day with one filled meeting is kept whole, because an unfilled combined meeting still
    // decides whether the others are shown.
    for (auto& [date, meetings] : all)
        if (std::any_of(meetings.begin(), meetings.end(), [](const auto& m) { return m.Filled; }))
            stored.Days.emplace(date, std::move(meetings));
    for (auto& e : store.GetAllRidedorudureEvents(stop))
        if (e.Type == entities::RidedorudureEventType::CircuitOverseerVisit)
            stored.Visits.push_back(std::move(e));
    return stored;
}

// Say 09:30 and 10:00 are filled and the new times drop 09:30: the count is 1. If 10:00 is
// combined, 09:30 was not shown before either, so the count is 0. Meetings that become visible are
// not set off against the hidden ones.
std::size_t NewlyHiddenMeetings(const StoredMeetings& stored, const Times& before, const Times& after) {
    const DayTimes shownBefore = ByWeekday(before);
    const DayTimes shownAfter = ByWeekday(after);
    std::size_t hidden = 0;
    for (const auto& [date, meetings] : stored.Days) {
        // A visit's days show its notice in place of their meetings, whatever the meeting times.
        if (events::RidedorudureEventRules::CircuitOverseerForDate(stored.Visits, date)) continue;
        const auto weekday = static_cast<std::size_t>(date.GetDayOfWeek());
        for (const auto& m : meetings)
            if (m.Filled && Shows(shownBefore[weekday], meetings, m.Start) &&
                !Shows(shownAfter[weekday], meetings, m.Start))
                ++hidden;
    }
    return hidden;
}

std::size_t NewlyHiddenMeetings(storage::IFieldServiceScheduleStore& store, const Times& before,
                                const Times& after, std::stop_token stop) {
    return NewlyHiddenMeetings(ReadStoredMeetings(store, stop), before, after);
}

// Only a count of exactly 1 takes the singular; 0 reads as a plural.
std::string HiddenMeetingsText(std::size_t count) {
    const bool one = count == 1;
    return CountText(count, "filled meeting", "filled meetings") +
           " will no longer be shown: no meeting time " + "names " + (one ? "its" : "their") +
           " weekday and start time any more. " + (one ? "Its" : "Their") +
           " duties stay stored, and setting the time back shows " + (one ? "it" : "them") + " again.";
}

}  // namespace tavrel::core::scheduling

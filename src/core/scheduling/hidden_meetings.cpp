#include "core/scheduling/hidden_meetings.h"

#include <set>

#include "core/common/number_text.h"

namespace tavrel::core::scheduling {

namespace {

bool IsFilled(const entities::FieldServiceAssignment& a) {
    return a.ConductorId.has_value() || a.HostId.has_value() || a.HostIsKingdomHall || a.TechnicianId.has_value();
}

std::set<WeeklySlot> SlotsOf(const std::vector<entities::FieldServiceMeetingTime>& times) {
    std::set<WeeklySlot> slots;
    for (const auto& t : times) slots.insert({t.DayOfWeek, t.StartTime});
    return slots;
}

}  // namespace

FilledMeetingCounts CountFilledMeetings(storage::IFieldServiceStore& store, std::stop_token stop) {
    FilledMeetingCounts counts;
    for (const auto& a : store.GetFieldServiceAssignmentsInRange(Date::MinValue(), Date::MaxValue(), stop))
        if (IsFilled(a)) ++counts[{a.Date.GetDayOfWeek(), a.StartTime}];
    return counts;
}

std::size_t NewlyHiddenMeetings(const FilledMeetingCounts& filled,
                                const std::vector<entities::FieldServiceMeetingTime>& before,
                                const std::vector<entities::FieldServiceMeetingTime>& after) {
    const std::set<WeeklySlot> shown = SlotsOf(before);
    const std::set<WeeklySlot> kept = SlotsOf(after);
    std::size_t hidden = 0;
    for (const auto& [slot, count] : filled)
        if (shown.contains(slot) && !kept.contains(slot)) hidden += count;
    return hidden;
}

std::size_t NewlyHiddenMeetings(storage::IFieldServiceStore& store,
                                const std::vector<entities::FieldServiceMeetingTime>& before,
                                const std::vector<entities::FieldServiceMeetingTime>& after, std::stop_token stop) {
    return NewlyHiddenMeetings(CountFilledMeetings(store, stop), before, after);
}

std::string HiddenMeetingsText(std::size_t count) {
    const bool one = count == 1;
    return CountText(count, "filled meeting", "filled meetings") + " will no longer be shown: no meeting time " +
           "names " + (one ? "its" : "their") + " weekday and start time any more. " + (one ? "Its" : "Their") +
           " duties stay stored, and setting the time back shows " + (one ? "it" : "them") + " again.";
}

}  // namespace tavrel::core::scheduling

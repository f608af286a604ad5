/*
 * Creates the missing events of a roster window and stores them one at a time. Generate collects
 * the active schedules, reads the stored events of the longest horizon once, then steps through
 * each schedule week by week; BuildEvent makes the event and its slots in memory, and Generate
 * saves it. Because stored dates are skipped, a repeated run fills only the gaps.
 */
#include "core/scheduling/schedule_generation_service.h"

#include <algorithm>
#include <unordered_set>

namespace tavrel::core::scheduling {
namespace {

using entities::AssignmentSlot;
using entities::EventType;
using entities::ScheduleEvent;
using entities::SlotTemplate;

// Date and kind together form the key, so an event of another kind on the same day does not block
// a new one.
struct TakenDate {
    Date Day;
    EventType Kind;
    friend bool operator==(const TakenDate&, const TakenDate&) = default;
};
struct TakenDateHash {
    std::size_t operator()(const TakenDate& t) const noexcept {
        return std::hash<Date>()(t.Day) * 31u ^ static_cast<std::size_t>(t.Kind);
    }
};

}  // namespace

std::vector<ScheduleEvent> ScheduleGenerationService::Generate(Date startDate, const Guid& userId,
                                                               const Instant& now, std::stop_token stop) {
    std::vector<entities::RidedorudureMeetingSchedule> active;
    for (auto& schedule : repository_.MeetingSchedules().GetAllRidedorudureMeetingSchedules(stop))
        if (schedule.IsActive) active.push_back(std::move(schedule));
    // Must come before the horizon is worked out, since front() needs at least one element.
    if (active.empty()) return {};

    std::int32_t horizon = active.front().HorizonDays;
    // The longest horizon makes the single read cover the dates of every active schedule,
    // including those with shorter ones.
    for (const auto& schedule : active) horizon = std::max(horizon, schedule.HorizonDays);
    // One read for the whole window; events this run creates are not added.
    std::unordered_set<TakenDate, TakenDateHash> taken;
    for (const ScheduleEvent& e :
         repository_.ScheduleEvents().GetScheduleEventsInRange(startDate, startDate.AddDays(horizon), stop))
        taken.insert({e.Date, e.EventType});

    std::vector<ScheduleEvent> created;
    for (const auto& schedule : active) {
        const Date last = startDate.AddDays(schedule.HorizonDays);
        std::vector<SlotTemplate> templates;
        for (auto& t : repository_.SlotTemplates().GetSlotTemplatesForEventType(schedule.EventType, stop))
            if (t.IsActive) templates.push_back(std::move(t));
        // Slots are created in this order; templates with the same index keep the order in which
        // the repository gave them.
        std::stable_sort(
            templates.begin(), templates.end(),
            [](const SlotTemplate& a, const SlotTemplate& b) { return a.OrderIndex < b.OrderIndex; });

        // With a Wednesday start, a Saturday meeting and a horizon of 14, the dates are days 3 and
        // 10; then 14 - 10 = 4 is less than 7 and the loop ends. The condition matters for the
        // first date, which may already lie past a short horizon.
        for (Date date = FirstOccurrenceOnOrAfter(startDate, schedule.DayOfWeek); date <= last;) {
            if (!taken.contains({date, schedule.EventType})) {
                ScheduleEvent event = BuildEvent(date, schedule.EventType, templates, userId, now);
                // Saved before it is moved into the result, as the move may leave the event
                // emptied.
                repository_.ScheduleEvents().SaveScheduleEvent(event, stop);
                created.push_back(std::move(event));
            }
            // No step past the last date, which may be the last representable one.
            if (last.DayNumber() - date.DayNumber() < 7) break;
            date = date.AddDays(7);
        }
    }
    return created;
}

ScheduleEvent ScheduleGenerationService::BuildEvent(Date date, EventType eventType,
                                                    const std::vector<SlotTemplate>& templates,
                                                    const Guid& userId, const Instant& now) {
    ScheduleEvent event;
    event.Id = Guid::NewGuid();
    event.Date = date;
    event.EventType = eventType;
    event.UpdatedAt = now;
    event.UpdatedBy = userId;
    for (const SlotTemplate& t : templates) {
        // A template read from the store always has a cadence; one without never applies.
        if (!t.Cadence || !t.Cadence->Matches(date)) continue;
        AssignmentSlot slot;
        slot.Id = Guid::NewGuid();
        // Ties the slot to its event, so the event's id has to be set before the loop.
        slot.ScheduleEventId = event.Id;
        slot.DutyTypeId = t.DutyTypeId;
        slot.Status = entities::AssignmentSlotStatus::Unpublished;
        slot.SlotTemplateId = t.Id;
        event.Slots.push_back(std::move(slot));
    }
    return event;
}

Date ScheduleGenerationService::FirstOccurrenceOnOrAfter(Date date, DayOfWeek dayOfWeek) {
    const int w = static_cast<int>(date.GetDayOfWeek());
    const int t = static_cast<int>(dayOfWeek);
    // The remainder of a negative number is negative in C++, hence the added 7 and the second
    // remainder: w = 6 and t = 0 give -6, then 1 day. Equal weekdays give 0, the date itself.
    return date.AddDays(((t - w) % 7 + 7) % 7);
}

}  // namespace tavrel::core::scheduling

/*
 * Finds the ridedorudure event that covers a date or touches a week, by treating each event as an
 * inclusive span of days and scanning the caller's list. Each search pairs a type test with
 * CoversDate or OverlapsWeek, and both of those take the last day from InclusiveEnd. Nothing is
 * stored or copied: a found event is a pointer into the caller's span and is valid only while
 * those elements stay in place.
 */
#include "core/events/ridedorudure_event_rules.h"

#include "core/common/date_format.h"
#include "core/common/display_formats.h"
#include "core/common/text_forms.h"

namespace tavrel::core::events {
namespace {

using entities::RidedorudureEventType;

bool IsConvention(const entities::RidedorudureEvent& e) {
    return e.Type == RidedorudureEventType::ConventionA || e.Type == RidedorudureEventType::ConventionB;
}

bool IsVisit(const entities::RidedorudureEvent& e) { return e.Type == RidedorudureEventType::CircuitOverseerVisit; }

// The type test comes first, so events of other types are never date-tested.
template <class TypeTest, class DateTest>
const entities::RidedorudureEvent* FirstMatch(std::span<const entities::RidedorudureEvent> events, TypeTest typeTest,
                                              DateTest dateTest) {
    // Iterating by reference matters, since the address of the element itself is returned.
    for (const auto& e : events)
        if (typeTest(e) && dateTest(e)) return &e;
    return nullptr;
}

}  // namespace

Date RidedorudureEventRules::InclusiveEnd(const Event& event) { return event.EndDate.value_or(event.StartDate); }

bool RidedorudureEventRules::CoversDate(const Event& event, Date date) {
    if (event.StartDate > date) return false;
    return InclusiveEnd(event) >= date;
}

// Two inclusive spans meet when neither starts after the other ends. For a week of the 6th to the
// 12th, an event from the 12th to the 14th overlaps, while one starting on the 13th is dropped by
// the first test. weekStart is used as given and not moved to a Monday.
bool RidedorudureEventRules::OverlapsWeek(const Event& event, Date weekStart) {
    Date weekEnd = weekStart.AddDays(6);
    if (event.StartDate > weekEnd) return false;
    Date end = InclusiveEnd(event);
    // An end before the start covers no day, so it touches no week either (as CoversDate answers).
    if (end < event.StartDate) return false;
    return end >= weekStart;
}

const RidedorudureEventRules::Event* RidedorudureEventRules::ConventionForWeek(std::span<const Event> events,
                                                                               Date weekStart) {
    return FirstMatch(events, IsConvention, [&](const Event& e) { return OverlapsWeek(e, weekStart); });
}

bool RidedorudureEventRules::IsCircuitOverseerWeek(std::span<const Event> events, Date weekStart) {
    return CircuitOverseerForWeek(events, weekStart) != nullptr;
}

const RidedorudureEventRules::Event* RidedorudureEventRules::CircuitOverseerForWeek(std::span<const Event> events,
                                                                                    Date weekStart) {
    return FirstMatch(events, IsVisit, [&](const Event& e) { return OverlapsWeek(e, weekStart); });
}

// Narrower than the week search: for a visit from Tuesday to Sunday, the Monday of that week gives
// nullptr here, although CircuitOverseerForWeek finds the visit.
const RidedorudureEventRules::Event* RidedorudureEventRules::CircuitOverseerForDate(std::span<const Event> events,
                                                                                    Date date) {
    return FirstMatch(events, IsVisit, [&](const Event& e) { return CoversDate(e, date); });
}

std::string RidedorudureEventRules::FieldServiceCoVisitNotice(const Event& event) {
    // In the date format of every other date of the schedule.
    Date end = InclusiveEnd(event);
    std::string dates = FormatDate(event.StartDate, kDateFormat, kInvariantLocale);
    // Comparing with the inclusive end prints one date both for a missing end and for an end equal
    // to the start.
    if (event.StartDate != end) {
        dates += kDateRangeSeparator;
        dates += FormatDate(end, kDateFormat, kInvariantLocale);
    }
    return std::string(kVisitNoticePrefix) + dates + std::string(kVisitNoticeSuffix);
}

}  // namespace tavrel::core::events

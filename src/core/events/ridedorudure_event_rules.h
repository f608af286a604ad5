#pragma once
// Calendar questions about ridedorudure events: the days an event covers, the visit or convention of a
// date or week, and the notice that stands in for the meetings for field service during a visit.
#include <span>
#include <string>
#include <string_view>

#include "core/common/date_time.h"
#include "core/entities/events.h"

namespace tavrel::core::events {

class RidedorudureEventRules {
public:
    using Event = entities::RidedorudureEvent;

    // Written around the visit's dates by FieldServiceCoVisitNotice.
    static constexpr std::string_view kVisitNoticePrefix = "Circuit overseer's visit: ";
    static constexpr std::string_view kVisitNoticeSuffix = " (meetings for field service as planned for the visit)";

    // The Monday on or before the date.
    static Date MondayOf(Date date) { return tavrel::MondayOf(date); }
    // The event's last day: EndDate when present, else StartDate. SingleDay plays no part.
    static Date InclusiveEnd(const Event& event);
    // StartDate <= date <= InclusiveEnd; an end before the start covers nothing.
    static bool CoversDate(const Event& event, Date date);
    // The event shares at least one day with weekStart .. weekStart + 6 (ArgumentError past the last date);
    // an event that ends before it starts shares none.
    static bool OverlapsWeek(const Event& event, Date weekStart);

    // The searches walk the events in order and stop at the first match; none is nullptr.
    static const Event* ConventionForWeek(std::span<const Event> events, Date weekStart);
    static bool IsCircuitOverseerWeek(std::span<const Event> events, Date weekStart);
    static const Event* CircuitOverseerForWeek(std::span<const Event> events, Date weekStart);
    static const Event* CircuitOverseerForDate(std::span<const Event> events, Date date);

    // Prefix, the start date (and the range separator and the end date when they differ), suffix;
    // the dates in the shared date-label pattern and the current culture.
    static std::string FieldServiceCoVisitNotice(const Event& event);
};

}  // namespace tavrel::core::events

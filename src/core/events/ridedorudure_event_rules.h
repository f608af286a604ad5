#pragma once
// Calendar questions about ridedorudure events: the days an event covers, the visit or convention of a
// date or week, and the notice that stands in for the meetings for field service during a visit.
#include <span>
#include <string>
#include <string_view>

#include "core/common/date_time.h"
#include "core/entities/events.h"

namespace tavrel::core::events {

namespace RidedorudureEventRules {
using Event = entities::RidedorudureEvent;

// Written around the visit's dates by FieldServiceCoVisitNotice.
inline constexpr std::string_view kVisitNoticePrefix = "Circuit overseer's visit: ";
inline constexpr std::string_view kVisitNoticeSuffix =
    " (meetings for field service as planned for the visit)";

// The Monday on or before the date.
inline Date MondayOf(Date date) { return tavrel::MondayOf(date); }
// The event's last day: EndDate when present, else StartDate. SingleDay plays no part.
Date InclusiveEnd(const Event& event);
// StartDate <= date <= InclusiveEnd; an end before the start covers nothing.
bool CoversDate(const Event& event, Date date);
// The event shares at least one day with weekStart .. weekStart + 6 (ArgumentError past the last date);
// an event that ends before it starts shares none.
bool OverlapsWeek(const Event& event, Date weekStart);

// The searches walk the events in order and stop at the first match; none is nullptr.
const Event* ConventionForWeek(std::span<const Event> events, Date weekStart);
bool IsCircuitOverseerWeek(std::span<const Event> events, Date weekStart);
const Event* CircuitOverseerForWeek(std::span<const Event> events, Date weekStart);
const Event* CircuitOverseerForDate(std::span<const Event> events, Date date);

// Prefix, the start date (and the range separator and the end date when they differ), suffix;
// the dates in the shared date-label pattern and the current culture.
std::string FieldServiceCoVisitNotice(const Event& event);
}  // namespace RidedorudureEventRules

}  // namespace tavrel::core::events

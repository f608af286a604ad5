#pragma once
// The filled meetings that a change of the weekly meeting times would no longer show. A dated meeting is kept
// by its date and start time and shown only while a meeting time names its weekday and start; its duties stay
// stored when none does, and show again once one does.
#include <compare>
#include <cstddef>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "core/common/date_time.h"
#include "core/entities/field_service.h"
#include "core/storage/stores/field_service_store.h"

namespace tavrel::core::scheduling {

// A weekday and a start time: what ties a dated meeting to a weekly meeting time.
struct WeeklySlot {
    DayOfWeek Day = DayOfWeek::Sunday;
    TimeOfDay Start;
    friend auto operator<=>(const WeeklySlot&, const WeeklySlot&) = default;
};

// The stored meetings with a conductor, a host (a person or the Kingdom Hall) or a technician, counted by slot.
using FilledMeetingCounts = std::map<WeeklySlot, std::size_t>;

FilledMeetingCounts CountFilledMeetings(storage::IFieldServiceStore& store, std::stop_token stop = {});

// How many of the filled meetings that the meeting times `before` show the meeting times `after` do not.
std::size_t NewlyHiddenMeetings(const FilledMeetingCounts& filled,
                                const std::vector<entities::FieldServiceMeetingTime>& before,
                                const std::vector<entities::FieldServiceMeetingTime>& after);

// The same, counted from what the store holds now.
std::size_t NewlyHiddenMeetings(storage::IFieldServiceStore& store,
                                const std::vector<entities::FieldServiceMeetingTime>& before,
                                const std::vector<entities::FieldServiceMeetingTime>& after,
                                std::stop_token stop = {});

inline constexpr std::string_view kHiddenMeetingsTitle = "Filled meetings no longer shown";
inline constexpr std::string_view kHiddenMeetingsSave = "Save";
// "2 filled meetings will no longer be shown ...": what the question before such a save says.
std::string HiddenMeetingsText(std::size_t count);

}  // namespace tavrel::core::scheduling

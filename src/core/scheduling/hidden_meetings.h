#pragma once
// The filled meetings that a change of the weekly meeting times would no longer show. A dated meeting is kept
// by its date and start time and shown as the schedule's rows show it (FieldServiceSchedule::BuildRows): while
// a meeting time names its weekday and start, on a day that a visit of the circuit overseer does not cover,
// and, on a day with a combined meeting, only when it is that one. Its duties stay stored when it is not
// shown, and show again once it is.
#include <cstddef>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "core/common/date_time.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/storage/field_service_schedule_store.h"

namespace tavrel::core::scheduling {

// The stored meetings of the days that have a filled one (a conductor, a host, the Kingdom Hall as host or a
// technician), with the visits: what decides which of them the schedule shows.
struct StoredMeetings {
    struct Meeting {
        TimeOfDay Start;
        bool Combined = false;
        bool Filled = false;
    };
    std::map<Date, std::vector<Meeting>> Days;
    std::vector<entities::RidedorudureEvent> Visits;
};

StoredMeetings ReadStoredMeetings(storage::IFieldServiceScheduleStore& store, std::stop_token stop = {});

// How many of the filled meetings that the meeting times `before` show the meeting times `after` do not. Both
// are taken in the store's order (by weekday and start), as the schedule reads them after the save.
std::size_t NewlyHiddenMeetings(const StoredMeetings& stored,
                                const std::vector<entities::FieldServiceMeetingTime>& before,
                                const std::vector<entities::FieldServiceMeetingTime>& after);

// The same, counted from what the store holds now.
std::size_t NewlyHiddenMeetings(storage::IFieldServiceScheduleStore& store,
                                const std::vector<entities::FieldServiceMeetingTime>& before,
                                const std::vector<entities::FieldServiceMeetingTime>& after,
                                std::stop_token stop = {});

inline constexpr std::string_view kHiddenMeetingsTitle = "Filled meetings no longer shown";
inline constexpr std::string_view kHiddenMeetingsSave = "Save";
// "2 filled meetings will no longer be shown ...": what the question before such a save says.
std::string HiddenMeetingsText(std::size_t count);

}  // namespace tavrel::core::scheduling

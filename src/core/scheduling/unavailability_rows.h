#pragma once
// The rows of the unavailability page (active people's names, newest start first, the periods that include
// today), its summary, the checks of the unavailability form and the entry the page stores from it.
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/storage/field_service_schedule_store.h"

namespace tavrel::core::scheduling {

inline constexpr std::string_view kUnknownPersonName = "(not an active person)";
inline constexpr std::string_view kNoUnavailabilityText = "No periods of unavailability recorded.";
inline constexpr std::string_view kCurrentCountClosing = " of them include today";
inline constexpr std::string_view kOneCurrentClosing = " of them includes today";
inline constexpr std::string_view kSingleCurrentText = ", which includes today";
inline constexpr std::string_view kPersonRequiredText = "Choose a person.";
inline constexpr std::string_view kEndBeforeStartText = "The end date lies before the start date.";

struct UnavailabilityRow {
    Guid Id;
    std::string PersonName;
    std::string Reason;  // empty without a reason
    std::string StartLabel;
    std::string EndLabel;
    Date Start;
    Date End;
    bool IsCurrent = false;  // start <= today <= end

    UnavailabilityRow(Guid id, std::string personName, Date start, Date end, std::string reason, Date today);
};

// A date as the pages show it (the schedule's date pattern, invariant culture).
std::string UnavailabilityDateLabel(Date date);

// The active people (status 0) by display name in the culture's order.
std::vector<entities::Person> ActivePeopleByName(std::vector<entities::Person> people);
// One row per entry, latest start first (equal starts keep the store's order); the names of `active`, the
// unknown-person text for anybody else.
std::vector<UnavailabilityRow> BuildUnavailabilityRows(std::span<const entities::Person> active,
                                                       std::vector<entities::UnavailabilityEntry> entries, Date today);
std::string UnavailabilitySummary(std::span<const UnavailabilityRow> rows);

// The form's check, in order: a person among `personCount` chosen, then the end not before the start.
std::optional<std::string> CheckUnavailabilityInput(int personIndex, int personCount, Date start, Date end);
// The entry to store: a new id, the reason trimmed or none.
entities::UnavailabilityEntry NewUnavailabilityEntry(const Guid& personId, Date start, Date end, const Text& reason);

// The widths of columns that share `room` by what they hold: equal parts while every need fits in one; else a
// column needing less than an equal part of what is left takes its need, and the others share the rest
// equally. `needs` holds each column's widest content.
std::vector<int> ShareWidthByNeed(int room, std::span<const int> needs);

// A meeting the person already has on a day of a period saved for them, with the roles they hold in it.
struct CoveredMeeting {
    Date Day;
    TimeOfDay Start;
    std::vector<std::string> Roles;  // "conductor", "host", "technician", in that order
    friend bool operator==(const CoveredMeeting&, const CoveredMeeting&) = default;
};
// The stored meetings within the entry's days (both ends included) in which its person is conductor, host (not
// when the Kingdom Hall hosts) or technician, by date and start.
std::vector<CoveredMeeting> MeetingsCoveredBy(std::span<const entities::FieldServiceAssignment> assignments,
                                              const entities::UnavailabilityEntry& entry);
// "Anna Berg already has 2 meetings in this period: ... Their rows on the Schedule are marked until someone
// else takes the role."; empty when there are none.
std::string CoveredMeetingsText(std::string_view personName, std::span<const CoveredMeeting> meetings);
// The text of the meetings the store holds for the entry's person within its days.
std::string CoveredMeetingsText(storage::IFieldServiceScheduleStore& store, const entities::UnavailabilityEntry& entry,
                                std::string_view personName, std::stop_token stop = {});

// The removal question naming the person and the period.
std::string UnavailabilityRemovalText(const UnavailabilityRow& row);
// The name of the row's remove button: "Remove Berg Anna's period 09.01.–20.01.2027", the year said once
// when both days share it.
std::string UnavailabilityRemoveName(const UnavailabilityRow& row);

}  // namespace tavrel::core::scheduling

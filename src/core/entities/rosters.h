#pragma once
// Duty rosters: dated events with their duty slots, slot templates, swap requests and week publication.
#include <array>
#include <cstdint>
#include <string>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

enum class EventType : std::int32_t { Midweek = 0, Weekend = 1 };

// Every kind of meeting, in ascending code order, for operations that must visit them all.
inline constexpr std::array<EventType, 2> kEventTypes{EventType::Midweek, EventType::Weekend};

enum class AssignmentSlotStatus : std::int32_t {
    Unpublished = 0,
    Published = 1,
    Settled = 2,
    SwapRequested = 3
};

enum class CadenceKind : std::int32_t { Weekly = 0, NthWeekOfMonth = 1 };

enum class SwapRequestStatus : std::int32_t { Pending = 0, Approved = 1, Declined = 2 };

enum class ScheduleModule : std::int32_t {
    Midweek = 0,
    Weekend = 1,
    TaskAreaOne = 2,  // first and fifth standard meeting task
    TaskAreaTwo = 3,  // second, third and fourth standard meeting task
    Cleaning = 4,
    ModuleFive = 5
};

#define TAVREL_FIELDS_AssignmentSlot(X) \
    X(Guid, Id)                         \
    X(Guid, ScheduleEventId)            \
    X(Guid, DutyTypeId)                 \
    X(Optional<Guid>, AssignedPersonId) \
    X(AssignmentSlotStatus, Status)     \
    X(Text, Notes)                      \
    X(Optional<Guid>, SlotTemplateId)

// One duty to be served at one event; lives only inside its event's document.
struct AssignmentSlot {
    TAVREL_FIELDS_AssignmentSlot(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_ScheduleEvent(X) \
    X(Guid, Id)                        \
    X(tavrel::Date, Date)              \
    X(entities::EventType, EventType)  \
    X(List<AssignmentSlot>, Slots)     \
    X(Instant, UpdatedAt)              \
    X(Guid, UpdatedBy)

// One dated meeting with its duty slots, stored and synchronised as one document.
struct ScheduleEvent {
    TAVREL_FIELDS_ScheduleEvent(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_Cadence(X) \
    X(CadenceKind, Kind)         \
    X(Optional<std::int32_t>, WeekOfMonth)

// In which weeks a slot template applies.
struct Cadence {
    TAVREL_FIELDS_Cadence(TAVREL_MEMBER)

        // Throws NotSupportedError for a kind other than Weekly and NthWeekOfMonth.
        bool Matches(Date date) const;
    // Which occurrence of its weekday within its month the date is: 1 to 5.
    static std::int32_t OccurrenceOfMonth(Date date);
};

#define TAVREL_FIELDS_SlotTemplate(X)       \
    X(Guid, Id)                             \
    X(entities::EventType, EventType)       \
    X(Guid, DutyTypeId)                     \
    X(std::int32_t, OrderIndex)             \
    X(Optional<entities::Cadence>, Cadence) \
    X(bool, IsActive, true)                 \
    X(Instant, UpdatedAt)                   \
    X(Guid, UpdatedBy)

// A duty slot that every generated event of one kind receives in the weeks its cadence selects.
struct SlotTemplate {
    TAVREL_FIELDS_SlotTemplate(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_SwapRequest(X)               \
    X(Guid, Id)                                    \
    X(Guid, AssignmentSlotId)                      \
    X(Guid, RequestedByPersonId)                   \
    X(Optional<Guid>, ProposedReplacementPersonId) \
    X(SwapRequestStatus, Status)                   \
    X(Optional<Guid>, ResolvedByPersonId)          \
    X(Optional<Instant>, ResolvedAt)

// A request by the person on a slot to hand it over.
struct SwapRequest {
    TAVREL_FIELDS_SwapRequest(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_WeekPublishState(X) \
    X(Guid, Id)                           \
    X(Date, WeekStart)                    \
    X(ScheduleModule, Module)             \
    X(bool, Published)                    \
    X(Instant, UpdatedAt)                 \
    X(Guid, UpdatedBy)

// Whether one schedule module of one week (its Monday) is published.
struct WeekPublishState {
    TAVREL_FIELDS_WeekPublishState(TAVREL_MEMBER)

        static constexpr std::array<ScheduleModule, 6> Modules{
            ScheduleModule::Midweek,     ScheduleModule::Weekend,  ScheduleModule::TaskAreaOne,
            ScheduleModule::TaskAreaTwo, ScheduleModule::Cleaning, ScheduleModule::ModuleFive};

    // The row id of a week and module, the same on every device; weekStart is used as given.
    static Guid MakeId(Date weekStart, ScheduleModule module);
    static Date MondayOf(Date date) { return tavrel::MondayOf(date); }
    // The module of a standard meeting task, by its exact catalogue name; none for anything else.
    static Optional<ScheduleModule> TaskAreaForDuty(const Text& dutyName);
    // The display text of a module; an unlisted code gives its number.
    static std::string Label(ScheduleModule module);
};

// The member name of a cadence kind, or its number when it has none.
std::string ToString(CadenceKind kind);

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, AssignmentSlot)
TAVREL_REFLECT(tavrel::core::entities, ScheduleEvent)
TAVREL_REFLECT(tavrel::core::entities, Cadence)
TAVREL_REFLECT(tavrel::core::entities, SlotTemplate)
TAVREL_REFLECT(tavrel::core::entities, SwapRequest)
TAVREL_REFLECT(tavrel::core::entities, WeekPublishState)

#pragma once
// Week-by-week meeting data: the midweek programme and its parts, meeting tasks, cleaning rota,
// attendance, meeting schedules and local-needs topics.
#include <cstdint>
#include <string>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/entities/meeting_section.h"
#include "core/entities/rosters.h"

namespace tavrel::core::entities {

#define TAVREL_FIELDS_LifeAndMinistryPart(X)     \
    X(Guid, Id)                                  \
    X(Date, WeekStart)                           \
    X(std::int32_t, Ordinal)                     \
    X(entities::MeetingSection, Section) \
    X(Optional<std::int32_t>, Number)            \
    X(Text, PartType, std::string())             \
    X(Text, Title, std::string())                \
    X(Optional<std::int32_t>, Minutes)           \
    X(Optional<Guid>, AssigneeId)                \
    X(Optional<Guid>, AssistantId)               \
    X(Text, AssigneeNote)                        \
    X(Text, AssistantNote)

// One part of a midweek programme; exists only inside its meeting's Parts.
struct LifeAndMinistryPart {
    TAVREL_FIELDS_LifeAndMinistryPart(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_LifeAndMinistryMeeting(X) \
    X(Date, WeekStart)                          \
    X(Text, WeekLabel)                          \
    X(Text, BibleReading)                       \
    X(Optional<std::int32_t>, OpeningSong)      \
    X(Optional<std::int32_t>, MiddleSong)       \
    X(Optional<std::int32_t>, ClosingSong)      \
    X(Optional<Guid>, ChairmanId)               \
    X(Optional<Guid>, OpeningPrayerId)          \
    X(Optional<Guid>, ClosingPrayerId)          \
    X(Text, ChairmanNote)                       \
    X(Text, OpeningPrayerNote)                  \
    X(Text, ClosingPrayerNote)                  \
    X(bool, IsDraft)                            \
    X(Instant, UpdatedAt)                       \
    X(Guid, UpdatedBy)                          \
    X(List<LifeAndMinistryPart>, Parts)

// The midweek programme of one week, keyed by WeekStart; owns its parts.
struct LifeAndMinistryMeeting {
    TAVREL_FIELDS_LifeAndMinistryMeeting(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_MeetingTaskAssignment(X) \
    X(tavrel::Date, Date)                      \
    X(Guid, DutyTypeId)                        \
    X(std::int32_t, Position)                  \
    X(Guid, PersonId)                          \
    X(Instant, UpdatedAt)                      \
    X(Guid, UpdatedBy)

// One person on one meeting task at one meeting, keyed by (Date, DutyTypeId, Position).
struct MeetingTaskAssignment {
    TAVREL_FIELDS_MeetingTaskAssignment(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_CleaningAssignment(X) \
    X(Date, WeekStart)                      \
    X(Guid, DutyTypeId)                     \
    X(Guid, ServiceGroupId)                 \
    X(Instant, UpdatedAt)                   \
    X(Guid, UpdatedBy)

// One field-service group on one cleaning duty for one week, keyed by (WeekStart, DutyTypeId,
// ServiceGroupId).
struct CleaningAssignment {
    TAVREL_FIELDS_CleaningAssignment(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_MeetingAttendance(X) \
    X(tavrel::Date, Date)                  \
    X(Optional<std::int32_t>, InPerson)    \
    X(Optional<std::int32_t>, Online)      \
    X(Instant, UpdatedAt)                  \
    X(Guid, UpdatedBy)

// The attendance counts of the meeting held on one date.
struct MeetingAttendance {
    TAVREL_FIELDS_MeetingAttendance(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_RidedorudureMeetingSchedule(X) \
    X(entities::EventType, EventType)                \
    X(tavrel::DayOfWeek, DayOfWeek)                  \
    X(Optional<TimeOfDay>, StartTime)                \
    X(bool, IsActive, true)                          \
    X(std::int32_t, HorizonDays)                     \
    X(Instant, UpdatedAt)                            \
    X(Guid, UpdatedBy)

// When one kind of meeting is held, and how far ahead its roster events are generated.
struct RidedorudureMeetingSchedule {
    TAVREL_FIELDS_RidedorudureMeetingSchedule(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_LocalNeedsTopic(X) \
    X(Guid, Id)                          \
    X(Text, Title)                       \
    X(Text, Description)                 \
    X(Instant, UpdatedAt)                \
    X(Guid, UpdatedBy)

// A topic for a local-needs part.
struct LocalNeedsTopic {
    TAVREL_FIELDS_LocalNeedsTopic(TAVREL_MEMBER)
};

// Key texts under which the change records name these entities (stored date and Guid texts,
// parts joined by the key separator).
std::string KeyText(const LifeAndMinistryMeeting& meeting);
std::string KeyText(const MeetingTaskAssignment& assignment);
std::string KeyText(const CleaningAssignment& assignment);
std::string KeyText(const MeetingAttendance& attendance);
std::string KeyText(const RidedorudureMeetingSchedule& schedule);
std::string KeyText(const LocalNeedsTopic& topic);

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, LifeAndMinistryPart)
TAVREL_REFLECT(tavrel::core::entities, LifeAndMinistryMeeting)
TAVREL_REFLECT(tavrel::core::entities, MeetingTaskAssignment)
TAVREL_REFLECT(tavrel::core::entities, CleaningAssignment)
TAVREL_REFLECT(tavrel::core::entities, MeetingAttendance)
TAVREL_REFLECT(tavrel::core::entities, RidedorudureMeetingSchedule)
TAVREL_REFLECT(tavrel::core::entities, LocalNeedsTopic)

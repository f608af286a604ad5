#pragma once
// Weekly meetings for field service, their dated occurrences, and the members' daily and monthly records.
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/entities/people.h"

namespace tavrel::core::entities {

#define TAVREL_FIELDS_FieldServiceMeetingTime(X) \
    X(Guid, Id)                                  \
    X(tavrel::DayOfWeek, DayOfWeek)              \
    X(TimeOfDay, StartTime)                      \
    X(Text, Location)                            \
    X(List<Guid>, GroupIds)                      \
    X(Instant, UpdatedAt)                        \
    X(Guid, UpdatedBy)

// A weekly meeting for field service and the groups that meet at it (none listed: not limited to groups).
struct FieldServiceMeetingTime {
    TAVREL_FIELDS_FieldServiceMeetingTime(TAVREL_MEMBER)

    // Everybody may take a role when the day's meetings are combined, when no group is listed, or when
    // every one of the ridedorudure's groups is listed; otherwise only the members of the listed groups.
    bool AdmitsEveryone(bool combined, const std::vector<ServiceGroup>& allGroups) const;
};

#define TAVREL_FIELDS_FieldServiceAssignment(X) \
    X(tavrel::Date, Date)                       \
    X(TimeOfDay, StartTime)                     \
    X(Optional<Guid>, ConductorId)              \
    X(Optional<Guid>, HostId)                   \
    X(bool, HostIsKingdomHall)                  \
    X(Optional<Guid>, TechnicianId)             \
    X(Text, Note)                               \
    X(Optional<Guid>, GroupId)                  \
    X(bool, Combined)                           \
    X(bool, Published)                          \
    X(Instant, UpdatedAt)                       \
    X(Guid, UpdatedBy)

// One dated occurrence of a meeting for field service, identified by (Date, StartTime).
struct FieldServiceAssignment {
    TAVREL_FIELDS_FieldServiceAssignment(TAVREL_MEMBER)

    // The key of the change records: the stored date text, "|", the stored time text.
    static std::string KeyText(tavrel::Date date, TimeOfDay startTime);
    std::string KeyText() const { return KeyText(Date, StartTime); }
};

#define TAVREL_FIELDS_FieldServiceActivity(X) \
    X(Guid, Id)                               \
    X(Guid, PersonId)                         \
    X(tavrel::Date, Date)                     \
    X(std::int32_t, Minutes)                  \
    X(std::int32_t, BibleStudies)             \
    X(std::int32_t, CreditMinutes)            \
    X(Text, Note)                             \
    X(Instant, UpdatedAt)                     \
    X(Guid, UpdatedBy)

// One person's ministry record for one day.
struct FieldServiceActivity {
    TAVREL_FIELDS_FieldServiceActivity(TAVREL_MEMBER)

    // The one id of a person's record for a day.
    static Guid MakeId(const Guid& personId, tavrel::Date date);
};

#define TAVREL_FIELDS_FieldServiceReport(X) \
    X(Guid, Id)                             \
    X(Guid, PersonId)                       \
    X(std::int32_t, Year)                   \
    X(std::int32_t, Month)                  \
    X(bool, Participated)                   \
    X(Optional<std::int32_t>, BibleStudies) \
    X(bool, AuxiliaryPioneer)               \
    X(Optional<std::int32_t>, Hours)        \
    X(Optional<std::int32_t>, CreditHours)  \
    X(bool, ReportedLate)                   \
    X(Text, Note)                           \
    X(Instant, UpdatedAt)                   \
    X(Guid, UpdatedBy)

// One person's field-service report for one calendar month.
struct FieldServiceReport {
    TAVREL_FIELDS_FieldServiceReport(TAVREL_MEMBER)

    // The one id of a person's report for a month.
    static Guid MakeId(const Guid& personId, std::int32_t year, std::int32_t month);
    // Reports nothing: no flag set, no non-zero number and a blank note. Computed, never stored.
    bool IsEmpty() const;
};

// Of a report, what tells whether its month counts as reported: read without the rest of the row.
struct FieldServiceReportMonth {
    Guid PersonId;
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    bool Participated = false;
    Optional<std::int32_t> Hours;
};

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, FieldServiceMeetingTime)
TAVREL_REFLECT(tavrel::core::entities, FieldServiceAssignment)
TAVREL_REFLECT(tavrel::core::entities, FieldServiceActivity)
TAVREL_REFLECT(tavrel::core::entities, FieldServiceReport)

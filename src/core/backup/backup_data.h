#pragma once
// The root record of a backup file: the field-service data set of one database.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/entities/duties.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"

namespace tavrel::core::backup {

// The application named in every backup written here; nothing reads it back.
inline constexpr std::string_view kBackupAppText = "Tavrel";
// The one format this program writes; a file of a greater version is refused.
inline constexpr std::int32_t kBackupFormatVersion = 1;

#define TAVREL_FIELDS_BackupData(X)                                                 \
    X(std::int32_t, FormatVersion, kBackupFormatVersion)                            \
    X(Text, App, std::string(kBackupAppText))                                       \
    X(Instant, CreatedAt)                                                           \
    X(Text, RidedorudureName)                                                       \
    X(Optional<entities::RidedorudureProfile>, Profile)                             \
    X(List<entities::ServiceGroup>, Groups)                                         \
    X(List<entities::Person>, People)                                               \
    X(List<entities::PersonDutyTypeAssignment>, DutyAssignments)                    \
    X(List<entities::FieldServiceMeetingTime>, MeetingTimes)                        \
    X(List<entities::FieldServiceAssignment>, Assignments)                          \
    X(List<entities::UnavailabilityEntry>, Unavailability)                          \
    X(List<entities::RidedorudureEvent>, CircuitOverseerVisits)

struct BackupData {
    TAVREL_FIELDS_BackupData(TAVREL_MEMBER)
    // Not a member of the file: false when the document read lacked FormatVersion or CreatedAt, which every
    // backup written here carries, so that no backup writer made it.
    bool CarriesWriterMembers = true;
};

// What a restore left in the database.
struct RestoredCounts {
    std::size_t People = 0;
    std::size_t Assignments = 0;
};

}  // namespace tavrel::core::backup

TAVREL_REFLECT(tavrel::core::backup, BackupData)

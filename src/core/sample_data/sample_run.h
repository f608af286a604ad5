#pragma once
// The state one sample seeding run carries from step to step, and the three groups of steps. Used only by the
// run itself (sample_data_seeder.cpp and the step files beside it).
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/sample_data/sample_ids.h"

namespace tavrel::core::storage {
class SqliteRidedorudureRepository;
}
namespace tavrel::core::meeting_workbook {
class MeetingWorkbookWebImporter;
}

namespace tavrel::core::sample_data {

struct SampleRun {
    SampleRun(storage::SqliteRidedorudureRepository& repository,
              meeting_workbook::MeetingWorkbookWebImporter& importer, Instant now, Date today)
        : Repository(repository), Importer(importer), Now(now), Today(today) {}

    storage::SqliteRidedorudureRepository& Repository;
    meeting_workbook::MeetingWorkbookWebImporter& Importer;
    SeededRandom Random{20260707};
    Instant Now;  // UTC, read once
    Date Today;   // the local date, read once

    std::vector<Guid> GroupIds;                         // group 1 first
    std::vector<Guid> PersonIds;                        // person 0 first
    std::vector<Guid> BrotherIds;                       // the even-numbered people, in order
    std::vector<entities::DutyType> MeetingTaskDuties;  // section 5, in store order
    std::vector<entities::DutyType> CleaningDuties;     // section 6, in store order

    std::string DemoText;
    std::int32_t TalksAdded = 0;
    std::int32_t TerritoryCount = 0;
    std::int32_t MidweekMeetingsAssigned = 0;
    std::int32_t ReportCount = 0;
    std::int32_t AttendanceCount = 0;
    std::int32_t MeetingTaskCount = 0;
    std::int32_t FieldServiceAssignmentCount = 0;
};

// Profile, schedules, groups, people, grants, contacts, absences, standard duties and duty links.
void SeedRidedorudureAndPeople(SampleRun& run);
// Outlines, the demonstration talks, weekend talks, territories, the forced workbook import and the midweek
// assignees.
void SeedTalksAndTerritories(SampleRun& run);
// Reports, attendance, cleaning, meeting tasks, field-service meeting times and occurrences, events, notices
// and local-needs topics.
void SeedMeetingsAndEvents(SampleRun& run);
// The run's result text.
std::string RunSummary(const SampleRun& run);

// Index drawn uniformly from a list of `count` elements.
inline std::size_t Pick(SeededRandom& random, std::size_t count) {
    return static_cast<std::size_t>(random.Next(static_cast<std::int32_t>(count)));
}

}  // namespace tavrel::core::sample_data

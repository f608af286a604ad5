#pragma once
// The sample seeding run: a complete, reproducible sample ridedorudure written step by step through the
// stores.
#include <string>

namespace tavrel::core::storage {
class SqliteRidedorudureRepository;
}
namespace tavrel::core::meeting_workbook {
class MeetingWorkbookWebImporter;
}

namespace tavrel::core::sample_data {

// Refuses (InvalidOperationError, nothing written) where the guard does; then writes the profile, schedules,
// groups, 72 people and everything hanging off them, the demonstration talks, territories, a forced workbook
// import, reports, rotas, field-service meetings, events, notices and local-needs topics, and returns the
// summary. Now and today come from the repository's clock, read once. Every step commits on its own: a
// failure ends the run with its error and keeps what was saved; only a failure of the workbook import is
// passed over. Sample rows are known by their ids and keys, so a second run rewrites them instead of adding
// rows.
std::string Seed(storage::SqliteRidedorudureRepository& repository,
                 meeting_workbook::MeetingWorkbookWebImporter& importer);

}  // namespace tavrel::core::sample_data

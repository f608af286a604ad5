#pragma once
// Keeps the stored duty types in line with the standard duty catalogue: every standard duty stored once,
// under the id computed from its section and name, so that every installation gives it the same id.
#include <stop_token>
#include <string_view>

#include "core/common/guid.h"
#include "core/entities/duties.h"

namespace tavrel::core::storage {

class SqliteRidedorudureRepository;

namespace StandardDutyTypeSeeder {
// The id of a standard duty: the name-based id of the prefix, the section's decimal code, "|" and the
// name without surrounding white space.
Guid DeterministicId(entities::DutySection section, std::string_view name);

// Merges stored copies of standard duties onto their ids, then adds the standard duties not stored yet.
// A stored row is never overwritten: a standard duty whose id is taken by a row of another section or
// name is not added. A failing store call ends the run; what was written stays, and the next run
// completes the work.
void Ensure(SqliteRidedorudureRepository& repository, std::stop_token stop = {});

// Every group of stored rows with the section and name of a standard duty ends as one row on the duty's
// id: the row already there keeps its fields, or else a copy of the group's first row is saved there; the
// other rows have their references moved and are deleted. Left alone: rows of other sections and names,
// a row sitting on the id of another standard duty, and a group whose id is taken by such a row.
void Deduplicate(SqliteRidedorudureRepository& repository, std::stop_token stop = {});

// Moves every reference to the duty type `from` onto `to`: person links, meeting tasks, cleaning
// assignments, slot templates and duty slots, each move recorded for synchronisation. A meeting task
// whose place under `to` is taken by another person moves to the next free position; by the same person,
// the stored task stays and the moved one goes.
void RepointReferences(SqliteRidedorudureRepository& repository, const Guid& from, const Guid& to,
                       std::stop_token stop = {});
}  // namespace StandardDutyTypeSeeder

// Opens the database for use: the repository's initialisation, then the standard duty types.
void InitializeRepository(SqliteRidedorudureRepository& repository, std::stop_token stop = {});

}  // namespace tavrel::core::storage

#pragma once
// The people family's writes on a connection the caller holds: the row statement, then its change stamp. Shared by
// the single saves and the batch save.
#include <stop_token>

#include "core/entities/people.h"
#include "core/storage/repository.h"

namespace tavrel::core::storage::detail {

// ArgumentError, before anything is written, without a display name, a full name or a role list.
void WritePerson(SqliteRidedorudureRepository& repository, db::Connection& connection,
                 const entities::Person& person, std::stop_token stop);
// InvalidOperationError, before anything is written, for a group without a name.
void WriteServiceGroup(SqliteRidedorudureRepository& repository, db::Connection& connection,
                       const entities::ServiceGroup& group, std::stop_token stop);

}  // namespace tavrel::core::storage::detail

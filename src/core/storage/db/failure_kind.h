#pragma once
// What a failure of the engine, or of a system call on the database's files, means to the user.
#include "core/common/errors.h"

namespace tavrel::core::storage::db {

// From the engine's extended result code and the system's error number of the failed call (0 when none).
DatabaseFailure FailureKind(int resultCode, int systemError);

// A failed system call on a file of the database, from its error number: Io for one without a kind of its
// own.
DatabaseFailure FileFailureKind(int systemError);

}  // namespace tavrel::core::storage::db

#include "core/storage/db/failure_kind.h"

#include <cerrno>

#include "core/storage/db/sqlite_internal.h"

namespace tavrel::core::storage::db {

DatabaseFailure FailureKind(int resultCode, int systemError) {
    // Extended codes whose primary code means something else to the user.
    switch (resultCode) {
        case SQLITE_IOERR_NOMEM:
            return DatabaseFailure::OutOfMemory;
        case SQLITE_READONLY_DBMOVED:
            return DatabaseFailure::Moved;
        default:
            break;
    }
    switch (resultCode & 0xFF) {
        case SQLITE_NOMEM:
            return DatabaseFailure::OutOfMemory;
        case SQLITE_FULL:
            return DatabaseFailure::Full;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return DatabaseFailure::ReadOnly;
        case SQLITE_BUSY:
            return DatabaseFailure::Locked;
        case SQLITE_LOCKED:
            return DatabaseFailure::Conflict;  // another connection or statement of this process
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return DatabaseFailure::NotADatabase;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            break;
        default:
            return DatabaseFailure::Other;
    }
    // The engine says only "disk I/O error" or "unable to open" for these; the system's error says why. It is
    // looked at for these two codes alone: the engine keeps it from the last of them, so with another it may
    // be a stale one.
    return FileFailureKind(systemError);
}

DatabaseFailure FileFailureKind(int systemError) {
    switch (systemError) {
        case ENOSPC:
        case EDQUOT:
            return DatabaseFailure::Full;
        case EFBIG:
            return DatabaseFailure::FileTooLarge;
        case EROFS:
        case EACCES:
        case EPERM:
            return DatabaseFailure::ReadOnly;
        case EMFILE:
        case ENFILE:
            return DatabaseFailure::TooManyFiles;
        case ENOMEM:
            return DatabaseFailure::OutOfMemory;
        default:
            return DatabaseFailure::Io;
    }
}

}  // namespace tavrel::core::storage::db

#include "core/backup/database_replacement.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "core/backup/backup_service.h"
#include "core/common/errors.h"
#include "core/storage/database/database_files.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/db/failure_kind.h"
#include "core/storage/keys/keyring_texts.h"
#include "core/storage/database/file_handle.h"

namespace tavrel::core::backup {

namespace {

using storage::DatabaseFiles;

// How far a replacement got, written before each stage.
constexpr std::string_view kMoving = "moving";            // files are being set aside, the database file last
constexpr std::string_view kRestoring = "restoring";      // every file is aside; the new database is being filled
constexpr std::string_view kCreating = "creating";        // as restoring, with no database file set aside
constexpr std::string_view kPuttingBack = "putting-back"; // the new database is gone; files are moving back
constexpr std::string_view kDiscarding = "discarding";    // the new database is complete; the old files go

[[noreturn]] void ThrowFileFailure(const std::string& what, int error) {
    throw DatabaseError(what + ": " + std::strerror(error), 0, storage::db::FileFailureKind(error));
}

std::filesystem::path Folder(const std::filesystem::path& db) {
    return db.has_parent_path() ? db.parent_path() : std::filesystem::path(".");
}

// Where WriteFileToDisk makes a file's new content before it takes the file's name.
std::filesystem::path TempName(const std::filesystem::path& file) { return file.string() + ".new"; }

// Replaced whole, so a reader never sees half a state, and the folder flushed at once: the stage it names may
// begin.
void WriteState(const std::filesystem::path& db, std::string_view state, const ReplacementFiles& files) {
    files.Write(DatabaseSetAside::StateName(db), state);
    files.Flush(Folder(db));
}

enum class StateRead { None, Word, Unread };

// A state whose bytes do not name a stage is Unread; one that cannot be read at all throws the read's
// failure.
StateRead ReadState(const std::filesystem::path& db, const ReplacementFiles& files, std::string& word) {
    std::optional<std::string> bytes = files.Read(DatabaseSetAside::StateName(db));
    if (!bytes) return StateRead::None;
    word = std::move(*bytes);
    for (std::string_view known : {kMoving, kRestoring, kCreating, kPuttingBack, kDiscarding})
        if (word == known) return StateRead::Word;
    return StateRead::Unread;
}

// A database file aside with none in its place is a previous database waiting to go back, even without its
// state; other files aside without a state are what the clean-up of a completed restore did not delete.
bool PreviousDatabaseAside(const std::filesystem::path& db) {
    return storage::MayExist(DatabaseSetAside::AsideName(db)) && !storage::MayExist(db);
}

bool AnyAside(const std::filesystem::path& db) {
    for (const auto& file : DatabaseFiles(db))
        if (storage::MayExist(DatabaseSetAside::AsideName(file))) return true;
    return false;
}

// The state file gone, and the folder's names on the disk.
void ClearState(const std::filesystem::path& db, const ReplacementFiles& files) {
    files.Remove(DatabaseSetAside::StateName(db));
    if (storage::MayExist(TempName(DatabaseSetAside::StateName(db))))
        files.Remove(TempName(DatabaseSetAside::StateName(db)));  // what a crash while writing it left
    files.Flush(Folder(db));
}

// Moves every file found aside back to its place, the database file first. Stops at the first failure: a side
// file moved back beside a database file still aside would pass for another database's, and go.
void MoveAsideFilesBack(const std::filesystem::path& db, const ReplacementFiles& files) {
    for (const auto& file : DatabaseFiles(db))
        if (storage::MayExist(DatabaseSetAside::AsideName(file)))
            files.Move(DatabaseSetAside::AsideName(file), file);
}

// Errors are left for the next clean-up, which the state (or a file aside without one) calls for.
void RemoveAsideFiles(const std::filesystem::path& db, const ReplacementFiles& files) noexcept {
    for (const auto& file : DatabaseFiles(db)) {
        try {
            if (storage::MayExist(DatabaseSetAside::AsideName(file)))
                files.Remove(DatabaseSetAside::AsideName(file));
        } catch (...) {
        }
    }
}

// Deletes every file at the database's place. Every file is tried; the first error propagates.
void RemoveFilesInPlace(const std::filesystem::path& db, const ReplacementFiles& files) {
    std::exception_ptr first;
    for (const auto& file : DatabaseFiles(db)) {
        if (!storage::MayExist(file)) continue;
        try {
            files.Remove(file);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

// Gives the previous database back. What is at the database's place goes first when it is not the previous
// database's: all of it when the place holds the new database, else whatever is there while the previous
// database file is still aside (set aside last, put back first, so no file of its own is at the place then).
// A log left there would be taken for the previous file's own. Nothing moves back until all of it is gone.
void PutBackFiles(const std::filesystem::path& db, const ReplacementFiles& files, bool placeHoldsTheNew) {
    if (placeHoldsTheNew || storage::MayExist(DatabaseSetAside::AsideName(db))) {
        RemoveFilesInPlace(db, files);
        files.Flush(Folder(db));  // the deletions on the disk before the state that lets the moves back begin
    }
    WriteState(db, kPuttingBack, files);
    MoveAsideFilesBack(db, files);
    ClearState(db, files);
}

// Before anything of a replacement is read or moved: a link, a folder or another user's file set aside would be
// moved into the database's place, and another user's state obeyed. A state that is a link or no plain file
// is left for its read, which refuses it as unreadable without following it.
void RefuseForeignReplacementFiles(const std::filesystem::path& db) {
    const auto state = DatabaseSetAside::StateName(db);
    struct stat st {};
    if (::lstat(state.c_str(), &st) == 0 && S_ISREG(st.st_mode)) storage::KeepFileToItsOwner(state);
    for (const auto& file : DatabaseFiles(db)) storage::KeepFileToItsOwner(DatabaseSetAside::AsideName(file));
}

[[noreturn]] void ThrowDatabaseFileMissing(const std::filesystem::path& db, std::string_view detail) {
    throw DatabaseError(storage::UnfinishedReplacementText(db, detail), 0, DatabaseFailure::NotPutBack);
}

bool SameFile(const std::filesystem::path& file, std::uint64_t device, std::uint64_t inode) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == device &&
           static_cast<std::uint64_t>(st.st_ino) == inode;
}

// What a put-back's failure leaves: the files aside, unless it found the previous database gone from there.
std::string PutBackFailureText(const std::exception_ptr& failure) {
    std::string detail = "an unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
        if (e.Kind == DatabaseFailure::NotPutBack) return e.what();
        detail = e.what();
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
    }
    return std::string(kPutBackFailedLead) + " (" + detail +
           "). Its files are kept beside the database with the ending .restore-aside and are put back "
           "before the database is opened again; do not delete or move them.";
}

}  // namespace

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    storage::RenameDatabaseFile(from, to);
}

void RemoveExistingFile(const std::filesystem::path& file) { storage::RemoveDatabaseFile(file); }

void WriteFileToDisk(const std::filesystem::path& file, std::string_view bytes) {
    storage::ReplaceKeptFile(file, bytes, {}, TempName(file));
}

std::optional<std::string> ReadFileFromDisk(const std::filesystem::path& file) {
    constexpr std::size_t kMost = 4096;
    const storage::FileHandle handle(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    const int fd = handle.Get();
    if (!handle) {
        if (errno == ENOENT) return std::nullopt;
        ThrowFileFailure("Cannot read " + file.string(), errno);
    }
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno
                : S_ISREG(st.st_mode) ? 0
                : S_ISDIR(st.st_mode) ? EISDIR
                                      : EINVAL;
    std::string bytes;
    while (error == 0 && bytes.size() < kMost) {
        char buffer[kMost];
        const ssize_t n = ::read(fd, buffer, kMost - bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (error != 0) ThrowFileFailure("Cannot read " + file.string(), error);
    return bytes;
}

void FlushFolderToDisk(const std::filesystem::path& folder) {
    const storage::FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle) ThrowFileFailure("Cannot open the folder " + folder.string(), errno);
    const int error = ::fsync(handle.Get()) == 0 ? 0 : errno;
    if (error != 0) ThrowFileFailure("Cannot flush the folder " + folder.string(), error);
}

std::filesystem::path DatabaseSetAside::AsideName(const std::filesystem::path& file) {
    return storage::SetAsideName(file);
}

std::filesystem::path DatabaseSetAside::StateName(const std::filesystem::path& database) {
    return storage::ReplacementStateName(database);
}

std::filesystem::path DatabaseSetAside::UnreadStateName(const std::filesystem::path& database) {
    return StateName(database).string() + ".unread";
}

DatabaseSetAside DatabaseSetAside::Move(const std::filesystem::path& database,
                                        const ReplacementFiles& files) {
    DatabaseSetAside aside;
    aside.lock_ = storage::DataFolderLock::Take(database);
    if (storage::MayExist(StateName(database)) || PreviousDatabaseAside(database))
        throw DatabaseError(storage::UnfinishedReplacementText(database, {}), 0, DatabaseFailure::NotPutBack);
    RemoveAsideFiles(database, files);  // left by an interrupted clean-up
    aside.database_ = database;
    aside.files_ = files;
    WriteState(database, kMoving, files);
    try {
        auto places = DatabaseFiles(database);
        for (auto it = places.rbegin(); it != places.rend(); ++it) {
            if (!storage::MayExist(*it)) continue;
            struct stat st {};
            const bool identified = ::stat(it->c_str(), &st) == 0;
            files.Move(*it, AsideName(*it));
            aside.moved_.push_back(*it);
            if (*it == database && identified) {
                aside.databaseDevice_ = static_cast<std::uint64_t>(st.st_dev);
                aside.databaseInode_ = static_cast<std::uint64_t>(st.st_ino);
            }
        }
        const bool hadDatabase = !aside.moved_.empty() && aside.moved_.back() == database;
        // The moves on the disk before the state that says they are done: a disk that put the state down
        // first would show every start a restore whose previous database is not aside.
        files.Flush(Folder(database));
        WriteState(database, hadDatabase ? kRestoring : kCreating, files);
    } catch (...) {
        try {
            MoveAsideFilesBack(database, files);
            ClearState(database, files);
        } catch (...) {
            // stays aside; the next open moves it back
        }
        throw;
    }
    return aside;
}

void DatabaseSetAside::PutBack() {
    const bool hadDatabase = !moved_.empty() && moved_.back() == database_;
    if (hadDatabase && databaseInode_ != 0 &&
        !SameFile(AsideName(database_), databaseDevice_, databaseInode_))
        ThrowDatabaseFileMissing(database_, "The previous database's file is no longer at " +
                                                AsideName(database_).string() +
                                                "; nothing at the database's place was deleted.");
    PutBackFiles(database_, files_, true);
}

void DatabaseSetAside::Discard() {
    try {
        WriteState(database_, kDiscarding, files_);
    } catch (...) {
        auto failure = std::current_exception();
        // Without the record, only the state gone keeps the next open from putting the old database back.
        bool stateGone = false;
        try {
            files_.Remove(StateName(database_));
            stateGone = true;
            files_.Flush(Folder(database_));
        } catch (...) {
            const std::string text =
                stateGone
                    ? "The restored data is in place, but the disk of the data folder did not confirm the "
                      "restore's last change: after a power cut before it is written, the data as it was "
                      "before the restore may come back, and the backup would have to be restored again."
                    : "The restore could not record that it was complete, so it does not count: the data as "
                      "it was before the restore comes back the next time the data is opened, once the data "
                      "folder can be written to. Its files are kept in the data folder " +
                          Folder(database_).string() +
                          " with names ending in .restore-aside; do not delete or move them. Then restore "
                          "the "
                          "backup again.";
            try {
                std::rethrow_exception(failure);
            } catch (...) {
                std::throw_with_nested(DatabaseError(text, 0, DatabaseFailure::NotPutBack));
            }
        }
        RemoveAsideFiles(database_, files_);  // what stays, without a state, goes at the next open
        return;
    }
    RemoveAsideFiles(database_, files_);
    try {
        ClearState(database_, files_);
    } catch (...) {
        // the record of the completed restore stays: the next open finishes the clean-up
    }
}

KeptData RecoverInterruptedReplacement(const std::filesystem::path& database, const ReplacementFiles& files) {
    const auto lock = storage::DataFolderLock::Take(database);
    RefuseForeignReplacementFiles(database);
    // A state write killed before its new file took the name; the state read below is the one on the disk.
    storage::RemoveKeptFileLeftover(TempName(DatabaseSetAside::StateName(database)));
    std::string state;
    StateRead read = StateRead::None;
    try {
        read = ReadState(database, files, state);
    } catch (const std::exception& e) {
        // Nothing tells what it would say: the files stay as they are until it can be read.
        ThrowDatabaseFileMissing(database, "The restore's state file cannot be read (" +
                                               std::string(e.what()) + "); every file was left as it is.");
    }
    switch (read) {
        case StateRead::None:
            if (!storage::ReplacementPending(database)) return KeptData::Nothing;
            if (PreviousDatabaseAside(database)) {
                PutBackFiles(database, files, false);
                return KeptData::Previous;
            }
            RemoveAsideFiles(database, files);
            return KeptData::Restored;
        case StateRead::Unread:
            // A power cut before the state reached the disk; files aside can still tell what is pending.
            if (PreviousDatabaseAside(database)) {
                PutBackFiles(database, files, false);
                return KeptData::Previous;
            }
            if (!storage::MayExist(database) || AnyAside(database))
                ThrowDatabaseFileMissing(database, "The restore's state file " +
                                                       DatabaseSetAside::StateName(database).string() +
                                                       " cannot be read; every file was left as it is.");
            files.Move(DatabaseSetAside::StateName(database), DatabaseSetAside::UnreadStateName(database));
            files.Flush(Folder(database));
            return KeptData::AsItIs;
        case StateRead::Word:
            break;
    }
    if (state == kDiscarding) {
        RemoveAsideFiles(database, files);
        ClearState(database, files);
        return KeptData::Restored;
    }
    if (state == kRestoring && !storage::MayExist(DatabaseSetAside::AsideName(database)))
        ThrowDatabaseFileMissing(database, "The previous database's file is no longer at " +
                                               DatabaseSetAside::AsideName(database).string() +
                                               "; every file was left as it is.");
    PutBackFiles(database, files, state == kRestoring || state == kCreating);  // the partial database goes
    return KeptData::Previous;
}

std::string KeptDataText(KeptData kept, const std::filesystem::path& database, bool opened) {
    constexpr std::string_view kAgain = "The backup can be restored again on the Backup page";
    switch (kept) {
        case KeptData::Nothing:
            return {};
        case KeptData::Previous:
            return fmt::format(
                "The last restore of a backup was interrupted before it was complete, so it was undone: the "
                "data is as it was before that restore, and nothing of the backup was kept. {}.",
                kAgain);
        case KeptData::Restored:
            return fmt::format(
                "The last restore of a backup was interrupted after it was complete: the restored data is "
                "kept, and only the data as it was before that restore was cleared away. {} if the data is "
                "not as expected.",
                kAgain);
        case KeptData::AsItIs:
            if (!opened)
                return fmt::format(
                    "The record of the last restore of a backup could not be read, and nothing had been set "
                    "aside, so the database in place was left as it is; the record was kept as {}. That "
                    "database could not be opened: the notice at the top of the window says why. {} once "
                    "nothing else brings the data back.",
                    DatabaseSetAside::UnreadStateName(database).string(), kAgain);
            return fmt::format(
                "The record of the last restore of a backup could not be read, and nothing had been set "
                "aside, so the data was opened as it is; the record was kept as {}. {} if the data is not "
                "as expected.",
                DatabaseSetAside::UnreadStateName(database).string(), kAgain);
    }
    return {};
}

RestoredCounts RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data,
                                        std::stop_token stop, const ReplacementFiles& files) {
    RestoreProgress progress;
    return RestoreReplacingDatabase(owner, data, progress, stop, files);
}

RestoredCounts RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data,
                                        RestoreProgress& progress, std::stop_token stop,
                                        const ReplacementFiles& files) {
    if (auto refusal = BackupService::RestoreRefusal(data)) throw FormatError(std::string(*refusal));
    RestoredCounts stored;
    owner.Replace([&](const DatabaseOwner::OpenNew& openNew) {
        auto aside = DatabaseSetAside::Move(owner.DatabasePath, files);
        try {
            auto repository = openNew();
            if (auto* sqlite = dynamic_cast<storage::SqliteRidedorudureRepository*>(repository.get()))
                BackupService::RestoreIntoNewDatabase(*sqlite, data, progress, stop);
            else
                BackupService::Restore(*repository, data, progress, stop);
            stored = BackupService::StoredCounts(*repository, stop);
        } catch (...) {
            auto error = std::current_exception();
            try {
                storage::SqliteRidedorudureRepository::ClearAllPools();  // the new database's handle goes first
                aside.PutBack();
            } catch (...) {
                // The restore's own failure rides along: it is what the user can act on.
                const std::string text = PutBackFailureText(std::current_exception());
                try {
                    std::rethrow_exception(error);
                } catch (...) {
                    std::throw_with_nested(DatabaseError(text, 0, DatabaseFailure::NotPutBack));
                }
            }
            std::rethrow_exception(error);
        }
        aside.Discard();
    });
    return stored;
}

}  // namespace tavrel::core::backup

#include "core/backup/database_replacement.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "core/backup/backup_service.h"
#include "core/common/errors.h"
#include "core/storage/database/database_files.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::backup {

namespace {

using storage::DatabaseFiles;

// How far a replacement got, written before each stage.
constexpr std::string_view kMoving = "moving";            // files are being set aside, the database file last
constexpr std::string_view kRestoring = "restoring";      // every file is aside; the new database is being filled
constexpr std::string_view kPuttingBack = "putting-back"; // the new database is gone; files are moving back
constexpr std::string_view kDiscarding = "discarding";    // the new database is complete; the old files go

// Replaced whole by a rename, so a reader never sees half a state.
void WriteState(const std::filesystem::path& db, std::string_view state) {
    auto file = DatabaseSetAside::StateName(db);
    auto temp = std::filesystem::path(file.string() + ".new");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << state;
        out.flush();
        const int systemError = errno;
        if (!out)
            throw DatabaseError("The restore could not write its state file " + file.string() + ".", 0,
                                storage::db::FileFailureKind(systemError));
    }
    RenameFile(temp, file);
}

std::optional<std::string> ReadState(const std::filesystem::path& db) {
    auto file = DatabaseSetAside::StateName(db);
    if (!storage::MayExist(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string state((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw Error("The restore's state file " + file.string() + " cannot be read.");
    return state;
}

// A database file aside with none in its place is a previous database waiting to go back, even without its
// state; other files aside without a state are what the clean-up of a completed restore did not delete.
bool PreviousDatabaseAside(const std::filesystem::path& db) {
    return storage::MayExist(DatabaseSetAside::AsideName(db)) && !storage::MayExist(db);
}

void ClearState(const std::filesystem::path& db) noexcept {
    std::error_code ec;
    std::filesystem::remove(DatabaseSetAside::StateName(db), ec);
    std::filesystem::remove(DatabaseSetAside::StateName(db).string() + ".new", ec);
}

// Moves every file found aside back to its place, the database file first. Stops at the first failure: a side
// file moved back beside a database file still aside would pass for another database's, and go.
void MoveAsideFilesBack(const std::filesystem::path& db, const MoveFile& move) {
    for (const auto& file : DatabaseFiles(db))
        if (storage::MayExist(DatabaseSetAside::AsideName(file))) move(DatabaseSetAside::AsideName(file), file);
}

void RemoveAsideFiles(const std::filesystem::path& db) noexcept {
    for (const auto& file : DatabaseFiles(db)) {
        std::error_code ec;
        std::filesystem::remove(DatabaseSetAside::AsideName(file), ec);
    }
}

// Deletes every file at the database's place. Every file is tried; the first error propagates.
void RemoveFilesInPlace(const std::filesystem::path& db, const RemoveFile& remove) {
    std::exception_ptr first;
    for (const auto& file : DatabaseFiles(db)) {
        if (!storage::MayExist(file)) continue;
        try {
            remove(file);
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
void PutBackFiles(const std::filesystem::path& db, const MoveFile& move, const RemoveFile& remove,
                  bool placeHoldsTheNew) {
    if (placeHoldsTheNew || storage::MayExist(DatabaseSetAside::AsideName(db))) RemoveFilesInPlace(db, remove);
    WriteState(db, kPuttingBack);
    MoveAsideFilesBack(db, move);
    ClearState(db);
}

}  // namespace

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec)
        throw DatabaseError("Cannot move " + from.string() + " to " + to.string() + ": " + ec.message(), 0,
                            storage::db::FileFailureKind(ec.value()));
}

void RemoveExistingFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec)
        throw DatabaseError("Cannot delete " + file.string() + ": " + ec.message(), 0,
                            storage::db::FileFailureKind(ec.value()));
}

std::filesystem::path DatabaseSetAside::AsideName(const std::filesystem::path& file) {
    return storage::SetAsideName(file);
}

std::filesystem::path DatabaseSetAside::StateName(const std::filesystem::path& database) {
    return storage::ReplacementStateName(database);
}

DatabaseSetAside DatabaseSetAside::Move(const std::filesystem::path& database, const MoveFile& move) {
    if (storage::MayExist(StateName(database)) || PreviousDatabaseAside(database))
        throw InvalidOperationError("An earlier restore of " + database.string() +
                                    " is unfinished: its files are still beside it.");
    RemoveAsideFiles(database);  // left by an interrupted clean-up
    DatabaseSetAside aside;
    aside.database_ = database;
    WriteState(database, kMoving);
    try {
        auto files = DatabaseFiles(database);
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            if (storage::MayExist(*it)) move(*it, AsideName(*it));
        }
        WriteState(database, kRestoring);
    } catch (...) {
        try {
            MoveAsideFilesBack(database, move);
            ClearState(database);
        } catch (...) {
            // stays aside; the next open moves it back
        }
        throw;
    }
    return aside;
}

void DatabaseSetAside::PutBack(const MoveFile& move, const RemoveFile& remove) {
    PutBackFiles(database_, move, remove, true);
}

void DatabaseSetAside::Discard() noexcept {
    try {
        WriteState(database_, kDiscarding);
    } catch (...) {
        ClearState(database_);  // the new database is complete: never let a later start put the old one back
    }
    RemoveAsideFiles(database_);
    ClearState(database_);
}

bool RecoverInterruptedReplacement(const std::filesystem::path& database, const MoveFile& move,
                                   const RemoveFile& remove) {
    auto state = ReadState(database);
    if (!state) {
        if (!storage::ReplacementPending(database)) return false;
        if (PreviousDatabaseAside(database))
            PutBackFiles(database, move, remove, false);
        else
            RemoveAsideFiles(database);
        return true;
    }
    if (*state == kDiscarding) {
        RemoveAsideFiles(database);
        ClearState(database);
    } else if (*state == kRestoring) {
        PutBackFiles(database, move, remove, true);  // the partial database goes
    } else if (*state == kMoving || *state == kPuttingBack) {
        PutBackFiles(database, move, remove, false);
    } else {
        throw Error("The restore's state file " + DatabaseSetAside::StateName(database).string() +
                    " holds an unknown state; the database was left as it is.");
    }
    return true;
}

void RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data, std::stop_token stop,
                              const MoveFile& move, const RemoveFile& remove) {
    if (auto refusal = BackupService::RestoreRefusal(data)) throw FormatError(std::string(*refusal));
    owner.Replace([&](const DatabaseOwner::OpenNew& openNew) {
        auto aside = DatabaseSetAside::Move(owner.DatabasePath, move);
        try {
            auto repository = openNew();
            if (auto* sqlite = dynamic_cast<storage::SqliteRidedorudureRepository*>(repository.get()))
                BackupService::RestoreIntoNewDatabase(*sqlite, data, stop);
            else
                BackupService::Restore(*repository, data, stop);
        } catch (...) {
            auto error = std::current_exception();
            try {
                storage::SqliteRidedorudureRepository::ClearAllPools();  // the new database's handle goes first
                aside.PutBack(move, remove);
            } catch (const std::exception& e) {
                // The restore's own failure rides along: it is what the user can act on.
                const std::string text = std::string(kPutBackFailedLead) + " (" + e.what() +
                                         "). Its files are kept beside the database with the ending "
                                         ".restore-aside and are put back before the database is opened again.";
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
}

}  // namespace tavrel::core::backup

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
#include "core/storage/database_files.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::backup {

namespace {

using storage::DatabaseFiles;

// How far a replacement got, written before each stage.
constexpr std::string_view kMoving = "moving";            // files are being set aside
constexpr std::string_view kRestoring = "restoring";      // every file is aside; the new database is being filled
constexpr std::string_view kPuttingBack = "putting-back"; // the new database is gone; files are moving back
constexpr std::string_view kDiscarding = "discarding";    // the new database is complete; the old files go

bool Exists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec) || ec;
}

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
    if (!Exists(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string state((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw Error("The restore's state file " + file.string() + " cannot be read.");
    return state;
}

void ClearState(const std::filesystem::path& db) noexcept {
    std::error_code ec;
    std::filesystem::remove(DatabaseSetAside::StateName(db), ec);
    std::filesystem::remove(DatabaseSetAside::StateName(db).string() + ".new", ec);
}

// Moves every file found aside back to its place, the database file last. Every file is tried; the first
// error propagates after the others were moved.
void MoveAsideFilesBack(const std::filesystem::path& db, const MoveFile& move) {
    std::exception_ptr first;
    auto files = DatabaseFiles(db);
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!Exists(DatabaseSetAside::AsideName(*it))) continue;
        try {
            move(DatabaseSetAside::AsideName(*it), *it);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void RemoveAsideFiles(const std::filesystem::path& db) noexcept {
    for (const auto& file : DatabaseFiles(db)) {
        std::error_code ec;
        std::filesystem::remove(DatabaseSetAside::AsideName(file), ec);
    }
}

// Deletes what is at the database's place and moves the files set aside back.
void PutBackFiles(const std::filesystem::path& db, const MoveFile& move) {
    std::exception_ptr first;
    try {
        storage::DeleteDatabaseFiles(db);
    } catch (...) {
        first = std::current_exception();
    }
    try {
        WriteState(db, kPuttingBack);
        MoveAsideFilesBack(db, move);
        ClearState(db);
    } catch (...) {
        if (!first) first = std::current_exception();
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec)
        throw DatabaseError("Cannot move " + from.string() + " to " + to.string() + ": " + ec.message(), 0,
                            storage::db::FileFailureKind(ec.value()));
}

std::filesystem::path DatabaseSetAside::AsideName(const std::filesystem::path& file) {
    return storage::SetAsideName(file);
}

std::filesystem::path DatabaseSetAside::StateName(const std::filesystem::path& database) {
    return database.string() + ".restore-state";
}

DatabaseSetAside DatabaseSetAside::Move(const std::filesystem::path& database, const MoveFile& move) {
    DatabaseSetAside aside;
    aside.database_ = database;
    if (!Exists(StateName(database))) RemoveAsideFiles(database);  // left by an interrupted clean-up
    WriteState(database, kMoving);
    try {
        for (const auto& file : DatabaseFiles(database)) {
            if (!Exists(file)) continue;
            move(file, AsideName(file));
            aside.moved_.push_back(file);
        }
        WriteState(database, kRestoring);
    } catch (...) {
        bool allBack = true;
        for (auto it = aside.moved_.rbegin(); it != aside.moved_.rend(); ++it) {
            try {
                move(AsideName(*it), *it);
            } catch (...) {
                allBack = false;  // stays aside; the next start moves it back
            }
        }
        if (allBack) ClearState(database);
        throw;
    }
    return aside;
}

void DatabaseSetAside::PutBack(const MoveFile& move) {
    moved_.clear();
    PutBackFiles(database_, move);
}

void DatabaseSetAside::Discard() noexcept {
    try {
        WriteState(database_, kDiscarding);
    } catch (...) {
        ClearState(database_);  // the new database is complete: never let a later start put the old one back
    }
    RemoveAsideFiles(database_);
    ClearState(database_);
    moved_.clear();
}

bool RecoverInterruptedReplacement(const std::filesystem::path& database, const MoveFile& move) {
    auto state = ReadState(database);
    if (!state) return false;
    if (*state == kDiscarding) {
        RemoveAsideFiles(database);
        ClearState(database);
    } else if (*state == kRestoring) {
        PutBackFiles(database, move);  // the partial database goes
    } else if (*state == kMoving || *state == kPuttingBack) {
        MoveAsideFilesBack(database, move);
        ClearState(database);
    } else {
        throw Error("The restore's state file " + DatabaseSetAside::StateName(database).string() +
                    " holds an unknown state; the database was left as it is.");
    }
    return true;
}

void RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data, std::stop_token stop,
                              const MoveFile& move) {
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
                aside.PutBack(move);
            } catch (const std::exception& e) {
                // The restore's own failure rides along: it is what the user can act on.
                const std::string text = std::string(kPutBackFailedLead) + " (" + e.what() +
                                         "). Its files are kept beside the database with the ending "
                                         ".restore-aside and are put back at the next start.";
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

#include "core/backup/database_replacement.h"

#include <exception>
#include <optional>

#include "core/backup/backup_service.h"
#include "core/common/errors.h"
#include "core/storage/database_files.h"

namespace tavrel::core::backup {

namespace {

std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& db) {
    std::vector<std::filesystem::path> files{db};
    for (auto suffix : storage::kDatabaseSideFileSuffixes) files.emplace_back(db.string() + std::string(suffix));
    return files;
}

}  // namespace

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::rename(from, to);
}

std::filesystem::path DatabaseSetAside::AsideName(const std::filesystem::path& file) {
    return file.string() + ".restore-aside";
}

DatabaseSetAside DatabaseSetAside::Move(const std::filesystem::path& database, const MoveFile& move) {
    DatabaseSetAside aside;
    aside.database_ = database;
    try {
        for (const auto& file : DatabaseFiles(database)) {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) continue;
            move(file, AsideName(file));
            aside.moved_.push_back(file);
        }
    } catch (...) {
        for (auto it = aside.moved_.rbegin(); it != aside.moved_.rend(); ++it) {
            try {
                move(AsideName(*it), *it);
            } catch (...) {
                // The file stays under its set-aside name, next to the database.
            }
        }
        throw;
    }
    return aside;
}

void DatabaseSetAside::PutBack(const MoveFile& move) {
    std::exception_ptr first;
    try {
        storage::DeleteDatabaseFiles(database_);
    } catch (...) {
        first = std::current_exception();
    }
    for (const auto& file : moved_) {
        try {
            move(AsideName(file), file);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    moved_.clear();
    if (first) std::rethrow_exception(first);
}

void DatabaseSetAside::Discard() noexcept {
    for (const auto& file : moved_) {
        std::error_code ec;
        std::filesystem::remove(AsideName(file), ec);
    }
    moved_.clear();
}

void RestoreReplacingDatabase(const DatabaseOwner& owner, const BackupData& data, std::stop_token stop,
                              const MoveFile& move) {
    std::optional<DatabaseSetAside> aside;
    owner.WithDatabaseClosed([&] { aside = DatabaseSetAside::Move(owner.DatabasePath, move); });
    try {
        auto repository = owner.OpenNew();
        if (auto* sqlite = dynamic_cast<storage::SqliteRidedorudureRepository*>(repository.get()))
            BackupService::RestoreIntoNewDatabase(*sqlite, data, stop);
        else
            BackupService::Restore(*repository, data, stop);
    } catch (...) {
        auto error = std::current_exception();
        try {
            owner.WithDatabaseClosed([&] { aside->PutBack(move); });
        } catch (const std::exception& e) {
            throw Error(std::string("The restore failed, and putting the previous database back failed too (") +
                        e.what() + "). Its files are kept beside the database with the ending .restore-aside.");
        }
        std::rethrow_exception(error);
    }
    aside->Discard();
}

}  // namespace tavrel::core::backup

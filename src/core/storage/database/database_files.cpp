#include "core/storage/database/database_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/common/errors.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/db/failure_kind.h"
#include "core/storage/keys/keyring_texts.h"

namespace tavrel::core::storage {

std::filesystem::path SetAsideName(const std::filesystem::path& file) {
    return file.string() + ".restore-aside";
}

std::filesystem::path ReplacementStateName(const std::filesystem::path& database) {
    return database.string() + ".restore-state";
}

bool ReplacementPending(const std::filesystem::path& database) {
    if (MayExist(ReplacementStateName(database))) return true;
    for (const auto& file : DatabaseFiles(database))
        if (MayExist(SetAsideName(file))) return true;
    return false;
}

void RefuseOpenDuringReplacement(const std::filesystem::path& database) {
    if (MayExist(ReplacementStateName(database)) || MayExist(SetAsideName(database)))
        throw DatabaseError(UnfinishedReplacementText(database, {}), 0, DatabaseFailure::NotPutBack);
}

std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& database) {
    std::vector<std::filesystem::path> files{database};
    for (std::string_view suffix : kDatabaseSideFileSuffixes)
        files.emplace_back(database.string() + std::string(suffix));
    return files;
}

void DeleteDatabaseFiles(const std::filesystem::path& database) {
    auto remove = [&](const std::filesystem::path& p) {
        std::error_code ec;
        std::filesystem::remove(p, ec);
        if (ec)
            throw DatabaseError(fmt::format("Cannot delete {}: {}", p.string(), ec.message()), 0,
                                db::FileFailureKind(ec.value()));
    };
    for (const auto& file : DatabaseFiles(database)) remove(file);
}

void KeepDatabaseFilesPrivate(const std::filesystem::path& database) {
    const auto real = RealDatabasePath(database);
    RefuseFilesOfOthers(real);
    // The engine makes the log, the index and the journal with the database file's mode. The file is opened
    // here only when it is missing: a close of any handle on a file that the engine has open would drop every
    // lock that the process holds on it.
    struct stat st {};
    if (::lstat(real.c_str(), &st) != 0 && errno == ENOENT) {
        // New: nothing else has it open, so its close drops no lock. Its mode is set below.
        FileHandle made(::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    }
    for (const auto& file : DatabaseFiles(real)) {
        KeepFileToItsOwner(file);
        KeepFileToItsOwner(SetAsideName(file));
    }
    KeepFileToItsOwner(ReplacementStateName(real));
}

bool MayExist(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec) || ec;
}

void RenameDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec)
        throw DatabaseError("Cannot move " + from.string() + " to " + to.string() + ": " + ec.message(), 0,
                            db::FileFailureKind(ec.value()));
}

void RemoveDatabaseFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec)
        throw DatabaseError("Cannot delete " + file.string() + ": " + ec.message(), 0,
                            db::FileFailureKind(ec.value()));
}

}  // namespace tavrel::core::storage

#include "core/storage/database/database_files.h"

#include <fmt/format.h>

#include <system_error>

#include "core/common/errors.h"
#include "core/storage/db/failure_kind.h"
#include "core/storage/keys/keyring_texts.h"

namespace tavrel::core::storage {

std::filesystem::path SetAsideName(const std::filesystem::path& file) { return file.string() + ".restore-aside"; }

std::filesystem::path ReplacementStateName(const std::filesystem::path& database) {
    return database.string() + ".restore-state";
}

namespace {


}  // namespace

bool ReplacementPending(const std::filesystem::path& database) {
    if (MayExist(ReplacementStateName(database))) return true;
    for (const auto& file : DatabaseFiles(database))
        if (MayExist(SetAsideName(file))) return true;
    return false;
}

void RefuseOpenDuringReplacement(const std::filesystem::path& database) {
    if (MayExist(ReplacementStateName(database)) || MayExist(SetAsideName(database)))
        throw InvalidOperationError(UnfinishedReplacementText(database, {}));
}

std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& database) {
    std::vector<std::filesystem::path> files{database};
    for (std::string_view suffix : kDatabaseSideFileSuffixes) files.emplace_back(database.string() + std::string(suffix));
    return files;
}

void DeleteDatabaseFiles(const std::filesystem::path& database) {
    constexpr int kIoError = 10;  // the engine's SQLITE_IOERR
    auto remove = [&](const std::filesystem::path& p) {
        std::error_code ec;
        std::filesystem::remove(p, ec);
        if (ec)
            throw DatabaseError(fmt::format("Cannot delete {}: {}", p.string(), ec.message()), kIoError,
                                db::FileFailureKind(ec.value()));
    };
    for (const auto& file : DatabaseFiles(database)) remove(file);
}

bool MayExist(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec) || ec;
}

}  // namespace tavrel::core::storage

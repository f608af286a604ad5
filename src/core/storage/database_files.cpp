/*
 * Deletes a database file first and its side files after it, stopping with a DatabaseError at the
 * first one that cannot be removed.
 */
#include "core/storage/database_files.h"

#include <fmt/format.h>

#include <system_error>

#include "core/common/errors.h"

namespace tavrel::core::storage {

void DeleteDatabaseFiles(const std::filesystem::path& database) {
    constexpr int kIoError = 10;  // the engine's SQLITE_IOERR
    auto remove = [&](const std::filesystem::path& p) {
        std::error_code ec;
        // A file that does not exist sets no error, so it passes.
        std::filesystem::remove(p, ec);
        if (ec) throw DatabaseError(fmt::format("Cannot delete {}: {}", p.string(), ec.message()), kIoError);
    };
    remove(database);
    for (std::string_view suffix : kDatabaseSideFileSuffixes) remove(database.string() + std::string(suffix));
}

}  // namespace tavrel::core::storage

/*
 * Builds the repository from a path, a key and a clock, and ends its life; the database object is
 * made first and the change log then works on it.
 */
#include "core/storage/repository.h"

namespace tavrel::core::storage {

// changes_ takes database_ by reference, so database_ must stay declared before it.
SqliteRidedorudureRepository::SqliteRidedorudureRepository(std::filesystem::path databasePath,
                                                           std::span<const std::uint8_t> key,
                                                           bool openTimeOption,
                                                           std::shared_ptr<const IClock> clock)
    : database_(std::move(databasePath), key, openTimeOption, std::move(clock)), changes_(database_) {}

SqliteRidedorudureRepository::~SqliteRidedorudureRepository() = default;

}  // namespace tavrel::core::storage

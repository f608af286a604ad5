#include "core/storage/repository.h"

namespace tavrel::core::storage {

SqliteRidedorudureRepository::SqliteRidedorudureRepository(std::filesystem::path databasePath,
                                                           std::span<const std::uint8_t> key,
                                                           bool openTimeOption,
                                                           std::shared_ptr<const IClock> clock)
    : database_(std::move(databasePath), key, openTimeOption, std::move(clock)), changes_(database_) {}

SqliteRidedorudureRepository::~SqliteRidedorudureRepository() = default;

// Defined beside the repository it reads, so that the store frames stand below it.
StoreBase::StoreBase(SqliteRidedorudureRepository& repository)
    : repository_(repository), database_(repository.Db()), changes_(repository.Changes()) {}

}  // namespace tavrel::core::storage

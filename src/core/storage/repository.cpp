#include "core/storage/repository.h"

namespace tavrel::core::storage {

SqliteRidedorudureRepository::SqliteRidedorudureRepository(std::filesystem::path databasePath,
                                                           std::span<const std::uint8_t> key,
                                                           bool openTimeOption,
                                                           std::shared_ptr<const IClock> clock)
    : database_(std::move(databasePath), key, openTimeOption, std::move(clock)), changes_(database_) {}

SqliteRidedorudureRepository::~SqliteRidedorudureRepository() {
    // The stores go before the database and the change log they refer to.
    families_.clear();
}

void SqliteRidedorudureRepository::DeleteStamped(std::string_view table, const db::Params& match,
                                                 std::string_view key, std::stop_token stop) {
    auto c = Open(stop);
    db::Transaction tx(*c, stop);
    DeleteRows(*c, table, match, stop);
    StampDelete(*c, table, key, Guid(), stop);
    tx.Commit(stop);
}

}  // namespace tavrel::core::storage

/*
 * Carries out the parts of the store frame that need the full Database and ChangeLog types:
 * connections come from the one, stamps go to the other, and a plain delete joins both inside a
 * single Write. A store holds only references to the two, so both must outlive it.
 */
#include "core/storage/frames/store_base.h"

#include "core/storage/change_log/change_log.h"
#include "core/storage/database/database.h"

namespace tavrel::core::storage {

StoreBase::StoreBase(Database& database, ChangeLog& changes) : database_(database), changes_(changes) {}

GatedSqliteConnection StoreBase::Open(std::stop_token stop) { return database_.Open(stop); }

void StoreBase::StampUpsert(db::Connection& connection, std::string_view entityType,
                            std::string_view entityId, const Guid& actor, changes::EntityRef entity,
                            std::stop_token stop) {
    changes_.StampUpsert(connection, entityType, entityId, actor, stop, entity);
}

void StoreBase::StampDelete(db::Connection& connection, std::string_view entityType,
                            std::string_view entityId, const Guid& actor, std::stop_token stop) {
    changes_.StampDelete(connection, entityType, entityId, actor, stop);
}

void StoreBase::DeleteStamped(std::string_view table, const db::Params& match, std::string_view key,
                              std::stop_token stop) {
    Write(stop, [&](db::Connection& c) {
        DeleteRows(c, table, match, stop);
        // The table name doubles as the tombstone's entity type, so this fits only entities whose
        // type is named like their table.
        StampDelete(c, table, key, Guid(), stop);
    });
}

}  // namespace tavrel::core::storage

// Recording a remote change after the sync engine applied it through the entity's store: the key's records
// describe the remote change, and no local change of the key is left waiting to be pushed. These write
// whatever they are given; whether a remote change is taken at all is the engine's decision.
#include "core/storage/change_statements.h"
#include "core/storage/repository.h"
#include "core/storage/value_text.h"

namespace tavrel::core::storage {
namespace {

using namespace change;

// Statements of the remote applies alone (the local stamps write their records with texts of their own).
constexpr std::string_view kRemoteWriteState =
    R"(REPLACE INTO "sync_state" ("EntityType", "EntityId", "HlcTimestamp", "UpdatedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";
constexpr std::string_view kRemoteWriteTombstone =
    R"(REPLACE INTO "sync_tombstone" ("EntityType", "EntityId", "HlcTimestamp", "DeletedBy") )"
    R"(VALUES (@EntityType, @EntityId, @HlcTimestamp, @Actor))";

}  // namespace

void SqliteRidedorudureRepository::ObserveRemoteHlc(std::int64_t hlc) { clock_.ObserveRemote(hlc); }

void SqliteRidedorudureRepository::ApplyRemoteUpsert(std::string_view entityType, std::string_view entityId,
                                                     std::int64_t hlc, const Guid& actor, std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Transaction tx(*c, stop);  // rolled back by its destructor unless committed
    const db::Params key = KeyParams(entityType, entityId);
    Exec(*c, &tx, stop, kRemoveTombstone, key);
    Exec(*c, &tx, stop, kRemoteWriteState, RecordParams(entityType, entityId, hlc, ToText(actor)));
    Exec(*c, &tx, stop, kRemoveOutboxEntry, key);
    tx.Commit(stop);
    // Only after the commit, and while the gate is still held.
    clock_.ObserveRemote(hlc);
}

void SqliteRidedorudureRepository::ApplyRemoteDelete(std::string_view entityType, std::string_view entityId,
                                                     std::int64_t hlc, const Guid& actor, std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Transaction tx(*c, stop);
    const db::Params key = KeyParams(entityType, entityId);
    Exec(*c, &tx, stop, kRemoveState, key);
    Exec(*c, &tx, stop, kRemoteWriteTombstone, RecordParams(entityType, entityId, hlc, ToText(actor)));
    Exec(*c, &tx, stop, kRemoveOutboxEntry, key);
    tx.Commit(stop);
    clock_.ObserveRemote(hlc);
}

}  // namespace tavrel::core::storage

#pragma once
// A fresh repository in a temporary folder, with helpers to look at its tables and change records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/changes/sync_json.h"
#include "core/storage/repository.h"
#include "core/storage/storage_test_support.h"

namespace tavrel::core::storage::test {

class FieldServiceStoreTest : public ::testing::Test {
protected:
    FieldServiceStoreTest() : repo(dir / "tavrel.db", MakeKey(3), true) { repo.Initialize(); }

    void Exec(std::string_view sql, const db::Params& params = {}) {
        auto c = repo.Open();
        c->Execute(sql, params);
    }
    db::Value Scalar(std::string_view sql, const db::Params& params = {}) {
        auto c = repo.Open();
        return c->Scalar(sql, params);
    }
    std::int64_t Count(std::string_view sql, const db::Params& params = {}) { return Scalar(sql, params).AsInteger(); }

    // The change records of one key: 1 or 0 for the sync state and the tombstone, the outbox operation or "".
    struct Records {
        std::int64_t State = 0;
        std::int64_t Tombstone = 0;
        std::string Outbox;
        std::string Actor;  // of the outbox entry
        std::int64_t Hlc = 0;
    };
    Records RecordsOf(std::string_view type, std::string_view key) {
        db::Params k = {{"@T", std::string(type)}, {"@K", std::string(key)}};
        Records r;
        r.State = Count("SELECT count(*) FROM sync_state WHERE EntityType = @T AND EntityId = @K", k);
        r.Tombstone = Count("SELECT count(*) FROM sync_tombstone WHERE EntityType = @T AND EntityId = @K", k);
        db::Value op = Scalar("SELECT Operation FROM sync_outbox WHERE EntityType = @T AND EntityId = @K", k);
        if (!op.IsNull()) r.Outbox = op.AsText();
        db::Value actor = Scalar("SELECT UpdatedBy FROM sync_outbox WHERE EntityType = @T AND EntityId = @K", k);
        if (!actor.IsNull()) r.Actor = actor.AsText();
        db::Value hlc = Scalar("SELECT HlcTimestamp FROM sync_outbox WHERE EntityType = @T AND EntityId = @K", k);
        if (hlc.IsInteger()) r.Hlc = hlc.AsInteger();
        return r;
    }

    // Every field of an entity, in one comparable text.
    template <class E>
    static std::string Fields(const E& entity) {
        auto bytes = changes::SyncJson::Serialize(entity);
        return std::string(bytes.begin(), bytes.end());
    }

    tavrel::test::TempDir dir;
    SqliteRidedorudureRepository repo;
};

inline constexpr std::string_view kEmptyGuidText = "00000000-0000-0000-0000-000000000000";

}  // namespace tavrel::core::storage::test

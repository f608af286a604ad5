#pragma once
// The communication and companion-app families on a fresh encrypted repository: entities compared through
// their change payload (every member, in declaration order), and the change records of one key.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/changes/sync_json.h"
#include "core/storage/text/value_text.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage::test {

// Every member of an entity as text, so two entities compare member by member.
template <class E>
std::string Members(const E& e) {
    auto bytes = changes::SyncJson::Serialize(e);
    return std::string(bytes.begin(), bytes.end());
}

class CommunicationTest : public tavrel::test::RepositoryFixture {
protected:
    // How many change records name the key: sync state, tombstones, outbox entries.
    struct Records {
        std::int64_t State = 0, Tombstones = 0, Outbox = 0;
        std::string Operation;  // of the outbox entry, "" when there is none
        std::int64_t Hlc = 0;   // of the outbox entry
        std::string Actor;      // of the outbox entry
    };
    Records RecordsOf(std::string_view type, std::string_view id) {
        auto c = repo.Open();
        db::Params key{{"@T", std::string(type)}, {"@I", std::string(id)}};
        Records r;
        r.State = c->Scalar(R"(SELECT count(*) FROM "sync_state" WHERE "EntityType" = @T AND "EntityId" = @I)", key)
                      .AsInteger();
        r.Tombstones =
            c->Scalar(R"(SELECT count(*) FROM "sync_tombstone" WHERE "EntityType" = @T AND "EntityId" = @I)", key)
                .AsInteger();
        r.Outbox = c->Scalar(R"(SELECT count(*) FROM "sync_outbox" WHERE "EntityType" = @T AND "EntityId" = @I)", key)
                       .AsInteger();
        auto row = c->Query(
            R"(SELECT "Operation", "HlcTimestamp", "UpdatedBy" FROM "sync_outbox" WHERE "EntityType" = @T AND "EntityId" = @I)",
            key);
        if (row.Next()) {
            r.Operation = row.GetString(0);
            r.Hlc = row.GetInt64(1);
            r.Actor = row.GetString(2);
        }
        return r;
    }
    // Rows of all three change tables together.
    std::int64_t ChangeRecordCount() {
        return Count(R"(SELECT (SELECT count(*) FROM "sync_state") + (SELECT count(*) FROM "sync_tombstone")
                               + (SELECT count(*) FROM "sync_outbox"))");
    }

    // Deleting a key that was never saved, twice: one tombstone and one outbox entry, the later clock value.
    template <class Delete>
    void ExpectRepeatedDeleteTombstonesOnce(std::string_view type, std::string_view id, Delete&& del) {
        del();
        std::int64_t first = RecordsOf(type, id).Hlc;
        del();
        Records r = RecordsOf(type, id);
        EXPECT_EQ(r.State, 0);
        EXPECT_EQ(r.Tombstones, 1);
        EXPECT_EQ(r.Outbox, 1);
        EXPECT_EQ(r.Operation, "Delete");
        EXPECT_EQ(r.Actor, ToText(Guid()));
        EXPECT_GT(r.Hlc, first);
    }

    static Instant At(std::string_view text) { return ParseInstant(text); }
    static Guid Id(std::string_view text) { return Guid::Parse(text); }
};

}  // namespace tavrel::core::storage::test

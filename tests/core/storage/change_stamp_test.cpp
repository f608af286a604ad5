#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "core/entities/people.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace tavrel::core::storage {
namespace {

std::array<std::uint8_t, 32> Key() {
    std::array<std::uint8_t, 32> k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return k;
}

class ChangeStampTest : public ::testing::Test {
protected:
    ChangeStampTest() : repo(dir / "stamps.db", Key(), true) { repo.Initialize(); }

    std::int64_t Count(std::string_view sql) {
        auto c = repo.Open();
        return c->Scalar(sql).AsInteger();
    }

    test::TempDir dir;
    SqliteRidedorudureRepository repo;
};

TEST_F(ChangeStampTest, UpsertThenDeleteMovesTheKeyBetweenStateAndTombstone) {
    entities::ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = "North";
    {
        auto c = repo.Open();
        repo.StampUpsert(*c, "ServiceGroup", g.Id.ToString(), Guid(), {}, g);
    }
    EXPECT_EQ(Count("SELECT count(*) FROM sync_state"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE Operation = 'Upsert' AND Payload IS NOT NULL"), 1);
    {
        auto c = repo.Open();
        repo.StampDelete(*c, "ServiceGroup", g.Id.ToString(), Guid());
    }
    EXPECT_EQ(Count("SELECT count(*) FROM sync_state"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE Operation = 'Delete' AND Payload IS NULL"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone t JOIN sync_outbox o USING (EntityType, EntityId) "
                    "WHERE t.HlcTimestamp = o.HlcTimestamp"),
              1);
}

TEST_F(ChangeStampTest, SuppressionCoversOnlyTheThreadThatAsked) {
    auto suppression = repo.SuppressSyncStamping();
    const auto before = repo.Clock().Current();
    {
        auto c = repo.Open();
        repo.StampDelete(*c, "ServiceGroup", "a", Guid());
    }
    EXPECT_EQ(repo.Clock().Current(), before);
    std::thread other([&] {
        auto c = repo.Open();
        repo.StampDelete(*c, "ServiceGroup", "b", Guid());
    });
    other.join();
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityId = 'b'"), 1);
}

}  // namespace
}  // namespace tavrel::core::storage

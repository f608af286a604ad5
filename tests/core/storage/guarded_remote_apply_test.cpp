#include <gtest/gtest.h>

#include "change_tracking_fixture.h"

namespace tavrel::core::storage {
namespace {

using test::ChangeTrackingTest;

const Guid kPeer = Guid::Parse("feedface-0000-0000-0000-00000000000f");
const std::string kId = "aaaaaaaa-0000-0000-0000-000000000001";

std::int64_t SoonHlc() { return (changes::HlcClock::SystemWallMillis() + 60'000) << 16; }

// The guarded record of a remote change writes only while the key still holds the local value read before the
// entity was written, and that value lies below the remote one.
TEST_F(ChangeTrackingTest, AGuardedRemoteApplyRecordsOnlyOverTheValueItWasCheckedAgainst) {
    enum class Between { Nothing, LocalSave, LocalDelete };
    struct Case {
        bool upsert;
        Between between;   // what happens after the local value was read
        bool remoteNewer;  // the remote value lies above the local one
        bool recorded;
    };
    const Case cases[] = {
        {true, Between::Nothing, true, true},      {false, Between::Nothing, true, true},
        {true, Between::LocalSave, true, false},   {false, Between::LocalSave, true, false},
        {true, Between::LocalDelete, true, false}, {false, Between::LocalDelete, true, false},
        {true, Between::Nothing, false, false},    {false, Between::Nothing, false, false},
    };
    for (const Case& k : cases) {
        Run("DELETE FROM sync_state");
        Run("DELETE FROM sync_tombstone");
        Run("DELETE FROM sync_outbox");
        SaveGroup(Group(kId, "first"));
        const std::int64_t checked = repo.Changes().GetLocalHlc("ServiceGroup", kId);
        ASSERT_EQ(checked, repo.Changes().GetSyncState("ServiceGroup", kId)->HlcTimestamp);
        if (k.between == Between::LocalSave) SaveGroup(Group(kId, "typed meanwhile"));
        if (k.between == Between::LocalDelete) DeleteGroup(Guid::Parse(kId));
        const std::vector<std::string> outbox = Outbox();
        const auto state = repo.Changes().GetSyncState("ServiceGroup", kId);
        const auto tombstone = repo.Changes().GetSyncTombstone("ServiceGroup", kId);
        const std::int64_t clock = repo.Db().Hlc().Current();

        const std::int64_t hlc = k.remoteNewer ? SoonHlc() : checked;
        const bool recorded =
            k.upsert ? repo.Changes().TryApplyRemoteUpsert("ServiceGroup", kId, hlc, kPeer, checked)
                     : repo.Changes().TryApplyRemoteDelete("ServiceGroup", kId, hlc, kPeer, checked);

        EXPECT_EQ(recorded, k.recorded) << k.upsert << static_cast<int>(k.between) << k.remoteNewer;
        if (recorded) {
            EXPECT_EQ(repo.Changes().GetLocalHlc("ServiceGroup", kId), hlc);
            EXPECT_EQ(repo.Changes().GetSyncState("ServiceGroup", kId).has_value(), k.upsert);
            EXPECT_EQ(repo.Changes().GetSyncTombstone("ServiceGroup", kId).has_value(), !k.upsert);
            EXPECT_FALSE(repo.Changes().GetOutboxEntry("ServiceGroup", kId));
            EXPECT_EQ(repo.Db().Hlc().Current(), hlc);
        } else {
            // The local change keeps its records, its queued entry and the clock.
            EXPECT_EQ(Outbox(), outbox);
            EXPECT_EQ(repo.Changes().GetSyncState("ServiceGroup", kId), state);
            EXPECT_EQ(repo.Changes().GetSyncTombstone("ServiceGroup", kId), tombstone);
            EXPECT_EQ(repo.Db().Hlc().Current(), clock);
        }
        EXPECT_FALSE(GateTaken());
    }
}

TEST_F(ChangeTrackingTest, TheLocalValueOfAKeyIsTheGreaterOfItsStateAndTombstone) {
    EXPECT_EQ(repo.Changes().GetLocalHlc("ServiceGroup", kId), 0);
    Run("INSERT INTO sync_state VALUES ('ServiceGroup', @Id, 70, @Actor)",
        {{"@Id", kId}, {"@Actor", ToText(kPeer)}});
    Run("INSERT INTO sync_tombstone VALUES ('ServiceGroup', @Id, 90, @Actor)",
        {{"@Id", kId}, {"@Actor", ToText(kPeer)}});
    EXPECT_EQ(repo.Changes().GetLocalHlc("ServiceGroup", kId), 90);
    Run("UPDATE sync_state SET HlcTimestamp = 95");
    EXPECT_EQ(repo.Changes().GetLocalHlc("ServiceGroup", kId), 95);
    EXPECT_EQ(repo.Changes().GetLocalHlc("Person", kId), 0);  // another type's key with the same id text

    EXPECT_FALSE(repo.Changes().GetOutboxEntry("ServiceGroup", kId));
    SaveGroup(Group(kId, "queued"));
    const auto entry = repo.Changes().GetOutboxEntry("ServiceGroup", kId);
    ASSERT_TRUE(entry);
    EXPECT_EQ(Describe(*entry), Outbox().front());
}

}  // namespace
}  // namespace tavrel::core::storage

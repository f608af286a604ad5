/*
 * Runs two replicas against a relay on the loopback interface, so outbox, HTTP client, relay and
 * pull work together. A change saved in one replica waits in its outbox, is pushed in chunks and
 * reaches the other when that one syncs. The relay's request counts show how the pushes were
 * split.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/common/http_client.h"
#include "core/sync/relay_http_client.h"
#include "support/sync_replicas.h"
#include "support/test_relay.h"

namespace tavrel::core::sync::testing {
namespace {

const Guid kRidedorudure = Guid::Parse("5e11a000-0000-0000-0000-000000000042");

// Two devices that reach the loopback relay over HTTP, each through a client of its own.
class SyncOverRelayTest : public ::testing::Test {
protected:
    void LimitPushes(std::size_t items) {
        // Starts from the current knobs, so the page size and token set earlier stay in force.
        auto knobs = relay.Knobs();
        knobs.MaxPushItems = items;
        relay.SetKnobs(knobs);
    }

    static bool Started(test::TestRelay& relay) {
        test::TestRelayKnobs knobs;
        knobs.PageSize = 10;
        knobs.RequiredToken = "secret-token";
        relay.SetKnobs(knobs);
        relay.Start();
        return true;
    }

    // Members are built top down, and this order matters: each client needs the started relay's
    // endpoints, and each replica its client.
    test::TestRelay relay;
    bool started = Started(relay);  // before the clients take its address
    http::CurlHttpClient http{test::LoopbackHttpOptions()};
    RelayHttpClient clientA{http, relay.Endpoints(), kRidedorudure, "secret-token"};
    RelayHttpClient clientB{http, relay.Endpoints(), kRidedorudure, "secret-token"};
    Replica a{clientA, SyncEntityRegistry::Default(), kStart};
    // B's clock starts 30'000 behind A's; its edits still win because pulling A's records first
    // moves its clock past them.
    Replica b{clientB, SyncEntityRegistry::Default(), kStart - 30'000, 3};
};

TEST_F(SyncOverRelayTest, ChangesCrossTheRelayBothWays) {
    for (int i = 0; i < 26; ++i) a.repo.GroupsAndLinks().SaveServiceGroup(Group(i, "From A"));
    EXPECT_EQ(a.engine.Sync(), 0);  // its own changes come back and are skipped
    // 26 entries in chunks of 25 make one push of 25 and one of 1.
    EXPECT_EQ(relay.RequestsTo("/sync/push").size(), 2u);

    EXPECT_EQ(b.engine.Sync(), 26);  // three pages of ten
    b.repo.GroupsAndLinks().DeleteServiceGroup(Group(3).Id);
    b.repo.GroupsAndLinks().SaveServiceGroup(Group(4, "Renamed on B"));
    b.engine.Sync();
    EXPECT_EQ(a.engine.Sync(), 2);

    constexpr std::string_view groups = "SELECT * FROM ServiceGroup ORDER BY Id";
    constexpr std::string_view records =
        "SELECT * FROM sync_state UNION ALL SELECT * FROM sync_tombstone ORDER BY 2";
    EXPECT_EQ(a.Rows(groups), b.Rows(groups));
    EXPECT_EQ(a.Rows(records), b.Rows(records));
    // Equal rows alone would also pass if both replicas had lost B's edits.
    EXPECT_NE(a.Rows(groups).find("Renamed on B"), std::string::npos);
    EXPECT_EQ(a.Rows(groups).find(Group(3).Id.ToString()), std::string::npos);
    EXPECT_TRUE(a.repo.Changes().GetSyncOutbox().empty());
    EXPECT_TRUE(b.repo.Changes().GetSyncOutbox().empty());
}

TEST_F(SyncOverRelayTest, ARefusedChunkGoesOneByOneAndThePushReportsIt) {
    LimitPushes(1);  // larger pushes are answered 413
    for (int i = 0; i < 3; ++i) a.repo.GroupsAndLinks().SaveServiceGroup(Group(i));
    a.repo.GroupsAndLinks().DeleteServiceGroup(Group(9).Id);
    try {
        a.engine.Push();
        ADD_FAILURE() << "the push went through";
    } catch (const InvalidOperationError& e) {
        const std::string message = e.what();
        EXPECT_NE(
            message.find("0 chunks pushed whole, 1 chunk failed (chunks of 25), 4 entries pushed one by one"),
            std::string::npos)
            << message;
        EXPECT_NE(message.find("413"), std::string::npos) << message;
    }
    // One refused push of all four entries, then four of one entry each: 1 + 4 = 5.
    EXPECT_EQ(relay.RequestsTo("/sync/push").size(), 5u);
    // The push throws although each entry got through singly, so nothing is left to send again.
    EXPECT_TRUE(a.repo.Changes().GetSyncOutbox().empty());
    // Three saves and the delete of a group B never had: four changes count, three rows remain.
    EXPECT_EQ(b.engine.Sync(), 4);
    EXPECT_EQ(b.Rows("SELECT count(*) FROM ServiceGroup"), "3\n");
}

}  // namespace
}  // namespace tavrel::core::sync::testing

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <stop_token>
#include <thread>

#include "change_tracking_fixture.h"
#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

using test::ChangeTrackingTest;

Guid G(std::string_view s) { return Guid::Parse(s); }

const Guid kPeer = G("feedface-0000-0000-0000-00000000000f");

// A remote value a little ahead of the local clock, which the clock takes in.
std::int64_t SoonHlc() { return (changes::HlcClock::SystemWallMillis() + 60'000) << 16; }

class RemoteApplyTest : public ChangeTrackingTest {
protected:
    std::vector<std::string> OutboxIds() {
        std::vector<std::string> ids;
        for (const auto& e : repo.Changes().GetSyncOutbox()) ids.push_back(e.EntityType + "/" + e.EntityId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(RemoteApplyTest, ARemoteChangeReplacesTheKeysRecordsAndItsPendingChange) {
    struct Case {
        bool upsert;         // the remote change
        bool startLive;      // the key's local records before it
    };
    const Case cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (const Case& k : cases) {
        Run("DELETE FROM sync_state");
        Run("DELETE FROM sync_tombstone");
        Run("DELETE FROM sync_outbox");
        // The key has a local change waiting; another type's key with the same id text, and another key, too.
        if (k.startLive)
            repo.Changes().RecordLocalUpsert("Person", "k", Guid(), {});
        else
            repo.Changes().RecordLocalDelete("Person", "k", Guid());
        repo.Changes().RecordLocalUpsert("ServiceGroup", "k", Guid(), {});
        repo.Changes().RecordLocalDelete("Person", "other", Guid());

        const std::int64_t hlc = repo.Db().Hlc().Current() + (1000LL << 16);  // one second ahead
        if (k.upsert)
            repo.Changes().ApplyRemoteUpsert("Person", "k", hlc, kPeer);
        else
            repo.Changes().ApplyRemoteDelete("Person", "k", hlc, kPeer);

        const auto state = repo.Changes().GetSyncState("Person", "k");
        const auto tombstone = repo.Changes().GetSyncTombstone("Person", "k");
        if (k.upsert) {
            EXPECT_EQ(state, (SyncStateEntry{"Person", "k", hlc, kPeer}));
            EXPECT_FALSE(tombstone);
        } else {
            EXPECT_FALSE(state);
            EXPECT_EQ(tombstone, (SyncTombstoneEntry{"Person", "k", hlc, kPeer}));
        }
        EXPECT_EQ(OutboxIds(), (std::vector<std::string>{"Person/other", "ServiceGroup/k"}));
        EXPECT_EQ(repo.Db().Hlc().Current(), hlc);  // taken in exactly, without increment
        EXPECT_FALSE(GateTaken());
    }
}

TEST_F(RemoteApplyTest, TheClockTakesInOnlyPlausibleRemoteValues) {
    repo.Changes().RecordLocalDelete("Person", "mine", Guid());
    const std::int64_t local = repo.Db().Hlc().Current();
    struct Case {
        std::int64_t hlc;
        bool observed;
    };
    const Case cases[] = {
        {local - 5, false},  // below the clock: stored, clock unchanged
        {-1, false},
        {SoonHlc(), true},
        {(changes::HlcClock::SystemWallMillis() + 3LL * 24 * 3600 * 1000) << 16, false},  // days ahead: not taken in
    };
    for (const Case& k : cases) {
        const std::int64_t before = repo.Db().Hlc().Current();
        repo.Changes().ApplyRemoteUpsert("Person", "theirs", k.hlc, kPeer);
        EXPECT_EQ(repo.Changes().GetSyncState("Person", "theirs")->HlcTimestamp, k.hlc);  // stored whatever its value
        EXPECT_EQ(repo.Db().Hlc().Current(), k.observed ? k.hlc : before) << k.hlc;
    }
    {
        auto c = repo.Open();
        repo.Changes().StampUpsert(*c, "Person", "mine", Guid());
    }
    EXPECT_GT(repo.Changes().GetSyncState("Person", "mine")->HlcTimestamp, cases[2].hlc);
}

// Inside a run the clock takes a recorded remote value in only when the run commits, so a run that is rolled
// back leaves the clock where it was, for a remote delete as for an upsert.
TEST_F(RemoteApplyTest, InsideARunTheClockTakesARemoteValueInOnlyWithTheCommit) {
    enum class Runner { AllOrNothing, Saves };
    struct Case {
        Runner runner;
        bool upsert;
        bool fails;  // the run fails after the record
        bool kept;
    };
    const Case cases[] = {
        {Runner::AllOrNothing, false, true, false}, {Runner::AllOrNothing, true, true, false},
        {Runner::AllOrNothing, false, false, true}, {Runner::Saves, false, true, true},
        {Runner::Saves, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(k.runner) << k.upsert << k.fails);
        const std::int64_t clock = repo.Db().Hlc().Current();
        const std::int64_t hlc = SoonHlc() + (static_cast<std::int64_t>(&k - cases) << 16);
        std::int64_t seenInside = -1;
        auto work = [&] {
            if (k.upsert)
                repo.Changes().ApplyRemoteUpsert("Person", "k", hlc, kPeer);
            else
                repo.Changes().ApplyRemoteDelete("Person", "k", hlc, kPeer);
            seenInside = repo.Db().Hlc().Current();
            if (k.fails) throw InvalidOperationError("failed");
        };
        auto run = [&] {
            if (k.runner == Runner::AllOrNothing)
                repo.Db().RunAllOrNothing(work);
            else
                repo.Db().RunSaves(work);
        };
        if (k.fails)
            EXPECT_THROW(run(), InvalidOperationError);
        else
            run();
        EXPECT_EQ(seenInside, clock);
        EXPECT_EQ(repo.Changes().GetLocalHlc("Person", "k"), k.kept ? hlc : 0);
        EXPECT_EQ(repo.Db().Hlc().Current(), k.kept ? hlc : clock);
        Run("DELETE FROM sync_state");
        Run("DELETE FROM sync_tombstone");
    }
}

TEST_F(RemoteApplyTest, AFailedOrCancelledApplyLeavesEverythingAsItWas) {
    repo.Changes().RecordLocalDelete("Person", "k", Guid());
    const auto outbox = Outbox();
    const auto tombstone = repo.Changes().GetSyncTombstone("Person", "k");
    const std::int64_t clock = repo.Db().Hlc().Current();
    const std::int64_t hlc = SoonHlc();

    FailOn("INSERT ON sync_state");  // the second statement, after the tombstone removal
    EXPECT_THROW(repo.Changes().ApplyRemoteUpsert("Person", "k", hlc, kPeer), DatabaseError);
    RemoveFault();
    FailOn("INSERT ON sync_tombstone");
    EXPECT_THROW(repo.Changes().ApplyRemoteDelete("Person", "k", hlc, kPeer), DatabaseError);
    RemoveFault();
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_THROW(repo.Changes().ApplyRemoteUpsert("Person", "k", hlc, kPeer, cancelled.get_token()), OperationCanceledError);

    EXPECT_EQ(repo.Changes().GetSyncTombstone("Person", "k"), tombstone);
    EXPECT_FALSE(repo.Changes().GetSyncState("Person", "k"));
    EXPECT_EQ(Outbox(), outbox);
    EXPECT_EQ(repo.Db().Hlc().Current(), clock);
    EXPECT_FALSE(GateTaken());
}

TEST_F(RemoteApplyTest, ASuppressionDoesNotChangeWhatAnApplyRecords) {
    auto suppression = repo.Changes().SuppressSyncStamping();
    const std::int64_t hlc = SoonHlc();
    repo.Changes().ApplyRemoteDelete("Person", "k", hlc, Guid());
    EXPECT_EQ(repo.Changes().GetSyncTombstone("Person", "k"), (SyncTombstoneEntry{"Person", "k", hlc, Guid()}));
    EXPECT_TRUE(repo.Changes().GetSyncOutbox().empty());
    repo.Changes().ApplyRemoteDelete("Person", "k", hlc, Guid());  // again: the same records, the same clock
    EXPECT_EQ(repo.Changes().GetSyncTombstone("Person", "k"), (SyncTombstoneEntry{"Person", "k", hlc, Guid()}));
    EXPECT_EQ(repo.Db().Hlc().Current(), hlc);
}

// The sync engine applies a remote group on its thread, as the engine does: suppress, save through the store,
// end the suppression, record the remote change. Meanwhile the user saves another group on another thread.
TEST_F(RemoteApplyTest, AUsersSaveDuringARemoteApplyIsStamped) {
    const entities::ServiceGroup remote = Group("aaaaaaaa-0000-0000-0000-000000000001", "From the other device");
    const entities::ServiceGroup local = Group("bbbbbbbb-0000-0000-0000-000000000002", "Typed by the user");
    const std::int64_t remoteHlc = SoonHlc();
    std::latch suppressedAndSaved(1), userSaved(1);

    std::thread engine([&] {
        {
            auto suppression = repo.Changes().SuppressSyncStamping();
            SaveGroup(remote, kPeer);  // the adapter's save: its stamp writes nothing
            suppressedAndSaved.count_down();
            userSaved.wait();  // still suppressed here while the user saves
        }
        repo.Changes().ApplyRemoteUpsert("ServiceGroup", ToText(remote.Id), remoteHlc, kPeer);
    });
    std::thread user([&] {
        suppressedAndSaved.wait();
        SaveGroup(local);
        userSaved.count_down();
    });
    user.join();
    engine.join();

    // Both rows were written by their stores.
    EXPECT_EQ(Count("SELECT count(*) FROM ServiceGroup"), 2);
    // The user's save is queued for the push with a local stamp.
    const auto outbox = repo.Changes().GetSyncOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].EntityId, ToText(local.Id));
    ASSERT_TRUE(outbox[0].Payload);
    EXPECT_EQ(repo.Changes().GetSyncState("ServiceGroup", ToText(local.Id))->HlcTimestamp, outbox[0].HlcTimestamp);
    // The applied change is recorded with the remote value, and does not come back as a local change.
    EXPECT_EQ(repo.Changes().GetSyncState("ServiceGroup", ToText(remote.Id)),
              (SyncStateEntry{"ServiceGroup", ToText(remote.Id), remoteHlc, kPeer}));
    EXPECT_FALSE(repo.Changes().IsStampingSuppressed());
}

}  // namespace
}  // namespace tavrel::core::storage

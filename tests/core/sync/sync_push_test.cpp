/*
 * Drives the push side of SyncEngine against an in-memory relay, with repositories that record
 * their own changes in an outbox. A test saves or deletes service groups, calls Push and then
 * compares what the relay received with what is left in the outbox. A second replica or an
 * appended peer record shows that the pull still works on the same relay. Tests that loop over
 * pushes build a new relay and replica for each case, since both gather state.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <string>

#include "core/entities/people.h"
#include "support/sync_replicas.h"

namespace tavrel::core::sync::testing {
namespace {

// `count` changes in the outbox: service groups saved, every fifth one deleted again.
void QueueChanges(Replica& replica, int count) {
    for (int i = 0; i < count; ++i) {
        replica.repo.GroupsAndLinks().SaveServiceGroup(Group(i));
        // The delete takes the place of the queued save, so the outbox holds one entry per group:
        // a count of 25 leaves 25 entries, with groups 4, 9, 14, 19 and 24 as deletes.
        if (i % 5 == 4) replica.repo.GroupsAndLinks().DeleteServiceGroup(Group(i).Id);
    }
}

// The relay's item of a key.
const MemoryRelay::Item& ItemOf(const std::vector<MemoryRelay::Item>& log, const std::string& id) {
    // The result refers into `log`, so the caller has to keep the log alive while using it.
    for (const MemoryRelay::Item& item : log)
        if (std::visit([](const auto& i) { return i.EntityId; }, item) == id) return item;
    throw InvalidOperationError("not pushed: " + id);
}

TEST(SyncAssociatedDataTest, TheFieldsAreJoinedByBarsAsDecimalAndLowerCaseText) {
    struct Case {
        std::uint8_t version;
        std::string id;
        std::int64_t hlc;
        std::string text;
    };
    const Guid actor = Guid::Parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    // Versions 0 and 1 end after the id, while 2 and 10 append the clock value and the author.
    // Version 10 shows that the byte is written as a decimal number, and "a|b" that a bar inside
    // an id is not escaped.
    const Case cases[] = {
        {1, "7", 5, "1|T|7"},
        {0, "7", 5, "0|T|7"},
        {2, "7", 114'688'000'000'000'001, "2|T|7|114688000000000001|0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"},
        {2, "a|b", -12, "2|T|a|b|-12|0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"},
        {10, "", 0, "10|T||0|0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"},
    };
    for (const Case& k : cases) {
        const std::vector<std::uint8_t> bytes = SyncEngine::BuildAssociatedData(k.version, "T", k.id, k.hlc, actor);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), k.text);
    }
}

TEST(SyncEngineKeyTest, TheEngineKeepsItsOwnCopyOfTheKey) {
    MemoryRelay relay;
    Replica from{relay, SyncEntityRegistry::Default(), kStart};
    Replica to{relay, SyncEntityRegistry::Default(), kStart};
    std::vector<std::uint8_t> key = SyncKey();
    SyncEngine engine(from.repo, relay, from.cipher, from.codec, key, SyncEntityRegistry::Default());
    // Overwrites the caller's buffer before anything is sealed: the peer can open the record only
    // if the engine copied the key when it was built.
    std::fill(key.begin(), key.end(), 0);
    from.repo.GroupsAndLinks().SaveServiceGroup(Group(1, "sealed"));
    engine.Push();
    EXPECT_EQ(to.engine.Pull(), 1);
    EXPECT_EQ(to.engine.UndecryptableRecords(), 0);
    EXPECT_EQ(to.Rows("SELECT Name FROM ServiceGroup"), "sealed\n");
}

class SyncPushTest : public ::testing::Test {
protected:
    // Declared before `local`, whose initializer takes it: members are built in declaration order.
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry::Default(), kStart};
};

TEST_F(SyncPushTest, TheOutboxGoesInChunksOfTwentyFiveSealedToTheirChange) {
    struct Case {
        int changes;
        std::vector<std::size_t> pushes;
    };
    const Case cases[] = {{0, {}}, {25, {25}}, {26, {25, 1}}};
    for (const Case& k : cases) {
        MemoryRelay relay;
        Replica replica{relay, SyncEntityRegistry::Default(), kStart};
        QueueChanges(replica, k.changes);
        // Read before the push, which empties the outbox, so that there is something to compare
        // the log with.
        const auto outbox = replica.repo.Changes().GetSyncOutbox();
        replica.engine.Push();

        EXPECT_EQ(relay.PushSizes, k.pushes) << k.changes;
        EXPECT_TRUE(replica.repo.Changes().GetSyncOutbox().empty());
        const auto log = relay.Log();
        ASSERT_EQ(log.size(), outbox.size());
        for (const storage::SyncOutboxEntry& e : outbox) {
            const MemoryRelay::Item& item = ItemOf(log, e.EntityId);
            if (e.Operation == storage::SyncOperation::Delete) {
                EXPECT_EQ(std::get<RemoteTombstone>(item),
                          RemoteTombstone(e.EntityType, e.EntityId, e.HlcTimestamp, e.UpdatedBy));
                continue;
            }
            const RemoteRecord& r = std::get<RemoteRecord>(item);
            EXPECT_EQ(std::tie(r.EntityType, r.EntityId, r.HlcTimestamp, r.UpdatedBy),
                      std::tie(e.EntityType, e.EntityId, e.HlcTimestamp, e.UpdatedBy));
            // Version byte 2, bound to the type, id, clock value and author: it opens only under exactly
            // those.
            ASSERT_TRUE(r.Ciphertext);
            EXPECT_EQ((*r.Ciphertext)[0], 2);
            const crypto::AeadEnvelope envelope = replica.codec.Decode(*r.Ciphertext);
            const auto aad =
                SyncEngine::BuildAssociatedData(2, r.EntityType, r.EntityId, r.HlcTimestamp, r.UpdatedBy);
            EXPECT_EQ(replica.cipher.Decrypt(SyncKey(), envelope, aad), *e.Payload);
            // One tick more on the clock value changes the associated data, so the same ciphertext
            // cannot pass as a later change.
            const auto replayed =
                SyncEngine::BuildAssociatedData(2, r.EntityType, r.EntityId, r.HlcTimestamp + 1, r.UpdatedBy);
            EXPECT_ANY_THROW(replica.cipher.Decrypt(SyncKey(), envelope, replayed));
        }
    }
}

TEST_F(SyncPushTest, ARefusedChunkIsRetriedOneByOneAndThePushEndsWithItsSummary) {
    struct Case {
        std::size_t refuseOver;
        std::string summary;
        std::size_t leftQueued;
    };
    // The relay accepts pushes of up to `refuseOver` items, and 30 entries make chunks of 25 and
    // 5. A limit of 5 refuses the first chunk, whose 25 entries then go singly, and takes the
    // second whole. A limit of 1 refuses both chunks but takes all 30 entries singly; 0 takes
    // nothing.
    const Case cases[] = {
        {1, "0 chunks pushed whole, 2 chunks failed (chunks of 25), 30 entries pushed one by one", 0},
        {0, "0 chunks pushed whole, 2 chunks failed (chunks of 25), 0 entries pushed one by one", 30},
        {5, "1 chunk pushed whole, 1 chunk failed (chunks of 25), 25 entries pushed one by one", 0},
    };
    for (const Case& k : cases) {
        MemoryRelay relay;
        relay.RefusePushesOver = k.refuseOver;
        Replica replica{relay, SyncEntityRegistry::Default(), kStart};
        for (int i = 0; i < 30; ++i) replica.repo.GroupsAndLinks().SaveServiceGroup(Group(i));
        try {
            replica.engine.Push();
            // Push has to throw even where the retry delivered every entry.
            ADD_FAILURE() << "the push went through";
        } catch (const InvalidOperationError& e) {
            EXPECT_NE(std::string(e.what()).find(k.summary), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("The relay refused the push."), std::string::npos);
            try {
                // Returns normally when nothing is nested, which then counts as a failure on the
                // next line.
                std::rethrow_if_nested(e);
                ADD_FAILURE() << "no first failure inside";
            } catch (const InvalidOperationError& first) {
                EXPECT_STREQ(first.what(), "The relay refused the push.");
            }
        }
        EXPECT_EQ(replica.repo.Changes().GetSyncOutbox().size(), k.leftQueued) << k.refuseOver;
        EXPECT_EQ(relay.Size(), 30 - k.leftQueued);
        // The cycle absorbs the summary and pulls all the same: its own changes come back and are skipped,
        // a peer's is applied.
        relay.Append(SealedRecord("ServiceGroup", Group(99).Id.ToString(), HlcAt(60'000),
                                  Guid::Parse("0be11e00-0000-0000-0000-0000000000a1"), Group(99, "peer")));
        // Only the case with limit 0 still has entries queued here, so it is the one where the
        // push inside Sync fails again.
        EXPECT_EQ(replica.engine.Sync(), 1) << k.refuseOver;
        EXPECT_EQ(replica.Rows("SELECT Name FROM ServiceGroup WHERE Name = 'peer'"), "peer\n");
    }
}

TEST_F(SyncPushTest, ASaveStampedWhileTheOutboxIsPushedStaysQueued) {
    QueueChanges(local, 3);
    relay.OnPush = [&] {
        relay.OnPush = nullptr;
        local.repo.GroupsAndLinks().SaveServiceGroup(Group(1, "Renamed during the push"));
    };
    local.engine.Push();
    // Group 1 was part of the running push under its older stamp. Push may therefore clear only
    // what it sent, or the rename would be lost.
    const auto outbox = local.repo.Changes().GetSyncOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].EntityId, Group(1).Id.ToString());
    EXPECT_EQ(outbox[0].HlcTimestamp, local.repo.Changes().GetLocalHlc("ServiceGroup", outbox[0].EntityId));
    local.engine.Push();
    EXPECT_TRUE(local.repo.Changes().GetSyncOutbox().empty());
    // Three items from the first push and group 1 once more from the second.
    EXPECT_EQ(relay.Size(), 4u);
}

TEST_F(SyncPushTest, EntriesWithoutAdapterOrPayloadStayQueuedAndAShortKeyFailsAtTheFirstUpsert) {
    // Neither entry can be sealed, yet Push does not throw: it passes over them and sends nothing.
    local.repo.Changes().RecordLocalUpsert("NoSuchType", "x", Guid(), Group(1));
    local.repo.Changes().RecordLocalUpsert("ServiceGroup", Group(2).Id.ToString(), Guid(), {});  // no payload
    local.engine.Push();
    EXPECT_TRUE(relay.PushSizes.empty());
    EXPECT_EQ(local.repo.Changes().GetSyncOutbox().size(), 2u);

    MemoryRelay relay2;
    // A key of 16 bytes is accepted at construction; its length matters only once an upsert has to
    // be sealed.
    Replica shortKey{relay2, SyncEntityRegistry::Default(), kStart, 1, std::vector<std::uint8_t>(16, 1)};
    shortKey.repo.GroupsAndLinks().DeleteServiceGroup(Group(3).Id);
    shortKey.engine.Push();  // tombstones only: no key needed
    EXPECT_EQ(relay2.Size(), 1u);
    shortKey.repo.GroupsAndLinks().SaveServiceGroup(Group(4));
    EXPECT_THROW(shortKey.engine.Push(), ArgumentError);
    EXPECT_THROW(shortKey.engine.Sync(), ArgumentError);  // not the summary of failed chunks: not absorbed
    EXPECT_EQ(shortKey.repo.Changes().GetSyncOutbox().size(), 1u);
}

}  // namespace
}  // namespace tavrel::core::sync::testing

/*
 * Checks what the change store answers about a single record: its local timestamp and its waiting
 * outbox entry. Rows are put straight into the sync tables with Run, so each timestamp is known
 * exactly, while the outbox entry comes from a real save through the fixture.
 */
#include <gtest/gtest.h>

#include "change_tracking_fixture.h"

namespace tavrel::core::storage {
namespace {

using test::ChangeTrackingTest;

const Guid kPeer = Guid::Parse("feedface-0000-0000-0000-00000000000f");
const std::string kId = "aaaaaaaa-0000-0000-0000-000000000001";

TEST_F(ChangeTrackingTest, TheLocalValueOfAKeyIsTheGreaterOfItsStateAndTombstone) {
    EXPECT_EQ(repo.Changes().GetLocalHlc("ServiceGroup", kId), 0);
    Run("INSERT INTO sync_state VALUES ('ServiceGroup', @Id, 70, @Actor)",
        {{"@Id", kId}, {"@Actor", ToText(kPeer)}});
    Run("INSERT INTO sync_tombstone VALUES ('ServiceGroup', @Id, 90, @Actor)",
        {{"@Id", kId}, {"@Actor", ToText(kPeer)}});
    EXPECT_EQ(repo.Changes().GetLocalHlc("ServiceGroup", kId), 90);
    // Raising the state from 70 to 95 puts it above the tombstone's 90, so neither table wins by
    // its nature.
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

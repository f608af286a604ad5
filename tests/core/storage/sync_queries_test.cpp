/*
 * Checks how the change log is read and trimmed: lookups and maps of states and tombstones,
 * reading the outbox, removing pushed entries, and the pull cursor. Rows come from two sources:
 * raw SQL through the Insert helpers, which can store texts the stamps would not write, and
 * SaveGroup, DeleteGroup or RecordLocalDelete, which go through the stamping itself. Results are
 * read through repo.Changes(). For a push, entries read from the outbox become keys by
 * PushedOutboxKey::Of, and RemoveOutboxEntries then matches them on type, id and clock value, so a
 * change made after the read survives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <stop_token>

#include "change_tracking_fixture.h"
#include "core/common/clock.h"
#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

using test::ChangeTrackingTest;

Guid G(std::string_view s) { return Guid::Parse(s); }

// The expected values for actors that Fill() stores in other spellings; entries are compared by
// parsed Guid and not by text.
const Guid kAlice = G("a11ce000-0000-0000-0000-000000000001");
const Guid kBob = G("b0b00000-0000-0000-0000-000000000002");

// A small fixture of records: keys that differ only in letter case, a composite key, and actors stored in
// other Guid forms than the stamps write.
class SyncQueriesTest : public ChangeTrackingTest {
protected:
    // The INSERT names no columns, so the order of the values has to be that of the table's
    // columns.
    void InsertState(std::string_view type, std::string_view id, std::int64_t hlc, std::string_view actor) {
        Run("INSERT INTO sync_state VALUES (@T, @I, @H, @A)", Row(type, id, hlc, actor));
    }
    void InsertTombstone(std::string_view type, std::string_view id, std::int64_t hlc, std::string_view actor) {
        Run("INSERT INTO sync_tombstone VALUES (@T, @I, @H, @A)", Row(type, id, hlc, actor));
    }
    // Type 'T', clock value 1 and the closing NULL are fixed, while operation, actor and time are
    // taken as plain text so that a test can store one that does not parse. Rows are told apart by
    // id.
    void InsertOutbox(std::string_view id, std::string_view op, std::string_view actor, std::string_view createdAt) {
        Run("INSERT INTO sync_outbox VALUES ('T', @I, @O, 1, @A, @C, NULL)",
            {{"@I", std::string(id)}, {"@O", std::string(op)}, {"@A", std::string(actor)}, {"@C", std::string(createdAt)}});
    }
    // Each of the five records has its own clock value, so a lookup that confuses "Person" with
    // "person", or "b" with "B", shows up as a wrong number.
    void Fill() {
        InsertState("Person", "a", 10, "a11ce000-0000-0000-0000-000000000001");
        InsertState("person", "a", 11, "A11CE000-0000-0000-0000-000000000001");  // upper case
        InsertState("PersonDutyTypeAssignment", "p|d", 12, "{b0b00000-0000-0000-0000-000000000002}");  // braces
        // The same Guid as kBob, in upper case and without hyphens.
        InsertTombstone("Person", "b", 20, "B0B00000000000000000000000000002");
        InsertTombstone("Person", "B", 21, "00000000-0000-0000-0000-000000000000");
    }
    // Serves both tables, whose statements use the same four parameter names. The cast settles on
    // one integer type, since std::int64_t is long on some platforms and long long on others.
    static db::Params Row(std::string_view type, std::string_view id, std::int64_t hlc, std::string_view actor) {
        return {{"@T", std::string(type)},
                {"@I", std::string(id)},
                {"@H", static_cast<long long>(hlc)},
                {"@A", std::string(actor)}};
    }
};

TEST_F(SyncQueriesTest, AnEmptyStoreGivesEmptyResults) {
    EXPECT_TRUE(repo.Changes().GetSyncOutbox().empty());
    EXPECT_TRUE(repo.Changes().GetAllSyncStateHlcs().empty());
    EXPECT_TRUE(repo.Changes().GetAllSyncTombstoneHlcs().empty());
    EXPECT_TRUE(repo.Changes().GetTombstones().empty());
    // A single lookup reports a missing key by an empty optional, not by an exception.
    EXPECT_FALSE(repo.Changes().GetSyncState("Person", "a"));
    EXPECT_FALSE(repo.Changes().GetSyncTombstone("Person", "a"));
}

// Each key asked for gets its own records' values, in the order asked, letter case and composite keys exact;
// a key with both records (which no stamp leaves) shows both.
TEST_F(SyncQueriesTest, TheValuesOfTheKeysAskedForComeInTheirOrder) {
    Fill();
    // Fill() has already stored a state with clock value 10 for this key, so the result for it
    // must be the pair 10 and 15.
    InsertTombstone("Person", "a", 15, "a11ce000-0000-0000-0000-000000000001");
    const std::vector<ChangeKey> keys{{"Person", "b"}, {"PersonDutyTypeAssignment", "p|d"}, {"Person", "c"},
                                      {"person", "a"}, {"Person", "a"}, {"Person", "B"}};
    // Each pair is the state's value, then the tombstone's. The first key, Person/b, has just a
    // tombstone, hence nothing and 20; the third, Person/c, has no record but still takes its
    // place as an empty pair, so results line up with keys by index.
    const std::vector<KeyHlcs> expected{{std::nullopt, 20}, {12, std::nullopt}, {}, {11, std::nullopt},
                                        {10, 15}, {std::nullopt, 21}};
    EXPECT_EQ(repo.Changes().GetKeyHlcs(keys), expected);
    EXPECT_TRUE(repo.Changes().GetKeyHlcs({}).empty());
    EXPECT_FALSE(GateTaken());
}

TEST_F(SyncQueriesTest, TheMapsHoldEveryKeyExactly) {
    Fill();
    // Person/a and person/a must stay two entries, 10 and 11; a key compared without regard to
    // case would lose one of them.
    const HlcMap states{{{"Person", "a"}, 10}, {{"person", "a"}, 11}, {{"PersonDutyTypeAssignment", "p|d"}, 12}};
    const HlcMap tombstones{{{"Person", "b"}, 20}, {{"Person", "B"}, 21}};
    EXPECT_EQ(repo.Changes().GetAllSyncStateHlcs(), states);
    EXPECT_EQ(repo.Changes().GetAllSyncTombstoneHlcs(), tombstones);

    auto list = repo.Changes().GetTombstones();
    // The test relies on no particular order from GetTombstones(). Comparing by bytes puts "B"
    // before "b", which is the order of the expected list.
    std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.EntityId < y.EntityId; });
    const std::vector<SyncTombstoneEntry> expected{{"Person", "B", 21, Guid()}, {"Person", "b", 20, kBob}};
    EXPECT_EQ(list, expected);
}

TEST_F(SyncQueriesTest, ALookupFindsOnlyItsExactKeyAndReadsAnyGuidForm) {
    Fill();
    struct Case {
        std::string type, id;
        std::optional<SyncStateEntry> state;
        std::optional<SyncTombstoneEntry> tombstone;
    };
    // The last three keys are near misses: another letter case, a trailing blank and an id that
    // was not stored. Both lookups run for each key, so a state must not turn up as a tombstone or
    // the other way round.
    const Case cases[] = {
        {"Person", "a", SyncStateEntry{"Person", "a", 10, kAlice}, std::nullopt},
        {"person", "a", SyncStateEntry{"person", "a", 11, kAlice}, std::nullopt},
        {"PersonDutyTypeAssignment", "p|d", SyncStateEntry{"PersonDutyTypeAssignment", "p|d", 12, kBob}, std::nullopt},
        {"Person", "b", std::nullopt, SyncTombstoneEntry{"Person", "b", 20, kBob}},
        {"Person", "B", std::nullopt, SyncTombstoneEntry{"Person", "B", 21, Guid()}},
        {"PERSON", "a", std::nullopt, std::nullopt},
        {"Person", "a ", std::nullopt, std::nullopt},
        {"Person", "c", std::nullopt, std::nullopt},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(repo.Changes().GetSyncState(k.type, k.id), k.state) << k.type << "/" << k.id;
        EXPECT_EQ(repo.Changes().GetSyncTombstone(k.type, k.id), k.tombstone) << k.type << "/" << k.id;
    }
}

TEST_F(SyncQueriesTest, AMalformedStoredValueFailsTheWholeRead) {
    Fill();
    InsertTombstone("Person", "x", 22, "not a guid");
    // One unreadable actor fails the list as a whole; the bad row is not skipped, which would hide
    // a deletion from the caller.
    EXPECT_THROW(repo.Changes().GetTombstones(), FormatError);
    EXPECT_THROW(repo.Changes().GetSyncTombstone("Person", "x"), FormatError);
    EXPECT_TRUE(repo.Changes().GetSyncTombstone("Person", "b"));  // only that key's lookup fails
    // The three are b, B and x.
    EXPECT_EQ(repo.Changes().GetAllSyncTombstoneHlcs().size(), 3u);  // the map reads no actor

    // A time text in the stored form, so that each case below has exactly one bad field and the
    // exception can be traced to it.
    const std::string now = ToText(SystemClock().UtcNow());
    struct Case {
        const char* op;
        const char* actor;
        std::string createdAt;
        bool argument;  // ArgumentError, else FormatError
    };
    // A wrong operation gives ArgumentError, even if just its letter case differs. A shortened
    // Guid, or a time with Z and no fraction, gives FormatError.
    const Case cases[] = {
        {"upsert", "a11ce000-0000-0000-0000-000000000001", now, true},
        {"Remove", "a11ce000-0000-0000-0000-000000000001", now, true},
        {"Delete", "a11ce000", now, false},
        {"Delete", "a11ce000-0000-0000-0000-000000000001", "2025-03-14T16:05:12Z", false},
    };
    // This row stays through the loop: a valid entry must not keep the read from failing, and it
    // is the single entry left at the end.
    InsertOutbox("good", "Upsert", "a11ce000-0000-0000-0000-000000000001", now);
    for (const Case& k : cases) {
        InsertOutbox("bad", k.op, k.actor, k.createdAt);
        if (k.argument)
            EXPECT_THROW(repo.Changes().GetSyncOutbox(), ArgumentError) << k.op;
        else
            EXPECT_THROW(repo.Changes().GetSyncOutbox(), FormatError) << k.actor << " " << k.createdAt;
        // Without this the next round would hold two bad rows, and the older one could raise the
        // exception meant for the newer.
        Run("DELETE FROM sync_outbox WHERE EntityId = 'bad'");
        EXPECT_FALSE(GateTaken());
    }
    EXPECT_EQ(repo.Changes().GetSyncOutbox().size(), 1u);
}

// ---- Outbox removal after a push ----

TEST_F(SyncQueriesTest, APushRemovesOnlyWhatItSent) {
    entities::ServiceGroup a = Group("aaaaaaaa-0000-0000-0000-000000000001", "A");
    entities::ServiceGroup b = Group("bbbbbbbb-0000-0000-0000-000000000002", "B");
    entities::ServiceGroup c = Group("cccccccc-0000-0000-0000-000000000003", "C");
    SaveGroup(a);
    SaveGroup(b);
    SaveGroup(c);
    const auto pushedList = repo.Changes().GetSyncOutbox();  // the push reads the outbox ...
    ASSERT_EQ(pushedList.size(), 3u);

    // ... and while it talks to the relay, the user edits A and deletes B.
    a.Name = "A, renamed";
    SaveGroup(a);
    DeleteGroup(b.Id);
    // Taken before the removal, so the entries that survive can be compared with what the edit and
    // the delete had queued.
    const auto newer = Outbox();

    std::vector<PushedOutboxKey> pushed;
    for (const auto& e : pushedList) pushed.push_back(PushedOutboxKey::Of(e));
    // The keys carry the clock values from the first read. A and B have newer values by now and do
    // not match, so only C's entry goes.
    repo.Changes().RemoveOutboxEntries(pushed);

    // C went out and is gone; the later changes of A and B are still queued, unchanged.
    auto left = repo.Changes().GetSyncOutbox();
    ASSERT_EQ(left.size(), 2u);
    for (const auto& e : left) {
        EXPECT_NE(e.EntityId, ToText(c.Id));
        EXPECT_NE(std::find(newer.begin(), newer.end(), Describe(e)), newer.end()) << Describe(e);
    }
    // A second push of what is left empties the outbox.
    pushed.clear();
    // Built from a fresh read, so these keys hold the newer clock values and match.
    for (const auto& e : left) pushed.push_back(PushedOutboxKey::Of(e));
    repo.Changes().RemoveOutboxEntries(pushed);
    EXPECT_TRUE(repo.Changes().GetSyncOutbox().empty());
}

TEST_F(SyncQueriesTest, RemovalOfUnknownRepeatedOrNoKeysSucceeds) {
    SaveGroup(Group("aaaaaaaa-0000-0000-0000-000000000001", "A"));
    const auto before = repo.Changes().GetSyncOutbox();
    const std::int64_t hlc = before.at(0).HlcTimestamp;
    repo.Changes().RemoveOutboxEntries({});
    // Each key differs from the stored entry in exactly one part: id, letter case of the type,
    // type, or clock value. Any part left out of the match would let one of them delete the entry.
    const std::vector<PushedOutboxKey> unknown{{"ServiceGroup", "nobody", hlc},
                                               {"servicegroup", before[0].EntityId, hlc},  // letter case differs
                                               {"Person", before[0].EntityId, hlc},         // another type
                                               {"ServiceGroup", before[0].EntityId, hlc - 1}};  // an older push
    repo.Changes().RemoveOutboxEntries(unknown);
    EXPECT_EQ(Outbox(), std::vector<std::string>{Describe(before[0])});
    // The second copy finds nothing left to remove, and that is no error.
    const std::vector<PushedOutboxKey> twice{PushedOutboxKey::Of(before[0]), PushedOutboxKey::Of(before[0])};
    repo.Changes().RemoveOutboxEntries(twice);
    EXPECT_TRUE(repo.Changes().GetSyncOutbox().empty());
}

TEST_F(SyncQueriesTest, AFailedRemovalRemovesNothing) {
    for (const char* id : {"a", "b", "c"}) repo.Changes().RecordLocalDelete("ServiceGroup", id, Guid());
    const auto before = repo.Changes().GetSyncOutbox();
    const auto texts = Outbox();
    std::vector<PushedOutboxKey> pushed;
    for (const auto& e : before) pushed.push_back(PushedOutboxKey::Of(e));
    // Puts "a" ahead of "b", so that with keys taken in list order one entry is already removed
    // when the fault strikes.
    std::sort(pushed.begin(), pushed.end(), [](const auto& x, const auto& y) { return x.EntityId < y.EntityId; });

    FailOn("DELETE ON sync_outbox", "old.EntityId = 'b'");
    EXPECT_THROW(repo.Changes().RemoveOutboxEntries(pushed), DatabaseError);
    RemoveFault();
    // Entry "a" must be back as well: the removal is all or nothing, unlike the stepwise cascade
    // of a territory delete.
    EXPECT_EQ(Outbox(), texts);
    EXPECT_FALSE(GateTaken());

    std::stop_source cancelled;
    cancelled.request_stop();
    // The fault is gone by now, so it is the cancelled token that stops this call, again with the
    // outbox untouched.
    EXPECT_THROW(repo.Changes().RemoveOutboxEntries(pushed, cancelled.get_token()), OperationCanceledError);
    EXPECT_EQ(Outbox(), texts);
}

// ---- Pull cursor ----

TEST_F(SyncQueriesTest, TheCursorKeepsTheLastValueOfEachScope) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // A scope that was never set reads as 0, the same as one set to 0.
    EXPECT_EQ(repo.Changes().GetSyncCursor("pull"), 0);
    struct Step {
        const char* scope;
        std::int64_t value;
    };
    // The step from kMax down to 7 shows that the last value wins, not the highest. "Pull" with -5
    // must not disturb "pull", and both ends of the 64-bit range have to survive storage.
    const Step steps[] = {{"pull", 42}, {"pull", kMax}, {"pull", 7}, {"Pull", -5}, {"pull", kMin}, {"other", 0}};
    std::map<std::string, std::int64_t> expected;
    for (const Step& s : steps) {
        repo.Changes().SetSyncCursor(s.scope, s.value);
        expected[s.scope] = s.value;
        // Rereads all scopes set so far after each step, so a write that spills into another scope
        // is caught at once.
        for (const auto& [scope, value] : expected) EXPECT_EQ(repo.Changes().GetSyncCursor(scope), value) << scope;
    }
}

TEST_F(SyncQueriesTest, ACursorThatIsNoIntegerReadsAsZero) {
    // The column has integer affinity, so '5' or 5.0 would be stored as 5: these stay what they are.
    Run("INSERT INTO sync_cursor VALUES ('real', 5.5), ('text', 'x'), ('blob', x'05')");
    // Nothing is rounded or converted: 5.5 does not become 5, nor the blob x'05' the number 5.
    for (const char* scope : {"real", "text", "blob", "missing"}) EXPECT_EQ(repo.Changes().GetSyncCursor(scope), 0) << scope;
}

}  // namespace
}  // namespace tavrel::core::storage

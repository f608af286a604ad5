// The contract every store family keeps, run against each family's store: a save reads back equal; a second
// save leaves one pending change with a later clock value; a delete leaves a tombstone and a payload-free
// change; a suppressed save records nothing; a stamp that fails takes the row with it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/storage/storage_test_support.h"
#include "store_families.h"

namespace tavrel::core::storage::test {
namespace {

const Instant kNow(Date(2026, 2, 3), TimeOfDay(14, 15), 60);

// Each test gets its own fixture object and so its own newly initialized database. The fixed clock
// stands still between saves, which lets the tests tell the logical clock's progress from that of
// real time.
template <class Family>
class StoreContractTest : public ::testing::Test {
protected:
    using Entity = typename Family::Entity;

    StoreContractTest() : repo(dir / "contract.db", MakeKey(9), true, std::make_shared<FixedClock>(kNow)) {
        repo.Initialize();
    }

    std::string Key(const Entity& e) const { return changes::ChangeKeyOf(e); }
    static constexpr std::string_view Type() { return Reflect<Entity>::Name; }
    // Counts over a connection of its own, so it sees what has been committed. A table name can't
    // be bound as a parameter, hence the quoting.
    std::int64_t Count(std::string_view table) {
        auto c = repo.Open();
        return c->Scalar("SELECT count(*) FROM " + db::QuoteIdentifier(table)).AsInteger();
    }
    // Counts can't be negative, so a sum of 0 means that the state, tombstone and outbox tables
    // are each empty.
    std::int64_t ChangeRecords() {
        return Count("sync_state") + Count("sync_tombstone") + Count("sync_outbox");
    }
    // The pending changes of the entity's key (a person's delete also tombstones rows of other kinds).
    std::vector<SyncOutboxEntry> OutboxOf(const Entity& e) {
        std::vector<SyncOutboxEntry> out;
        for (auto& entry : repo.Changes().GetSyncOutbox())
            if (entry.EntityType == Type() && entry.EntityId == Key(e)) out.push_back(std::move(entry));
        return out;
    }
    // The outbox as texts, payload bytes included (the entries compare their payloads by identity).
    std::vector<std::string> OutboxTexts() {
        std::vector<std::string> out;
        for (const auto& e : repo.Changes().GetSyncOutbox())
            out.push_back(e.ToString() + " " +
                          (e.Payload ? std::string(e.Payload->begin(), e.Payload->end()) : ""));
        return out;
    }
    // The trigger is part of the database schema and not of this connection, so it still acts on
    // the repository's writes after `c` is closed. From then on each insert into the outbox
    // aborts, whether a save or a delete caused it.
    void FailOutboxWrites() {
        auto c = repo.Open();
        c->Execute(
            R"(CREATE TRIGGER fail_outbox BEFORE INSERT ON "sync_outbox" BEGIN SELECT RAISE(ABORT, 'no'); END)");
    }

    // Must stay declared before `repo`: members are built in this order and destroyed in reverse,
    // so the directory is there when the database path is made and outlives the repository.
    tavrel::test::TempDir dir;
    Repo repo;
};

using Families =
    ::testing::Types<PersonFamily, ServiceGroupFamily, DutyLinkFamily, UnavailabilityFamily,
                     SpeakerAwayFamily, DutyTypeFamily, RoleAssignmentFamily, DutyCategoryPermissionFamily,
                     GlobalPermissionGrantFamily, MenuPermissionFamily, MeetingTimeFamily, AssignmentFamily,
                     ActivityFamily, ReportFamily, EventFamily, ProfileFamily, NotificationFamily,
                     TerritoryFamily, TerritoryAddressFamily, TerritoryAssignmentFamily, TerritoryCategoryFamily,
                     TerritoryBoundaryFamily, TerritoryImageFamily>;
// Instantiates every test below once per listed family, so a new family is covered only after it
// joins the list. The base class depends on the type parameter, which is why the tests reach its
// members through `this->`.
TYPED_TEST_SUITE(StoreContractTest, Families);

TYPED_TEST(StoreContractTest, ASaveReadsBackEqual) {
    const auto e = TypeParam::Make(1);
    TypeParam::Save(this->repo, e);
    auto stored = TypeParam::Read(this->repo, e);
    ASSERT_TRUE(stored);
    EXPECT_EQ(PayloadOf(*stored), PayloadOf(e));
}

// The duty link family changes nothing between the saves, so for it this also demands that saving
// an identical entity is stamped again.
TYPED_TEST(StoreContractTest, ASecondSaveLeavesOneChangeWithALaterClockValue) {
    auto e = TypeParam::Make(1);
    TypeParam::Save(this->repo, e);
    const auto first = this->repo.Changes().GetSyncOutbox();
    ASSERT_EQ(first.size(), 1u);
    TypeParam::Change(e);
    TypeParam::Save(this->repo, e);

    const auto outbox = this->repo.Changes().GetSyncOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].EntityType, this->Type());
    EXPECT_EQ(outbox[0].EntityId, this->Key(e));
    EXPECT_EQ(outbox[0].Operation, SyncOperation::Upsert);
    // The wall clock returned the same moment for both saves, so the increase has to come from the
    // logical clock itself.
    EXPECT_GT(outbox[0].HlcTimestamp, first[0].HlcTimestamp);
    EXPECT_TRUE(outbox[0].CreatedAt.SameMoment(kNow));  // the repository's clock, not the system's
    ASSERT_TRUE(outbox[0].Payload);
    EXPECT_EQ(std::string(outbox[0].Payload->begin(), outbox[0].Payload->end()), PayloadOf(e));
    // State and outbox must carry the same stamp, as both describe the one save.
    auto state = this->repo.Changes().GetSyncState(this->Type(), this->Key(e));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->HlcTimestamp, outbox[0].HlcTimestamp);
    EXPECT_EQ(PayloadOf(*TypeParam::Read(this->repo, e)), PayloadOf(e));
}

TYPED_TEST(StoreContractTest, ADeleteLeavesATombstoneAndAPayloadFreeChange) {
    // The discarded branch of `if constexpr` isn't instantiated, so the two families without a
    // `Delete` function still compile.
    if constexpr (!TypeParam::kHasDelete) {
        GTEST_SKIP() << "the family has no delete";
    } else {
        const auto e = TypeParam::Make(1);
        TypeParam::Save(this->repo, e);
        TypeParam::Delete(this->repo, e);
        EXPECT_FALSE(TypeParam::Read(this->repo, e));
        EXPECT_TRUE(this->repo.Changes().GetSyncTombstone(this->Type(), this->Key(e)));
        EXPECT_FALSE(this->repo.Changes().GetSyncState(this->Type(), this->Key(e)));
        // The save left a pending upsert for this key; one entry here means that the delete took
        // its place instead of queuing behind it.
        const auto outbox = this->OutboxOf(e);
        ASSERT_EQ(outbox.size(), 1u);
        EXPECT_EQ(outbox[0].Operation, SyncOperation::Delete);
        EXPECT_EQ(outbox[0].EntityId, this->Key(e));
        EXPECT_FALSE(outbox[0].Payload);
    }
}

TYPED_TEST(StoreContractTest, ASuppressedSaveOrDeleteRecordsNothing) {
    const auto e = TypeParam::Make(1);
    const std::int64_t clock = this->repo.Db().Hlc().Current();
    {
        // The guard needs a name: an unnamed temporary would end at the semicolon and the save
        // would be stamped. The block ends the suppression before the records are counted.
        auto suppression = this->repo.Changes().SuppressSyncStamping();
        TypeParam::Save(this->repo, e);
        EXPECT_TRUE(TypeParam::Read(this->repo, e));
        if constexpr (TypeParam::kHasDelete) TypeParam::Delete(this->repo, e);
    }
    EXPECT_EQ(this->ChangeRecords(), 0);
    // Suppression must also leave the logical clock alone, not just skip the records.
    EXPECT_EQ(this->repo.Db().Hlc().Current(), clock);
}

TYPED_TEST(StoreContractTest, AFailingStampLeavesNeitherTheRowNorAnyChangeRecord) {
    // Saved before the trigger exists, so it has its row, state and outbox entry. It uses seed 2
    // so that its key differs from that of the entity whose save fails.
    const auto kept = TypeParam::Make(2);
    TypeParam::Save(this->repo, kept);
    const auto before = this->OutboxTexts();
    this->FailOutboxWrites();

    const auto e = TypeParam::Make(1);
    EXPECT_THROW(TypeParam::Save(this->repo, e), DatabaseError);
    EXPECT_FALSE(TypeParam::Read(this->repo, e));
    EXPECT_FALSE(this->repo.Changes().GetSyncState(this->Type(), this->Key(e)));
    if constexpr (TypeParam::kHasDelete) {
        // The delete needs an outbox entry too, so it fails in the same way and must bring back
        // the row and drop the tombstone.
        EXPECT_THROW(TypeParam::Delete(this->repo, kept), DatabaseError);
        EXPECT_TRUE(TypeParam::Read(this->repo, kept));
        EXPECT_FALSE(this->repo.Changes().GetSyncTombstone(this->Type(), this->Key(kept)));
    }
    EXPECT_EQ(this->OutboxTexts(), before);
    // The one state left is that of `kept`.
    EXPECT_EQ(this->Count("sync_state"), 1);
}

}  // namespace
}  // namespace tavrel::core::storage::test

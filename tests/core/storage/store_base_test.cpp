// The store frames on a family of the test's own: the column table's round trip, and a save or delete that
// commits together with its change record or not at all.
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/entities/people.h"
#include "core/storage/frames/store_base.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::ServiceGroup;

// The table is built on first use and shared by every later call. The order of the columns here is
// also their order in the SELECT text and in the parameters.
const ColumnTable<ServiceGroup>& GroupColumns() {
    static const ColumnTable<ServiceGroup> table(
        "ServiceGroup", {Col<&ServiceGroup::Id>("Id"), Col<&ServiceGroup::Name>("Name"),
                         Col<&ServiceGroup::CreatedAt>("CreatedAt"), Col<&ServiceGroup::UpdatedAt>("UpdatedAt")});
    return table;
}

class GroupStore : public StoreBase {
public:
    GroupStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}
    void Save(const ServiceGroup& g) { SaveStamped(GroupColumns(), g, {}); }
    void Delete(const Guid& id) { DeleteStamped("ServiceGroup", {{"@Id", ToText(id)}}, ToText(id), {}); }
    std::vector<ServiceGroup> All() {
        // Sorting by rowid makes the order of the list predictable for the tests. The empty first
        // argument passes the default.
        return Read({}, [&](db::Connection& c) {
            return ReadRows(c, GroupColumns().Select() + " ORDER BY rowid", {}, GroupColumns().Reader());
        });
    }
};

class StoreBaseTest : public test::RepositoryFixture {
protected:
    ServiceGroup Group(std::string name) {
        ServiceGroup g;
        // Every group gets this same Id, so saving a second one with another name must update the
        // first row instead of adding one.
        g.Id = Guid::Parse("363e99a9-0647-6a51-ba3e-25717850c26c");
        g.Name = std::move(name);
        g.CreatedAt = ParseInstant("2024-03-09T19:05:00.0000000+01:00");
        g.UpdatedAt = g.CreatedAt;
        return g;
    }
    // The fixture's repo belongs to the base class, so it is constructed before this member and
    // destroyed after it.
    GroupStore store{repo.Db(), repo.Changes()};
};

TEST_F(StoreBaseTest, ColumnTableNamesEachColumnOnceInSelectAndParameters) {
    EXPECT_EQ(GroupColumns().Select(), R"(SELECT "Id", "Name", "CreatedAt", "UpdatedAt" FROM "ServiceGroup")");
    db::Params p = GroupColumns().Params(Group("North"));
    ASSERT_EQ(p.size(), 4u);
    // Index 1 is the second column of the table, and its parameter is the column name with an @ in
    // front.
    EXPECT_EQ(p[1].first, "@Name");
    EXPECT_EQ(p[1].second, db::Value("North"));
}

TEST_F(StoreBaseTest, SaveReadsBackEqualAndQueuesOneChange) {
    store.Save(Group("North"));
    store.Save(Group("South"));
    auto all = store.All();
    // Both saves used the same Id, so one row remains and it carries the later name. The outbox
    // likewise holds one entry, not one per save.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Name, "South");
    EXPECT_EQ(all[0].CreatedAt, Group("").CreatedAt);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox" WHERE "Operation" = 'Upsert')"), 1);
}

TEST_F(StoreBaseTest, AFailingStampLeavesNeitherRowNorChangeRecord) {
    // The trigger aborts the insert into the outbox, so the failure comes from the change record
    // and not from the group row. The row and its sync_state entry must then both be gone.
    Exec(R"(CREATE TRIGGER fail_outbox BEFORE INSERT ON "sync_outbox" BEGIN SELECT RAISE(ABORT, 'no'); END;)");
    EXPECT_THROW(store.Save(Group("North")), DatabaseError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "ServiceGroup")"), 0);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_state")"), 0);
}

TEST_F(StoreBaseTest, DeleteTombstonesAlsoWithoutARow) {
    // Nothing was saved beforehand. The delete must still leave a tombstone and an outbox entry
    // without payload.
    store.Delete(Group("").Id);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox" WHERE "Operation" = 'Delete' AND "Payload" IS NULL)"), 1);
}

}  // namespace
}  // namespace tavrel::core::storage

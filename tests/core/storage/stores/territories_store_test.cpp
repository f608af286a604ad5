// The territory family: optional texts, required fields, the image keyed by its territory, and the cascade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "communication_fixture.h"
#include "core/common/errors.h"
#include "core/storage/change_log/change_log.h"
#include "core/storage/stores/territories_store.h"

namespace tavrel::core::storage::test {
namespace {

using entities::Territory;
using entities::TerritoryAddress;
using entities::TerritoryAssignment;
using entities::TerritoryCategory;
using entities::TerritoryImage;

// An image has no id of its own, so this value must also come back as the EntityId of the
// TerritoryImage tombstone in the cascade tests.
const Guid kTerritory = Guid::Parse("363e99a9-0647-6a51-ba3e-25717850c26c");
const Guid kNeighbour = Guid::Parse("0b0b0b0b-0000-0000-0000-000000000001");
// Goes into UpdatedBy of the territories built here and is expected again as the Actor of their
// change record.
const Guid kActor = Guid::Parse("99999999-8888-7777-6666-555555555555");

// The builders below fill just enough fields for a save to succeed, so a test can clear one field
// and know that its absence causes the failure.
class TerritoriesStoreTest : public CommunicationTest {
protected:
    ITerritoriesStore& store() { return repo.Territories(); }

    // Name, Notes and PointsText are left absent and the two codes at their defaults, which the
    // first test expects as NULL and 0 in the table. Number must be set, as SaveTerritory throws
    // without it.
    static Territory MakeTerritory(const Guid& id) {
        Territory t;
        t.Id = id;
        t.Number = "T-12";
        t.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        t.UpdatedBy = kActor;
        return t;
    }
    // No foreign key or actor is set up here: the caller picks the territory, and UpdatedBy keeps
    // its default. The text holds a letter outside ASCII, and it is a required field.
    static TerritoryAddress Address(std::string_view id, const Guid& territory) {
        TerritoryAddress a;
        a.Id = Id(id);
        a.TerritoryId = territory;
        a.Address = "Fő utca 1";
        a.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        return a;
    }
    static TerritoryAssignment Assignment(std::string_view id, const Guid& territory) {
        TerritoryAssignment a;
        a.Id = Id(id);
        a.TerritoryId = territory;
        a.DateOut = Date(2024, 1, 5);
        a.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        return a;
    }
    // An empty vector gives Data that is present with zero bytes, which a save accepts. Absent
    // Data is a different state, and the save refuses it.
    static TerritoryImage Image(const Guid& territory, std::vector<std::uint8_t> bytes) {
        TerritoryImage i;
        i.TerritoryId = territory;
        i.Data = Bytes(std::move(bytes));
        i.FileName = "map.png";
        i.UpdatedAt = At("2024-03-09T19:05:00.0000000+01:00");
        return i;
    }
    // The tombstones in clock order as "type id" lines.
    std::string TombstonesInOrder() {
        // Clock order stands for the order in which the deletes were recorded. Rows() gives one
        // line for each row, with " | " between the columns, a line break at the end, and NULL
        // spelled out.
        return Rows(R"(SELECT "EntityType", "EntityId" FROM "sync_tombstone" ORDER BY "HlcTimestamp")");
    }
    // The outbox entries' clock values rise strictly in the order of the tombstones.
    bool OutboxFollowsTombstones() {
        // The filter on 'Delete' keeps out entries left by saves in SetUp. Comparing the two lists
        // is not enough: with equal clock values ORDER BY may return tied rows in either order, so
        // the distinct values must also be as many as the tombstones. A full cascade with 7
        // tombstones needs 7 different values.
        return Rows(R"(SELECT "EntityType", "EntityId" FROM "sync_outbox" WHERE "Operation" = 'Delete'
                      ORDER BY "HlcTimestamp")") == TombstonesInOrder() &&
               Count(R"(SELECT count(DISTINCT "HlcTimestamp") FROM "sync_tombstone")") ==
                   Count(R"(SELECT count(*) FROM "sync_tombstone")");
    }
};

TEST_F(TerritoriesStoreTest, NullAndEmptyTextsStayApartAndCodesSurvive) {
    Territory empty = MakeTerritory(kTerritory);
    empty.Name = "";
    empty.PointsText = "";
    empty.Notes = "";
    // Both codes are cast from plain numbers and must be stored and read back unchanged, the
    // negative one with its sign.
    empty.AssignmentType = entities::TerritoryAssignmentType(7);
    empty.Visibility = entities::TerritoryVisibility(-2);
    Territory bare = MakeTerritory(kNeighbour);
    EXPECT_TRUE(store().GetAllTerritories().empty());
    store().SaveTerritory(empty);
    store().SaveTerritory(bare);
    // The expected order is that of saving. The ids would give the opposite order, since
    // kNeighbour's text starts with 0 and kTerritory's with 3, and both rows share the number
    // T-12.
    auto all = store().GetAllTerritories();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(Members(all[0]), Members(empty));
    EXPECT_EQ(Members(all[1]), Members(bare));
    // Looks at the raw columns, because a store that mixed up NULL and '' the same way on writing
    // and reading could still pass the comparisons above. The first line opens with a blank since
    // its Name is the empty string.
    EXPECT_EQ(Rows(R"(SELECT "Name", "Notes", "PointsText", "AssignmentType", "Visibility" FROM "Territory"
                     ORDER BY rowid)"),
              " |  |  | 7 | -2\nNULL | NULL | NULL | 0 | 0\n");
    EXPECT_EQ(RecordsOf("Territory", ToText(kTerritory)).Actor, ToText(kActor));
}

TEST_F(TerritoriesStoreTest, MissingRequiredFieldWritesNothing) {
    Territory t = MakeTerritory(kTerritory);
    t.Number = std::nullopt;
    EXPECT_THROW(store().SaveTerritory(t), InvalidOperationError);
    TerritoryAddress a = Address("00000000-0000-0000-0000-00000000000a", kTerritory);
    a.Address = std::nullopt;
    EXPECT_THROW(store().SaveTerritoryAddress(a), InvalidOperationError);
    TerritoryCategory c;
    // Nothing but Id is set, which is not enough for a category to be saved.
    c.Id = kNeighbour;
    EXPECT_THROW(store().SaveTerritoryCategory(c), InvalidOperationError);
    // Starts from an image with zero bytes, which is valid, so the exception can come only from
    // clearing Data.
    TerritoryImage i = Image(kTerritory, {});
    i.Data = std::nullopt;
    EXPECT_THROW(store().SaveTerritoryImage(i), InvalidOperationError);
    // A count is never negative, so a sum of 0 proves that each of the four tables is empty.
    EXPECT_EQ(Count(R"(SELECT (SELECT count(*) FROM "Territory") + (SELECT count(*) FROM "TerritoryAddress")
                              + (SELECT count(*) FROM "TerritoryCategory") + (SELECT count(*) FROM "TerritoryImage"))"),
              0);
    // The refused saves must not leave a change record either, or a sync would announce rows that
    // do not exist.
    EXPECT_EQ(ChangeRecordCount(), 0);
}

TEST_F(TerritoriesStoreTest, EmptyImageIsStoredAndASecondReplacesIt) {
    EXPECT_FALSE(store().GetTerritoryImage(kTerritory).has_value());
    store().SaveTerritoryImage(Image(kTerritory, {}));
    auto first = store().GetTerritoryImage(kTerritory);
    ASSERT_TRUE(first.has_value());
    // A zero-length blob must not be read as a missing one: Data has to be present and empty.
    ASSERT_TRUE(first->Data.has_value());
    EXPECT_TRUE(first->Data->empty());
    // The territory's id is the key, so the second save takes the place of the first row: the
    // count stays at 1 and the new bytes are read back.
    store().SaveTerritoryImage(Image(kTerritory, {1, 2, 3}));
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "TerritoryImage")"), 1);
    EXPECT_EQ(*store().GetTerritoryImage(kTerritory)->Data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(store().GetTerritoryImage(kNeighbour).has_value());
}

class TerritoryCascadeTest : public TerritoriesStoreTest {
protected:
    // The base SetUp goes first, so the fixture is prepared before store() is used. kTerritory
    // then owns two assignments, three addresses and an image; kNeighbour owns one assignment and
    // one address, which no cascade may touch.
    void SetUp() override {
        TerritoriesStoreTest::SetUp();
        store().SaveTerritory(MakeTerritory(kTerritory));
        store().SaveTerritory(MakeTerritory(kNeighbour));
        store().SaveTerritoryAssignment(Assignment("00000000-0000-0000-0000-0000000000a1", kTerritory));
        store().SaveTerritoryAssignment(Assignment("00000000-0000-0000-0000-0000000000a2", kTerritory));
        store().SaveTerritoryAssignment(Assignment("00000000-0000-0000-0000-0000000000a9", kNeighbour));
        store().SaveTerritoryAddress(Address("00000000-0000-0000-0000-0000000000d1", kTerritory));
        // Saved between d1 and d2, so the addresses of kTerritory are not one unbroken run of
        // rows.
        store().SaveTerritoryAddress(Address("00000000-0000-0000-0000-0000000000d9", kNeighbour));
        store().SaveTerritoryAddress(Address("00000000-0000-0000-0000-0000000000d2", kTerritory));
        store().SaveTerritoryAddress(Address("00000000-0000-0000-0000-0000000000d3", kTerritory));
        store().SaveTerritoryImage(Image(kTerritory, {9}));
    }
};

TEST_F(TerritoryCascadeTest, RemovesWhatBelongsInOrderAndLeavesTheNeighbour) {
    store().DeleteTerritory(kTerritory);
    // Seven lines: 2 assignments, 3 addresses, the image and last the territory. With the parent
    // last, a cascade that stops halfway still has its territory row, and the delete can be called
    // again.
    EXPECT_EQ(TombstonesInOrder(),
              "TerritoryAssignment | 00000000-0000-0000-0000-0000000000a1\n"
              "TerritoryAssignment | 00000000-0000-0000-0000-0000000000a2\n"
              "TerritoryAddress | 00000000-0000-0000-0000-0000000000d1\n"
              "TerritoryAddress | 00000000-0000-0000-0000-0000000000d2\n"
              "TerritoryAddress | 00000000-0000-0000-0000-0000000000d3\n"
              "TerritoryImage | 363e99a9-0647-6a51-ba3e-25717850c26c\n"
              "Territory | 363e99a9-0647-6a51-ba3e-25717850c26c\n");
    EXPECT_TRUE(OutboxFollowsTombstones());
    EXPECT_EQ(Rows(R"(SELECT "Id" FROM "Territory")"), ToText(kNeighbour) + "\n");
    EXPECT_EQ(Rows(R"(SELECT "Id" FROM "TerritoryAddress")"), "00000000-0000-0000-0000-0000000000d9\n");
    EXPECT_EQ(Rows(R"(SELECT "Id" FROM "TerritoryAssignment")"), "00000000-0000-0000-0000-0000000000a9\n");
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "TerritoryImage")"), 0);
}

// With no rows there are no assignment or address ids to record, so those types get no tombstone.
// The image and the territory are keyed by the id passed in, and both are recorded even though
// neither row existed.
TEST_F(TerritoriesStoreTest, UnknownIdRecordsTheImageAndTerritoryTombstones) {
    store().DeleteTerritory(kTerritory);
    EXPECT_EQ(TombstonesInOrder(), "TerritoryImage | " + ToText(kTerritory) + "\nTerritory | " +
                                       ToText(kTerritory) + "\n");
}

TEST_F(TerritoryCascadeTest, FailureAtTheSecondAddressKeepsTheRestAndASecondCallFinishes) {
    // Lets a1, a2 and d1 go and then aborts the delete of d2, so the cascade breaks in the middle
    // of the addresses.
    Exec(R"(CREATE TRIGGER "no_d2" BEFORE DELETE ON "TerritoryAddress"
            WHEN old."Id" = '00000000-0000-0000-0000-0000000000d2' BEGIN SELECT RAISE(ABORT, 'no'); END)");
    EXPECT_THROW(store().DeleteTerritory(kTerritory), DatabaseError);
    // The one left is a9 of the neighbour: steps finished before the failure are not rolled back.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "TerritoryAssignment")"), 1);
    EXPECT_EQ(Rows(R"(SELECT "Id" FROM "TerritoryAddress" ORDER BY "Id")"),
              "00000000-0000-0000-0000-0000000000d2\n00000000-0000-0000-0000-0000000000d3\n"
              "00000000-0000-0000-0000-0000000000d9\n");
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "TerritoryImage")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "Territory")"), 2);
    // One tombstone for each finished step: a1, a2 and d1. The failed d2 has none, as its row is
    // still there.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), 3);
    Exec(R"(DROP TRIGGER "no_d2")");
    // The second call works from the rows that remain: d2, d3, the image and the territory.
    // Afterwards one territory and one address are left, both the neighbour's.
    store().DeleteTerritory(kTerritory);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "Territory")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "TerritoryAddress")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "TerritoryImage")"), 0);
}

TEST_F(TerritoryCascadeTest, AFailingTombstoneUndoesItsOwnStepOnly) {
    std::int64_t tombstones = Count(R"(SELECT count(*) FROM "sync_tombstone")");
    // Created after SetUp has saved a2, so that it can hit only the cascade. It refuses the outbox
    // entry, not the row delete, which shows that the row, its tombstone and its outbox entry
    // stand or fall together.
    Exec(R"(CREATE TRIGGER "no_outbox" BEFORE INSERT ON "sync_outbox"
            WHEN new."EntityId" = '00000000-0000-0000-0000-0000000000a2' BEGIN SELECT RAISE(ABORT, 'no'); END)");
    EXPECT_THROW(store().DeleteTerritory(kTerritory), DatabaseError);
    // The first assignment is gone with its tombstone; the second is kept, with no tombstone of its own.
    EXPECT_EQ(Rows(R"(SELECT "Id" FROM "TerritoryAssignment" ORDER BY "Id")"),
              "00000000-0000-0000-0000-0000000000a2\n00000000-0000-0000-0000-0000000000a9\n");
    // The rise of one belongs to a1. A rise of two would mean that a2's tombstone outlived its
    // undone delete.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), tombstones + 1);
    EXPECT_TRUE(OutboxFollowsTombstones());
}

TEST_F(TerritoryCascadeTest, AnAlreadyCancelledTokenDeletesNothing) {
    const std::int64_t records = ChangeRecordCount();
    std::stop_source cancel;
    // Stop is requested before the call, so the token has to be noticed before the first
    // assignment is deleted.
    cancel.request_stop();
    EXPECT_THROW(store().DeleteTerritory(kTerritory, cancel.get_token()), OperationCanceledError);
    // Counts both territories' rows: assignments a1, a2, a9; addresses d1, d2, d3, d9; one image;
    // two territories.
    EXPECT_EQ(Count(R"(SELECT (SELECT count(*) FROM "TerritoryAssignment") + (SELECT count(*) FROM "TerritoryAddress")
                              + (SELECT count(*) FROM "TerritoryImage") + (SELECT count(*) FROM "Territory"))"),
              3 + 4 + 1 + 2);
    EXPECT_EQ(ChangeRecordCount(), records);
}

TEST_F(TerritoryCascadeTest, UnderSuppressionDeletesWithoutRecords) {
    std::int64_t before = ChangeRecordCount();
    {
        // The result must be kept in a named variable: a temporary would be destroyed at the
        // semicolon, before the delete runs. The braces end its life ahead of the checks.
        auto quiet = repo.Changes().SuppressSyncStamping();
        store().DeleteTerritory(kTerritory);
    }
    EXPECT_EQ(ChangeRecordCount(), before);
    // The rows still go, the neighbour's being the ones left; suppression drops the records and
    // not the work.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "Territory")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "TerritoryAddress")"), 1);
}

}  // namespace
}  // namespace tavrel::core::storage::test

/*
 * Runs UpsertRow, DeleteRows, ReadRows and ReadFirst against an in-memory SQLite database that the
 * fixture fills with the real schema. Parameter names double as column names, so "@Name" writes
 * the column "Name". The tests write through the row functions and then check the outcome with
 * plain SQL on the same connection.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/types.h"
#include "core/storage/frames/row_reader.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/text/value_text.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

class RowWriterTest : public ::testing::Test {
protected:
    // The connection is a member, so it is already open when this body runs the schema script.
    // Each test gets its own fixture object and therefore starts with empty tables.
    RowWriterTest() { c.ExecuteScript(SchemaScript()); }

    db::Params Group(const char* id, const char* name) {
        // The order matters: a test below replaces the name through index 1.
        return {{"@Id", id}, {"@Name", name}, {"@CreatedAt", "c"}, {"@UpdatedAt", "u"}};
    }
    std::int64_t Count(const char* table) {
        return c.Scalar(std::string("SELECT count(*) FROM \"") + table + "\"").AsInteger();
    }

    db::Connection c = db::Connection::OpenPlain(":memory:");
};

TEST_F(RowWriterTest, UpsertInsertsThenUpdatesTheSameRowInPlace) {
    UpsertRow(c, "ServiceGroup", Group("g1", "North"));
    std::int64_t rowid = c.Scalar("SELECT rowid FROM \"ServiceGroup\"").AsInteger();
    UpsertRow(c, "ServiceGroup", Group("g1", "South"));
    EXPECT_EQ(Count("ServiceGroup"), 1);
    EXPECT_EQ(c.Scalar("SELECT \"Name\" FROM \"ServiceGroup\"").AsText(), "South");
    EXPECT_EQ(c.Scalar("SELECT rowid FROM \"ServiceGroup\"").AsInteger(), rowid);  // updated, never deleted
    EXPECT_FALSE(c.InTransaction());
}

TEST_F(RowWriterTest, UpsertOfAKeyOnlyRowKeepsOneRow) {
    // The second pass finds the key present and has no other column to update; it must neither
    // fail on the duplicate key nor add a row.
    for (int i = 0; i < 2; ++i)
        UpsertRow(c, "PersonDutyTypeAssignment", {{"@PersonId", "p"}, {"@DutyTypeId", "d"}});
    EXPECT_EQ(Count("PersonDutyTypeAssignment"), 1);
}

TEST_F(RowWriterTest, UpsertRefusesUnknownColumnsMissingKeysAndAbsentRequiredValues) {
    EXPECT_THROW(UpsertRow(c, "ServiceGroup", {{"@Id", "g"}, {"@Nope", 1}}), ArgumentError);
    EXPECT_THROW(UpsertRow(c, "ServiceGroup", {{"@Name", "x"}}), ArgumentError);
    EXPECT_THROW(UpsertRow(c, "NoSuchTable", {{"@Id", "g"}}), ArgumentError);
    db::Params absentName = Group("g", "x");
    // A default Text counts as absent and is refused with InvalidOperationError, whereas db::Null
    // further down does reach the database and fails there.
    absentName[1].second = Text();
    EXPECT_THROW(UpsertRow(c, "ServiceGroup", absentName), InvalidOperationError);
    db::Params nullName = Group("g", "x");
    nullName[1].second = db::Null;
    EXPECT_THROW(UpsertRow(c, "ServiceGroup", nullName), DatabaseError);  // a required column
    EXPECT_EQ(Count("ServiceGroup"), 0);
    EXPECT_FALSE(c.InTransaction());
}

TEST_F(RowWriterTest, UpsertInsideACallersTransactionRollsBackWithIt) {
    {
        db::Transaction tx(c);
        UpsertRow(c, "ServiceGroup", Group("g1", "North"));
        // The upsert joins the open transaction instead of committing it; leaving the scope
        // without Commit then undoes the row.
        EXPECT_TRUE(c.InTransaction());
    }
    EXPECT_EQ(Count("ServiceGroup"), 0);
}

TEST_F(RowWriterTest, DeleteRowsMatchesEveryGivenColumn) {
    UpsertRow(c, "MenuPermission",
              {{"@PersonId", "p"}, {"@MenuKey", "a|b"}, {"@Level", 2}, {"@UpdatedAt", "u"}, {"@UpdatedBy", "b"}});
    UpsertRow(c, "MenuPermission",
              {{"@PersonId", "p"}, {"@MenuKey", "c"}, {"@Level", 1}, {"@UpdatedAt", "u"}, {"@UpdatedBy", "b"}});
    // Both rows belong to "p", so matching on the person alone would delete 2 rows instead of 1.
    EXPECT_EQ(DeleteRows(c, "MenuPermission", {{"@PersonId", "p"}, {"@MenuKey", "a|b"}}), 1);
    EXPECT_EQ(DeleteRows(c, "MenuPermission", {{"@PersonId", "q"}}), 0);
    EXPECT_EQ(Count("MenuPermission"), 1);
    // Without any column to match, the delete would cover the whole table, so an empty list is
    // refused.
    EXPECT_THROW(DeleteRows(c, "MenuPermission", {}), ArgumentError);
}

TEST_F(RowWriterTest, ReadFramesMapRowsInStatementOrder) {
    UpsertRow(c, "ServiceGroup", Group("g2", "South"));
    UpsertRow(c, "ServiceGroup", Group("g1", "North"));
    auto name = [](const db::Reader& r) { return *ReadNullableString(r, 0); };
    const char* sql = R"(SELECT "Name" FROM "ServiceGroup" WHERE "Id" <> @Id ORDER BY "Id")";
    EXPECT_EQ(ReadRows(c, sql, {{"@Id", "none"}}, name), (std::vector<std::string>{"North", "South"}));
    // Excluding "g1" leaves only "g2", which is why the first row is "South".
    EXPECT_EQ(ReadFirst(c, sql, {{"@Id", "g1"}}, name), std::optional<std::string>("South"));
    EXPECT_EQ(ReadFirst(c, R"(SELECT "Name" FROM "ServiceGroup" WHERE 0)", {}, name), std::nullopt);
    EXPECT_FALSE(c.HasOpenStatements());
}

}  // namespace
}  // namespace tavrel::core::storage

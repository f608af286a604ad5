/*
 * Drives the SQLite connection wrapper directly, without the stores: keyed and plain opens,
 * parameter binding, scripts, nested transactions, cancellation and typed column reads. The
 * encryption tests need a real file, since they look at its raw bytes and open it again; the
 * others use an in-memory database that ends with its connection. Refusals are told apart by error
 * type, and several tests query the same connection afterwards to see what the refused call left
 * behind.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/common/errors.h"
#include "core/common/types.h"
#include "core/storage/db/connection.h"
#include "storage_test_support.h"

namespace tavrel::core::storage {
namespace {

using db::Connection;
using test::MakeKey;

class DbLayerTest : public ::testing::Test {
protected:
    tavrel::test::TempDir dir;
    std::filesystem::path file = dir / "data.db";
};

TEST_F(DbLayerTest, EncryptedFileIsCiphertextAndReopensOnlyWithItsKey) {
    {
        Connection c = test::OpenRaw(file, MakeKey(1));
        c.Execute("CREATE TABLE t (v TEXT)");
        c.Execute("INSERT INTO t VALUES (@v)", {{"@v", "visible words"}});
    }
    std::string head = test::FirstBytes(file, 1 << 20);
    // An empty file would hold neither the header nor the text, so both searches below would pass
    // on it.
    ASSERT_GE(head.size(), 1024u);
    EXPECT_NE(head.rfind("SQLite format 3", 0), 0u);
    EXPECT_EQ(head.find("visible words"), std::string::npos);

    Connection again = test::OpenRaw(file, MakeKey(1));
    EXPECT_EQ(again.Scalar("SELECT v FROM t").AsText(), "visible words");

    try {
        test::OpenRaw(file, MakeKey(2));
        FAIL() << "a wrong key opened the database";
    } catch (const DatabaseError& e) {
        // The low byte of an extended SQLite code is its primary code, so an extended variant such
        // as 282 (26 + 256) is accepted too.
        EXPECT_EQ(e.Code & 0xFF, 26);  // not a database
    }
    // The open itself has to throw. SQLite does not read the file until it needs a page, so a bare
    // open would succeed and leave the error to the first query.
    EXPECT_THROW(Connection::OpenPlain(file), DatabaseError);
}

TEST_F(DbLayerTest, PlainDatabaseIsRefusedByAnEncryptedOpen) {
    {
        Connection plain = Connection::OpenPlain(file);
        plain.Execute("CREATE TABLE t (v TEXT)");
    }
    EXPECT_EQ(test::FirstBytes(file, 15), "SQLite format 3");
    EXPECT_THROW(test::OpenRaw(file, MakeKey(1)), DatabaseError);
    EXPECT_THROW(Connection::OpenEncrypted(file, ""), ArgumentError);
}

TEST_F(DbLayerTest, ParametersMustAllBeBoundByPrefixedName) {
    Connection c = Connection::OpenPlain(":memory:");
    c.Execute("CREATE TABLE t (a TEXT, b TEXT)");
    // SQLite runs a statement with an unbound parameter as if it were NULL; the wrapper refuses
    // it, so a forgotten value cannot be stored unnoticed.
    EXPECT_THROW(c.Execute("INSERT INTO t VALUES (@a, @b)", {{"@a", "x"}}), InvalidOperationError);
    // A default Text counts as a missing value. A NULL has to be asked for with db::Null, as the
    // insert further down does.
    EXPECT_THROW(c.Execute("INSERT INTO t VALUES (@a, @b)", {{"@a", "x"}, {"@b", tavrel::Text()}}), InvalidOperationError);
    EXPECT_THROW(c.Execute("INSERT INTO t VALUES (@a, @b)", {{"@a", "x"}, {"@b", "y"}, {"@c", "z"}}),
                 ArgumentError);
    // Here "a" matches no parameter and @a is left without a value; the error for the unknown name
    // wins over the one for the missing value.
    EXPECT_THROW(c.Execute("INSERT INTO t VALUES (@a, @b)", {{"a", "x"}, {"@b", "y"}}), ArgumentError);
    EXPECT_EQ(c.Scalar("SELECT count(*) FROM t").AsInteger(), 0);

    c.Execute("INSERT INTO t VALUES (@a, @b)", {{"@a", tavrel::Text("x")}, {"@b", db::Null}});
    auto row = c.Query("SELECT a, b FROM t");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.GetString(0), "x");
    EXPECT_TRUE(row.IsNull(1));
}

TEST_F(DbLayerTest, ScriptRunsStatementByStatementAndStopsAtTheFirstError) {
    Connection c = Connection::OpenPlain(":memory:");
    // A script is not atomic: the table and the row 1 stay, the third statement fails, and the
    // fourth never runs.
    EXPECT_THROW(c.ExecuteScript("CREATE TABLE a (x); INSERT INTO a VALUES (1); INSERT INTO missing VALUES (2);"
                                 " CREATE TABLE b (x);"),
                 DatabaseError);
    EXPECT_EQ(c.Scalar("SELECT count(*) FROM a").AsInteger(), 1);
    EXPECT_FALSE(c.ColumnExists("b", "x"));
    // Execute takes a single statement and refuses the text before running any of it: the count
    // stays 1, where running the first insert would make it 2.
    EXPECT_THROW(c.Execute("INSERT INTO a VALUES (3); INSERT INTO a VALUES (4)"), ArgumentError);
    EXPECT_EQ(c.Scalar("SELECT count(*) FROM a").AsInteger(), 1);
}

TEST_F(DbLayerTest, TransactionRollsBackUnlessCommittedAndNestsAsSavepoint) {
    Connection c = Connection::OpenPlain(":memory:");
    c.Execute("CREATE TABLE t (x)");
    {
        db::Transaction tx(c);
        c.Execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(c.Scalar("SELECT count(*) FROM t").AsInteger(), 0);
    {
        // Row 2 goes with its uncommitted savepoint, while 1 and 3 survive because both their own
        // level and the outer one commit.
        db::Transaction outer(c);
        c.Execute("INSERT INTO t VALUES (1)");
        {
            db::Transaction inner(c);
            c.Execute("INSERT INTO t VALUES (2)");
        }
        {
            db::Transaction inner(c);
            c.Execute("INSERT INTO t VALUES (3)");
            inner.Commit();
        }
        outer.Commit();
    }
    EXPECT_EQ(c.Scalar("SELECT group_concat(x) FROM (SELECT x FROM t ORDER BY x)").AsText(), "1,3");
    EXPECT_FALSE(c.InTransaction());
}

TEST_F(DbLayerTest, StopTokenCancelsBeforeAndDuringAStatement) {
    Connection c = Connection::OpenPlain(":memory:");
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(c.Execute("CREATE TABLE t (x)", {}, stopped.get_token()), OperationCanceledError);
    EXPECT_FALSE(c.ColumnExists("t", "x"));

    // Declared before the thread that uses it: the jthread joins when destroyed, which happens
    // before source goes.
    std::stop_source source;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.request_stop();
    });
    // Never ends by itself.
    EXPECT_THROW(c.Scalar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n",
                          {}, source.get_token()),
                 OperationCanceledError);
    // An interrupted statement must not leave the connection unusable.
    EXPECT_EQ(c.Scalar("SELECT 7").AsInteger(), 7);
}

TEST_F(DbLayerTest, GettersRefuseNullsOutOfRangeIntegersAndWrongKinds) {
    Connection c = Connection::OpenPlain(":memory:");
    auto row = c.Query("SELECT NULL, 4294967296, 'text', x'', -5");
    ASSERT_TRUE(row.Step());
    EXPECT_THROW(row.GetString(0), InvalidOperationError);
    EXPECT_THROW(row.GetInt32(0), InvalidOperationError);
    // 4294967296 is 2^32, which a plain cast to 32 bits would turn into 0.
    EXPECT_THROW(row.GetInt32(1), FormatError);
    EXPECT_EQ(row.GetInt64(1), 4294967296LL);
    EXPECT_THROW(row.GetBlob(2), FormatError);
    EXPECT_EQ(row.ColumnKind(3), db::ValueKind::Blob);
    EXPECT_TRUE(row.GetBlob(3).empty());
    EXPECT_EQ(row.GetInt32(4), -5);
    EXPECT_EQ(row.GetString(4), "-5");
    EXPECT_THROW(row.GetString(5), ArgumentError);
    // Once Step has returned false there is no current row, so even a valid column index is
    // refused.
    EXPECT_FALSE(row.Step());
    EXPECT_THROW(row.GetString(0), InvalidOperationError);
}

TEST_F(DbLayerTest, EmptyBlobStaysABlob) {
    Connection c = Connection::OpenPlain(":memory:");
    c.Execute("CREATE TABLE t (b BLOB)");
    // sqlite3_bind_blob binds NULL when given a null pointer, which an empty container may well
    // supply, so a zero-length value is the edge case here.
    c.Execute("INSERT INTO t VALUES (@b)", {{"@b", db::Value::Blob{}}});
    auto row = c.Query("SELECT b FROM t");
    ASSERT_TRUE(row.Step());
    EXPECT_FALSE(row.IsNull(0));
    EXPECT_TRUE(row.GetBlob(0).empty());
}

}  // namespace
}  // namespace tavrel::core::storage

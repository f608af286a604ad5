/*
 * Checks ChangeLog::Exec, which binds named values and runs a statement on a given connection,
 * with an optional transaction and a stop token. The tests write to a small table named probe,
 * made by the fixture, and look at the stored rows, the kind of exception and the state of the
 * connection. NothingLeftOpen is the shared check that neither success nor failure leaves a
 * statement running.
 */
#include <gtest/gtest.h>

#include <stop_token>

#include "change_tracking_fixture.h"
#include "core/common/errors.h"
#include "core/storage/database/statement_cache.h"

namespace tavrel::core::storage {
namespace {

using Repo = ChangeLog;

class StatementRunnerTest : public test::ChangeTrackingTest {
protected:
    StatementRunnerTest() {
        auto c = repo.Open();
        // The NOT NULL column gives the tests an easy way to fail. The other column has no
        // declared type, so SQLite converts nothing and typeof reports the kind that was bound.
        Repo::Exec(*c, nullptr, {}, "CREATE TABLE probe (n INTEGER NOT NULL, v)", {});
    }
    std::int64_t Rows() { return Count("SELECT count(*) FROM probe"); }
};

// No statement of the connection is left running: the kept ones are all reset, and once they are finalised
// no other statement remains open.
bool NothingLeftOpen(db::Connection& c) {
    // Kept statements stay prepared between uses and would count as open, so they are cleared
    // before the final check. The test for use comes first, because clearing would hide a
    // statement still running. Later calls on this connection have to prepare their statements
    // again.
    if (StatementCache* kept = StatementCache::Of(c)) {
        if (kept->AnyInUse()) return false;
        kept->Clear();
    }
    return !c.HasOpenStatements();
}

TEST_F(StatementRunnerTest, BindsEachValueAsItsOwnKind) {
    struct Case {
        db::Value value;
        const char* storedAs;
    };
    const Case cases[] = {
        {db::Value(std::string("12")), "text"},  // a text of digits stays a text: nothing is converted
        {db::Value(static_cast<long long>(1) << 40), "integer"},
        {db::Value(db::Value::Blob{0x00, 0xFF}), "blob"},
        {db::Value(db::Value::Blob{}), "blob"},  // an empty byte block is no NULL
        {db::Value(db::Null), "null"},
    };
    auto c = repo.Open();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Repo::Exec(*c, nullptr, {}, "INSERT INTO probe (n, v) VALUES (@N, @V)",
                   {{"@N", static_cast<long long>(i)}, {"@V", cases[i].value}});
        EXPECT_EQ(c->Scalar("SELECT typeof(v) FROM probe WHERE n = @N", {{"@N", static_cast<long long>(i)}}),
                  db::Value(cases[i].storedAs))
            << i;
        EXPECT_TRUE(NothingLeftOpen(*c)) << i;
    }
}

TEST_F(StatementRunnerTest, AStatementThatChangesNoRowCompletes) {
    auto c = repo.Open();
    EXPECT_NO_THROW(Repo::Exec(*c, nullptr, {}, "DELETE FROM probe WHERE n = @N", {{"@N", -1}}));
    EXPECT_NO_THROW(Repo::Exec(*c, nullptr, {}, "DELETE FROM probe", {}));
}

TEST_F(StatementRunnerTest, ATriggeredTokenNeverRunsTheStatement) {
    std::stop_source source;
    // The stop is requested before the call, so Exec has to notice it before the insert takes
    // effect.
    source.request_stop();
    {
        auto c = repo.Open();
        EXPECT_THROW(Repo::Exec(*c, nullptr, source.get_token(), "INSERT INTO probe (n) VALUES (1)", {}),
                     OperationCanceledError);
        EXPECT_TRUE(NothingLeftOpen(*c));
    }
    EXPECT_EQ(Rows(), 0);
}

TEST_F(StatementRunnerTest, AFailurePassesUnchangedAndLeavesTheCallersTransactionOpen) {
    {
        auto c = repo.Open();
        db::Transaction tx(*c);
        // The next insert breaks the constraint, and SQLite then undoes that statement alone; this
        // row stays pending in the transaction.
        Repo::Exec(*c, &tx, {}, "INSERT INTO probe (n) VALUES (1)", {});
        try {
            Repo::Exec(*c, &tx, {}, "INSERT INTO probe (n) VALUES (NULL)", {});
            FAIL() << "the NOT NULL column took a NULL";
        } catch (const DatabaseError& e) {
            // The database's own message must reach the caller, not a general replacement.
            EXPECT_NE(std::string(e.what()).find("NOT NULL"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(NothingLeftOpen(*c));
        EXPECT_TRUE(tx.IsActive());
        EXPECT_TRUE(c->InTransaction());
        tx.Commit();  // the caller decides: the first row is kept
    }
    EXPECT_EQ(Rows(), 1);
}

TEST_F(StatementRunnerTest, ValuesAndNamesAreTakenAsGiven) {
    auto c = repo.Open();
    // An absent value is not turned into NULL: the statement refuses to run.
    EXPECT_THROW(Repo::Exec(*c, nullptr, {}, "INSERT INTO probe (n, v) VALUES (1, @V)",
                            {{"@V", db::Value::MakeUnset()}}),
                 InvalidOperationError);
    // No prefix is added to a name.
    EXPECT_THROW(Repo::Exec(*c, nullptr, {}, "INSERT INTO probe (n, v) VALUES (1, @V)", {{"V", 1}}),
                 ArgumentError);
    EXPECT_TRUE(NothingLeftOpen(*c));
    // Neither refused insert may have stored its row, although both supplied a valid n.
    EXPECT_EQ(c->Scalar("SELECT count(*) FROM probe").AsInteger(), 0);
}

TEST_F(StatementRunnerTest, AFinishedTransactionIsRefusedBeforeAnythingRuns) {
    {
        auto c = repo.Open();
        db::Transaction tx(*c);
        tx.Commit();
        // The connection itself is still usable, so without this refusal the insert would run
        // outside any transaction and be kept at once.
        EXPECT_THROW(Repo::Exec(*c, &tx, {}, "INSERT INTO probe (n) VALUES (1)", {}), InvalidOperationError);
        EXPECT_TRUE(NothingLeftOpen(*c));
    }
    EXPECT_EQ(Rows(), 0);
}

}  // namespace
}  // namespace tavrel::core::storage

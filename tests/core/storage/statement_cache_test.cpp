// The kept handle keeps its prepared statements and its open-time settings between operations; a handle that
// is closed takes its statements with it.
#include "core/storage/database/statement_cache.h"

#include <gtest/gtest.h>

#include "core/storage/frames/row_reader.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

class StatementCacheTest : public test::RepositoryFixture {};

TEST_F(StatementCacheTest, AKeptHandleKeepsItsStatementsAndDoesNotRerunTheOpenTimeStatements) {
    const db::Statement* first = nullptr;
    {
        auto c = repo.Open();
        c->Execute("PRAGMA temp_store = FILE");  // the open-time text sets MEMORY
        ASSERT_NE(StatementCache::Of(*c), nullptr);
        CachedStatement s(*c, "SELECT 1", {});
        first = &*s;
    }
    auto c = repo.Open();
    EXPECT_EQ(c->Scalar("PRAGMA temp_store").AsInteger(), 1);
    ASSERT_NE(StatementCache::Of(*c), nullptr);
    CachedStatement again(*c, "SELECT 1", {});
    EXPECT_EQ(&*again, first);
}

TEST_F(StatementCacheTest, ATextInUseIsPreparedAgainForANestedUse) {
    auto c = repo.Open();
    const std::string sql = "SELECT value FROM (SELECT 1 AS value UNION ALL SELECT 2) ORDER BY value";
    CachedStatement outer(*c, sql, {});
    ASSERT_TRUE(outer->Next());
    const auto inner = ReadRows(*c, sql, {}, [](const db::Reader& r) { return r.GetInt64(0); });
    EXPECT_EQ(inner, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(outer->GetInt64(0), 1);
    ASSERT_TRUE(outer->Next());
    EXPECT_EQ(outer->GetInt64(0), 2);
}

TEST_F(StatementCacheTest, ClearedHandlesTakeTheirStatementsAlong) {
    {
        auto c = repo.Open();
        ReadRows(*c, "SELECT 1", {}, [](const db::Reader& r) { return r.GetInt64(0); });
        EXPECT_FALSE(StatementCache::Of(*c)->Empty());
    }
    SqliteRidedorudureRepository::ClearAllPools();
    auto c = repo.Open();
    EXPECT_TRUE(StatementCache::Of(*c)->Empty());
    EXPECT_EQ(c->Scalar("PRAGMA temp_store").AsInteger(), 2);  // a new handle runs the open-time text
}

}  // namespace
}  // namespace tavrel::core::storage

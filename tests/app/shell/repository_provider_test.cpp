/*
 * Exercises the provider that opens the application's database with a key from the key store, over
 * a real file in a temporary folder and a fake key store. A test makes its own providers; a second
 * one over the same folder and store stands for a later start of the application. What an open or
 * a reset did is read from three places: the files on disk, the fake store's counters, and the
 * service groups found in the repository. A saved group marks the old data, so a count of 1 means
 * it survived and 0 means the database is fresh.
 */
#include "app/shell/repository_provider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "core/backup/database_replacement.h"
#include "core/common/errors.h"
#include "core/storage/database_files.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

using test::FakeKeyStore;
constexpr std::string_view kKey = FieldServiceRepositoryProvider::kKeyEntryName;

// The whole file as raw bytes, for comparing it before and after; a file that cannot be opened
// gives an empty string.
std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// GoogleTest builds a new fixture for each test, so the folder is fresh and the store's counters
// start anew.
class ProviderTest : public ::testing::Test {
protected:
    std::filesystem::path Db() const { return dir / "tavrel.db"; }
    // The suffix is appended to the full file name. The tests use i from 0 to 2; 0 is the journal
    // and 1 the log.
    std::string Side(int i) const { return Db().string() + std::string(core::storage::kDatabaseSideFileSuffixes[i]); }
    static void SaveGroup(core::storage::IRidedorudureRepository& repo) {
        core::entities::ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = "North";
        repo.GroupsAndLinks().SaveServiceGroup(g);
    }
    int ServiceGroupCount(core::storage::IRidedorudureRepository& repo) {
        return static_cast<int>(repo.GroupsAndLinks().GetAllServiceGroups({}).size());
    }
    test::TempDir dir;
    FakeKeyStore keys;
};

TEST_F(ProviderTest, FirstOpenStoresANewKeyAndASecondProviderOpensWithIt) {
    {
        FieldServiceRepositoryProvider provider(keys, Db());
        auto repo = provider.GetRepository();
        ASSERT_TRUE(repo);
        EXPECT_EQ(keys.stores, 1);
        ASSERT_TRUE(keys.Peek(std::string(kKey)));
        EXPECT_EQ(keys.Peek(std::string(kKey))->size(), 32u);
        EXPECT_TRUE(std::filesystem::exists(Db()));
        SaveGroup(*repo);
    }
    FieldServiceRepositoryProvider second(keys, Db());
    auto repo = second.GetRepository();
    EXPECT_EQ(keys.stores, 1);
    EXPECT_EQ(ServiceGroupCount(*repo), 1);
}

// A new key could not open a database encrypted with the lost one, so the provider has to refuse
// and leave both the store and the file as they were.
TEST_F(ProviderTest, MissingKeyWithAnExistingDatabaseFailsAndStoresNothing) {
    {
        FieldServiceRepositoryProvider provider(keys, Db());
        provider.GetRepository();
    }
    keys.Remove(kKey);
    const std::string before = Bytes(Db());
    FieldServiceRepositoryProvider provider(keys, Db());
    try {
        provider.GetRepository();
        FAIL() << "the open succeeded";
    } catch (const InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("missing from secure storage"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(keys.Peek(std::string(kKey)));
    EXPECT_EQ(keys.stores, 1);  // the first run's store only
    EXPECT_EQ(Bytes(Db()), before);
}

TEST_F(ProviderTest, AnOpenFirstGivesBackTheDatabaseOfARestoreCutShort) {
    {
        FieldServiceRepositoryProvider provider(keys, Db());
        SaveGroup(*provider.GetRepository());
    }
    // Clears the pools before the file is renamed, so that no pooled connection still has it open.
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
    std::filesystem::rename(Db(), core::backup::DatabaseSetAside::AsideName(Db()));
    std::ofstream(Db()) << "half a new database";
    std::ofstream(core::backup::DatabaseSetAside::StateName(Db())) << "restoring";

    FieldServiceRepositoryProvider provider(keys, Db());
    auto repo = provider.GetRepository();
    // The group was saved before the rename, so finding it shows that the database set aside is
    // back in place of the half-written one.
    EXPECT_EQ(ServiceGroupCount(*repo), 1);
    EXPECT_EQ(keys.stores, 1);
    EXPECT_FALSE(std::filesystem::exists(core::backup::DatabaseSetAside::StateName(Db())));
}

TEST_F(ProviderTest, RacingRequestsShareOneOpen) {
    FieldServiceRepositoryProvider provider(keys, Db());
    // Held before any call starts, so the first open cannot finish before the others have had a
    // chance to arrive.
    keys.HoldReads();
    std::vector<std::future<std::shared_ptr<core::storage::IRidedorudureRepository>>> calls;
    for (int i = 0; i < 4; ++i) calls.push_back(std::async(std::launch::async, [&] { return provider.GetRepository(); }));
    keys.WaitUntilAReadIsHeld();
    keys.ReleaseReads();
    auto first = calls[0].get();
    for (auto& c : calls) {
        // The get() above used up calls[0], and a second get() on it is not allowed; the other
        // three are compared with its result.
        if (c.valid()) {
            EXPECT_EQ(c.get(), first);
        }
    }
    EXPECT_EQ(keys.retrieves, 1);
}

TEST_F(ProviderTest, AFailedOpenStaysFailedUntilAReset) {
    keys.failReads = true;
    FieldServiceRepositoryProvider provider(keys, Db());
    EXPECT_THROW(provider.GetRepository(), InvalidOperationError);
    keys.failReads = false;
    // The store would answer now, yet the remembered failure is thrown again; the count of 1 below
    // shows that the store was not asked a second time.
    EXPECT_THROW(provider.GetRepository(), InvalidOperationError);
    EXPECT_EQ(keys.retrieves, 1);
    provider.ResetDatabase();
    EXPECT_TRUE(provider.GetRepository());
    EXPECT_EQ(keys.retrieves, 2);
}

TEST_F(ProviderTest, ResetDeletesTheFilesAndTheNextOpenIsFreshWithTheSameKey) {
    FieldServiceRepositoryProvider provider(keys, Db());
    auto old = provider.GetRepository();
    SaveGroup(*old);
    auto key = keys.Peek(std::string(kKey));
    provider.ResetDatabase();
    EXPECT_FALSE(std::filesystem::exists(Db()));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::filesystem::exists(Side(i))) << Side(i);
    auto fresh = provider.GetRepository();
    // The test still holds the old repository, so a new one cannot reuse its address and the
    // comparison is reliable.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(ServiceGroupCount(*fresh), 0);
    EXPECT_FALSE(fresh->Duties().GetAllDutyTypes().empty());  // the standard duty types again
    EXPECT_EQ(keys.Peek(std::string(kKey)), key);
}

TEST_F(ProviderTest, ResetWaitsForARunningOpen) {
    FieldServiceRepositoryProvider provider(keys, Db());
    keys.HoldReads();
    auto open = std::async(std::launch::async, [&] { return provider.GetRepository(); });
    keys.WaitUntilAReadIsHeld();
    // Atomic because the reset's thread writes it while the test's thread reads it.
    std::atomic<bool> resetDone{false};
    auto reset = std::async(std::launch::async, [&] {
        provider.ResetDatabase();
        resetDone = true;
    });
    // Time for a reset that does not wait to show itself. A slow machine can only hide such a
    // reset, never fail a correct one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(resetDone) << "the reset ran while the open was running";
    // Has to come before both get() calls, since the open waits for this release and the reset
    // waits for the open.
    keys.ReleaseReads();
    auto first = open.get();
    reset.get();
    EXPECT_TRUE(first);
    EXPECT_FALSE(std::filesystem::exists(Db()));
    auto next = provider.GetRepository();
    EXPECT_NE(next, first);
    EXPECT_TRUE(std::filesystem::exists(Db()));
}

TEST_F(ProviderTest, APartialDeletionFailsTheResetAndTheNextOpenStartsClean) {
    FieldServiceRepositoryProvider provider(keys, Db());
    auto old = provider.GetRepository();
    SaveGroup(*old);
    // The journal's place is taken by a folder that cannot be deleted as a file; a log is left behind it.
    std::filesystem::create_directories(std::filesystem::path(Side(0)) / "blocker");
    { std::ofstream(Side(1)) << "left-over log"; }
    // The reset fails although the database itself is already gone, so the old repository must not
    // be handed out again.
    EXPECT_THROW(provider.ResetDatabase(), DatabaseError);
    EXPECT_FALSE(std::filesystem::exists(Db()));
    EXPECT_TRUE(std::filesystem::exists(Side(1)));

    std::filesystem::remove_all(Side(0));
    // The log of the deleted database still lies there; the new one must open without taking
    // anything from it.
    auto fresh = provider.GetRepository();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(ServiceGroupCount(*fresh), 0);
    EXPECT_FALSE(fresh->Duties().GetAllDutyTypes().empty());
}

TEST_F(ProviderTest, AResetThatDeletesNothingKeepsTheOpenRepository) {
    FieldServiceRepositoryProvider provider(keys, Db());
    auto old = provider.GetRepository();
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
    std::filesystem::remove(Db());
    std::filesystem::create_directories(Db() / "blocker");  // the database's own place cannot be deleted
    EXPECT_THROW(provider.ResetDatabase(), DatabaseError);
    // Unlike after a partial deletion, no file was deleted here, so the same repository stays in
    // use.
    EXPECT_EQ(provider.GetRepository(), old);
    std::filesystem::remove_all(Db());
}

}  // namespace
}  // namespace tavrel::app

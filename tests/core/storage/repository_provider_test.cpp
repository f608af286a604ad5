/*
 * Runs the repository provider against real database files in a temporary folder, with a fake key
 * store that counts, refuses or holds its calls. Most tests take one path: an optional recovery,
 * then the key, then the open, whose result later requests share and a listener hears. Around that
 * path they reset, replace or damage the files and check what is served next, what was left on
 * disk and how often the key store was asked. A saved group marks a database, so the group count
 * tells the old one from a fresh one. Pooled connections are cleared before a test moves files
 * under a closed provider.
 */
#include "core/storage/repository_provider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "core/backup/database_replacement.h"
#include "core/common/errors.h"
#include "core/storage/database/database_files.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::core::storage {
namespace {

using test::FakeKeyStore;
constexpr std::string_view kKey = FieldServiceRepositoryProvider::kKeyEntryName;

// A file that is not there cannot be opened and reads as an empty string, so two missing files
// compare equal. A test that must tell missing from empty checks existence as well.
std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own folder and key store. Providers are locals of the test bodies, so they
// are gone before these members are destroyed.
class ProviderTest : public ::testing::Test {
protected:
    std::filesystem::path Db() const { return dir / "tavrel.db"; }
    // The index goes straight into the suffix table with no range check; the tests use 0 to 2.
    std::string Side(int i) const { return Db().string() + std::string(kDatabaseSideFileSuffixes[i]); }
    // A new id per call makes each save add a row instead of replacing one, so one call on a fresh
    // database gives a group count of 1.
    static void SaveGroup(IRidedorudureRepository& repo) {
        core::entities::ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = "North";
        repo.GroupsAndLinks().SaveServiceGroup(g);
    }
    int ServiceGroupCount(IRidedorudureRepository& repo) {
        return static_cast<int>(repo.GroupsAndLinks().GetAllServiceGroups({}).size());
    }
    test::TempDir dir;
    FakeKeyStore keys;
};

// The inner scope ends the first provider before the second starts, so the group can reach the
// second only through the file and the stored key.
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
    // Still 1 from the first provider: the second read the key and stored none. Had it made a new
    // key, the count would be 2 and the file could not be read with it.
    EXPECT_EQ(keys.stores, 1);
    EXPECT_EQ(ServiceGroupCount(*repo), 1);
}

// A new database where the key store holds the key of one is told once, as what the open found on disk: the
// file was not there. A first start, a database in place and a reset that deleted it are not that.
TEST_F(ProviderTest, ANewDatabaseWhereTheKeyringsOneIsMissingIsToldOnce) {
    // keyStored also means that a database was made, since one open makes both. fileThere is
    // looked at only when keyStored is set; a first start has neither.
    struct Case {
        const char* name;
        bool keyStored;
        bool fileThere;
        bool resetFirst;
        bool told;
    };
    for (const Case& c : {Case{"a first start", false, false, false, false},
                          Case{"the database moved away", true, false, false, true},
                          Case{"the database in place", true, true, false, false},
                          Case{"a reset before the first open", true, true, true, false}}) {
        SCOPED_TRACE(c.name);
        test::TempDir place;
        const auto db = place / "tavrel.db";
        FakeKeyStore store;
        if (c.keyStored) {
            // The temporary provider ends with this statement, leaving a key in the store and a
            // database on disk as an earlier run would.
            FieldServiceRepositoryProvider(store, db).GetRepository();
            SqliteRidedorudureRepository::ClearAllPools();
            if (!c.fileThere) {
                std::filesystem::create_directory(place / "elsewhere");
                // The side files need not exist, and renaming a missing file throws, so each is
                // checked first. All that do exist move together, which leaves nothing of the
                // database at its path.
                for (const auto& file : DatabaseFiles(db))
                    if (std::filesystem::exists(file)) std::filesystem::rename(file, place / "elsewhere" / file.filename());
            }
        }
        {
            FieldServiceRepositoryProvider provider(store, db);
            if (c.resetFirst) provider.ResetDatabase();
            ASSERT_TRUE(provider.GetRepository());
            EXPECT_TRUE(std::filesystem::exists(db));
            // Taking the flag clears it, so the second call gives false even in the case that was
            // told.
            EXPECT_EQ(provider.TakeMadeInPlaceOfMissing(), c.told);
            EXPECT_FALSE(provider.TakeMadeInPlaceOfMissing()) << "told once";
            provider.ResetDatabase();
            ASSERT_TRUE(provider.GetRepository());
            EXPECT_FALSE(provider.TakeMadeInPlaceOfMissing()) << "a reset's new database";
        }
        SqliteRidedorudureRepository::ClearAllPools();
        FieldServiceRepositoryProvider next(store, db);
        ASSERT_TRUE(next.GetRepository());
        EXPECT_FALSE(next.TakeMadeInPlaceOfMissing()) << "the next start finds the new one";
    }
}

// An existing file without its key must not lead to a new key: stored under the same name, it
// could not open that file. The test therefore checks that no key was stored and that the file's
// bytes are the same.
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
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::KeyUnavailable);
        EXPECT_NE(std::string(e.what()).find("keyring gave no key"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(keys.Peek(std::string(kKey)));
    EXPECT_EQ(keys.stores, 1);  // the first run's store only
    EXPECT_EQ(Bytes(Db()), before);
}

// A restore cut short left the database set aside, and nothing put it back: a key made now would be stored
// over the one that file needs.
TEST_F(ProviderTest, NoKeyIsMadeWhileTheDatabaseIsSetAside) {
    {
        FieldServiceRepositoryProvider provider(keys, Db());
        provider.GetRepository();
    }
    SqliteRidedorudureRepository::ClearAllPools();
    // Only the set-aside file is there, with no state file and nothing at the database's path. A
    // check of that path alone would take this for a first start.
    std::filesystem::rename(Db(), SetAsideName(Db()));
    keys.locked = true;
    FieldServiceRepositoryProvider provider(keys, Db());
    try {
        provider.GetRepository();
        ADD_FAILURE() << "served";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);  // the unfinished restore is refused first
    }
    EXPECT_EQ(keys.stores, 1);  // the first run's store only
    EXPECT_FALSE(std::filesystem::exists(Db()));
}

TEST_F(ProviderTest, AnOpenFirstGivesBackTheDatabaseOfARestoreCutShort) {
    {
        FieldServiceRepositoryProvider provider(keys, Db());
        SaveGroup(*provider.GetRepository());
    }
    SqliteRidedorudureRepository::ClearAllPools();
    // These three steps lay out a restore stopped midway: the good database under its aside name,
    // a partial one at the real path and the state file that tells of it. The recovery has to put
    // the first back over the second.
    std::filesystem::rename(Db(), core::backup::DatabaseSetAside::AsideName(Db()));
    std::ofstream(Db()) << "half a new database";
    std::ofstream(core::backup::DatabaseSetAside::StateName(Db())) << "restoring";

    // The third argument is called with the database path before the open touches the file.
    // Without it the provider only refuses, as the tests with no recovery show.
    FieldServiceRepositoryProvider provider(keys, Db(), [](const std::filesystem::path& db) {
        backup::RecoverInterruptedReplacement(db);
    });
    auto repo = provider.GetRepository();
    // The one group shows that the set-aside file is being served, not the half-written one, and
    // the store count below that its first key still fits.
    EXPECT_EQ(ServiceGroupCount(*repo), 1);
    EXPECT_EQ(keys.stores, 1);
    EXPECT_FALSE(std::filesystem::exists(core::backup::DatabaseSetAside::StateName(Db())));
}

// The recovery's own refusal (here of a state file that cannot be read, a folder at its place) reaches every
// open as it is: its opening said once, and nothing of the database opened or made.
TEST_F(ProviderTest, ARecoveryThatRefusesIsSaidOnceByEveryOpen) {
    {
        FieldServiceRepositoryProvider provider(keys, Db());
        SaveGroup(*provider.GetRepository());
    }
    SqliteRidedorudureRepository::ClearAllPools();
    std::filesystem::rename(Db(), SetAsideName(Db()));
    std::filesystem::create_directory(ReplacementStateName(Db()));

    FieldServiceRepositoryProvider provider(
        keys, Db(), [](const std::filesystem::path& db) { backup::RecoverInterruptedReplacement(db); });
    const std::string opening = "A restore did not finish";
    // Two requests, because the refusal must not grow or change when it is given again. It is not
    // kept as a final outcome either: once the folder is removed below, the same provider opens
    // the database.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            provider.GetRepository();
            ADD_FAILURE() << "served";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
            const std::string text = e.what();
            // Searching backwards from position 0 can match only at the start, so this is a
            // starts-with test. The next search begins at 1 and finds any second copy of the
            // opening.
            EXPECT_EQ(text.rfind(opening, 0), 0u) << text;
            EXPECT_EQ(text.find(opening, 1), std::string::npos) << text;
            EXPECT_NE(text.find("every file was left as it is"), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Db()));
    std::filesystem::remove(ReplacementStateName(Db()));
    EXPECT_EQ(ServiceGroupCount(*provider.GetRepository()), 1);
}

TEST_F(ProviderTest, RacingRequestsShareOneOpen) {
    FieldServiceRepositoryProvider provider(keys, Db());
    // Reads are held before any call starts, so the first open cannot end early. The calls may
    // reach the provider during the open or after it; both ways they must get its result, so the
    // key is read once.
    keys.HoldReads();
    std::vector<std::future<std::shared_ptr<IRidedorudureRepository>>> calls;
    for (int i = 0; i < 4; ++i) calls.push_back(std::async(std::launch::async, [&] { return provider.GetRepository(); }));
    keys.WaitUntilAReadIsHeld();
    keys.ReleaseReads();
    // Getting a future's result leaves it invalid. The loop below meets this one again and has to
    // skip it, as a second get is not allowed.
    auto first = calls[0].get();
    for (auto& c : calls) {
        if (c.valid()) {
            EXPECT_EQ(c.get(), first);
        }
    }
    EXPECT_EQ(keys.retrieves, 1);
}

// A failure that is not about the key is final for the provider: the second request throws the
// kept error and runs no open, so the listener has counted 1. After the reset the next request
// opens again and makes it 2.
TEST_F(ProviderTest, AFailedOpenStaysFailedUntilAReset) {
    { std::ofstream(Db()) << "not a database at all, and long enough to be read as one"; }
    FieldServiceRepositoryProvider provider(keys, Db());
    int opens = 0;
    provider.SetOpenListener([&](std::exception_ptr) { ++opens; });
    // With a key in the store the open gets as far as reading the file. Without one it would fail
    // as KeyUnavailable, which is tried again on each request and would not show the kept failure.
    keys.Store(kKey, std::vector<std::uint8_t>(32, 9));
    EXPECT_THROW(provider.GetRepository(), DatabaseError);
    EXPECT_THROW(provider.GetRepository(), DatabaseError);
    EXPECT_EQ(opens, 1);
    provider.ResetDatabase();
    EXPECT_TRUE(provider.GetRepository());
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(keys.retrieves, 1) << "the fresh open keeps the key it had";
}

// A listener set after an open has ended hears that open's outcome at once, and once; then every later one.
TEST_F(ProviderTest, AListenerSetAfterAnOpenEndedHearsItsOutcome) {
    // Both rounds have a key stored. The first finds text where the database should be and fails;
    // the second finds no file and makes one.
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failed open" : "open");
        test::TempDir folder;
        const auto db = folder / "tavrel.db";
        if (fails) std::ofstream(db) << "not a database at all, and long enough to be read as one";
        FakeKeyStore store;
        store.Store(kKey, std::vector<std::uint8_t>(32, 9));
        FieldServiceRepositoryProvider provider(store, db);
        std::vector<bool> told;  // per outcome heard: whether it was a failure
        provider.SetOpenListener([&](std::exception_ptr e) { told.push_back(static_cast<bool>(e)); });
        EXPECT_TRUE(told.empty()) << "told of an open that had not run";
        // The GoogleTest macro guards against a dangling else, so the else below belongs to this
        // if.
        if (fails) EXPECT_THROW(provider.GetRepository(), DatabaseError);
        else EXPECT_TRUE(provider.GetRepository());

        // Emptied so that what follows comes from the second listener. It takes the first one's
        // place: were both still called, the open after the reset would add two entries and the
        // list would be {fails, false, false}.
        told.clear();
        provider.SetOpenListener([&](std::exception_ptr e) { told.push_back(static_cast<bool>(e)); });
        EXPECT_EQ(told, std::vector<bool>{fails});
        if (fails) EXPECT_THROW(provider.GetRepository(), DatabaseError);
        else EXPECT_TRUE(provider.GetRepository());
        EXPECT_EQ(told, std::vector<bool>{fails}) << "a request that ran no open told again";
        provider.ResetDatabase();
        EXPECT_TRUE(provider.GetRepository());
        EXPECT_EQ(told, (std::vector<bool>{fails, false}));
        // The listener writes to told, which is declared after the provider and so destroyed
        // before it. Removing the listener first leaves the provider no reference to a dead list.
        provider.SetOpenListener({});
        SqliteRidedorudureRepository::ClearAllPools();
    }
}

// A key store that cannot be used fails the open without writing anything, and is asked again by the next
// request: once it answers, the same provider opens the database, no reset and no restart needed.
TEST_F(ProviderTest, ARefusedKeyStoreWritesNothingAndTheNextRequestOpensOnceItAnswers) {
    // refuse makes the key store unusable and answer undoes exactly that. says is text expected in
    // the error for this kind of refusal; advises has a default that only the locked keyring
    // replaces.
    struct Case {
        const char* name;
        bool existingDatabase;
        std::function<void(FakeKeyStore&)> refuse, answer;
        const char* says;
        const char* advises = "Unlock the keyring";
    };
    // The last case keeps the key here while the store has none, then gives the same bytes back.
    // It lives outside the table because both of that case's functions refer to it. Another key
    // would not open the existing database.
    std::optional<std::vector<std::uint8_t>> hidden;
    const Case cases[] = {
        {"read refused at the first start", false, [](FakeKeyStore& k) { k.failReads = true; },
         [](FakeKeyStore& k) { k.failReads = false; }, "keyring could not be used (Secure storage is unavailable (read)"},
        {"store refused at the first start", false, [](FakeKeyStore& k) { k.failStores = true; },
         [](FakeKeyStore& k) { k.failStores = false; }, "keyring could not be used (Secure storage is unavailable (store)"},
        {"read refused with a database", true, [](FakeKeyStore& k) { k.failReads = true; },
         [](FakeKeyStore& k) { k.failReads = false; }, "keyring could not be used"},
        {"no key answered with a database (a locked keyring)", true,
         [&](FakeKeyStore& k) {
             hidden = k.Peek(std::string(kKey));
             k.Remove(kKey);
         },
         [&](FakeKeyStore& k) { k.Store(kKey, *hidden); }, "keyring gave no key", "the keyring asks again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqliteRidedorudureRepository::ClearAllPools();
        DeleteDatabaseFiles(Db());
        FakeKeyStore store;
        if (c.existingDatabase) {
            FieldServiceRepositoryProvider first(store, Db());
            SaveGroup(*first.GetRepository());
            SqliteRidedorudureRepository::ClearAllPools();
        }
        const auto keyBefore = store.Peek(std::string(kKey));
        const std::string bytesBefore = Bytes(Db());
        FieldServiceRepositoryProvider provider(store, Db());
        // Starts as some exception, not null, so the later check that it is null passes only if
        // the listener was really called with a success.
        std::exception_ptr told = std::make_exception_ptr(0);
        int heard = 0;
        provider.SetOpenListener([&](std::exception_ptr e) {
            told = e;
            ++heard;
        });
        c.refuse(store);
        // Taken after the setup, which may have read the key itself, so that the difference counts
        // only the two attempts below.
        const int retrievesBefore = store.retrieves;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                provider.GetRepository();
                ADD_FAILURE() << "the open succeeded";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.Kind, DatabaseFailure::KeyUnavailable);
                const std::string text = e.what();
                EXPECT_EQ(text.rfind("The database could not be opened: ", 0), 0u) << text;
                EXPECT_NE(text.find(c.says), std::string::npos) << text;
                EXPECT_NE(text.find(c.advises), std::string::npos) << text;
            }
            EXPECT_TRUE(told);
        }
        EXPECT_EQ(store.retrieves, retrievesBefore + 2) << "each request asks the key store again";
        // Needed beside the comparison of bytes: with no database before, an empty file made by
        // the failed open would compare equal to a missing one.
        EXPECT_EQ(std::filesystem::exists(Db()), c.existingDatabase);
        EXPECT_EQ(Bytes(Db()), bytesBefore);
        if (!c.existingDatabase) {
            EXPECT_FALSE(store.Peek(std::string(kKey)));
        }
        c.answer(store);
        auto repo = provider.GetRepository();
        ASSERT_TRUE(repo);
        EXPECT_FALSE(told);
        // Two refused attempts and the open that succeeded, each told once.
        EXPECT_EQ(heard, 3);
        EXPECT_EQ(provider.GetRepository(), repo);
        EXPECT_EQ(ServiceGroupCount(*repo), c.existingDatabase ? 1 : 0);
        if (c.existingDatabase) {
            EXPECT_EQ(store.Peek(std::string(kKey)), keyBefore);
        }
        // The generation moves on a reset or a replacement, not on an open, whether refused or
        // successful. Rows loaded before a refusal therefore do not become stale through it.
        EXPECT_EQ(provider.Generation(), 0u) << "a refused open replaces no database";
    }
}

// A replacement tells the listener whether its key could be had: a keyring failure shown before goes once the
// keyring answers, even when the replacement itself then fails; a refusal is told as such.
TEST_F(ProviderTest, AReplacementTellsTheListenerWhetherItsKeyCouldBeHad) {
    {
        FieldServiceRepositoryProvider first(keys, Db());
        SaveGroup(*first.GetRepository());
    }
    FieldServiceRepositoryProvider provider(keys, Db());
    std::vector<bool> told;  // per outcome heard: whether it was a failure
    provider.SetOpenListener([&](std::exception_ptr e) { told.push_back(static_cast<bool>(e)); });
    keys.failReads = true;
    EXPECT_THROW(provider.GetRepository(), DatabaseError);
    bool ran = false;
    // The key is asked for before the work is run. When it is refused, the work is not called, so
    // no file is touched, and the listener hears a second failure.
    EXPECT_THROW(provider.ReplaceDatabase([&](const auto&) { ran = true; }), DatabaseError);
    EXPECT_FALSE(ran);
    EXPECT_EQ(told, (std::vector<bool>{true, true}));

    keys.failReads = false;
    // The key could be read this time, so the listener hears a success although the call throws
    // the work's own error. The work moved nothing, and the old database with its one group is
    // still served.
    EXPECT_THROW(provider.ReplaceDatabase([](const auto&) { throw DatabaseError("database or disk is full", 13); }),
                 DatabaseError);
    EXPECT_EQ(told, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(ServiceGroupCount(*provider.GetRepository()), 1);
}

// The listener hears only what the replacement's outcome shows: the database in place opens, or does not. A
// database that did not open for a reason other than the keyring still does not after a replacement that
// failed, and its notice stands; one that replaced it opens.
TEST_F(ProviderTest, AReplacementTellsTheListenerOnlyWhatItsOutcomeShows) {
    struct Case {
        const char* name;
        bool unreadable;  // else the keyring refused the first open
        bool workFails;
        bool toldFailure;
    };
    const Case cases[] = {
        {"unreadable database, failed restore", true, true, true},
        {"unreadable database, completed restore", true, false, false},
        {"refusing keyring, failed restore", false, true, false},
        {"refusing keyring, completed restore", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqliteRidedorudureRepository::ClearAllPools();
        DeleteDatabaseFiles(Db());
        FakeKeyStore store;
        if (c.unreadable) {
            // Enough bytes to be read as a database page, but none of it is one. A key is stored
            // too, so the open fails because of the file and not because of the key store.
            std::ofstream(Db()) << std::string(4096, 'x');
            store.Store(kKey, std::vector<std::uint8_t>(32, 9));
        } else {
            FieldServiceRepositoryProvider first(store, Db());
            SaveGroup(*first.GetRepository());
            SqliteRidedorudureRepository::ClearAllPools();
            store.failReads = true;
        }
        FieldServiceRepositoryProvider provider(store, Db());
        std::vector<std::exception_ptr> told;
        provider.SetOpenListener([&](std::exception_ptr e) { told.push_back(e); });
        EXPECT_ANY_THROW(provider.GetRepository());
        ASSERT_EQ(told.size(), 1u);
        ASSERT_TRUE(told.back());
        store.failReads = false;

        // Stands in for a restore. The present file is moved aside; then the work either moves it
        // back and throws, or drops it and calls openNew to make a database at the free path. A
        // failed run thus leaves the same file as before, readable or not.
        auto replace = [&](const FieldServiceRepositoryProvider::OpenNewDatabase& openNew) {
            SqliteRidedorudureRepository::ClearAllPools();
            const std::string kept = Db().string() + ".kept";
            std::filesystem::rename(Db(), kept);
            if (c.workFails) {
                std::filesystem::rename(kept, Db());
                throw DatabaseError("database or disk is full", 13);
            }
            std::filesystem::remove(kept);
            openNew();
        };
        if (c.workFails) {
            EXPECT_THROW(provider.ReplaceDatabase(replace), DatabaseError);
        } else {
            EXPECT_NO_THROW(provider.ReplaceDatabase(replace));
        }
        // Only the last outcome matters, so further ones in between are allowed. For an unreadable
        // file and failed work the last is a failure; for a refusing keyring and failed work it is
        // a success, since the file was good all along.
        ASSERT_GE(told.size(), 2u);
        EXPECT_EQ(static_cast<bool>(told.back()), c.toldFailure);
        if (c.toldFailure) {
            EXPECT_THROW(std::rethrow_exception(told.back()), DatabaseError);
        }
        // What the listener was last told has to agree with what the next request gets.
        if (c.toldFailure) {
            EXPECT_THROW(provider.GetRepository(), DatabaseError);
        } else {
            EXPECT_TRUE(provider.GetRepository());
        }
    }
}

// A replacement's files beside the database: no open makes a database at the path or serves what is there,
// and the refusal names the data folder. With the start's recovery at hand, the open runs it first.
TEST_F(ProviderTest, NoOpenServesThePathWhileAReplacementsFilesAreBesideIt) {
    struct Case {
        const char* name;
        bool recovery;
        bool recoveryFails;
    };
    const Case cases[] = {{"no recovery", false, false}, {"a failing recovery", true, true}, {"a recovery", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqliteRidedorudureRepository::ClearAllPools();
        // The cases share one folder, and a case without recovery ends with its set-aside and
        // state files still there. Left in place, they would have the next case's first provider
        // refused.
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(e.path());
        FakeKeyStore store;
        {
            FieldServiceRepositoryProvider first(store, Db());
            SaveGroup(*first.GetRepository());
        }
        SqliteRidedorudureRepository::ClearAllPools();
        std::filesystem::rename(Db(), SetAsideName(Db()));
        std::ofstream(ReplacementStateName(Db())) << "putting-back";

        // The recovery refers to this variable, so clearing it later lets the same provider's next
        // attempt succeed.
        bool failing = c.recoveryFails;
        FieldServiceRepositoryProvider::BeforeOpen recover;
        if (c.recovery)
            recover = [&](const std::filesystem::path& db) {
                if (failing) throw Error("the file cannot be moved back");
                backup::RecoverInterruptedReplacement(db);
            };
        FieldServiceRepositoryProvider provider(store, Db(), recover);
        if (!c.recovery || c.recoveryFails) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    provider.GetRepository();
                    ADD_FAILURE() << "served";
                } catch (const DatabaseError& e) {
                    EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
                    const std::string text = e.what();
                    // The window's notice gives the open's lead as its title; the text does not repeat it.
                    EXPECT_EQ(
                        text.rfind("A restore did not finish, and its files were left in the data folder", 0),
                        0u)
                        << text;
                    EXPECT_NE(text.find("data folder " + dir.Path().string() + " "), std::string::npos) << text;
                    if (c.recoveryFails) {
                        EXPECT_NE(text.find("Details: the file cannot be moved back"), std::string::npos) << text;
                    }
                }
            }
            // A replacement is refused as an open is, before its work runs. Otherwise it could set
            // a second file aside over the one still waiting, which holds the only full copy.
            bool ran = false;
            EXPECT_THROW(provider.ReplaceDatabase([&](const auto&) { ran = true; }), DatabaseError);
            EXPECT_FALSE(ran);
            EXPECT_FALSE(std::filesystem::exists(Db()));
            EXPECT_TRUE(std::filesystem::exists(SetAsideName(Db())));
            // Nothing in this case can put the file back, so it ends here. With a recovery, the
            // checks below expect the next request to open the old database and leave no
            // replacement files.
            if (!c.recoveryFails) continue;
            failing = false;  // the next request tries again
        }
        EXPECT_EQ(ServiceGroupCount(*provider.GetRepository()), 1);
        EXPECT_FALSE(ReplacementPending(Db()));
    }
}

TEST_F(ProviderTest, TheGenerationTellsRowsOfAReplacedDatabase) {
    FieldServiceRepositoryProvider provider(keys, Db());
    LoadedGeneration rows;
    EXPECT_FALSE(rows.IsCurrent(provider));  // nothing loaded yet
    // Noted before the first open, and still current after it: opening a database does not move
    // the generation.
    rows.Loaded(provider.Generation());
    provider.GetRepository();
    EXPECT_TRUE(rows.IsCurrent(provider));
    provider.ResetDatabase();
    EXPECT_FALSE(rows.IsCurrent(provider));
    rows.Loaded(provider.Generation());
    provider.GetRepository();
    // Even work that does nothing moves the generation, as does work that throws below. After a
    // failure the files may be half moved, so rows loaded before it are not to be relied on.
    provider.ReplaceDatabase([](const auto&) {});
    EXPECT_FALSE(rows.IsCurrent(provider));
    rows.Loaded(provider.Generation());
    EXPECT_THROW(provider.ReplaceDatabase([](const auto&) { throw DatabaseError("moved half", 1); }), DatabaseError);
    EXPECT_FALSE(rows.IsCurrent(provider));
}

// Rows read stay what the database holds until a save; reads leave them so, a reset or a failed load does not.
TEST_F(ProviderTest, RowsStayUnchangedUntilASave) {
    FieldServiceRepositoryProvider provider(keys, Db());
    auto repo = provider.GetRepository();
    LoadedGeneration rows;
    // The bare generation says which database the rows came from but carries no count of saves, so
    // whether they are unchanged cannot be told and the answer is no. Now gives both.
    rows.Loaded(provider.Generation());
    EXPECT_FALSE(rows.IsUnchanged(provider)) << "a load that did not read the saves' count";
    rows.Loaded(LoadedGeneration::Now(provider));
    EXPECT_TRUE(rows.IsUnchanged(provider));
    ServiceGroupCount(*repo);
    repo->People().GetAllPeople({});
    EXPECT_TRUE(rows.IsUnchanged(provider)) << "a read counted as a save";
    SaveGroup(*repo);
    // A save makes the rows changed but not foreign: they are of the same database, so they stay
    // current. Only a reset or replacement ends both.
    EXPECT_FALSE(rows.IsUnchanged(provider));
    EXPECT_TRUE(rows.IsCurrent(provider));
    rows.Loaded(LoadedGeneration::Now(provider));
    provider.ResetDatabase();
    EXPECT_FALSE(rows.IsUnchanged(provider));
    rows.Loaded(LoadedGeneration::Now(provider));
    rows.Forget();
    EXPECT_FALSE(rows.IsUnchanged(provider));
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
    // The old repository is still held, so its address cannot be used again and different pointers
    // mean different objects.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(ServiceGroupCount(*fresh), 0);
    EXPECT_FALSE(fresh->Duties().GetAllDutyTypes().empty());  // the standard duty types again
    EXPECT_EQ(keys.Peek(std::string(kKey)), key);
}

TEST_F(ProviderTest, ResetWaitsForARunningOpen) {
    FieldServiceRepositoryProvider provider(keys, Db());
    // Holding the key read keeps the open running for as long as the test needs, so the reset
    // surely starts while it is under way.
    keys.HoldReads();
    auto open = std::async(std::launch::async, [&] { return provider.GetRepository(); });
    keys.WaitUntilAReadIsHeld();
    std::atomic<bool> resetDone{false};
    auto reset = std::async(std::launch::async, [&] {
        provider.ResetDatabase();
        resetDone = true;
    });
    // The wait gives a reset that does not wait time to finish and be seen. A slow machine could
    // hide such a reset but cannot fail a correct one, which stays blocked until the reads are
    // released.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(resetDone) << "the reset ran while the open was running";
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
    // The deletion gets the database itself, then fails on the folder, which is not empty. The log
    // is left behind.
    EXPECT_THROW(provider.ResetDatabase(), DatabaseError);
    EXPECT_FALSE(std::filesystem::exists(Db()));
    EXPECT_TRUE(std::filesystem::exists(Side(1)));

    // Only the folder is cleared away; the left-over log stays for the next open to deal with.
    // With the database gone, the old repository is no longer served, and the new one must come up
    // empty but with its standard duty types.
    std::filesystem::remove_all(Side(0));
    auto fresh = provider.GetRepository();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(ServiceGroupCount(*fresh), 0);
    EXPECT_FALSE(fresh->Duties().GetAllDutyTypes().empty());
}

// The counterpart of the partial deletion: there the database was gone and a new repository was
// due, here the first deletion already fails. With nothing deleted, the provider goes on serving
// the same object.
TEST_F(ProviderTest, AResetThatDeletesNothingKeepsTheOpenRepository) {
    FieldServiceRepositoryProvider provider(keys, Db());
    auto old = provider.GetRepository();
    SqliteRidedorudureRepository::ClearAllPools();
    std::filesystem::remove(Db());
    std::filesystem::create_directories(Db() / "blocker");  // the database's own place cannot be deleted
    EXPECT_THROW(provider.ResetDatabase(), DatabaseError);
    EXPECT_EQ(provider.GetRepository(), old);
    std::filesystem::remove_all(Db());
}

}  // namespace
}  // namespace tavrel::core::storage

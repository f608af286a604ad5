#include "app/services/secure_storage_key_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <functional>
#include <future>
#include <vector>

#include "app/services/settings_app_preferences.h"
#include "core/storage/repository_provider.h"
#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "app/keyring_session.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

using core::storage::FieldServiceRepositoryProvider;

// Against the private keyring that the test main starts.
class SecureStorageKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::gKeyringSession) GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
        name = "TestKey-" + Guid::NewGuid().ToString();
    }
    std::string Legacy() const { return std::string(SecureStorageKeyStore::kLegacyPreferencePrefix) + name; }
    SettingsAppPreferences preferences;
    SecureStorageKeyStore store{preferences};
    std::string name;
};

TEST_F(SecureStorageKeyStoreTest, StoresReadsReplacesAndRemoves) {
    EXPECT_FALSE(store.Retrieve(name));
    const std::vector<std::uint8_t> first = {0, 1, 2, 250, 255}, second(32, 7);
    store.Store(name, first);
    EXPECT_EQ(store.Retrieve(name), first);
    store.Store(name, second);
    EXPECT_EQ(store.Retrieve(name), second);
    store.Remove(name);
    EXPECT_FALSE(store.Retrieve(name));
    EXPECT_NO_THROW(store.Remove(name));  // nothing there
}

TEST_F(SecureStorageKeyStoreTest, AnEmptyStoredTextCountsAsNone) {
    store.Store(name, std::span<const std::uint8_t>());
    EXPECT_FALSE(store.Retrieve(name));
}

TEST_F(SecureStorageKeyStoreTest, MovesALegacyPreferencesCopyIntoTheKeyring) {
    const std::vector<std::uint8_t> key(32, 42);
    preferences.Set(Legacy(), json::Base64Text(key));
    EXPECT_EQ(store.Retrieve(name), key);
    EXPECT_FALSE(preferences.Get(Legacy(), std::nullopt));
    EXPECT_EQ(store.Retrieve(name), key);  // now from the keyring alone
    store.Remove(name);
}

TEST_F(SecureStorageKeyStoreTest, ALegacyCopyBesideAStoredKeyIsDropped) {
    const std::vector<std::uint8_t> key(32, 1), stale(32, 2);
    store.Store(name, key);
    preferences.Set(Legacy(), json::Base64Text(stale));
    EXPECT_EQ(store.Retrieve(name), key);
    EXPECT_FALSE(preferences.Get(Legacy(), std::nullopt));
    store.Remove(name);
}

// Another user who can write the preferences plants a key copy, to have the database made with a key they
// know: the copy is never used, it is removed, and the user is told.
TEST_F(SecureStorageKeyStoreTest, ALegacyCopyInPreferencesOthersCouldHaveWrittenIsRemovedUnused) {
    const auto file = SettingsAppPreferences::FilePath();
    const std::vector<std::uint8_t> planted(32, 66), kept(32, 5);
    struct Case {
        const char* name;
        bool keyStored;
        bool needsRoot;
        std::function<void()> open;
    };
    const std::vector<Case> cases = {
        {"a file everyone can write, no key stored", false, false, [&] { ::chmod(file.c_str(), 0666); }},
        {"a folder everyone can write, a key stored", true, false,
         [&] { ::chmod(file.parent_path().c_str(), 0777); }},
        {"a file of another user, no key stored", false, true,
         [&] { (void)!::chown(file.c_str(), 54321, 54321); }},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) continue;
        SCOPED_TRACE(c.name);
        int told = 0;
        SecureStorageKeyStore guarded(preferences, [&] { ++told; });
        if (c.keyStored) guarded.Store(name, kept);
        preferences.Set(Legacy(), json::Base64Text(planted));
        c.open();
        const auto read = guarded.Retrieve(name);
        if (c.keyStored)
            EXPECT_EQ(read, kept);
        else
            EXPECT_FALSE(read);
        EXPECT_EQ(told, 1);
        EXPECT_FALSE(preferences.Get(Legacy(), std::nullopt));
        EXPECT_TRUE(preferences.OnlyThisUserCanWrite());  // the removal wrote the file anew, tightened
        EXPECT_EQ(guarded.Retrieve(name), read);          // nothing of the copy reached the keyring
        EXPECT_EQ(told, 1);
        guarded.Remove(name);
    }
}

TEST_F(SecureStorageKeyStoreTest, TheProviderKeepsItsKeyInTheKeyring) {
    test::TempDir dir;
    {
        FieldServiceRepositoryProvider provider(store, dir / "tavrel.db");
        // The open on another thread reads and stores the key while this (the main) thread handles no event,
        // as it does while it builds the window.
        auto stored = std::async(std::launch::async, [&] { return provider.GetRepository(); });
        ASSERT_EQ(stored.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_TRUE(stored.get());
    }
    auto key = store.Retrieve(FieldServiceRepositoryProvider::kKeyEntryName);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    FieldServiceRepositoryProvider again(store, dir / "tavrel.db");
    EXPECT_TRUE(again.GetRepository());  // on the main thread too
    store.Remove(FieldServiceRepositoryProvider::kKeyEntryName);
}

// A locked keyring answers "nothing stored" to a read; with a database on disk the open must fail and store
// nothing, so that the key is still there once the keyring is unlocked, and the same provider then opens it.
TEST_F(SecureStorageKeyStoreTest, ALockedKeyringNeverReplacesTheKeyAndTheDatabaseOpensOnceUnlocked) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    {
        FieldServiceRepositoryProvider provider(store, db);
        ASSERT_TRUE(provider.GetRepository());
    }
    const auto key = store.Retrieve(FieldServiceRepositoryProvider::kKeyEntryName);
    ASSERT_TRUE(key);
    ASSERT_TRUE(test::LockKeyring());
    FieldServiceRepositoryProvider provider(store, db);
    try {
        provider.GetRepository();
        ADD_FAILURE() << "opened with the keyring locked";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::KeyUnavailable);
        EXPECT_EQ(std::string(e.what()).rfind("The database could not be opened: ", 0), 0u) << e.what();
    }
    {
        FieldServiceRepositoryProvider fresh(store, dir / "other.db");  // no file: the new key cannot be stored
        EXPECT_THROW(fresh.GetRepository(), DatabaseError);
        EXPECT_FALSE(std::filesystem::exists(dir / "other.db"));
    }
    ASSERT_TRUE(test::UnlockKeyring());
    EXPECT_EQ(store.Retrieve(FieldServiceRepositoryProvider::kKeyEntryName), key);
    EXPECT_TRUE(provider.GetRepository());  // no restart
    store.Remove(FieldServiceRepositoryProvider::kKeyEntryName);
}

}  // namespace
}  // namespace tavrel::app

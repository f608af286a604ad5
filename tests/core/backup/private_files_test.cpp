// Every file of the database is its owner's alone, whatever the umask: the database, its log, index and
// journal, a restore's side files and the lock file; ones made before are narrowed at the open. The folder
// that a host of the library keeps the database in is left as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "core/backup/database_replacement.h"
#include "core/storage/repository_provider.h"
#include "support/backup_sample.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::core::backup {
namespace {

using storage::FieldServiceRepositoryProvider;
using storage::SqliteRidedorudureRepository;

class PermissiveUmask {
public:
    PermissiveUmask() : before_(::umask(0)) {}
    ~PermissiveUmask() { ::umask(before_); }
    PermissiveUmask(const PermissiveUmask&) = delete;
    PermissiveUmask& operator=(const PermissiveUmask&) = delete;

private:
    mode_t before_;
};

unsigned Mode(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every file of the folder that is not its owner's alone, with its mode.
std::map<std::string, unsigned> NotPrivate(const std::filesystem::path& folder) {
    std::map<std::string, unsigned> found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (Mode(e.path()) != 0600) found[e.path().filename().string()] = Mode(e.path());
    return found;
}

TEST(PrivateFiles, EveryDatabaseFileIsTheOwnersAloneWhateverTheUmaskAndTheHostsFolderKeepsItsMode) {
    PermissiveUmask umask;
    test::TempDir root;
    const auto data = root / "Documents";
    std::filesystem::create_directories(data);
    ::chmod(data.c_str(), 0755);
    const auto db = data / "tavrel.db";
    test::FakeKeyStore keys;
    // The files of an earlier run, as a umask that lets others read them left them.
    {
        FieldServiceRepositoryProvider earlier(keys, db);
        earlier.GetRepository()->People().GetAllPeople();
    }
    SqliteRidedorudureRepository::ClearAllPools();
    // Others may read them all and change the side files (the database itself would be refused).
    for (const auto& e : std::filesystem::directory_iterator(data)) ::chmod(e.path().c_str(), 0666);
    ::chmod(db.c_str(), 0644);
    ASSERT_FALSE(NotPrivate(data).empty());

    std::map<std::string, unsigned> duringTheRestore;
    {
        FieldServiceRepositoryProvider provider(
            keys, db, [](const auto& path) { RecoverInterruptedReplacement(path); });
        entities::ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = "Kept";
        provider.GetRepository()->GroupsAndLinks().SaveServiceGroup(g);
        EXPECT_TRUE(std::filesystem::exists(db.string() + "-wal"));
        EXPECT_EQ(NotPrivate(data), (std::map<std::string, unsigned>{})) << "after the open";

        DatabaseOwner owner;
        owner.DatabasePath = db;
        owner.Replace = [&](const auto& work) {
            provider.ReplaceDatabase([&](const auto& openNew) {
                work([&] {
                    auto repository = openNew();
                    repository->People().GetAllPeople();
                    duringTheRestore = NotPrivate(data);
                    return repository;
                });
            });
        };
        RestoreReplacingDatabase(owner, test::SampleBackup(3, 1, Date(2026, 1, 1)));
        EXPECT_EQ(NotPrivate(data), (std::map<std::string, unsigned>{})) << "after the restore";
    }
    SqliteRidedorudureRepository::ClearAllPools();
    EXPECT_EQ(duringTheRestore, (std::map<std::string, unsigned>{}));
    EXPECT_EQ(Mode(data), 0755u);
}

}  // namespace
}  // namespace tavrel::core::backup

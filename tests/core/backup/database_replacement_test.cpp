#include "core/backup/database_replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "core/common/errors.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/db/connection.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/repository_fixture.h"

namespace tavrel::core::backup {
namespace {

using namespace tavrel::core::entities;
using storage::SqliteRidedorudureRepository;

constexpr int kCrashed = 77;
bool crashOnRefusal = false;  // set in a child process: the refused save ends the process instead

// A repository whose third person save is refused.
class RefusingRepository final : public SqliteRidedorudureRepository {
public:
    using SqliteRidedorudureRepository::SqliteRidedorudureRepository;
    storage::IPeopleStore& People() override {
        people_.base = &SqliteRidedorudureRepository::People();
        return people_;
    }

private:
    struct Refusing final : storage::IPeopleStore {
        storage::IPeopleStore* base = nullptr;
        int saves = 0;
        std::optional<Person> FindPerson(const Guid& id, std::stop_token st) override { return base->FindPerson(id, st); }
        std::vector<Person> GetAllPeople(std::stop_token st) override { return base->GetAllPeople(st); }
        void SavePerson(const Person& p, std::stop_token st) override {
            if (++saves == 3) {
                if (crashOnRefusal) _exit(kCrashed);
                throw InvalidOperationError("The third person is refused.");
            }
            base->SavePerson(p, st);
        }
        void DeletePerson(const Guid& id, std::stop_token st) override { base->DeletePerson(id, st); }
        void SavePeople(std::span<const storage::PersonSave> s, storage::PeopleSaveProgress* progress,
                        std::stop_token st) override {
            base->SavePeople(s, progress, st);
        }
    } people_;
};

// The gate reserved for this thread, as a replacement holds it while it opens its new database.
struct ReplacementsReservation {
    ReplacementsReservation() { storage::ConnectionGate::Process().Reserve(); }
    ~ReplacementsReservation() { storage::ConnectionGate::Process().Unreserve(); }
    ReplacementsReservation(const ReplacementsReservation&) = delete;
    ReplacementsReservation& operator=(const ReplacementsReservation&) = delete;
};

class DatabaseReplacementTest : public ::testing::Test {
protected:
    std::filesystem::path Db() const { return dir / "data.db"; }

    // The previous database: one person, and a side file that makes the set-aside move more than one file.
    void SetUp() override { MakePrevious(); }

    void MakePrevious() {
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(e.path());
        {
            SqliteRidedorudureRepository repo(Db(), test::RepositoryKey(), true);
            storage::InitializeRepository(repo);
            Person p;
            p.Id = Guid::Parse("aaaaaaaa-0000-4000-8000-000000000001");
            p.DisplayName = p.FullName = "Kept";
            repo.People().SavePerson(p);
            repo.Checkpoint();
        }
        SqliteRidedorudureRepository::ClearAllPools();
        std::ofstream(Db().string() + "-journal").flush();
    }

    DatabaseOwner::OpenNew NewDatabase(bool refuse) {
        return [this, refuse]() -> std::shared_ptr<storage::IRidedorudureRepository> {
            std::shared_ptr<SqliteRidedorudureRepository> repo =
                refuse ? std::make_shared<RefusingRepository>(Db(), test::RepositoryKey(), true)
                       : std::make_shared<SqliteRidedorudureRepository>(Db(), test::RepositoryKey(), true);
            storage::InitializeRepository(*repo);
            return repo;
        };
    }

    DatabaseOwner Owner(bool refuse) { return OwnerOpening(NewDatabase(refuse)); }
    DatabaseOwner OwnerOpening(DatabaseOwner::OpenNew openNew) { return test::ReservingOwner(Db(), std::move(openNew)); }

    std::vector<std::string> PeopleNow() { return test::StoredPeopleNames(Db()); }

    bool AnyAside() const {
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().string().ends_with(".restore-aside")) return true;
        return std::filesystem::exists(DatabaseSetAside::StateName(Db()));
    }

    test::TempDir dir;
};

TEST_F(DatabaseReplacementTest, ReplacesTheDatabaseOnSuccess) {
    RestoreReplacingDatabase(Owner(false), test::SampleBackup(5, 1, Date(2026, 1, 1)));
    auto people = PeopleNow();
    EXPECT_EQ(people.size(), 5u);
    EXPECT_EQ(std::count(people.begin(), people.end(), "Kept"), 0);
    EXPECT_FALSE(AnyAside());
}

TEST_F(DatabaseReplacementTest, PutsThePreviousDatabaseBackWhenTheRestoreFailsHalfWay) {
    try {
        RestoreReplacingDatabase(Owner(true), test::SampleBackup(5, 1, Date(2026, 1, 1)));
        ADD_FAILURE() << "restored";
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "The third person is refused.");
    }
    EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(std::filesystem::exists(Db().string() + "-journal"));
    EXPECT_FALSE(AnyAside());
}

TEST_F(DatabaseReplacementTest, PutsEveryMovedFileBackWhenTheSetAsideFailsPartWay) {
    int moves = 0;
    MoveFile failSecond = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        if (++moves == 2) throw Error("disk gone");
        RenameFile(from, to);
    };
    bool opened = false;
    DatabaseOwner owner = OwnerOpening([&]() -> std::shared_ptr<storage::IRidedorudureRepository> {
        opened = true;
        return nullptr;
    });
    EXPECT_THROW(RestoreReplacingDatabase(owner, test::SampleBackup(5, 1, Date(2026, 1, 1)), {}, {.Move = failSecond}),
                 Error);
    EXPECT_FALSE(opened);
    EXPECT_GE(moves, 3);  // the first file was moved back
    EXPECT_TRUE(std::filesystem::exists(Db().string() + "-journal"));
    EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
    EXPECT_FALSE(AnyAside());
}

TEST_F(DatabaseReplacementTest, PutsBackWhenTheNewDatabaseCannotOpen) {
    DatabaseOwner owner = OwnerOpening([]() -> std::shared_ptr<storage::IRidedorudureRepository> {
        throw DatabaseError("cannot open", 14);
    });
    EXPECT_THROW(RestoreReplacingDatabase(owner, BackupData{}), DatabaseError);
    EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
}

TEST_F(DatabaseReplacementTest, RefusesADocumentThatNoBackupWriterMadeBeforeTouchingTheDatabase) {
    BackupData notABackup;
    notABackup.CarriesWriterMembers = false;
    BackupData newer = test::SampleBackup(5, 1, Date(2026, 1, 1));
    newer.FormatVersion = kBackupFormatVersion + 1;
    for (const BackupData* data : {&notABackup, &newer}) {
        bool touched = false;
        DatabaseOwner owner = Owner(false);
        owner.Replace = [&](const std::function<void(const DatabaseOwner::OpenNew&)>&) { touched = true; };
        EXPECT_THROW(RestoreReplacingDatabase(owner, *data), FormatError);
        EXPECT_FALSE(touched);
        EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
    }
}

// A restore cut short by a crash at each of its steps: the next start gives back one whole database, the
// previous one unless the restore had completed, and nothing is left aside.
TEST_F(DatabaseReplacementTest, TheNextStartFinishesARestoreCutShortAtAnyStep) {
    struct Case {
        const char* what;
        bool refuse;       // the restore fails (or, with no crash at a move, the process dies in it)
        int crashAtMove;   // the move call that ends the process; 0 for none
        std::size_t people;
    };
    const Case cases[] = {
        {"setting the side file aside", false, 1, 1},
        {"setting the database file aside", false, 2, 1},
        {"filling the new database", true, 0, 1},
        {"putting the database file back", true, 3, 1},
        {"putting the side file back", true, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakePrevious();
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            crashOnRefusal = c.crashAtMove == 0;
            int moves = 0;
            MoveFile move = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
                if (++moves == c.crashAtMove) _exit(kCrashed);
                RenameFile(from, to);
            };
            try {
                RestoreReplacingDatabase(Owner(c.refuse), test::SampleBackup(5, 1, Date(2026, 1, 1)), {}, {.Move = move});
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kCrashed);
        ASSERT_TRUE(AnyAside());

        EXPECT_TRUE(RecoverInterruptedReplacement(Db()));
        EXPECT_EQ(PeopleNow().size(), c.people);
        EXPECT_EQ(PeopleNow().front(), "Kept");
        EXPECT_TRUE(std::filesystem::exists(Db().string() + "-journal"));
        EXPECT_FALSE(AnyAside());
        EXPECT_FALSE(RecoverInterruptedReplacement(Db()));
    }
}

// What a replacement left at the database's place beside the previous database's files set aside: the new
// database whole (its file, log and index, as a process killed while it had it open leaves them), or only
// the log and index that a put-back could not delete. A log at the place would be read as the previous file's
// own, and that file would not open again.
TEST_F(DatabaseReplacementTest, TheRecoveryDeletesWhatAtThePlaceIsNotThePreviousDatabases) {
    struct Case {
        const char* state;  // nullptr: the state file is lost
        bool newFile;       // the new database's file is at the place, not only its log and index
        bool previousLog;   // the previous database's last save lives in its log, set aside with it
    };
    const Case cases[] = {
        {"putting-back", true, false}, {"putting-back", false, false}, {"putting-back", true, true},
        {"restoring", true, false},    {"restoring", false, true},      {"moving", false, false},
        {nullptr, false, false},
    };
    const std::string files[] = {"", "-wal", "-shm"};
    auto path = [&](const std::string& suffix) { return std::filesystem::path(Db().string() + suffix); };
    // Copies of the database's files taken while a repository has it open: what a killed process leaves.
    auto snapshot = [&](const std::string& name, bool checkpoint, const std::string& inTheLog) {
        SqliteRidedorudureRepository repo(Db(), test::RepositoryKey(), true);
        storage::InitializeRepository(repo);
        Person p;
        p.Id = Guid::NewGuid();
        p.DisplayName = p.FullName = name;
        repo.People().SavePerson(p);
        if (checkpoint) repo.Checkpoint();
        if (!inTheLog.empty()) {
            p.Id = Guid::NewGuid();
            p.DisplayName = p.FullName = inTheLog;
            repo.People().SavePerson(p);
        }
        for (const auto& suffix : files)
            std::filesystem::copy_file(path(suffix), dir / ("copy" + suffix),
                                       std::filesystem::copy_options::overwrite_existing);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.state ? c.state : "no state") << (c.newFile ? ", new file" : "")
                                          << (c.previousLog ? ", previous log" : ""));
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(e.path());
        snapshot("Kept", !c.previousLog, c.previousLog ? "Kept in the log" : "");
        SqliteRidedorudureRepository::ClearAllPools();
        for (const auto& suffix : files) {
            std::filesystem::remove(path(suffix));
            if (suffix == "" || c.previousLog)
                std::filesystem::rename(dir / ("copy" + suffix), DatabaseSetAside::AsideName(path(suffix)));
        }
        {
            ReplacementsReservation made;  // as the replacement makes its new database beside the one aside
            snapshot("Interim", false, "Interim in the log");
        }
        SqliteRidedorudureRepository::ClearAllPools();
        for (const auto& suffix : files) {
            std::filesystem::remove(path(suffix));
            if (suffix != "" || c.newFile) std::filesystem::rename(dir / ("copy" + suffix), path(suffix));
        }
        if (c.state) std::ofstream(DatabaseSetAside::StateName(Db())) << c.state;

        EXPECT_TRUE(RecoverInterruptedReplacement(Db()));
        EXPECT_FALSE(AnyAside());
        auto people = PeopleNow();
        std::sort(people.begin(), people.end());
        const std::vector<std::string> expected =
            c.previousLog ? std::vector<std::string>{"Kept", "Kept in the log"} : std::vector<std::string>{"Kept"};
        EXPECT_EQ(people, expected);
    }
}

// A put-back that cannot delete all of the new database moves nothing back: the previous file would land
// beside the new one's log. The next recovery finishes it.
TEST_F(DatabaseReplacementTest, APutBackMovesNothingBackUntilTheNewDatabaseIsGone) {
    const std::string refused[] = {"", "-wal", "-shm", "-journal"};
    for (const auto& suffix : refused) {
        SCOPED_TRACE("cannot delete the new database" + suffix);
        MakePrevious();
        int movesBack = 0;
        MoveFile counting = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
            if (from.string().ends_with(".restore-aside")) ++movesBack;
            RenameFile(from, to);
        };
        RemoveFile refusing = [&](const std::filesystem::path& file) {
            if (file.string() == Db().string() + suffix) throw Error("cannot delete");
            RemoveExistingFile(file);
        };
        // A reader outside the repository keeps the new database's log and index in place, as another
        // process would.
        std::optional<storage::db::Connection> reader;
        auto owner = OwnerOpening([&]() -> std::shared_ptr<storage::IRidedorudureRepository> {
            auto repo = NewDatabase(true)();
            const auto key = test::RepositoryKey();
            reader = storage::db::Connection::OpenEncrypted(
                Db(), storage::KeyPassphrase(std::span<const std::uint8_t, 32>(key)).View());
            reader->Scalar("SELECT count(*) FROM sqlite_master");
            std::ofstream(Db().string() + "-journal") << "new";
            return repo;
        });
        try {
            RestoreReplacingDatabase(owner, test::SampleBackup(5, 1, Date(2026, 1, 1)), {},
                                     {.Move = counting, .Remove = refusing});
            ADD_FAILURE() << "the restore went through";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
        }
        EXPECT_EQ(movesBack, 0);
        EXPECT_TRUE(std::filesystem::exists(Db().string() + suffix));
        reader.reset();
        EXPECT_TRUE(RecoverInterruptedReplacement(Db()));
        EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
        EXPECT_TRUE(std::filesystem::exists(Db().string() + "-journal"));
        EXPECT_EQ(std::filesystem::file_size(Db().string() + "-journal"), 0u) << "the previous, empty one";
        EXPECT_FALSE(AnyAside());
    }
}

TEST_F(DatabaseReplacementTest, ACompletedRestoreIsKeptWhenOnlyTheCleanUpWasCutShort) {
    RestoreReplacingDatabase(Owner(false), test::SampleBackup(5, 1, Date(2026, 1, 1)));
    std::ofstream(DatabaseSetAside::StateName(Db())) << "discarding";
    std::ofstream(DatabaseSetAside::AsideName(Db())) << "old";
    EXPECT_TRUE(RecoverInterruptedReplacement(Db()));
    EXPECT_EQ(PeopleNow().size(), 5u);
    EXPECT_FALSE(AnyAside());
}

TEST_F(DatabaseReplacementTest, AnUnknownStateLeavesEveryFileAsItIs) {
    std::ofstream(DatabaseSetAside::StateName(Db())) << "half";
    EXPECT_THROW(RecoverInterruptedReplacement(Db()), Error);
    ASSERT_TRUE(std::filesystem::exists(DatabaseSetAside::StateName(Db())));
    std::filesystem::remove(DatabaseSetAside::StateName(Db()));  // else nothing opens the database
    EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
}

}  // namespace
}  // namespace tavrel::core::backup

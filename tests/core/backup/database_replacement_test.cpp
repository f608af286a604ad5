#include "core/backup/database_replacement.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "core/backup/restore_failure_text.h"
#include "core/common/errors.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/db/connection.h"
#include "core/storage/failure_texts.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/repository_fixture.h"
#include "support/syscall_trap.h"
#include "support/temp_dir.h"

namespace tavrel::core::backup {
namespace {

using namespace tavrel::core::entities;
using storage::SqliteRidedorudureRepository;

constexpr int kCrashed = 77;

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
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
        std::size_t CountPeople(std::stop_token st) override { return base->CountPeople(st); }
        void SavePerson(const Person& p, std::stop_token st) override {
            if (++saves == 3) {
                if (crashOnRefusal) _exit(kCrashed);
                throw InvalidOperationError("The third person is refused.");
            }
            base->SavePerson(p, st);
        }
        void DeletePerson(const Guid& id, std::stop_token st) override { base->DeletePerson(id, st); }
        void SavePeople(const storage::PersonSaveList& s, storage::PeopleSaveProgress* progress,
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
    EXPECT_THROW(
        RestoreReplacingDatabase(owner, test::SampleBackup(5, 1, Date(2026, 1, 1)), {}, {.Move = failSecond}),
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
        bool refuse;             // the restore fails (or, with no other crash, the process dies in it)
        int crashAtMove;         // the move call that ends the process; 0 for none
        const char* crashAfter;  // the state whose write and flush end the process; nullptr for none
        std::size_t people;
    };
    const Case cases[] = {
        {"setting the side file aside", false, 1, nullptr, 1},
        {"setting the database file aside", false, 2, nullptr, 1},
        {"recording that every file is aside", false, 0, "restoring", 1},
        {"filling the new database", true, 0, nullptr, 1},
        {"recording the put-back", true, 0, "putting-back", 1},
        {"putting the database file back", true, 3, nullptr, 1},
        {"putting the side file back", true, 4, nullptr, 1},
        {"recording that the restore is complete", false, 0, "discarding", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakePrevious();
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            crashOnRefusal = c.crashAtMove == 0 && !c.crashAfter;
            int moves = 0;
            std::string written;
            ReplacementFiles files;
            files.Move = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
                if (++moves == c.crashAtMove) _exit(kCrashed);
                RenameFile(from, to);
            };
            files.Write = [&](const std::filesystem::path& file, std::string_view bytes) {
                WriteFileToDisk(file, bytes);
                written = bytes;
            };
            files.Flush = [&](const std::filesystem::path& folder) {
                FlushFolderToDisk(folder);
                if (c.crashAfter && written == c.crashAfter) _exit(kCrashed);
            };
            try {
                RestoreReplacingDatabase(Owner(c.refuse), test::SampleBackup(5, 1, Date(2026, 1, 1)), {},
                                         files);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kCrashed);
        ASSERT_TRUE(AnyAside());

        const KeptData kept = RecoverInterruptedReplacement(Db());
        const auto people = PeopleNow();
        EXPECT_EQ(people.size(), c.people);
        // What the start tells is what a fresh open finds: the previous database's one person, or the five
        // restored.
        EXPECT_EQ(kept, people.size() == 5 ? KeptData::Restored : KeptData::Previous);
        if (c.people == 1) {
            EXPECT_EQ(people.front(), "Kept");
            EXPECT_TRUE(std::filesystem::exists(Db().string() + "-journal"));
        }
        EXPECT_FALSE(AnyAside());
        EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::Nothing);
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

        EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::Previous);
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
        EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::Previous);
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
    EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::Restored);
    EXPECT_EQ(PeopleNow().size(), 5u);
    EXPECT_FALSE(AnyAside());
}

// The state files a power cut can leave when the state never reached the disk whole, beside each set of files
// aside. With nothing aside and the database in place nothing is pending: the state is kept for a look and
// the database opens. A previous database waiting aside goes back. Anything else is left as it is, and said.
TEST_F(DatabaseReplacementTest, AStateAPowerCutLeftUnreadableIsHandledByWhatIsAside) {
    enum class Aside { Nothing, PreviousWaiting, PreviousBesideANew, ALog };
    enum class Outcome { NothingPending, PutBack, LeftAsItIs };
    struct Case {
        const char* state;
        Aside aside;
        Outcome outcome;
    };
    const Case cases[] = {
        {"", Aside::Nothing, Outcome::NothingPending},
        {"restor", Aside::Nothing, Outcome::NothingPending},
        {"half", Aside::Nothing, Outcome::NothingPending},
        {"", Aside::PreviousWaiting, Outcome::PutBack},
        {"discardin", Aside::PreviousWaiting, Outcome::PutBack},
        {"", Aside::PreviousBesideANew, Outcome::LeftAsItIs},
        {"half", Aside::PreviousBesideANew, Outcome::LeftAsItIs},
        {"putting", Aside::ALog, Outcome::LeftAsItIs},
    };
    const auto wal = std::filesystem::path(Db().string() + "-wal");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "state \"" << c.state << "\", aside " << static_cast<int>(c.aside));
        MakePrevious();
        if (c.aside == Aside::PreviousWaiting || c.aside == Aside::PreviousBesideANew)
            std::filesystem::rename(Db(), DatabaseSetAside::AsideName(Db()));
        if (c.aside == Aside::PreviousBesideANew) std::ofstream(Db()) << "part of a new database";
        if (c.aside == Aside::ALog) std::ofstream(DatabaseSetAside::AsideName(wal)) << "a log";
        std::ofstream(DatabaseSetAside::StateName(Db())) << c.state;
        std::map<std::string, std::string> before;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            before[e.path().string()] = Bytes(e.path());

        switch (c.outcome) {
            case Outcome::NothingPending: {
                EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::AsItIs);
                EXPECT_EQ(Bytes(DatabaseSetAside::UnreadStateName(Db())), c.state)
                    << "the state is kept for a look";
                const std::string told = KeptDataText(KeptData::AsItIs, Db());
                EXPECT_NE(told.find(DatabaseSetAside::UnreadStateName(Db()).string()), std::string::npos)
                    << told;
                break;
            }
            case Outcome::PutBack:
                EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::Previous);
                break;
            case Outcome::LeftAsItIs:
                try {
                    RecoverInterruptedReplacement(Db());
                    ADD_FAILURE() << "recovered";
                } catch (const DatabaseError& e) {
                    EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
                    EXPECT_NE(std::string(e.what()).find("Do not delete or move them"), std::string::npos);
                }
                {
                    std::map<std::string, std::string> after;
                    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
                        after[e.path().string()] = Bytes(e.path());
                    after.erase(storage::LockFileName(Db()).string());
                    before.erase(storage::LockFileName(Db()).string());
                    EXPECT_EQ(after, before);
                }
                continue;
        }
        EXPECT_FALSE(AnyAside());
        EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
        std::filesystem::remove(DatabaseSetAside::UnreadStateName(Db()));
    }
}

// A state file that is there but cannot be read is an unfinished restore whatever it would say: the start
// refuses and leaves every file as it is, here with the previous database waiting aside; once it reads, the
// previous database goes back.
TEST_F(DatabaseReplacementTest, AStateThatCannotBeReadIsRefusedAndEveryFileLeftAsItIs) {
    enum class Fault { AFolder, ALink, AReadFault };
    for (const Fault fault : {Fault::AFolder, Fault::ALink, Fault::AReadFault}) {
        SCOPED_TRACE(static_cast<int>(fault));
        MakePrevious();
        std::filesystem::rename(Db(), DatabaseSetAside::AsideName(Db()));
        const auto state = DatabaseSetAside::StateName(Db());
        ReplacementFiles seams;
        switch (fault) {
            case Fault::AFolder:
                std::filesystem::create_directory(state);
                break;
            case Fault::ALink:
                std::ofstream(dir / "elsewhere") << "restoring";
                std::filesystem::create_symlink(dir / "elsewhere", state);
                break;
            case Fault::AReadFault:
                std::ofstream(state) << "restoring";
                seams.Read = [](const std::filesystem::path& file) -> std::optional<std::string> {
                    throw DatabaseError("Cannot read " + file.string() + ": Input/output error", 0,
                                        DatabaseFailure::Io);
                };
                break;
        }
        auto files = [&] {
            std::map<std::string, std::string> found;
            for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
                if (e.path() != storage::LockFileName(Db()))
                    found[e.path().string()] = e.is_directory() ? "a folder" : Bytes(e.path());
            return found;
        };
        const auto before = files();
        try {
            RecoverInterruptedReplacement(Db(), seams);
            ADD_FAILURE() << "recovered";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
            EXPECT_NE(std::string(e.what()).find("every file was left as it is"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(files(), before);
        EXPECT_THROW(DatabaseSetAside::Move(Db()), DatabaseError) << "a restore began over it";

        std::filesystem::remove(state);
        std::ofstream(state) << "restoring";
        EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::Previous);
        EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
        EXPECT_FALSE(AnyAside());
        std::filesystem::remove(dir / "elsewhere");
    }
}

// What the recovery would read or move is checked first: a file set aside that is a link, a pipe or another
// user's, or another user's state, is refused as the open refuses it, with every entry as it was (a link's
// target too); once it is mended, the next start puts the previous database back and it opens whole.
TEST_F(DatabaseReplacementTest, TheRecoveryChecksWhatIsAsideBeforeItReadsOrMovesIt) {
    constexpr uid_t kOtherUser = 54321;
    const auto asideDb = DatabaseSetAside::AsideName(Db());
    const auto asideJournal = DatabaseSetAside::AsideName(Db().string() + "-journal");
    const auto state = DatabaseSetAside::StateName(Db());
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;  // after a restore's set-aside with the state "restoring"
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"the database set aside is a link to a copy of it", false,
         [&] {
             std::filesystem::rename(asideDb, dir / "moved.db");
             std::filesystem::create_symlink(dir / "moved.db", asideDb);
         },
         [&] { std::filesystem::rename(dir / "moved.db", asideDb); }},
        {"the log set aside is a link to the user's notes", false,
         [&] {
             std::filesystem::remove(asideJournal);
             std::filesystem::create_symlink(dir / "notes.txt", asideJournal);
         },
         [&] { std::filesystem::remove(asideJournal); }},
        {"the log set aside is a pipe", false,
         [&] {
             std::filesystem::remove(asideJournal);
             ASSERT_EQ(::mkfifo(asideJournal.c_str(), 0600), 0);
         },
         [&] { std::filesystem::remove(asideJournal); }},
        {"the database set aside is another user's", true,
         [&] { ASSERT_EQ(::chown(asideDb.c_str(), kOtherUser, kOtherUser), 0); },
         [&] { ASSERT_EQ(::chown(asideDb.c_str(), ::geteuid(), ::getegid()), 0); }},
        {"another user's state says the restore is complete", true,
         [&] {
             std::ofstream(state, std::ios::trunc) << "discarding";
             ::chmod(state.c_str(), 0600);
             ASSERT_EQ(::chown(state.c_str(), kOtherUser, kOtherUser), 0);
         },
         [&] {
             std::filesystem::remove(state);
             std::ofstream(state) << "restoring";
         }},
    };
    // Every entry: its kind, owner and mode, a link's target, a plain file's bytes.
    auto entries = [&] {
        std::map<std::string, std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            if (e.path() == storage::LockFileName(Db())) continue;
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
            if (S_ISLNK(st.st_mode)) what += std::filesystem::read_symlink(e.path()).string();
            if (S_ISREG(st.st_mode)) what += Bytes(e.path());
            found[e.path().filename().string()] = what;
        }
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            ADD_FAILURE() << "needs root, to give a file to another user";
            continue;
        }
        MakePrevious();
        std::ofstream(dir / "notes.txt") << "the user's own notes";
        std::filesystem::rename(Db().string() + "-journal", asideJournal);
        std::filesystem::rename(Db(), asideDb);
        std::ofstream(state) << "restoring";
        for (const auto& made : {asideJournal, asideDb, state}) ::chmod(made.c_str(), 0600);  // as a restore makes them
        c.plant();
        const auto before = entries();
        try {
            RecoverInterruptedReplacement(Db());
            ADD_FAILURE() << "recovered";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotYours) << e.what();
        }
        EXPECT_EQ(entries(), before);

        std::error_code ec;
        try {
            c.mend();
            EXPECT_EQ(RecoverInterruptedReplacement(Db()), KeptData::Previous);
            EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the mended folder did not open: " << e.what();
        }
        EXPECT_FALSE(AnyAside());
        EXPECT_EQ(Bytes(dir / "notes.txt"), "the user's own notes");
        SqliteRidedorudureRepository::ClearAllPools();
        std::filesystem::remove(dir / "notes.txt", ec);
        std::filesystem::remove(dir / "moved.db", ec);
    }
}

// The folder stops taking changes once the new database is complete, before the restore records that: a
// restore that could record nothing says it failed and what the next open finds; one whose record (or whose
// state's removal) went through says it is done. Either way the next open finds what was said.
TEST_F(DatabaseReplacementTest, ARestoreSaysItIsDoneOnlyOnceItsOutcomeIsRecorded) {
    struct Case {
        const char* what;
        bool recordFails;   // the "discarding" state cannot be written
        bool removalsFail;  // nor can a file be deleted
        bool flushFails;    // nor does the disk confirm the folder's names
        bool saysDone;
        bool restored;     // what the next open finds
        const char* told;  // what the failure says will happen
    };
    const Case cases[] = {
        {"the folder turns read-only", true, true, false, false, false,
         "as it was before the restore comes back the next time the data is opened"},
        {"the disk is full", true, false, false, true, true, nullptr},
        {"the files aside cannot be deleted", false, true, false, true, true, nullptr},
        {"the disk does not confirm the state's removal", true, false, true, false, true,
         "after a power cut before it is written, the data as it was before the restore may come back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakePrevious();
        bool turned = false;
        ReplacementFiles files;
        files.Write = [&](const std::filesystem::path& file, std::string_view bytes) {
            if (bytes == "discarding") turned = true;
            if (turned && c.recordFails)
                throw DatabaseError("Cannot write " + file.string() + ": Read-only file system", 0,
                                    DatabaseFailure::ReadOnly);
            WriteFileToDisk(file, bytes);
        };
        files.Remove = [&](const std::filesystem::path& file) {
            if (turned && c.removalsFail)
                throw DatabaseError("Cannot delete " + file.string() + ": Read-only file system", 0,
                                    DatabaseFailure::ReadOnly);
            RemoveExistingFile(file);
        };
        files.Flush = [&](const std::filesystem::path& folder) {
            if (turned && c.flushFails)
                throw DatabaseError("Cannot flush the folder: Input/output error", 0, DatabaseFailure::Io);
            FlushFolderToDisk(folder);
        };
        std::exception_ptr failure;
        try {
            RestoreReplacingDatabase(Owner(false), test::SampleBackup(5, 1, Date(2026, 1, 1)), {}, files);
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(turned);
        EXPECT_FALSE(std::filesystem::exists(DatabaseSetAside::StateName(Db()).string() + ".new"));
        EXPECT_EQ(!failure, c.saysDone);
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
            }
            const RestoreFailureText told = DescribeRestoreFailure(failure);
            EXPECT_EQ(told.Reason.rfind(std::string(storage::FailureSentence(DatabaseFailure::ReadOnly)), 0),
                      0u)
                << told.Reason;
            EXPECT_NE(told.DataState.find(c.told), std::string::npos) << told.DataState;
        }
        // The folder takes changes again; the next start.
        RecoverInterruptedReplacement(Db());
        EXPECT_FALSE(AnyAside());
        auto people = PeopleNow();
        if (c.restored) {
            EXPECT_EQ(people.size(), 5u);
        } else {
            EXPECT_EQ(people, std::vector<std::string>{"Kept"});
        }
    }
}

// A state write that fails part way (the file-size limit stands for a full disk) leaves neither the state nor
// its new file, and nothing is set aside.
TEST_F(DatabaseReplacementTest, AFailedFirstStateWriteLeavesNoFileBehind) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    auto* signal = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{3, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::optional<DatabaseError> error;
    try {
        DatabaseSetAside::Move(Db());
    } catch (const DatabaseError& e) {
        error = e;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind, DatabaseFailure::FileTooLarge);
    EXPECT_FALSE(std::filesystem::exists(DatabaseSetAside::StateName(Db()).string() + ".new"));
    EXPECT_FALSE(AnyAside());
    EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
}

// The order of the file operations of a restore that completes, one that fails, and a recovery: each state is
// on the disk (its write, then the folder flushed) before any later file step, the fill starts only once
// every file is aside and the state says so, and nothing is changed after the last flush.
TEST_F(DatabaseReplacementTest, EveryStepIsOnTheDiskBeforeTheNextReliesOnIt) {
    struct Case {
        const char* what;
        bool refuse;
        bool crashInTheFill;  // then the next start's recovery is recorded
    };
    for (const Case c :
         {Case{"completes", false, false}, Case{"fails", true, false}, Case{"recovery", true, true}}) {
        SCOPED_TRACE(c.what);
        MakePrevious();
        std::vector<std::string> steps;
        ReplacementFiles files;
        files.Write = [&](const std::filesystem::path& file, std::string_view bytes) {
            WriteFileToDisk(file, bytes);
            steps.push_back("write " + std::string(bytes));
        };
        files.Move = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
            RenameFile(from, to);
            steps.push_back("move");
        };
        files.Remove = [&](const std::filesystem::path& file) {
            RemoveExistingFile(file);
            steps.push_back("remove");
        };
        files.Flush = [&](const std::filesystem::path& folder) {
            FlushFolderToDisk(folder);
            steps.push_back("flush");
        };
        auto newDatabase = NewDatabase(c.refuse);
        DatabaseOwner owner = OwnerOpening([&]() -> std::shared_ptr<storage::IRidedorudureRepository> {
            steps.push_back("fill");
            if (c.crashInTheFill) throw Error("cut short");
            return newDatabase();
        });
        try {
            RestoreReplacingDatabase(owner, test::SampleBackup(5, 1, Date(2026, 1, 1)), {}, files);
        } catch (...) {
        }
        if (c.crashInTheFill) {
            // As a crash in the fill leaves it.
            steps.clear();
            WriteFileToDisk(DatabaseSetAside::StateName(Db()), "restoring");
            std::filesystem::rename(Db().string() + "-journal",
                                    DatabaseSetAside::AsideName(Db().string() + "-journal"));
            std::filesystem::rename(Db(), DatabaseSetAside::AsideName(Db()));
            std::ofstream(Db()) << "part of a new database";
            EXPECT_EQ(RecoverInterruptedReplacement(Db(), files), KeptData::Previous);
        }
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), "flush") << "a step after the last flush";
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!steps[i].starts_with("write")) continue;
            ASSERT_LT(i + 1, steps.size());
            EXPECT_EQ(steps[i + 1], "flush") << "after " << steps[i];
            // A disk that reorders may put a state down before the moves and deletions it follows.
            if (i > 0) {
                EXPECT_NE(steps[i - 1], "move") << "no flush between a move and " << steps[i];
                EXPECT_NE(steps[i - 1], "remove") << "no flush between a deletion and " << steps[i];
            }
        }
        for (const char* state : {"write restoring", "write putting-back"}) {
            const auto at = std::find(steps.begin(), steps.end(), state);
            if (at == steps.end()) continue;
            const auto before = std::find_if(std::make_reverse_iterator(at), steps.rend(),
                                             [](const std::string& s) { return s != "flush"; });
            ASSERT_NE(before, steps.rend());
            EXPECT_EQ(*before, std::string(state) == "write restoring" ? "move" : "remove")
                << state << " follows the steps it records";
        }
        const auto fill = std::find(steps.begin(), steps.end(), "fill");
        if (!c.crashInTheFill) {
            ASSERT_GE(fill - steps.begin(), 2);
            EXPECT_EQ(*(fill - 2), "write restoring");
        }
        const auto discarding = std::find(steps.begin(), steps.end(), "write discarding");
        EXPECT_EQ(discarding != steps.end(), !c.refuse);
        if (discarding != steps.end()) {
            EXPECT_EQ(std::find(steps.begin(), discarding, "remove"), discarding)
                << "an old file went unrecorded";
        }
        EXPECT_FALSE(AnyAside());
        EXPECT_EQ(PeopleNow().size(), c.refuse ? 1u : 5u);
    }
}

// Something outside the restore moved the previous database's file from its set-aside name while the new one
// was filled: the put-back deletes nothing, says so, and the recovery leaves every file as it is.
TEST_F(DatabaseReplacementTest, APutBackThatFindsThePreviousDatabaseGoneDeletesNothing) {
    const auto elsewhere = dir / "moved away.db";
    DatabaseOwner owner = OwnerOpening([&]() -> std::shared_ptr<storage::IRidedorudureRepository> {
        std::filesystem::rename(DatabaseSetAside::AsideName(Db()), elsewhere);
        return NewDatabase(true)();
    });
    std::exception_ptr failure;
    try {
        RestoreReplacingDatabase(owner, test::SampleBackup(5, 1, Date(2026, 1, 1)));
        ADD_FAILURE() << "restored";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::NotPutBack);
        failure = std::current_exception();
    }
    SqliteRidedorudureRepository::ClearAllPools();
    const RestoreFailureText told = DescribeRestoreFailure(failure);
    EXPECT_EQ(told.Reason, "The third person is refused.");
    EXPECT_NE(told.DataState.find("no longer at " + DatabaseSetAside::AsideName(Db()).string()),
              std::string::npos)
        << told.DataState;
    EXPECT_EQ(told.DataState.find(kDataAsBeforeText), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Db())) << "the place was deleted";
    EXPECT_TRUE(std::filesystem::exists(DatabaseSetAside::StateName(Db())));
    EXPECT_THROW(RecoverInterruptedReplacement(Db()), DatabaseError);
    EXPECT_TRUE(std::filesystem::exists(Db()));
    std::filesystem::remove(Db());
    std::filesystem::rename(elsewhere, Db());
    std::filesystem::remove(DatabaseSetAside::StateName(Db()));
    RecoverInterruptedReplacement(Db());
    EXPECT_EQ(PeopleNow(), std::vector<std::string>{"Kept"});
}

// A restore's state write killed before its new file took the name: the start's clean-up removes it.
TEST(RestoreState, AStateWriteKilledBeforeItsRenameIsRemovedAtTheStart) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    const auto state = DatabaseSetAside::StateName(db);
    const std::filesystem::path left = state.string() + ".new";
    const auto end = test::RunKilledAt({SYS_rename, SYS_renameat, SYS_renameat2},
                                       [&] { WriteFileToDisk(state, "moving"); });
    if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
    ASSERT_EQ(end, test::ChildEnd::KilledAtTheCall);
    ASSERT_TRUE(std::filesystem::exists(left));
    EXPECT_EQ(RecoverInterruptedReplacement(db), KeptData::Nothing);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(left)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(state)));
}

}  // namespace
}  // namespace tavrel::core::backup

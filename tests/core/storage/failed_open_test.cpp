/*
 * Makes opens fail on prepared databases and compares the main file, its -wal and its -shm byte
 * for byte with a snapshot taken just before. The prepared files are built under another name and
 * copied while their connection is open, or written straight to the path under test. Two further
 * tests cover the neighbouring rules: trying a wrong key leaves the locks of other connections in
 * place, and an empty file is accepted as a new database.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/repository.h"
#include "storage_test_support.h"

namespace tavrel::core::storage {
namespace {

using test::MakeKey;
namespace fs = std::filesystem;

constexpr int kRows = 25;
// States() returns one entry per suffix in this order, and the comparison loop uses the same index
// for both.
constexpr std::string_view kSides[] = {"", "-wal", "-shm"};

// One file as it lies on disk: whether it exists and every byte of it.
struct FileState {
    bool Exists = false;
    std::string Bytes;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// A file that cannot be opened reads as absent, which differs from an existing file without bytes.
FileState ReadState(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {true, std::string(std::istreambuf_iterator<char>(in), {})};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The sequence of mt19937 is fixed by the standard, so a seed gives the same bytes in every run.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// The side files go with the database, or a -wal from one case would lie beside the next case's
// file. Removing a file that does not exist is no error.
void RemoveDatabase(const fs::path& path) {
    for (std::string_view side : kSides) fs::remove(path.string() + std::string(side));
}

// Copies the database and its side files while the database is still open: what a crash leaves behind.
void CopyAsLeftByACrash(const fs::path& from, const fs::path& to) {
    for (std::string_view side : kSides) {
        fs::path source = from.string() + std::string(side);
        if (fs::exists(source)) fs::copy_file(source, to.string() + std::string(side));
    }
}

class FailedOpenTest : public ::testing::Test {
public:
    // An encrypted database whose last saves are still in its -wal, as a crash leaves it.
    void MakeCrashedDatabase() {
        fs::path live = dir / "live.db";
        RemoveDatabase(live);
        {
            SqliteRidedorudureRepository repo(live, MakeKey(1), true);
            repo.Initialize();
            for (int i = 0; i < kRows; ++i) {
                entities::ServiceGroup g;
                g.Id = Guid::NewGuid();
                g.Name = "Group " + std::to_string(i);
                repo.GroupsAndLinks().SaveServiceGroup(g);
            }
            // The repository keeps its handle open, so nothing has been merged yet.
            ASSERT_GT(fs::file_size(live.string() + "-wal"), 0u);
            // The copy has to happen inside this block: when the last connection to a WAL database
            // closes, SQLite normally merges the -wal into the main file and deletes it, and
            // nothing unmerged would be left to copy.
            CopyAsLeftByACrash(live, file);
        }
        SqliteRidedorudureRepository::ClearAllPools();
    }

    // A plain SQLite database in WAL mode, also with unmerged changes.
    void MakePlainDatabase() {
        fs::path live = dir / "plain-live.db";
        RemoveDatabase(live);
        db::Connection plain = db::Connection::OpenPlain(live);
        // Set before the first write, so that the table and its row go to the -wal.
        plain.Execute("PRAGMA journal_mode = WAL");
        plain.Execute("CREATE TABLE t (v TEXT)");
        plain.Execute("INSERT INTO t VALUES ('plain')");
        ASSERT_GT(fs::file_size(live.string() + "-wal"), 0u);
        CopyAsLeftByACrash(live, file);
    }

    std::vector<FileState> States() const {
        std::vector<FileState> states;
        for (std::string_view side : kSides) states.push_back(ReadState(file.string() + std::string(side)));
        return states;
    }

    tavrel::test::TempDir dir;
    fs::path file = dir / "ridedorudure.db";
};

TEST_F(FailedOpenTest, AFailedOpenLeavesEveryFileAsItWas) {
    struct Case {
        const char* Name;
        std::function<void(FailedOpenTest&)> Prepare;
        std::vector<std::uint8_t> Key;
        bool IsOurs;  // the right key opens it afterwards
    };
    auto right = MakeKey(1), wrong = MakeKey(2);
    const std::vector<Case> cases = {
        {"wrong key", [](FailedOpenTest& t) { t.MakeCrashedDatabase(); }, {wrong.begin(), wrong.end()}, true},
        {"key of the wrong length", [](FailedOpenTest& t) { t.MakeCrashedDatabase(); },
         {right.begin(), right.end() - 1}, true},
        {"plain SQLite file", [](FailedOpenTest& t) { t.MakePlainDatabase(); }, {right.begin(), right.end()}, false},
        {"truncated file",
         [](FailedOpenTest& t) {
             {
                 SqliteRidedorudureRepository repo(t.file, MakeKey(1), true);
                 repo.Initialize();
                 // Moves the pages from the -wal into the main file, so that the cut below hits
                 // real content. The repository is closed and the pools are cleared before the
                 // file is resized.
                 repo.Checkpoint();
             }
             SqliteRidedorudureRepository::ClearAllPools();
             fs::resize_file(t.file, 600);  // part of the first page
         },
         {right.begin(), right.end()}, false},
        {"random bytes",
         [](FailedOpenTest& t) {
             WriteBytes(t.file, RandomBytes(8192, 1));
             WriteBytes(t.file.string() + "-wal", RandomBytes(4096, 2));
             WriteBytes(t.file.string() + "-shm", RandomBytes(32768, 3));
         },
         {right.begin(), right.end()}, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The order matters: clear the last case's files, build this case's, then take the
        // snapshot that the failed open is measured against.
        RemoveDatabase(file);
        c.Prepare(*this);
        const std::vector<FileState> before = States();
        // A failed ASSERT inside a Prepare helper ends only that helper, so a copy that was never
        // made is caught here.
        ASSERT_TRUE(before[0].Exists);

        bool failed = false;
        // Both steps are inside the try, so the case holds whichever of them throws. A key of the
        // wrong length is an ArgumentError that names 32; a key or file that does not fit is a
        // DatabaseError.
        try {
            SqliteRidedorudureRepository repo(file, c.Key, true);
            repo.Initialize();
        } catch (const ArgumentError& e) {
            failed = true;
            EXPECT_NE(std::string(e.what()).find("32"), std::string::npos) << e.what();
        } catch (const DatabaseError& e) {
            failed = true;
            EXPECT_NE(std::string(e.what()).find("not encrypted with this key, or it is not a database"),
                      std::string::npos)
                << e.what();
        }
        // Closing a connection can itself merge or delete side files, so this comes before the
        // second snapshot, which then shows such changes too.
        SqliteRidedorudureRepository::ClearAllPools();
        EXPECT_TRUE(failed);
        // The gate belongs to the whole process, so a failed open that kept it would affect later
        // opens as well.
        EXPECT_FALSE(ConnectionGate::Process().IsTaken());

        const std::vector<FileState> after = States();
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].Exists, before[i].Exists) << "file" << kSides[i];
            EXPECT_TRUE(after[i] == before[i]) << "file" << kSides[i] << " changed: " << before[i].Bytes.size()
                                               << " bytes before, " << after[i].Bytes.size() << " after";
        }

        if (c.IsOurs) {
            SqliteRidedorudureRepository repo(file, right, true);
            repo.Initialize();
            // All 25 rows are there only if the -wal came through the failed open in a usable
            // state, since the last saves were in it alone.
            EXPECT_EQ(repo.Open()->Scalar("SELECT count(*) FROM \"ServiceGroup\"").AsInteger(), kRows);
            SqliteRidedorudureRepository::ClearAllPools();
        }
    }
}

// Whether another process sees a read lock on the engine's shared-lock bytes of the file.
bool AnotherProcessSeesASharedLock(const fs::path& path) {
    // The probe needs a process of its own: F_GETLK does not report locks held by the caller, and
    // a forked child does not inherit its parent's.
    pid_t child = fork();
    if (child == 0) {
        int fd = open(path.c_str(), O_RDWR);
        struct flock probe{};
        // A read lock conflicts only with a write lock, so the probe asks about a write lock.
        // F_GETLK takes nothing: it overwrites l_type with the conflicting lock's type, or with
        // F_UNLCK if there is none.
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        // Adding 2 skips the pending byte and the reserved byte after it, leaving the 510 shared
        // bytes.
        probe.l_start = 0x40000000 + 2;  // the engine's pending byte, then its shared range
        probe.l_len = 510;
        if (fd < 0 || fcntl(fd, F_GETLK, &probe) != 0) _exit(2);
        _exit(probe.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Trying a key opens and closes the file once more; the locks of the process's other connections on it stay.
TEST_F(FailedOpenTest, TryingAKeyKeepsTheLocksOfOtherConnections) {
    // In WAL mode an open connection keeps its shared lock on the main file between transactions,
    // so the lock can be seen while holder is idle.
    db::Connection holder = test::OpenRaw(file, MakeKey(1));
    holder.ExecuteScript("PRAGMA journal_mode = WAL; CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1);");
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    ASSERT_TRUE(AnotherProcessSeesASharedLock(file));

    EXPECT_THROW(test::OpenRaw(file, MakeKey(2)), DatabaseError);
    // POSIX drops all of a process's locks on a file when it closes any descriptor of that file,
    // so a key trial with a careless open and close would release holder's lock.
    EXPECT_TRUE(AnotherProcessSeesASharedLock(file));
    EXPECT_EQ(holder.Scalar("SELECT count(*) FROM t").AsInteger(), 1);
}

TEST_F(FailedOpenTest, AnEmptyFileOpensAsANewDatabase) {
    WriteBytes(file, "");
    SqliteRidedorudureRepository repo(file, MakeKey(1), true);
    repo.Initialize();
    EXPECT_TRUE(repo.Open()->ColumnExists("Person", "Id"));
    SqliteRidedorudureRepository::ClearAllPools();
    // The size is read after the pools are cleared, because new pages may sit in the -wal until
    // the connections close.
    EXPECT_GT(fs::file_size(file), 0u);
    EXPECT_NE(test::FirstBytes(file, 16).rfind("SQLite format 3", 0), 0u);
}

}  // namespace
}  // namespace tavrel::core::storage

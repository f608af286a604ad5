// The data folder and the database's files are their user's alone: another user's folder or file, or one that
// others can change, is refused before anything is opened or made; a link is never followed; a new handle
// leaves the locks of the open ones in place; the folders made for the data are 0700 whatever the umask.
#include "core/storage/database/owned_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "core/common/errors.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/database/database_files.h"
#include "core/storage/failure_texts.h"
#include "core/storage/repository_provider.h"
#include "storage_test_support.h"
#include "support/fake_key_store.h"

namespace tavrel::core::storage {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 54321;

class Umask {
public:
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t before_;
};

unsigned Mode(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// This process's locks on the file, as the system lists them for each of its handles on it. (Not from
// /proc/locks: the system-wide list is read a page at a time, and while other processes take and drop locks
// a line moves between two pages, read twice or not at all.)
int LocksOn(const fs::path& file) {
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0) return -1;
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0 || st.st_dev != target.st_dev || st.st_ino != target.st_ino)
            continue;
        std::ifstream in(fs::path("/proc/self/fdinfo") / entry.path().filename());
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("lock:") && line.find("POSIX") != std::string::npos) ++count;
    }
    return count;
}

// Every entry of the folder with its mode and size, links as links.
std::map<std::string, std::string> Listing(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        found[e.path().filename().string()] =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " + std::to_string(st.st_size);
    }
    return found;
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Opens the database as the application does; the failure it gives.
std::exception_ptr OpenFailure(const fs::path& db) {
    tavrel::test::FakeKeyStore keys;
    FieldServiceRepositoryProvider provider(keys, db);
    try {
        provider.GetRepository();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// A second handle on the database, of another repository of this process, leaves the locks of the first one's
// kept handle on the file and on its index: a close of another handle on either would drop them all.
TEST(OwnedFiles, ANewHandleLeavesTheLocksOfTheOpenOnesInPlace) {
    tavrel::test::TempDir dir;
    const auto db = dir / "tavrel.db";
    SqliteRidedorudureRepository first(db, test::MakeKey(1), true);
    first.Initialize();
    first.Open()->Scalar("SELECT count(*) FROM sqlite_master");
    const int onFile = LocksOn(db);
    const int onIndex = LocksOn(db.string() + "-shm");
    ASSERT_GE(onFile, 1);
    ASSERT_GE(onIndex, 1);

    // The step that every new handle's open takes first, which closed a handle on the file.
    KeepDatabaseFilesPrivate(db);
    EXPECT_EQ(LocksOn(db), onFile);
    EXPECT_EQ(LocksOn(db.string() + "-shm"), onIndex);

    SqliteRidedorudureRepository second(db, test::MakeKey(1), true);
    second.Open()->Scalar("SELECT count(*) FROM sqlite_master");
    EXPECT_EQ(LocksOn(db), onFile);
    EXPECT_EQ(LocksOn(db.string() + "-shm"), onIndex);
    // The first handle still reads and writes beside the second.
    first.Open()->ExecuteScript("CREATE TABLE Kept (v INTEGER); INSERT INTO Kept VALUES (1);");
    EXPECT_EQ(second.Open()->Scalar("SELECT count(*) FROM Kept").AsInteger(), 1);
}

// A data folder or file that another user owns or others can change, or a link beside the database: the open
// is refused with a sentence that names it, and nothing is opened, made, changed or followed, so the user's
// file that a link points to keeps its bytes and its mode.
TEST(OwnedFiles, AFolderOrFileOfAnotherUserOrOpenToOthersIsRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* what;
        bool needsRoot;  // to give a file to another user
        std::function<void(const fs::path& data, const fs::path& db, const fs::path& mine)> plant;
        std::function<fs::path(const fs::path& data, const fs::path& db)> named;
    };
    auto side = [](const fs::path& db, const char* suffix) { return fs::path(db.string() + suffix); };
    const Case cases[] = {
        {"another user's data folder with its index linked to the user's file", true,
         [&](const fs::path& data, const fs::path& db, const fs::path& mine) {
             fs::create_symlink(mine, side(db, "-shm"));
             ASSERT_EQ(::chown(data.c_str(), kOtherUser, kOtherUser), 0);
         },
         [](const fs::path& data, const fs::path&) { return data; }},
        {"another user's database file", true,
         [](const fs::path&, const fs::path& db, const fs::path&) {
             Write(db, "theirs");
             ASSERT_EQ(::chown(db.c_str(), kOtherUser, kOtherUser), 0);
         },
         [](const fs::path&, const fs::path& db) { return db; }},
        {"another user's log", true,
         [&](const fs::path&, const fs::path& db, const fs::path&) {
             Write(side(db, "-wal"), "");
             ASSERT_EQ(::chown(side(db, "-wal").c_str(), kOtherUser, kOtherUser), 0);
         },
         [&](const fs::path&, const fs::path& db) { return side(db, "-wal"); }},
        {"another user's lock file", true,
         [](const fs::path&, const fs::path& db, const fs::path&) {
             Write(LockFileName(db), "");
             ASSERT_EQ(::chown(LockFileName(db).c_str(), kOtherUser, kOtherUser), 0);
         },
         [](const fs::path&, const fs::path& db) { return LockFileName(db); }},
        {"a data folder that others can change", false,
         [](const fs::path& data, const fs::path&, const fs::path&) { ::chmod(data.c_str(), 0777); },
         [](const fs::path& data, const fs::path&) { return data; }},
        {"a database file that others can change", false,
         [](const fs::path&, const fs::path& db, const fs::path&) {
             Write(db, "mine");
             ::chmod(db.c_str(), 0666);
         },
         [](const fs::path&, const fs::path& db) { return db; }},
        {"an index linked to the user's file", false,
         [&](const fs::path&, const fs::path& db, const fs::path& mine) {
             fs::create_symlink(mine, side(db, "-shm"));
         },
         [&](const fs::path&, const fs::path& db) { return side(db, "-shm"); }},
        {"a lock file linked to the user's file", false,
         [](const fs::path&, const fs::path& db, const fs::path& mine) {
             fs::create_symlink(mine, LockFileName(db));
         },
         [](const fs::path&, const fs::path& db) { return LockFileName(db); }},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            skipped = true;
            continue;
        }
        tavrel::test::TempDir dir;
        const auto data = dir / "data";
        ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
        const auto db = data / "tavrel.db";
        const auto mine = dir / "notes.txt";
        Write(mine, "the user's own notes");
        ::chmod(mine.c_str(), 0644);
        c.plant(data, db, mine);
        const auto before = Listing(data);
        const unsigned folderMode = Mode(data);

        const std::exception_ptr failure = OpenFailure(db);
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotYours) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.named(data, db).string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("then try again."), std::string::npos) << e.what();
            // Told whole, as it is: the text already says what to do.
            EXPECT_EQ(FailureText(e), e.what());
        }
        EXPECT_EQ(Listing(data), before);
        EXPECT_EQ(Mode(data), folderMode);
        EXPECT_EQ(Read(mine), "the user's own notes");
        EXPECT_EQ(Mode(mine), 0644u);
    }
    if (skipped) GTEST_SKIP() << "the cases of another user's files need root";
}

// A lock file that another user made and holds: the start is refused as not the user's at once, not kept
// waiting as if another Tavrel of the user had the database open.
TEST(OwnedFiles, ALockFileThatAnotherUserHoldsIsRefusedAsNotTheUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a process as another user";
    tavrel::test::TempDir dir;
    const auto db = dir / "tavrel.db";
    const int fd = ::open(LockFileName(db).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, kOtherUser, kOtherUser), 0);
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t other = ::fork();
    ASSERT_NE(other, -1);
    if (other == 0) {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) ::_exit(3);
        char c = 1;
        if (::write(held[1], &c, 1) != 1) ::_exit(4);
        ::pause();
        ::_exit(0);
    }
    ::close(fd);
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1) << "the other user's process did not take the lock";

    try {
        DataFolderLock::Take(db);
        ADD_FAILURE() << "the lock was taken";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::NotYours) << e.what();
        EXPECT_NE(std::string(e.what()).find(LockFileName(db).string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(db));
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ::close(held[0]);
    ::close(held[1]);
}

// Under a umask that lets everyone in, each folder made on the way to the data folder is 0700, the data
// folder is kept so, and the folders that were there before and a folder reached through a link keep theirs.
TEST(OwnedFiles, EveryFolderMadeForTheDataIsTheUsersAloneWhateverTheUmask) {
    Umask open(0);
    tavrel::test::TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const auto data = dir / "home" / ".local" / "share" / "Tavrel";
    MakePrivateFolder(data);
    EXPECT_EQ(Mode(dir.Path()), 0755u);
    for (const auto& made : {dir / "home", dir / "home" / ".local", dir / "home" / ".local" / "share", data})
        EXPECT_EQ(Mode(made), 0700u) << made;

    ::chmod(data.c_str(), 0777);  // as an earlier start under this umask left it
    MakePrivateFolder(data);
    EXPECT_EQ(Mode(data), 0700u);

    const auto elsewhere = dir / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    fs::create_symlink(elsewhere, dir / "linked");
    MakePrivateFolder(dir / "linked");
    EXPECT_EQ(Mode(elsewhere), 0755u);
}

}  // namespace
}  // namespace tavrel::core::storage

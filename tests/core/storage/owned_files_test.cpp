// The data folder and the database's files are their user's alone: another user's folder or file, or one that
// others can change, is refused before anything is opened or made; a link is never followed; a new handle
// leaves the locks of the open ones in place; the folders made for the data are 0700 whatever the umask.
#include "core/storage/database/owned_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <sched.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/database/database_files.h"
#include "core/storage/failure_texts.h"
#include "core/storage/repository_provider.h"
#include "storage_test_support.h"
#include "support/access_list.h"
#include "support/fake_key_store.h"
#include "support/immutable_file.h"

namespace tavrel::core::storage {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 54321;
constexpr uid_t kThirdUser = 54322;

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

// Opens the database as the application does, with the keys of `keys` or a keyring of its own; the failure
// it gives.
std::exception_ptr OpenFailure(const fs::path& db, tavrel::test::FakeKeyStore* keys = nullptr) {
    tavrel::test::FakeKeyStore own;
    FieldServiceRepositoryProvider provider(keys ? *keys : own, db);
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
        {"a data folder whose access list lets another user write", false,
         [](const fs::path& data, const fs::path&, const fs::path&) {
             ASSERT_TRUE(tavrel::test::SetAccessList(data, "u::rwx,u:54321:rwx,g::---,m::rwx,o::---"));
         },
         [](const fs::path& data, const fs::path&) { return data; }},
        {"a data folder whose default list lets another user change what is made in it", false,
         [](const fs::path& data, const fs::path&, const fs::path&) {
             ASSERT_TRUE(tavrel::test::SetAccessList(data, "u::rwx,u:54321:rwx,g::---,m::rwx,o::---", true));
         },
         [](const fs::path& data, const fs::path&) { return data; }},
        {"a database file whose access list lets another group write", false,
         [](const fs::path&, const fs::path& db, const fs::path&) {
             Write(db, "mine");
             ::chmod(db.c_str(), 0600);
             ASSERT_TRUE(tavrel::test::SetAccessList(db, "u::rw-,g::---,g:54321:rw-,m::rw-,o::---"));
         },
         [](const fs::path&, const fs::path& db) { return db; }},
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

// A database file with a second name (a hard link from another folder) is refused by either name before
// anything is written, naming the file; neither folder nor file changes, and once one name is left it opens.
TEST(OwnedFiles, ADatabaseFileWithASecondNameIsRefusedByEitherName) {
    tavrel::test::TempDir dir;
    const auto data = dir / "data";
    const auto other = dir / "other";
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    const auto db = data / "tavrel.db";
    tavrel::test::FakeKeyStore keys;
    ASSERT_FALSE(OpenFailure(db, &keys));
    const auto linked = other / "tavrel.db";
    fs::create_hard_link(db, linked);
    const auto dataBefore = Listing(data);
    const auto otherBefore = Listing(other);
    const std::string bytes = Read(db);

    for (const fs::path& name : {db, linked}) {
        SCOPED_TRACE(name.string());
        const std::exception_ptr failure = OpenFailure(name, &keys);
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::NotYours) << e.what();
            EXPECT_NE(std::string(e.what()).find(name.string() + " has a second name"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("Keep one name"), std::string::npos) << e.what();
        }
        EXPECT_EQ(Listing(data), dataBefore);
        EXPECT_EQ(Listing(other), otherBefore);
        EXPECT_EQ(Read(db), bytes);
    }
    fs::remove(linked);
    EXPECT_FALSE(OpenFailure(db, &keys));
}

// What a start as another user gave: 0 opened, 1 refused as not the user's (its text in `text`), 2 another
// failure, 3 the child could not become that user.
struct StartAs {
    int outcome = -1;
    std::string text;
};

// The start's steps (the data folder made, then the database opened) in a child process that runs as `uid`
// with `passwd` and `group` as the system's lists of users and groups when given; or, with `become`, as that
// makes it (false: it could not).
StartAs StartAsUser(uid_t uid, const fs::path& db, const std::string& passwd = {}, const std::string& group = {},
                    const fs::path& lists = {}, const std::function<bool()>& become = {}) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (!passwd.empty()) {
            Write(lists / "passwd", passwd);
            Write(lists / "group", group);
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount((lists / "passwd").c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
                ::mount((lists / "group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(3);
        }
        if (become ? !become() : ::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        int outcome = 2;
        std::string text;
        MakePrivateFolder(db.parent_path());
        try {
            if (const std::exception_ptr failure = OpenFailure(db)) std::rethrow_exception(failure);
            outcome = 0;
        } catch (const DatabaseError& e) {
            text = e.what();
            if (e.Kind == DatabaseFailure::NotYours) outcome = 1;
        } catch (const std::exception& e) {
            text = e.what();
        }
        if (::write(pipe[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(outcome);
    }
    ::close(pipe[1]);
    StartAs result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) result.text.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.outcome = WEXITSTATUS(status);
    return result;
}

// Every folder from the root down to the data folder is the user's or root's and writable by no one else
// unless it is sticky: for a user who is not root, each folder on the way in turn given to another user, or
// open to others' writes, is refused with a sentence naming it and the change that mends it (for another
// user's, how to see its owner: never the advice to take it over), and nothing is made; a folder reached through a link, or where a linked database file points, is held to the same rule. A
// desktop's folders (root's above, the user's own 0755 home) open, as does a sticky folder open to all and a
// folder the user's own group may write.
TEST(OwnedFiles, EveryFolderOnTheWayToTheDataIsTheUsersOrRootsAndClosedToOthers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start as a user who is not root";
    const uid_t user = kOtherUser;
    const std::string users = "tavuser:x:54321:54321::/nonexistent:/bin/sh\n";
    const std::string privateGroup = "tavuser:x:54321:\n";
    struct Case {
        const char* what;
        // The folder that the text names, relative to the test's folder; empty when the start opens.
        const char* named;
        const char* change;
        std::function<void(const fs::path& top, const fs::path& home)> plant;
        std::string passwd = {};
        std::string group = {};
    };
    auto own = [](const fs::path& p, uid_t uid) { ASSERT_EQ(::chown(p.c_str(), uid, uid), 0); };
    const Case cases[] = {
        {"the user's own 0755 home", "", "", [](const fs::path&, const fs::path&) {}},
        {"a home open to all but sticky", "", "",
         [](const fs::path&, const fs::path& home) { ::chmod(home.c_str(), 01777); }},
        {"a home of root's", "", "", [&](const fs::path&, const fs::path& home) { own(home, 0); }},
        {"a home open to all", "top/home", "chmod go-w",
         [](const fs::path&, const fs::path& home) { ::chmod(home.c_str(), 0777); }},
        {"a home of another user", "top/home", "ls -ld",
         [&](const fs::path&, const fs::path& home) { own(home, kThirdUser); }},
        {"a folder above the home of another user", "top", "ls -ld",
         [&](const fs::path& top, const fs::path&) { own(top, kThirdUser); }},
        {"a folder above the home of root's open to others", "top", "sudo chmod go-w",
         [](const fs::path& top, const fs::path&) { ::chmod(top.c_str(), 0757); }},
        {"~/.local of another user", "top/home/.local", "ls -ld",
         [&](const fs::path&, const fs::path& home) { own(home / ".local", kThirdUser); }},
        {"~/.local/share writable by another user's group", "top/home/.local/share", "chmod go-w",
         [](const fs::path&, const fs::path& home) {
             ASSERT_EQ(::chown((home / ".local/share").c_str(), kOtherUser, kThirdUser), 0);
             ::chmod((home / ".local/share").c_str(), 0770);
         }},
        {"~/.local/share writable by the user's own group", "", "",
         [](const fs::path&, const fs::path& home) { ::chmod((home / ".local/share").c_str(), 0770); }, users,
         privateGroup},
        {"~/.local/share writable by a group of the user's name that is another user's primary group",
         "top/home/.local/share", "chmod go-w",
         [](const fs::path&, const fs::path& home) { ::chmod((home / ".local/share").c_str(), 0770); },
         users + "tavother:x:54322:54321::/nonexistent:/bin/sh\n", privateGroup},
        {"~/.local/share a link into a folder open to all", "top/open", "sudo chmod go-w",
         [](const fs::path& top, const fs::path& home) {
             ASSERT_EQ(::mkdir((top / "open").c_str(), 0777), 0);
             ::chmod((top / "open").c_str(), 0777);
             fs::rename(home / ".local/share", top / "open/share");
             fs::create_directory_symlink("../../open/share", home / ".local/share");
         }},
        // Where the link points is the data folder: its log and index are made there.
        {"a database file linked into a folder open to all", "top/open", "chmod go-w",
         [&](const fs::path& top, const fs::path& home) {
             ASSERT_EQ(::mkdir((top / "open").c_str(), 0777), 0);
             ::chmod((top / "open").c_str(), 0777);
             own(top / "open", kOtherUser);
             const auto data = home / ".local/share/Tavrel";
             ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
             own(data, kOtherUser);
             Write(top / "open/tavrel.db", "");
             own(top / "open/tavrel.db", kOtherUser);
             fs::create_symlink(top / "open/tavrel.db", data / "tavrel.db");
         }},
        {"a database file linked into a folder above that is open to all", "top/open", "sudo chmod go-w",
         [&](const fs::path& top, const fs::path& home) {
             ASSERT_EQ(::mkdir((top / "open").c_str(), 0777), 0);
             ::chmod((top / "open").c_str(), 0777);
             ASSERT_EQ(::mkdir((top / "open/data").c_str(), 0700), 0);
             own(top / "open/data", kOtherUser);
             const auto data = home / ".local/share/Tavrel";
             ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
             own(data, kOtherUser);
             fs::create_symlink(top / "open/data/tavrel.db", data / "tavrel.db");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrel::test::TempDir dir;
        ::chmod(dir.Path().c_str(), 0755);
        const auto top = dir / "top";
        const auto home = top / "home";
        for (const auto& folder : {top, home, home / ".local", home / ".local/share"})
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ::chmod(top.c_str(), 0755);
        for (const auto& folder : {home, home / ".local", home / ".local/share"}) own(folder, user);
        const auto lists = dir / "lists";
        ASSERT_EQ(::mkdir(lists.c_str(), 0755), 0);
        c.plant(top, home);
        const auto db = home / ".local/share/Tavrel/tavrel.db";
        std::map<std::string, std::map<std::string, std::string>> before;
        for (const auto& e : fs::recursive_directory_iterator(top))
            if (e.is_directory()) before[e.path().string()] = Listing(e.path());

        const StartAs start = StartAsUser(user, db, c.passwd, c.group, lists);
        if (!*c.named) {
            EXPECT_EQ(start.outcome, 0) << start.text;
            EXPECT_TRUE(fs::exists(db));
            continue;
        }
        ASSERT_EQ(start.outcome, 1) << start.text;
        const std::string named = (dir.Path() / c.named).string();
        EXPECT_NE(start.text.find("folder " + named), std::string::npos) << start.text;
        EXPECT_NE(start.text.find(std::string(c.change) + " " + named), std::string::npos) << start.text;
        EXPECT_EQ(start.text.find("chown"), std::string::npos) << "never the advice to take it over";
        std::map<std::string, std::map<std::string, std::string>> after;
        for (const auto& e : fs::recursive_directory_iterator(top))
            if (e.is_directory()) after[e.path().string()] = Listing(e.path());
        EXPECT_EQ(after, before);
    }
}

// An access list counts as the mode bits do, at each place, for a user who is not root: an entry that lets
// another user or group write a folder on the way (through the list's mask) refuses the start with a sentence
// naming the folder and the entry to remove; the data folder is narrowed as its mode bits are (the mask cut,
// the default list it would hand down removed) and opens; the database file is refused. A mask that takes
// the write away, a default list alone (it gives nothing on the folder itself; the data folder made below it
// is not left to inherit it) and no list open. A default list on the home that a folder made later by another
// program inherited refuses at that folder.
TEST(OwnedFiles, AnAccessListThatLetsAnotherWriteCountsAsTheModeBitsDoAtEachPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start as a user who is not root";
    const uid_t user = kOtherUser;
    const std::string users =
        "tavuser:x:54321:54321::/nonexistent:/bin/sh\ntavother:x:54322:54322::/nonexistent:/bin/sh\n";
    const std::string groups = "tavuser:x:54321:\ntavother:x:54322:\n";
    struct List {
        const char* what;
        const char* text;
        bool defaults;
        const char* entry;  // what the refusal names, empty when it lets no other write
    };
    const List cases[] = {
        {"a named user with write", "u::rwx,u:54322:rwx,g::r-x,m::rwx,o::r-x", false, "u:tavother"},
        {"a named group with write", "u::rwx,g::r-x,g:54322:rwx,m::rwx,o::r-x", false, "g:tavother"},
        {"a mask that takes the write away", "u::rwx,u:54322:rwx,g:54322:rwx,g::r-x,m::r-x,o::r-x", false,
         ""},
        {"a default list alone", "u::rwx,u:54322:rwx,g::r-x,m::rwx,o::r-x", true, ""},
        {"no list", "", false, ""},
    };
    enum class Place { OnTheWay, DataFolder, DatabaseFile };
    struct Where {
        const char* what;
        const char* path;  // relative to the test's folder
        Place place;
    };
    const Where places[] = {
        {"the home", "top/home", Place::OnTheWay},
        {"~/.local/share", "top/home/.local/share", Place::OnTheWay},
        {"the data folder", "top/home/.local/share/Tavrel", Place::DataFolder},
        {"the database file", "top/home/.local/share/Tavrel/tavrel.db", Place::DatabaseFile},
    };
    auto own = [](const fs::path& p, uid_t uid) { ASSERT_EQ(::chown(p.c_str(), uid, uid), 0); };
    for (const Where& where : places)
        for (const List& list : cases) {
            if (where.place == Place::DatabaseFile && list.defaults) continue;  // a folder's only
            SCOPED_TRACE(std::string(list.what) + " on " + where.what);
            tavrel::test::TempDir dir;
            ::chmod(dir.Path().c_str(), 0755);
            const auto top = dir / "top";
            const auto home = top / "home";
            const auto data = home / ".local/share/Tavrel";
            for (const auto& folder : {top, home, home / ".local", home / ".local/share"})
                ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            ::chmod(top.c_str(), 0755);
            for (const auto& folder : {home, home / ".local", home / ".local/share"}) own(folder, user);
            if (where.place != Place::OnTheWay) {
                ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
                own(data, user);
            }
            const auto db = data / "tavrel.db";
            if (where.place == Place::DatabaseFile) {
                Write(db, "");
                own(db, user);
                ::chmod(db.c_str(), 0600);
            }
            const auto placed = dir / where.path;
            if (*list.text) {
                ASSERT_TRUE(tavrel::test::SetAccessList(placed, list.text, list.defaults));
            }
            const auto lists = dir / "lists";
            ASSERT_EQ(::mkdir(lists.c_str(), 0755), 0);
            std::map<std::string, std::map<std::string, std::string>> before;
            for (const auto& e : fs::recursive_directory_iterator(top))
                if (e.is_directory()) before[e.path().string()] = Listing(e.path());

            const StartAs start = StartAsUser(user, db, users, groups, lists);
            if (!*list.entry || where.place == Place::DataFolder) {
                // A database file made by hand has no key in this keyring: it gets past the owner checks.
                if (where.place == Place::DatabaseFile)
                    EXPECT_EQ(start.outcome, 2) << start.text;
                else
                    EXPECT_EQ(start.outcome, 0) << start.text;
                // What is kept is closed to the other user: the data folder's mask cut, its default list
                // gone.
                EXPECT_EQ(Mode(data), 0700u);
                EXPECT_EQ(tavrel::test::AccessList(data, true), "");
                continue;
            }
            ASSERT_EQ(start.outcome, 1) << start.text;
            EXPECT_NE(start.text.find(placed.string()), std::string::npos) << start.text;
            if (where.place == Place::OnTheWay) {
                EXPECT_NE(start.text.find(fmt::format("setfacl -x {} {}", list.entry, placed.string())),
                          std::string::npos)
                    << start.text;
            }
            std::map<std::string, std::map<std::string, std::string>> after;
            for (const auto& e : fs::recursive_directory_iterator(top))
                if (e.is_directory()) after[e.path().string()] = Listing(e.path());
            EXPECT_EQ(after, before);
        }

    SCOPED_TRACE("a default list on the home, inherited by ~/.local/share made later by another program");
    tavrel::test::TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const auto home = dir / "home";
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    own(home, user);
    ASSERT_TRUE(tavrel::test::SetAccessList(home, "u::rwx,u:54322:rwx,g::r-x,m::rwx,o::r-x", true));
    for (const auto& folder : {home / ".local", home / ".local/share"}) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);  // as programs make their folders, the umask not applied
        own(folder, user);
    }
    const auto lists = dir / "lists";
    ASSERT_EQ(::mkdir(lists.c_str(), 0755), 0);
    const StartAs start = StartAsUser(user, home / ".local/share/Tavrel/tavrel.db", users, groups, lists);
    ASSERT_EQ(start.outcome, 1) << start.text;
    EXPECT_NE(start.text.find("folder " + (home / ".local").string() +
                              " on the way to the database (its access list lets u:tavother write it)"),
              std::string::npos)
        << start.text;
    EXPECT_FALSE(fs::exists(home / ".local/share/Tavrel"));
}

// A link met on the way in a folder that others can write (a sticky one open to all) is followed only when it
// is the user's or root's, as the system's link protection asks: another user's is refused, naming it, and
// nothing is made where it points. Another user's link in a folder only the user can write is followed.
TEST(OwnedFiles, ALinkInAFolderOthersCanWriteIsFollowedOnlyWhenItIsTheUsersOrRoots) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start as a user who is not root";
    const uid_t user = kOtherUser;
    struct Case {
        const char* what;
        uid_t owner;
        bool sticky;  // the link in a sticky folder open to all, or in the user's own
        bool refused;
    };
    const Case cases[] = {
        {"the user's own link in a sticky folder", kOtherUser, true, false},
        {"root's link in a sticky folder", 0, true, false},
        {"another user's link in a sticky folder", kThirdUser, true, true},
        {"another user's link in the user's own folder", kThirdUser, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrel::test::TempDir dir;
        ::chmod(dir.Path().c_str(), 0755);
        const auto shared = dir / "shared";
        ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
        if (c.sticky)
            ::chmod(shared.c_str(), 01777);
        else
            ASSERT_EQ(::chown(shared.c_str(), user, user), 0);
        const auto home = dir / "home";
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(::chown(home.c_str(), user, user), 0);
        const auto link = shared / "data";
        fs::create_directory_symlink(home, link);
        ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);

        const StartAs start = StartAsUser(user, link / "Tavrel" / "tavrel.db");
        if (!c.refused) {
            EXPECT_EQ(start.outcome, 0) << start.text;
            EXPECT_TRUE(fs::exists(home / "Tavrel" / "tavrel.db"));
            continue;
        }
        ASSERT_EQ(start.outcome, 1) << start.text;
        EXPECT_NE(start.text.find("The link " + link.string() +
                                  " on the way to the database belongs to another user"),
                  std::string::npos)
            << start.text;
        EXPECT_TRUE(fs::is_empty(home));
    }
}

// Inside a user namespace every owner it does not map reads as one uid, the process's own too where it maps
// no one: such an owner counts as another user's, so the walk refuses at the first folder of one (here `/`,
// root's outside) instead of following another user's link in a sticky folder to the user's home. The
// sentence names the folder and why it cannot be trusted, and never advises taking it over.
TEST(OwnedFiles, InAUserNamespaceAnOwnerItCannotNameCountsAsAnotherUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start as a user who is not root";
    const uid_t user = kOtherUser;
    auto put = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return written;
    };
    struct Case {
        const char* what;
        std::function<bool()> enter;
    };
    const Case cases[] = {
        {"a namespace that maps no one", [] { return ::unshare(CLONE_NEWUSER) == 0; }},
        {"a namespace that maps only the user, as its root",
         [&] {
             const std::string map = fmt::format("0 {} 1", user);
             // Dumpable again, so that its own maps are its to write.
             return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0 &&
                    ::prctl(PR_SET_DUMPABLE, 1) == 0 && ::unshare(CLONE_NEWUSER) == 0 && put("/proc/self/setgroups", "deny") &&
                    put("/proc/self/uid_map", map) && put("/proc/self/gid_map", map);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrel::test::TempDir dir;
        ::chmod(dir.Path().c_str(), 0755);
        const auto shared = dir / "shared";
        ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
        ::chmod(shared.c_str(), 01777);
        const auto home = dir / "home";
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(::chown(home.c_str(), user, user), 0);
        const auto link = shared / "data";
        fs::create_directory_symlink(home, link);
        ASSERT_EQ(::lchown(link.c_str(), kThirdUser, kThirdUser), 0);

        const StartAs start = StartAsUser(user, link / "Tavrel" / "tavrel.db", {}, {}, {}, c.enter);
        if (start.outcome == 3) GTEST_SKIP() << "no user namespace can be made here";
        ASSERT_EQ(start.outcome, 1) << start.text;
        EXPECT_NE(start.text.find("The folder / on the way to the database has an owner that Tavrel cannot name"),
                  std::string::npos)
            << start.text;
        EXPECT_EQ(start.text.find("chown"), std::string::npos) << start.text;
        EXPECT_TRUE(fs::is_empty(home));
    }
}

// The attack run's swap: another user who can write the home (by its mode bits, or by its access list)
// swaps ~/.local/share for a folder of their own, with the index planted as a link to a file of the user's,
// over and over while the user starts. Every start is refused naming the home; nothing is made in either
// folder and the user's file keeps its bytes.
TEST(OwnedFiles, ASwapOfAFolderAboveTheDataFindsNothingToWin) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a process as another user";
    for (const bool byList : {false, true}) {
        SCOPED_TRACE(byList ? "the home's access list lets the other user write" : "the home open to all");
        tavrel::test::TempDir dir;
        ::chmod(dir.Path().c_str(), 0755);
        const auto home = dir / "home";
        ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
        if (byList) {
            ASSERT_TRUE(tavrel::test::SetAccessList(home, "u::rwx,u:54321:rwx,g::r-x,m::rwx,o::r-x"));
        } else {
            ::chmod(home.c_str(), 0777);  // as another program left it
        }
        const auto mine = home / ".local";
        const auto theirs = home / ".theirs";
        for (const auto& root : {mine, theirs})
            for (const auto& folder : {root, root / "share", root / "share/Tavrel"})
                ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const auto notes = dir / "notes.txt";
        Write(notes, "the user's own notes");
        fs::create_symlink(notes, theirs / "share/Tavrel/tavrel.db-shm");
        for (const auto& e : fs::recursive_directory_iterator(theirs))
            ASSERT_EQ(::lchown(e.path().c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        const auto db = mine / "share/Tavrel/tavrel.db";
        const auto mineBefore = Listing(mine / "share/Tavrel");
        const auto theirsBefore = Listing(theirs / "share/Tavrel");

        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t swapper = ::fork();
        ASSERT_NE(swapper, -1);
        if (swapper == 0) {
            if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
            const auto held = home / ".held";
            char c = 1;
            if (::write(started[1], &c, 1) != 1) ::_exit(3);
            for (;;) {
                ::rename((mine / "share").c_str(), (held).c_str());
                ::rename((theirs / "share").c_str(), (mine / "share").c_str());
                ::rename((mine / "share").c_str(), (theirs / "share").c_str());
                ::rename(held.c_str(), (mine / "share").c_str());
            }
        }
        char c = 0;
        ASSERT_EQ(::read(started[0], &c, 1), 1) << "the other user's process did not start";
        int refused = 0;
        for (int start = 0; start < 300; ++start) {
            MakePrivateFolder(db.parent_path());
            try {
                if (const std::exception_ptr failure = OpenFailure(db)) std::rethrow_exception(failure);
            } catch (const DatabaseError& e) {
                if (e.Kind == DatabaseFailure::NotYours &&
                    std::string(e.what()).find("folder " + home.string() + " on the way") !=
                        std::string::npos)
                    ++refused;
            }
        }
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
        ::close(started[0]);
        ::close(started[1]);
        EXPECT_EQ(refused, 300);
        // Put back as it was before the swapper ended, wherever it stopped.
        if (fs::exists(home / ".held")) {
            if (!fs::exists(theirs / "share")) fs::rename(mine / "share", theirs / "share");
            fs::rename(home / ".held", mine / "share");
        }
        if (!fs::exists(theirs / "share")) fs::rename(mine / "share", theirs / "share");
        EXPECT_EQ(Listing(mine / "share/Tavrel"), mineBefore);
        EXPECT_EQ(Listing(theirs / "share/Tavrel"), theirsBefore);
        EXPECT_EQ(Read(notes), "the user's own notes");
    }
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

// A database file left open to others that cannot be narrowed (here one that no one may change, root
// included) stops the open with the system's refusal and the file as it was, not an open that goes on with
// the file at its mode; once it can be narrowed, the next open does so and finds what the database held.
TEST(OwnedFiles, AFileThatCannotBeNarrowedStopsTheOpenAndTheNextOpenFindsItWhole) {
    tavrel::test::TempDir dir;
    const auto db = dir / "tavrel.db";
    tavrel::test::FakeKeyStore keys;
    entities::Person kept;
    kept.Id = Guid::Parse("aaaaaaaa-0000-4000-8000-000000000001");
    kept.DisplayName = kept.FullName = "Kept";
    {
        FieldServiceRepositoryProvider provider(keys, db);
        provider.GetRepository()->People().SavePerson(kept);
    }
    SqliteRidedorudureRepository::ClearAllPools();
    ASSERT_EQ(::chmod(db.c_str(), 0644), 0);
    const std::string before = Read(db);
    {
        tavrel::test::ImmutableFile fixed(db);
        if (!fixed.Held()) GTEST_SKIP() << "this file system keeps no file from its owner";
        FieldServiceRepositoryProvider provider(keys, db);
        try {
            provider.GetRepository();
            ADD_FAILURE() << "opened with the file at its mode";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.Kind, DatabaseFailure::ReadOnly) << e.what();
            EXPECT_NE(std::string(e.what()).find(db.string()), std::string::npos) << e.what();
        }
        SqliteRidedorudureRepository::ClearAllPools();
    }
    EXPECT_EQ(Mode(db), 0644u);
    EXPECT_TRUE(Read(db) == before) << "the file changed";
    FieldServiceRepositoryProvider provider(keys, db);
    const auto people = provider.GetRepository()->People().GetAllPeople();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(*people[0].DisplayName, "Kept");
    EXPECT_EQ(Mode(db), 0600u);
}

// A folder of the user's own copies (the PDFs of a print) goes with what it holds, through handles: a link in
// it goes as a link, never what it points at; another user's entry stays with the folders that hold it; a
// link at the folder's name, or a folder others can change, is left whole.
TEST(OwnedFiles, AFolderGoesOnlyAsFarAsItIsTheUsersAndNoLinkInItIsFollowed) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& outside)> plant;
        std::vector<std::string> left;  // what is left under the test's folder, beside `outside` and its file
    };
    auto file = [](const fs::path& path) { std::ofstream(path) << "data"; };
    const Case cases[] = {
        {"the user's files, folders and links",
         [&](const fs::path& folder, const fs::path& outside) {
             file(folder / "a.pdf");
             fs::create_directory(folder / "1");
             file(folder / "1" / "b.pdf");
             fs::create_directory_symlink(outside, folder / "1" / "out");
             fs::create_symlink(outside / "keep.txt", folder / "keep.txt");
         },
         {}},
        {"another user's file in a folder of it",
         [&](const fs::path& folder, const fs::path&) {
             file(folder / "a.pdf");
             fs::create_directory(folder / "2");
             file(folder / "2" / "theirs.pdf");
             ASSERT_EQ(::chown((folder / "2" / "theirs.pdf").c_str(), kThirdUser, kThirdUser), 0);
         },
         {"print", "print/2", "print/2/theirs.pdf"}},
        {"a link at the folder's name",
         [&](const fs::path& folder, const fs::path& outside) {
             fs::remove(folder);
             fs::create_directory_symlink(outside, folder);
         },
         {"print"}},
        {"a folder that others can change",
         [&](const fs::path& folder, const fs::path&) {
             file(folder / "a.pdf");
             ::chmod(folder.c_str(), 0777);
         },
         {"print", "print/a.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrel::test::TempDir dir;
        const auto folder = dir / "print";
        const auto outside = dir / "outside";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
        file(outside / "keep.txt");
        if (::geteuid() != 0 && std::string_view(c.what) == "another user's file in a folder of it") continue;
        c.plant(folder, outside);

        RemoveUsersFolder(folder);

        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            if (!e.path().string().starts_with(outside.string()))
                left.push_back(e.path().lexically_relative(dir.Path()).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        std::ifstream kept(outside / "keep.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "data");
    }
}

}  // namespace
}  // namespace tavrel::core::storage

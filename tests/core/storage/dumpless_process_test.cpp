// A process kept from dumps writes no core file when it crashes with a database open (its key in memory), and
// still narrows and judges its files through /proc/self/fd, whose entries are then root's, as a user who is
// not root.
#include "core/storage/keys/dumpless_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/repository.h"
#include "storage_test_support.h"
#include "support/access_list.h"
#include "support/temp_dir.h"

namespace tavrel::core::storage {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 54321;

struct Crash {
    bool signaled = false;
    bool dumped = false;  // as the system reports it
    bool coreFile = false;
};

// A child that opens a database in `dir` (its working folder, where a core file would go), reads it, and
// aborts; kept from dumps first when `kept`.
Crash CrashWithADatabaseOpen(const fs::path& dir, bool kept) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(3);
        const rlimit some{1 << 20, 1 << 20};  // enough for a core, whatever the test's own limit
        if (::setrlimit(RLIMIT_CORE, &some) != 0) ::_exit(3);
        if (kept && !KeepProcessFromDumps()) ::_exit(4);
        try {
            SqliteRidedorudureRepository repository(dir / "tavrel.db", test::MakeKey(7), true);
            repository.Initialize();
            repository.Open()->Scalar("SELECT count(*) FROM sqlite_master");
        } catch (...) {
            ::_exit(5);
        }
        ::signal(SIGABRT, SIG_DFL);
        ::raise(SIGABRT);
        ::_exit(6);
    }
    Crash crash;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return crash;
    crash.signaled = WIFSIGNALED(status);
    crash.dumped = crash.signaled && WCOREDUMP(status);
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("core")) crash.coreFile = true;
    return crash;
}

TEST(DumplessProcess, ACrashAfterOpeningADatabaseLeavesNoCore) {
    tavrel::test::TempDir unkept;
    const Crash control = CrashWithADatabaseOpen(unkept.Path(), false);
    ASSERT_TRUE(control.signaled);
    tavrel::test::TempDir kept;
    const Crash crash = CrashWithADatabaseOpen(kept.Path(), true);
    ASSERT_TRUE(crash.signaled);
    EXPECT_FALSE(crash.dumped);
    EXPECT_FALSE(crash.coreFile);
    if (!control.dumped) GTEST_SKIP() << "this system writes no core of a crash: nothing to keep from it";
}

// As a user who is not root, once kept from dumps: a file left 0664, and one whose access list lets another
// user write, are narrowed through their handles, and the list is read through the handle's entry (a file
// whose list's mask allows a write that no entry has is the user's alone).
TEST(DumplessProcess, TheNarrowingThroughTheProcessesOwnEntriesStillWorks) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as a user who is not root";
    tavrel::test::TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const auto folder = dir / "data";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
    const auto open = folder / "open";
    const auto listed = folder / "listed";
    const auto masked = folder / "masked";
    for (const auto& file : {open, listed, masked}) {
        std::ofstream(file) << "kept";
        ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    }
    ::chmod(open.c_str(), 0664);
    ASSERT_TRUE(tavrel::test::SetAccessList(listed, "u::rw-,u:54322:rw-,g::---,m::rw-,o::---"));
    // Its mode shows the mask's write, which no entry has: only a list that is read tells it is the user's.
    ASSERT_TRUE(tavrel::test::SetAccessList(masked, "u::rw-,u:54322:r--,g::r--,m::rw-,o::---"));

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(100);
        if (!KeepProcessFromDumps()) ::_exit(101);
        struct stat own {};
        // What makes it real: the process's own entries are root's now.
        if (::prctl(PR_GET_DUMPABLE) != 0 || ::stat("/proc/self/fd", &own) != 0 || own.st_uid != 0)
            ::_exit(102);
        int failed = 0;
        try {
            const FileHandle handle(::open(listed.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (OnlyTheUserMayChangeOpened(handle.Get(), false)) failed |= 1;  // the list was not read
            const FileHandle maskedHandle(::open(masked.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!OnlyTheUserMayChangeOpened(maskedHandle.Get(), false)) failed |= 8;
            KeepFileToItsOwner(open);
            KeepFileToItsOwner(listed);
            if (!OnlyTheUserMayChangeOpened(handle.Get(), false)) failed |= 2;
        } catch (...) {
            failed |= 4;
        }
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st {};
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(listed.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // the list's mask cut to nothing
}

}  // namespace
}  // namespace tavrel::core::storage

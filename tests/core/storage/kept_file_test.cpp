#include "core/storage/database/kept_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/common/errors.h"
#include "support/immutable_file.h"
#include "support/syscall_trap.h"
#include "support/temp_dir.h"

namespace tavrel::core::storage {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::exception_ptr Failure(DatabaseFailure kind) {
    return std::make_exception_ptr(DatabaseError("Cannot write the file: system words", 0, kind));
}

// What a failed save tells follows the step that failed: only a save whose new file took the name and whose
// folder's flush failed was saved; a name that holds another file after the rename is told so; any other
// failure is told not saved, with the file that is at the name unchanged (even one with the very bytes of
// the new file) or nothing there; then what failed, in the words of a folder the user chose.
TEST(KeptFile, AFailedSaveTellsWhatFailedAndWhatIsAtTheNameNow) {
    struct Case {
        const char* what;
        std::exception_ptr failure;
        enum { Earlier, Nothing, TheNewBytes } there;
        std::vector<std::string> told;
        bool saved = false;
    };
    const std::string unchanged = "The file that was already there is unchanged.";
    const Case cases[] = {
        {"a full disk over an earlier file",
         Failure(DatabaseFailure::Full),
         Case::Earlier,
         {"The backup could not be saved to ", unchanged, "The disk of that folder is full.",
          "Details: Cannot write the file: system words."}},
        {"a folder that cannot be written, no file there",
         Failure(DatabaseFailure::ReadOnly),
         Case::Nothing,
         {"The backup could not be saved to ", "Nothing was saved there.", "your user may not write"}},
        {"the folder's flush after the rename",
         Failure(DatabaseFailure::NotConfirmed),
         Case::TheNewBytes,
         {"The backup was saved to ", "the disk did not confirm the save", "Details: Cannot write the file"},
         true},
        {"the first step failed over a file of the same bytes",
         Failure(DatabaseFailure::Io),
         Case::TheNewBytes,
         {"The backup could not be saved to ", unchanged, "could not be written"}},
        {"another save of the user's to that name right after the rename",
         Failure(DatabaseFailure::Conflict),
         Case::TheNewBytes,
         {"The backup was saved to ", "another save to that same name", "now holds that other save"},
         true},
        {"another file at the name after the rename",
         Failure(DatabaseFailure::NotYours),
         Case::TheNewBytes,
         {"The backup could not be saved to ", "is not the one Tavrel wrote"}},
        {"a failure of no kind of its own",
         std::make_exception_ptr(Error("Something odd")),
         Case::Earlier,
         {"The backup could not be saved to ", ": Something odd. " + unchanged}},
        {"a stop",
         std::make_exception_ptr(OperationCanceledError()),
         Case::Nothing,
         {"The backup was not saved to ", "the save was canceled. Nothing was saved there."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto target = dir / "chosen.json";
        if (c.there == Case::Earlier) Write(target, "the earlier backup");
        if (c.there == Case::TheNewBytes) Write(target, "the new backup");

        const std::string text = KeptFileFailureText("The backup", c.failure, target);
        EXPECT_NE(text.find(target.string()), std::string::npos) << text;
        for (const std::string& part : c.told) EXPECT_NE(text.find(part), std::string::npos) << text;
        EXPECT_EQ(text.find("was saved to") != std::string::npos, c.saved) << text;
    }
}

// A real failure at the first step, over a file that holds the very bytes of the new one: told not saved.
TEST(KeptFile, AFolderWhereNoFileCanBeMadeIsToldNotSavedOverTheSameBytes) {
    test::TempDir dir;
    const auto folder = dir / "fixed";
    fs::create_directory(folder);
    const auto source = dir / "prepared.json";
    const auto target = folder / "chosen.json";
    Write(source, "the new backup");
    Write(target, "the new backup");
    test::ImmutableFile fixed(folder);
    if (!fixed.Held()) GTEST_SKIP() << "this file system keeps no folder from its owner";
    std::exception_ptr failure;
    try {
        CopyIntoKeptFile(source, target);
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    const std::string text = KeptFileFailureText("The backup", failure, target);
    EXPECT_NE(text.find("The backup could not be saved to "), std::string::npos) << text;
    EXPECT_NE(text.find("The file that was already there is unchanged."), std::string::npos) << text;
    EXPECT_EQ(text.find("was saved"), std::string::npos) << text;
}

// A real refusal of the system (an earlier file that may not be replaced, root included) leaves that file as
// it was and nothing beside it, and is told so.
TEST(KeptFile, AnEarlierFileThatMayNotBeReplacedStaysAndIsToldUnchanged) {
    test::TempDir dir;
    const auto source = dir / "prepared.json";
    const auto target = dir / "chosen.json";
    Write(source, "the new backup");
    Write(target, "the earlier backup");
    std::exception_ptr failure;
    {
        test::ImmutableFile fixed(target);
        if (!fixed.Held()) GTEST_SKIP() << "this file system keeps no file from its owner";
        try {
            CopyIntoKeptFile(source, target);
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(failure);
        const std::string text = KeptFileFailureText("The backup", failure, target);
        EXPECT_NE(text.find("The file that was already there is unchanged."), std::string::npos) << text;
        EXPECT_NE(text.find("your user may not write"), std::string::npos) << text;
    }
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier backup");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The two ways a save makes its new file: without a name until it is whole, or, where the file system makes
// no such file (vfat, exFAT, NFS, SMB, FUSE), under a hidden name of its own from the start.
struct Way {
    const char* name;
    bool unnamedRefused;
};
constexpr Way kWays[] = {{"files without a name", false}, {"no files without a name", true}};

// A plain file of the user's at `path`, held under a POSIX lock (a live program's) while the handle lives.
int PosixLocked(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? fd : -1;
}

// A save killed at any step leaves the earlier file as it was; where its new file already had a name, that
// hidden file is left, and the next save into that folder removes it, of that name or another, with every
// other leftover of a killed save there. What is not a killed save's stays: a live save's new file (also one
// not yet locked), another program's files of such a name (one it writes without a lock, one under a POSIX
// lock), a link, and (as root) another user's file.
TEST(KeptFile, TheNextSaveOfANameRemovesWhatAKilledSaveLeftAndNothingElse) {
    struct Step {
        const char* name;
        std::initializer_list<long> calls;
        bool leavesUnnamed;  // with files without a name
    };
    const Step steps[] = {{"the write", {SYS_write}, false},
                          {"the flush", {SYS_fsync, SYS_fdatasync}, false},
                          {"the rename", {SYS_rename, SYS_renameat, SYS_renameat2}, true}};
    const char* nextNames[] = {"chosen.pdf", "another.pdf"};
    const bool root = ::geteuid() == 0;
    for (const Way& way : kWays)
        for (const Step& step : steps)
            for (const char* next : nextNames) {
                SCOPED_TRACE(std::string(way.name) + ", " + step.name + ", then a save of " + next);
                test::UnnamedFilesRefusedInChildren refused(way.unnamedRefused);
                test::TempDir dir;
                const auto target = dir / "chosen.pdf";
                Write(target, "the earlier file");
                const auto end =
                    test::RunKilledAt(step.calls, [&] { ReplaceKeptFile(target, "the killed save"); });
                if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
                ASSERT_EQ(end, test::ChildEnd::KilledAtTheCall);
                const bool leaves = way.unnamedRefused || step.leavesUnnamed;
                auto names = Names(dir.Path());
                ASSERT_EQ(names.size(), leaves ? 2u : 1u);
                if (leaves) {
                    EXPECT_TRUE(names.front().starts_with(".chosen.pdf.") && names.front().ends_with(".part"))
                        << names.front();
                    EXPECT_TRUE(KeptFileLeftoverFor(names.front()) == std::string_view("chosen.pdf"));
                }
                EXPECT_EQ(Read(target), "the earlier file");
                // A killed save of another name, which goes as well.
                ASSERT_EQ(test::RunKilledAt({SYS_rename, SYS_renameat, SYS_renameat2},
                                            [&] { ReplaceKeptFile(dir / "other.pdf", "killed"); }),
                          test::ChildEnd::KilledAtTheCall);
                const auto before = Names(dir.Path());

                // What must stay.
                std::vector<std::string> stays = {".chosen.pdf.0123456789ab.part",
                                                  ".chosen.pdf.aaaaaaaaaaaa.part", ".chosen.pdf.123.part",
                                                  ".other.pdf.0123456789ab.part"};
                fs::create_symlink(target, dir / stays[1]);
                for (const auto& name : {stays[0], stays[2], stays[3]})
                    Write(dir / name, "another program's");
                const int posix = PosixLocked(dir / stays[3]);
                ASSERT_GE(posix, 0);
                if (root) {
                    const std::string strangers = ".chosen.pdf.bbbbbbbbbbbb.part";
                    Write(dir / strangers, "a stranger's");
                    ASSERT_EQ(::chown((dir / strangers).c_str(), 54321, 54321), 0);
                    stays.push_back(strangers);
                }
                // A live save whose new file has a name but no lock yet, and one stopped before its rename.
                std::vector<int> live;
                {
                    test::UnnamedFilesRefusedInChildren unlocked(true);
                    live.push_back(
                        test::StartStoppedAt({SYS_flock}, [&] { ReplaceKeptFile(target, "live"); }));
                }
                live.push_back(test::StartStoppedAt({SYS_rename, SYS_renameat, SYS_renameat2},
                                                    [&] { ReplaceKeptFile(target, "live"); }));
                for (const int child : live) ASSERT_GT(child, 0);
                for (const auto& name : Names(dir.Path()))
                    if (std::find(before.begin(), before.end(), name) == before.end() &&
                        std::find(stays.begin(), stays.end(), name) == stays.end())
                        stays.push_back(name);
                ASSERT_EQ(stays.size(), (root ? 5u : 4u) + 2u);

                ReplaceKeptFile(dir / next, "the next save");
                ::close(posix);
                for (const int child : live) {
                    ::kill(child, SIGKILL);
                    ::waitpid(child, nullptr, 0);
                }
                EXPECT_EQ(Read(dir / next), "the next save");
                stays.push_back("chosen.pdf");
                if (std::string(next) != "chosen.pdf") stays.push_back(next);
                std::sort(stays.begin(), stays.end());
                EXPECT_EQ(Names(dir.Path()), stays);
            }
}

// A save whose new name is taken by an entry it did not make (a link, a second name of a file, a file that a
// live save holds locked) fails, and leaves that entry and the file at the name as they were, with no hidden
// file of its own beside them.
TEST(KeptFile, AFailedNamingLeavesTheEntryAtThatNameAsItWas) {
    struct Case {
        const char* what;
        std::function<int(const fs::path& taken, const fs::path& dir)> plant;  // a handle to close, or -1
    };
    const Case cases[] = {
        {"a link",
         [](const fs::path& taken, const fs::path& dir) {
             Write(dir / "linked.txt", "the link's file");
             fs::create_symlink(dir / "linked.txt", taken);
             return -1;
         }},
        {"a second name of a file",
         [](const fs::path& taken, const fs::path& dir) {
             Write(dir / "first.txt", "a file of two names");
             fs::create_hard_link(dir / "first.txt", taken);
             return -1;
         }},
        {"a file a live save holds locked",
         [](const fs::path& taken, const fs::path&) {
             Write(taken, "a live save's");
             const int fd = ::open(taken.c_str(), O_RDONLY | O_CLOEXEC);
             return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? fd : -1;
         }},
    };
    for (const Way& way : kWays)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.what);
            test::TempDir dir;
            const auto target = dir / "state.json";
            const auto taken = dir / "state.json.new";
            Write(target, "the earlier state");
            const int held = c.plant(taken, dir.Path());
            const auto before = Names(dir.Path());
            const std::string was = fs::is_symlink(taken) ? fs::read_symlink(taken).string() : Read(taken);
            int code = -1;
            test::UnnamedFilesRefusedInChildren refused(way.unnamedRefused);
            const auto end = test::RunWithCallsAnswered(
                {}, nullptr,
                [&] {
                    try {
                        ReplaceKeptFile(target, "the new state", {}, taken);
                        return 1;
                    } catch (const DatabaseError&) {
                        return 0;
                    } catch (...) {
                        return 2;
                    }
                },
                code);
            if (held >= 0) ::close(held);
            if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
            ASSERT_EQ(end, test::ChildEnd::Ended);
            EXPECT_EQ(code, 0) << "1: told saved, 2: another failure";
            EXPECT_EQ(Names(dir.Path()), before);
            EXPECT_EQ(fs::is_symlink(taken) ? fs::read_symlink(taken).string() : Read(taken), was);
            EXPECT_EQ(Read(target), "the earlier state");
        }
}

// Two saves of one name thousands of times, by two processes of the user's or by two threads of one process
// that has no random bytes, either way of making the new file: every save either holds the name or is told
// that the other save replaced it, never a failure nor another user's file, and the name holds one whole file
// with nothing beside it.
TEST(KeptFile, TwoSavesOfOneNameNeverBreakEachOther) {
    // In memory where there is such a file system: saves that take no flush come fast, and meet often.
    const std::string tmp = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
    if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    test::TempDir dir;
    if (tmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", tmp.c_str(), 1);
    const auto target = dir / "state.json";
    constexpr int kSaves = 3000;
    auto contentOf = [](int saver, int save) {
        return fmt::format("{}:{}:{}", saver, save, std::string(4096, static_cast<char>('a' + saver)));
    };
    // 0: all well; 1: told another user's; 2: a failure (ENOENT, EEXIST); 4: another failure.
    auto saveMany = [&](int saver) {
        int outcome = 0, failed = 0;
        for (int save = 0; save < kSaves; ++save) try {
                ReplaceKeptFile(target, contentOf(saver, save));
            } catch (const DatabaseError& e) {
                if (e.Kind == DatabaseFailure::NotYours)
                    outcome |= 1;
                else if (e.Kind != DatabaseFailure::Conflict)
                    outcome |= 2;
                if (e.Kind != DatabaseFailure::Conflict) ++failed;
            } catch (...) {
                outcome |= 4;
                ++failed;
            }
        if (failed != 0) std::fprintf(stderr, "saver %d: %d of %d saves failed\n", saver, failed, kSaves);
        return outcome;
    };
    struct Case {
        const char* what;
        bool unnamedRefused;
        bool threads;  // two threads of one process without random bytes
    };
    const Case cases[] = {{"two processes, files without a name", false, false},
                          {"two processes, no files without a name", true, false},
                          {"two threads without random bytes, files without a name", false, true},
                          {"two threads without random bytes, no files without a name", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<pid_t> children;
        for (int saver = 0; saver < (c.threads ? 1 : 2); ++saver) {
            const pid_t child = ::fork();
            if (child == 0) {
                if (c.unnamedRefused && !test::RefuseUnnamedFilesHere()) ::_exit(100);
                if (!c.threads) ::_exit(saveMany(saver));
                if (!test::RefuseCallHere(SYS_getrandom, ENOSYS)) ::_exit(100);
                int outcomes[2] = {};
                std::thread other([&] { outcomes[1] = saveMany(1); });
                outcomes[0] = saveMany(0);
                other.join();
                ::_exit(outcomes[0] | outcomes[1]);
            }
            ASSERT_GT(child, 0);
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "no system call filter here";
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: told another user's, 2: failed, 4: another failure";
        }
        const std::string last = Read(target);
        EXPECT_TRUE(last == contentOf(0, kSaves - 1) || last == contentOf(1, kSaves - 1))
            << last.substr(0, 20);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"state.json"});
    }
}

std::string gOtherSave;  // the other save's new file
std::string gOtherTarget;
bool gOtherSaves = false;

// A full disk at the flush; with gOtherSaves, another save of that name replaces it first. In a signal
// handler: system calls only.
long FullAfterAnotherSave() {
    if (gOtherSaves) {
        const int fd = ::open(gOtherSave.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)!::write(fd, "the other save", 14);
            ::close(fd);
            (void)::rename(gOtherSave.c_str(), gOtherTarget.c_str());
        }
    }
    return -ENOSPC;
}

// A save that fails (a full disk at its flush) tells what is at the name truly: the earlier file unchanged
// when it is, and not so when another save replaced it meanwhile; either way the new file is made.
TEST(KeptFile, AFailedSaveTellsTheFileUnchangedOnlyWhenItIs) {
    const std::string unchanged = "The file that was already there is unchanged.";
    const std::string replaced = "replaced or changed it meanwhile; this save did not change it.";
    for (const Way& way : kWays)
        for (const bool otherSaves : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (otherSaves ? ", another save meanwhile" : ""));
            test::UnnamedFilesRefusedInChildren refused(way.unnamedRefused);
            test::TempDir dir;
            const auto target = dir / "chosen.json";
            Write(target, "the earlier backup");
            gOtherSave = (dir / "other.tmp").string();
            gOtherTarget = target.string();
            gOtherSaves = otherSaves;
            int code = -1;
            const auto end = test::RunWithCallsAnswered(
                {SYS_fsync, SYS_fdatasync}, FullAfterAnotherSave,
                [&] {
                    try {
                        ReplaceKeptFile(target, "the new backup");
                        return 1;
                    } catch (const DatabaseError& e) {
                        const std::string text =
                            KeptFileFailureText("The backup", std::current_exception(), target);
                        const bool told = text.find(otherSaves ? replaced : unchanged) != std::string::npos &&
                                          text.find(otherSaves ? unchanged : replaced) == std::string::npos &&
                                          text.find("The disk of that folder is full.") != std::string::npos;
                        return e.Kind == DatabaseFailure::Full && told ? 0 : 2;
                    } catch (...) {
                        return 3;
                    }
                },
                code);
            if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
            ASSERT_EQ(end, test::ChildEnd::Ended);
            EXPECT_EQ(code, 0) << "1: told saved, 2: told wrong, 3: another failure";
            EXPECT_EQ(Read(target), otherSaves ? "the other save" : "the earlier backup");
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"chosen.json"});
        }
}

std::string gSwapFolder;
std::string gSwapTarget;

// Another user's move between the new file's naming and its rename: theirs takes the hidden name, and so the
// rename's, which then runs. In place of the rename, in a signal handler: system calls only.
void SwapTheNewFile() {
    static bool done = false;
    if (done) return;
    done = true;
    const int dir = ::open(gSwapFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    alignas(8) static char entries[4096];
    const long size = dir < 0 ? -1 : ::syscall(SYS_getdents64, dir, entries, sizeof entries);
    for (long at = 0; at < size;) {
        struct Entry {
            std::uint64_t inode;
            std::int64_t offset;
            unsigned short length;
            unsigned char type;
            char name[1];
        };
        const auto* entry = reinterpret_cast<const Entry*>(entries + at);
        at += entry->length;
        const std::size_t n = std::strlen(entry->name);
        if (n < 5 || std::strcmp(entry->name + n - 5, ".part") != 0) continue;
        if (::fchdir(dir) != 0 || ::syscall(SYS_rename, entry->name, "taken") != 0) break;
        const int planted = ::openat(dir, entry->name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (planted >= 0) {
            (void)!::write(planted, "planted", 7);
            (void)!::fchown(planted, 54321, 54321);
            ::close(planted);
        }
        (void)::syscall(SYS_rename, entry->name, gSwapTarget.c_str());
        break;
    }
    if (dir >= 0) ::close(dir);
}

// In a folder anyone may change, another user swaps the hidden new file before the rename: the name then
// holds their file, and the save says so instead of "done".
TEST(KeptFile, ASaveWhoseNameHoldsAnotherFileAfterTheRenameIsNotDone) {
    test::TempDir dir;
    const auto shared = dir / "shared";
    gSwapFolder = shared.string();
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    const auto target = shared / "chosen.json";
    gSwapTarget = target.filename().string();
    int code = -1;
    const auto end = test::RunWithCallsReplaced(
        {SYS_renameat, SYS_renameat2}, SwapTheNewFile,
        [&] {
            try {
                ReplaceKeptFile(target, "the user's backup");
                return 1;
            } catch (const DatabaseError& e) {
                const std::string text = KeptFileFailureText("The backup", std::current_exception(), target);
                return e.Kind == DatabaseFailure::NotYours &&
                               text.find("is not the one Tavrel wrote") != std::string::npos
                           ? 0
                           : 2;
            } catch (...) {
                return 3;
            }
        },
        code);
    if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
    ASSERT_EQ(end, test::ChildEnd::Ended);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Read(target), "planted");
}

}  // namespace
}  // namespace tavrel::core::storage

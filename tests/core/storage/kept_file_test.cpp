#include "core/storage/database/kept_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

// A save killed at its write or its flush leaves nothing beside the earlier file; one killed at its rename
// leaves its hidden new file, which the next save into that folder removes, of that name or another, with
// every other leftover of a killed save there (and only those of this user's: another user's, a link, a name
// of another form and one a live save is writing stay), and holds the new bytes.
TEST(KeptFile, TheNextSaveOfANameRemovesWhatAKilledSaveLeft) {
    struct Step {
        const char* name;
        std::initializer_list<long> calls;
        bool leaves;
    };
    const Step steps[] = {{"the write", {SYS_write}, false},
                          {"the flush", {SYS_fsync, SYS_fdatasync}, false},
                          {"the rename", {SYS_rename, SYS_renameat, SYS_renameat2}, true}};
    const char* nextNames[] = {"chosen.pdf", "another.pdf"};
    const bool root = ::geteuid() == 0;
    for (const Step& step : steps)
        for (const char* next : nextNames) {
            SCOPED_TRACE(std::string(step.name) + ", then a save of " + next);
            test::TempDir dir;
            const auto target = dir / "chosen.pdf";
            Write(target, "the earlier file");
            const auto end =
                test::RunKilledAt(step.calls, [&] { ReplaceKeptFile(target, "the killed save"); });
            if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
            ASSERT_EQ(end, test::ChildEnd::KilledAtTheCall);
            auto names = Names(dir.Path());
            ASSERT_EQ(names.size(), step.leaves ? 2u : 1u);
            const std::string left = names.front();
            if (step.leaves) {
                EXPECT_TRUE(left.starts_with(".chosen.pdf.") && left.ends_with(".part")) << left;
            }
            EXPECT_EQ(Read(target), "the earlier file");

            // What must stay: a live save's new file, a link, a name of another form, and (as root) another
            // user's. What goes: this user's leftovers of any name.
            const std::vector<std::string> kept = {".chosen.pdf.0123456789ab.part",
                                                   ".chosen.pdf.aaaaaaaaaaaa.part", ".chosen.pdf.123.part",
                                                   ".other.pdf.0123456789AB.part"};
            fs::create_symlink(target, dir / kept[1]);
            for (const auto& name : {kept[0], kept[2], kept[3]}) Write(dir / name, "kept");
            for (const auto& name : {".other.pdf.0123456789ab.part", ".another.pdf.cccccccccccc.part"})
                Write(dir / name, "left by a killed save");
            const int writing = ::open((dir / kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(writing, 0);
            ASSERT_EQ(::flock(writing, LOCK_EX), 0);
            std::vector<std::string> stays = kept;
            if (root) {
                const std::string strangers = ".chosen.pdf.bbbbbbbbbbbb.part";
                Write(dir / strangers, "a stranger's");
                ASSERT_EQ(::chown((dir / strangers).c_str(), 54321, 54321), 0);
                stays.push_back(strangers);
            }
            ReplaceKeptFile(dir / next, "the next save");
            ::close(writing);
            EXPECT_EQ(Read(dir / next), "the next save");
            stays.push_back("chosen.pdf");
            if (std::string(next) != "chosen.pdf") stays.push_back(next);
            std::sort(stays.begin(), stays.end());
            EXPECT_EQ(Names(dir.Path()), stays);
        }
}

// Two processes of the user's save one name thousands of times: every save either holds the name or is told
// that the other save replaced it, never a failure nor another user's file, and the name holds one whole file
// with nothing beside it.
TEST(KeptFile, TwoProcessesSavingOneNameNeverBreakEachOther) {
    // In memory where there is such a file system: saves that take no flush come fast, and meet often.
    const std::string tmp = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
    if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    test::TempDir dir;
    if (tmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", tmp.c_str(), 1);
    const auto target = dir / "state.json";
    constexpr int kSaves = 3000;
    auto contentOf = [](int process, int save) {
        return fmt::format("{}:{}:{}", process, save, std::string(4096, static_cast<char>('a' + process)));
    };
    pid_t children[2] = {};
    for (int process = 0; process < 2; ++process) {
        children[process] = ::fork();
        if (children[process] == 0) {
            int outcome = 0;
            for (int save = 0; save < kSaves; ++save) try {
                    ReplaceKeptFile(target, contentOf(process, save));
                } catch (const DatabaseError& e) {
                    if (e.Kind == DatabaseFailure::NotYours) outcome |= 1;
                    else if (e.Kind != DatabaseFailure::Conflict) outcome |= 2;
                } catch (...) {
                    outcome |= 4;
                }
            ::_exit(outcome);
        }
        ASSERT_GT(children[process], 0);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: told another user's, 2: failed, 4: another failure";
    }
    const std::string last = Read(target);
    EXPECT_TRUE(last == contentOf(0, kSaves - 1) || last == contentOf(1, kSaves - 1)) << last.substr(0, 20);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"state.json"});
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

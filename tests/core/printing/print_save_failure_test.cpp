// What the Print page tells when the PDF cannot be saved where the user chose: each kind of the disk's
// failure in its own words, with what is at that name afterwards, and what to do.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/common/errors.h"
#include "core/printing/print_choices.h"
#include "core/storage/database/kept_file.h"
#include "support/syscall_trap.h"
#include "support/temp_dir.h"

namespace tavrel::core::printing {
namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's own flush goes through; every later one (the folder's, after the rename) fails.
int gFlushes = 0;
long FolderFlushFails() { return ++gFlushes == 1 ? 0 : -EIO; }
long AlwaysNoSpace() { return -ENOSPC; }
long AlwaysIoError() { return -EIO; }

TEST(PrintSaveFailure, EachKindOfTheDisksFailureIsToldWithWhatIsThereAndWhatToDo) {
    struct Case {
        const char* name;
        std::initializer_list<long> calls;
        long (*answer)();
        bool earlier;           // a PDF of that name was there before
        const char* says[3];    // what the sentence holds
        const char* atTheName;  // the file's content after, "" for none
    } cases[] = {
        {"the folder's flush failed after the rename",
         {SYS_fsync},
         FolderFlushFails,
         false,
         {"The PDF was saved to ", "but the disk did not confirm the save",
          "Check the disk, then save again"},
         "new"},
        {"a full disk",
         {SYS_write, SYS_pwrite64},
         AlwaysNoSpace,
         true,
         {"The PDF could not be saved to ", "No space left on device",
          "The file that was already there is unchanged."},
         "earlier"},
        {"a full disk, no file before",
         {SYS_write, SYS_pwrite64},
         AlwaysNoSpace,
         false,
         {"The PDF could not be saved to ", "No space left on device", "Nothing was saved there."},
         ""},
        {"the disk's input/output error",
         {SYS_write, SYS_pwrite64},
         AlwaysIoError,
         false,
         {"The PDF could not be saved to ", "Input/output error", "Nothing was saved there."},
         ""},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto made = dir / "made.pdf";
        const auto target = dir / "chosen.pdf";
        storage::ReplaceKeptFile(made, "new");
        if (c.earlier) storage::ReplaceKeptFile(target, "earlier");
        gFlushes = 0;
        int code = -1;
        const test::ChildEnd end = test::RunWithCallsAnswered(
            c.calls, c.answer,
            [&] {
                try {
                    storage::CopyIntoKeptFile(made, target);
                    return 1;  // told nothing
                } catch (...) {
                    const std::string text = PrintChoices::SaveFailureText(std::current_exception(), target);
                    for (const char* part : c.says)
                        if (text.find(part) == std::string::npos) {
                            std::fprintf(stderr, "%s: %s\n", c.name, text.c_str());
                            return 2;
                        }
                    return text.find(target.string()) == std::string::npos ? 3 : 0;
                }
            },
            code);
        if (end == test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
        ASSERT_EQ(end, test::ChildEnd::Ended) << c.name;
        EXPECT_EQ(code, 0) << c.name;
        if (*c.atTheName)
            EXPECT_EQ(Read(target), c.atTheName) << c.name;
        else
            EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
    }
}

}  // namespace
}  // namespace tavrel::core::printing

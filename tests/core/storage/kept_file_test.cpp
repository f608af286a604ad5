#include "core/storage/database/kept_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "support/immutable_file.h"
#include "support/temp_dir.h"

namespace tavrel::core::storage {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::exception_ptr Failure(DatabaseFailure kind) {
    return std::make_exception_ptr(DatabaseError("Cannot write the file: system words", 0, kind));
}

// What a failed save tells is what a look at the chosen name finds afterwards, whatever the failure: the file
// that was there unchanged, no file, or the new bytes whose name the disk did not confirm (a link there to a
// file with those bytes is not the new file); then what failed, in the words of a folder the user chose.
TEST(KeptFile, AFailedSaveTellsWhatFailedAndWhatIsAtTheNameNow) {
    struct Case {
        const char* what;
        std::exception_ptr failure;
        enum { Earlier, Nothing, TheNewBytes, LinkToTheNewBytes } there;
        std::vector<std::string> told;
    };
    const std::string unchanged = "The file that was already there is unchanged.";
    const Case cases[] = {
        {"a full disk over an earlier file", Failure(DatabaseFailure::Full), Case::Earlier,
         {"The backup could not be saved to ", unchanged, "The disk of that folder is full.",
          "Details: Cannot write the file: system words."}},
        {"a folder that cannot be written, no file there", Failure(DatabaseFailure::ReadOnly), Case::Nothing,
         {"The backup could not be saved to ", "Nothing was saved there.", "your user may not write"}},
        {"the folder's flush after the rename", Failure(DatabaseFailure::Io), Case::TheNewBytes,
         {"The backup was saved to ", "the disk did not confirm the save", "Details: Cannot write the file"}},
        {"a link there to a file with the new bytes", Failure(DatabaseFailure::Io), Case::LinkToTheNewBytes,
         {"The backup could not be saved to ", unchanged, "could not be written"}},
        {"a failure of no kind of its own", std::make_exception_ptr(Error("Something odd")), Case::Earlier,
         {"The backup could not be saved to ", ": Something odd. " + unchanged}},
        {"a stop", std::make_exception_ptr(OperationCanceledError()), Case::Nothing,
         {"The backup was not saved to ", "the save was canceled. Nothing was saved there."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto source = dir / "prepared.json";
        const auto target = dir / "chosen.json";
        Write(source, "the new backup");
        if (c.there == Case::Earlier) Write(target, "the earlier backup");
        if (c.there == Case::TheNewBytes) Write(target, "the new backup");
        if (c.there == Case::LinkToTheNewBytes) fs::create_symlink(source, target);

        const std::string text = KeptFileFailureText("The backup", c.failure, target, source);
        EXPECT_NE(text.find(target.string()), std::string::npos) << text;
        for (const std::string& part : c.told) EXPECT_NE(text.find(part), std::string::npos) << text;
        if (c.there != Case::TheNewBytes) {
            EXPECT_EQ(text.find("was saved to"), std::string::npos) << text;
        }
    }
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
        const std::string text = KeptFileFailureText("The backup", failure, target, source);
        EXPECT_NE(text.find("The file that was already there is unchanged."), std::string::npos) << text;
        EXPECT_NE(text.find("your user may not write"), std::string::npos) << text;
    }
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier backup");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
}

}  // namespace
}  // namespace tavrel::core::storage

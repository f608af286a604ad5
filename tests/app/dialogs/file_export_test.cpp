#include "app/dialogs/file_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace tavrel::app::dialogs {
namespace {

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

class FileExportTest : public ::testing::Test {
protected:
    FileExportTest() {
        std::ofstream(source) << "backup contents";
        Dialogs::Instance().ClearAnswers();
    }
    ~FileExportTest() override { Dialogs::Instance().ClearAnswers(); }
    test::TempDir dir;
    std::filesystem::path source = dir / "backup.json";
};

TEST_F(FileExportTest, CopiesOverAnEarlierFileAndKeepsOrRemovesTheSource) {
    auto target = dir / "out" / "saved.json";
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target) << "older and longer contents";
    Dialogs::Instance().SetNextAnswer({true, Q(target)});
    EXPECT_EQ(ExportFile(nullptr, Dialogs::Instance(), Q(source), QStringLiteral("saved.json"), {},
                         SourceAfterExport::Keep),
              Q(target));
    EXPECT_EQ(Read(target), "backup contents");
    EXPECT_TRUE(std::filesystem::exists(source));

    Dialogs::Instance().SetNextAnswer({true, Q(dir / "again.json")});
    ExportFile(nullptr, Dialogs::Instance(), Q(source), QStringLiteral("again.json"), {}, SourceAfterExport::Remove);
    EXPECT_EQ(Read(dir / "again.json"), "backup contents");
    EXPECT_FALSE(std::filesystem::exists(source));
}

TEST_F(FileExportTest, CancelWritesNothingAndStillRemovesATemporarySource) {
    Dialogs::Instance().SetNextAnswer({false, {}});
    EXPECT_TRUE(ExportFile(nullptr, Dialogs::Instance(), Q(source), QStringLiteral("x.json"), {},
                           SourceAfterExport::Remove)
                    .isEmpty());
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

TEST_F(FileExportTest, AFailedCopyIsShownAndLeavesTheTargetAlone) {
    auto target = dir / "missing-folder" / "saved.json";
    Dialogs::Instance().SetNextAnswer({true, Q(target)});
    Dialogs::Instance().SetNextAnswer({});  // the failure message
    EXPECT_TRUE(ExportFile(nullptr, Dialogs::Instance(), Q(source), QStringLiteral("saved.json"), {},
                           SourceAfterExport::Keep)
                    .isEmpty());
    ASSERT_EQ(Dialogs::Instance().Answered().size(), 2u);
    EXPECT_EQ(Dialogs::Instance().Answered()[1].Kind, DialogKind::Message);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(source));
}

}  // namespace
}  // namespace tavrel::app::dialogs

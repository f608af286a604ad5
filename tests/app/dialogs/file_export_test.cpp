#include "app/dialogs/file_export.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include "app/resources/style_sheet.h"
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

// The looks of the dialog's buttons, by role: the action's, then the way back's.
std::pair<QString, QString> ButtonLooks(QFileDialog& dialog) {
    std::pair<QString, QString> looks;
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            (box->buttonRole(b) == QDialogButtonBox::AcceptRole ? looks.first : looks.second) =
                b->property(resources::kStyleKeyProperty).toString();
    return looks;
}

// Runs the file dialog that `open` shows: notes the folder it opens in and chooses the file. Any other dialog
// still open after ten seconds is closed, so that the test fails instead of hanging. Qt's own dialog gives its
// action and its way back the pages' two button looks.
QString FolderOfNextDialog(const QString& file, const std::function<QString()>& open) {
    QString folder;
    std::pair<QString, QString> looks;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool late = ++ticks > 500;
        if (late) poll.stop();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (!d || !d->isVisible()) continue;
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                poll.stop();
                folder = files->directory().absolutePath();
                looks = ButtonLooks(*files);
                // Typed into the name field, as the list's folder may still be loading.
                files->setDirectory(QFileInfo(file).absolutePath());
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(file).fileName());
                d->done(QDialog::Accepted);
                return;
            }
            if (late) d->reject();
        }
    });
    poll.start(20);
    EXPECT_EQ(open(), file);
    EXPECT_EQ(looks, std::make_pair(QStringLiteral("CompactButton"), QStringLiteral("SubtleButton")));
    return folder;
}

// The real dialogs open in the documents folder at first, then in the folder last chosen in any of them (not in
// the working folder), and in the documents folder again once that folder is gone.
TEST(FileDialogs, OpenInTheDocumentsFolderFirstThenInTheLastFolderChosen) {
    QSettings().clear();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    test::TempDir work, first, second;
    const QString before = QDir::currentPath();
    QDir::setCurrent(Q(work.Path()));
    std::ofstream(second / "people.csv") << "Name\n";
    auto save = [] { return Dialogs::Instance().SaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("week.pdf"), {}); };
    auto open = [] { return Dialogs::Instance().OpenFileName(nullptr, QStringLiteral("Open"), {}); };

    EXPECT_EQ(FolderOfNextDialog(Q(first / "week.pdf"), save), QDir(documents).absolutePath());
    EXPECT_EQ(FolderOfNextDialog(Q(second / "people.csv"), open), Q(first.Path()));
    EXPECT_EQ(FolderOfNextDialog(Q(first / "week.pdf"), save), Q(second.Path()));
    std::filesystem::remove_all(first.Path());
    EXPECT_EQ(FolderOfNextDialog(Q(second / "week.pdf"), save), QDir(documents).absolutePath());
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace tavrel::app::dialogs

// A restore that the disk cannot hold, as the backup page tells it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <csignal>

#include "app/backup/backup_page.h"
#include "app/dialogs/dialogs.h"
#include "app/resources/theme.h"
#include "app/services/app_services.h"
#include "core/backup/backup_service.h"
#include "core/backup/restore_failure_text.h"
#include "core/storage/failure_texts.h"
#include "support/backup_sample.h"
#include "support/fake_key_store.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

// Holds the process's file-size limit just above the files the folder holds now, as a disk that can take no
// more would; the signal that would end the process is ignored, so a write past the limit fails instead.
class FileSizeLimit {
public:
    // The limit follows the largest file because RLIMIT_FSIZE bounds the size of each file, not
    // the total of the folder. Subfolders are not searched.
    explicit FileSizeLimit(const std::filesystem::path& folder) {
        rlim_t largest = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.is_regular_file()) largest = std::max<rlim_t>(largest, e.file_size());
        // The old limits are read before anything changes, since the destructor puts them back.
        // The hard limit is kept as it was, as an unprivileged process could not raise it again.
        getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        // The margin is 64 KiB: with a largest file of 100000 bytes, no file may grow past 165536.
        const rlimit limit{largest + 64 * 1024, before_.rlim_max};
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // The limit is lifted before the signal's handler returns. The other way round, a late
        // write past the limit could still end the process.
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool IsSet() const { return set_; }

private:
    rlimit before_{};
    void (*signal_)(int) = SIG_DFL;
    bool set_ = false;
};

TEST(RestoreFailure, ARestoreTheDiskCannotHoldSaysWhyInPlainWordsAndKeepsTheData) {
    test::TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    AppServicesOptions options;
    options.DatabasePath = data / "tavrel.db";
    options.KeyStore = std::make_unique<test::FakeKeyStore>();
    AppServices services(std::move(options));
    {
        // The data the restore must leave alone; the last check reads this one name back.
        core::entities::Person p;
        p.Id = Guid::Parse("aaaaaaaa-0000-4000-8000-000000000001");
        p.DisplayName = p.FullName = "Anna Original";
        services.Provider().GetRepository()->People().SavePerson(p);
    }
    const auto file = dir / "b.json";
    // Written before the limit is set and outside the data folder, so the backup itself is neither
    // cut short nor counted.
    core::backup::BackupService::Write(file, test::SampleBackup(2000, 200, Date(2026, 1, 1)));

    BackupPage page(services.Provider(), services.Dialogs());
    page.resize(900, 720);
    page.show();
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    // Three dialogs are answered in this order: the file to restore, the confirmation, and the
    // message that tells of the failure.
    dialogs.SetNextAnswer({true, QString::fromStdString(file.string())});
    dialogs.SetNextAnswer({true, {}});
    dialogs.SetNextAnswer({true, {}});
    {
        // The limit lives just for this block, so the reads and screenshots below run without it.
        FileSizeLimit limit(data);
        ASSERT_TRUE(limit.IsSet());
        QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
        // The third answered dialog is the failure message, so reaching three means the restore
        // has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.Answered().size() == 3; }, 60000));
    }
    const std::string_view kind = core::storage::FailureSentence(DatabaseFailure::FileTooLarge);
    // A string_view need not end in a null byte, so its size goes along.
    const QString sentence = QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size()));
    const QString status = page.StatusLabel()->text();
    EXPECT_EQ(status,
              QStringLiteral("Restore failed: ") + sentence + QStringLiteral(" Details: disk I/O error."));
    const dialogs::DialogRequest told = dialogs.Answered()[2];
    EXPECT_EQ(told.Kind, dialogs::DialogKind::Message);
    EXPECT_EQ(told.Text,
              QStringLiteral("The backup was not restored: ") + sentence +
                  QStringLiteral(" Details: disk I/O error.\n\n") +
                  QString::fromUtf8(core::backup::kDataAsBeforeText.data(),
                                    static_cast<qsizetype>(core::backup::kDataAsBeforeText.size())));
    dialogs.ClearAnswers();

    // The names come from the repository, not the page, and must equal the one person stored
    // before.
    std::vector<std::string> names;
    for (const auto& p : services.Provider().GetRepository()->People().GetAllPeople())
        names.push_back(*p.DisplayName);
    EXPECT_EQ(names, std::vector<std::string>{"Anna Original"});

    QApplication::processEvents();  // the status line's wrapped text settles its height
    EXPECT_TRUE(test::Screenshot(page, "backup_restore_file_too_large"));
    // The forced theme holds for the whole process, so the nullopt at the end hands the choice
    // back.
    resources::ForceTheme(resources::Theme::Dark);
    QApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(page, "backup_restore_file_too_large_dark"));
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app

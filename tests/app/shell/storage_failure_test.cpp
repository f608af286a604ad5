// A database file that cannot be read, as the window and its pages tell it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <fstream>

#include "app/page_support.h"
#include "app/schedule/schedule_page.h"
#include "app/shell/app_shell.h"
#include "app/widgets/elided_label.h"
#include "core/storage/failure_texts.h"
#include "core/storage/repository_provider.h"
#include "support/fake_key_store.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

// Each test here gives the app a data folder it has to turn down, shows the real window at its
// smallest size and waits until the database notice appears. The notice's full text is then
// compared with the expected wording, and both themes are captured. The first test also follows
// the same sentence to the schedule page's status line, while the second looks at the folder
// itself afterwards.
TEST(StorageFailure, AnUnreadableDatabaseIsSaidInPlainWordsInTheNoticeAndOnThePage) {
    test::TempDir dir;
    std::ofstream(dir / "tavrel.db") << std::string(8192, 'j');
    // The key has to go in before the store is moved into the options, since `keys` is null from
    // then on.
    auto keys = std::make_unique<test::FakeKeyStore>();
    keys->Store(core::storage::FieldServiceRepositoryProvider::kKeyEntryName,
                std::vector<std::uint8_t>(32, 7));
    AppServicesOptions options;
    options.DatabasePath = dir / "tavrel.db";
    options.KeyStore = std::move(keys);
    AppServices services(std::move(options));
    // Declared after the services, so the window is destroyed before them.
    AppShell shell(services);
    shell.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
    shell.show();

    // A string_view need not end in a null character, so its size is passed along with its data.
    const std::string_view sentence = core::storage::FailureSentence(DatabaseFailure::NotADatabase);
    const QString plain = QString::fromUtf8(sentence.data(), static_cast<qsizetype>(sentence.size())) +
                          QStringLiteral(
                              " Details: The database cannot be read: it is not encrypted with this "
                              "key, or it is not a database.");
    ASSERT_TRUE(test::WaitFor([&] { return shell.DatabaseNotice()->isVisible(); }));
    EXPECT_EQ(shell.DatabaseNoticeDetail()->FullText(), plain);
    // The cast is unchecked: it relies on the schedule being the page the window opens on.
    auto* schedule = static_cast<schedule::SchedulePage*>(shell.CurrentPage());
    // The notice showing does not mean the page's own load has ended, so the status text is read
    // only after this second wait.
    ASSERT_TRUE(test::WaitFor([&] { return !schedule->IsLoading(); }));
    EXPECT_EQ(schedule->StatusLabel()->text(), QStringLiteral("Could not complete: ") + plain);

    QApplication::processEvents();  // the wrapped texts settle their height
    EXPECT_TRUE(test::Screenshot(shell, "unreadable_database_light"));
    test::DarkTheme dark;
    QApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(shell, "unreadable_database_dark"));
}

// A data folder that other users can change is refused before anything is made in it: the window's notice
// names the folder and says what to do.
TEST(StorageFailure, ADataFolderThatOthersCanChangeIsNamedInTheNoticeAndNothingIsMadeInIt) {
    test::TempDir dir;
    const auto data = dir / "data";
    // The umask can clear bits from mkdir's mode but not from chmod's, so the open mode is set in
    // a second step.
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    ::chmod(data.c_str(), 0777);
    AppServicesOptions options;
    options.DatabasePath = data / "tavrel.db";
    options.KeyStore = std::make_unique<test::FakeKeyStore>();
    AppServices services(std::move(options));
    AppShell shell(services);
    shell.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
    shell.show();

    ASSERT_TRUE(test::WaitFor([&] { return shell.DatabaseNotice()->isVisible(); }));
    const QString told = shell.DatabaseNoticeDetail()->FullText();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Other users can change the data folder %1,")
                                    .arg(QString::fromStdString(data.string()))))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("then try again."))) << told.toStdString();
    // Checked only once the notice shows, when the refusal has already happened; a database, lock
    // or key file left behind would fail it.
    EXPECT_TRUE(std::filesystem::is_empty(data));

    QApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(shell, "data_folder_open_to_others_light"));
    // Stays in force to the end of the test, so the light picture has to be taken first.
    test::DarkTheme dark;
    QApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(shell, "data_folder_open_to_others_dark"));
}

}  // namespace
}  // namespace tavrel::app

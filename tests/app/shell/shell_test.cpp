#include "app/shell/app_shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/circuit_overseer/circuit_overseer_page.h"
#include "app/page_support.h"
#include "app/shell/close_under_lock.h"
#include "app/schedule/schedule_page.h"
#include "app/services/app_services.h"
#include "app/services/background.h"
#include "app/shell/start_up.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/selectable_row.h"
#include "app/widgets/elided_label.h"
#include "core/backup/database_replacement.h"
#include "core/interchange/unfinished_import.h"
#include "core/storage/database/database_files.h"
#include "core/storage/db/connection.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/fake_key_store.h"
#include "support/syscall_trap.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"
#include "support/screenshot.h"

namespace tavrel::app {
namespace {

class ShellTest : public ::testing::Test {
protected:
    ShellTest() : services(Options()) {}
    AppServicesOptions Options() {
        AppServicesOptions o;
        o.DatabasePath = dir / "tavrel.db";
        o.KeyStore = std::make_unique<test::FakeKeyStore>();
        return o;
    }
    test::TempDir dir;
    AppServices services;
};

TEST_F(ShellTest, ShowsTheEightPagesInOrderWithTheScheduleFirst) {
    AppShell shell(services);
    QListWidget* sidebar = shell.Sidebar();
    ASSERT_EQ(sidebar->count(), 8);
    const char* expected[] = {"Schedule", "Meeting Times", "People", "Groups",
                              "Unavailability", "Circuit Overseer", "Print", "Backup"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sidebar->item(i)->text().toStdString(), expected[i]);
    EXPECT_EQ(sidebar->currentRow(), 0);
    EXPECT_EQ(sidebar->width(), AppShell::kSidebarWidth);
    ASSERT_TRUE(shell.PageAt(0));
    for (int i = 1; i < 8; ++i) EXPECT_FALSE(shell.PageAt(i)) << i;
}

TEST_F(ShellTest, MakesAPageOnFirstSelectionAndKeepsIt) {
    std::array<int, kMainPageCount> made{};
    std::array<PageFactory, kMainPageCount> factories;
    for (int i = 0; i < kMainPageCount; ++i)
        factories[static_cast<std::size_t>(i)] = [&made, i](AppServices&) -> QWidget* {
            ++made[static_cast<std::size_t>(i)];
            return new QLabel(QStringLiteral("page %1").arg(i));
        };
    AppShell shell(services, factories);
    EXPECT_EQ(made[0], 1);
    shell.ShowPage(MainPage::People);
    QWidget* people = shell.PageAt(2);
    ASSERT_TRUE(people);
    EXPECT_EQ(shell.CurrentPage(), people);
    shell.ShowPage(MainPage::Schedule);
    shell.ShowPage(MainPage::People);
    EXPECT_EQ(shell.PageAt(2), people);
    EXPECT_EQ(made[2], 1);
    EXPECT_EQ(made[0], 1);
    EXPECT_EQ(made[1], 0);
}

TEST_F(ShellTest, APageNotBuiltYetShowsItsTitleOnly) {
    AppShell shell(services, std::array<PageFactory, kMainPageCount>{});
    shell.ShowPage(MainPage::Backup);
    auto labels = shell.CurrentPage()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Backup"));
    EXPECT_TRUE(shell.CurrentPage()->findChildren<QPushButton*>().isEmpty());
}

TEST_F(ShellTest, KeepsTheMinimumSizeAndWritesAScreenshot) {
    AppShell shell(services);
    shell.show();
    shell.resize(800, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    EXPECT_GE(shell.width(), 1100);
    EXPECT_GE(shell.height(), 640);
    EXPECT_TRUE(test::Screenshot(shell, "main_window"));
}

TEST(SelectableRow, HighlightsTheSelectedRowInTheViewsAppearance) {
    // The appearance when the view is styled, and one that a theme change gives it afterwards.
    for (auto [dark, changedAfter] : {std::pair{false, false}, {true, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(::testing::Message() << "dark " << dark << ", changed after " << changedAfter);
        QListWidget list;
        QPalette palette = list.palette();
        palette.setColor(QPalette::Base, (dark != changedAfter) ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white));
        list.setPalette(palette);
        list.addItems({QStringLiteral("one"), QStringLiteral("two")});
        ApplySelectableRowStyle(&list);
        if (changedAfter) {
            palette.setColor(QPalette::Base, dark ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white));
            list.setPalette(palette);
        }
        list.resize(200, 100);
        list.show();
        list.setCurrentRow(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QImage image = list.viewport()->grab().toImage();
        QRect selected = list.visualItemRect(list.item(1));
        QRect other = list.visualItemRect(list.item(0));
        // Within a few steps: the style may blend its focus frame in.
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
                   std::abs(a.blue() - b.blue()) <= 6;
        };
        QColor sel = image.pixelColor(selected.center().x() + 40, selected.center().y());
        QColor plain = image.pixelColor(other.center().x() + 40, other.center().y());
        EXPECT_TRUE(near(sel, SelectedRowColour(dark))) << sel.name().toStdString();
        EXPECT_TRUE(near(plain, palette.color(QPalette::Base))) << plain.name().toStdString();
    }
}

// A page's sheet that makes the list transparent (the page shows through it) leaves the highlight to the theme,
// also after the view is styled again (as a save re-styles it), and the selected text stays readable.
TEST(SelectableRow, ATransparentListTakesTheThemesHighlight) {
    for (auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        const bool dark = theme == resources::Theme::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        resources::ForceTheme(theme);
        QWidget page;
        page.setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:none;}"));
        page.setAutoFillBackground(true);
        QPalette pagePalette = page.palette();
        pagePalette.setColor(QPalette::Window, dark ? QColor(0x1F, 0x1F, 0x1F) : QColor(Qt::white));
        page.setPalette(pagePalette);
        auto* list = new QListWidget(&page);
        list->addItems({QStringLiteral("Anna Berger"), QStringLiteral("Ben Carter")});
        ApplySelectableRowStyle(list);
        page.resize(220, 100);
        list->resize(220, 100);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        list->setEnabled(false);  // styled again, as after a save
        list->setEnabled(true);
        list->setCurrentRow(1);
        QApplication::processEvents();
        QImage image = list->viewport()->grab().toImage();
        QRect selected = list->visualItemRect(list->item(1));
        QColor sel = image.pixelColor(selected.right() - 10, selected.center().y());
        const QColor want = SelectedRowColour(dark);
        EXPECT_LE(std::abs(sel.red() - want.red()) + std::abs(sel.green() - want.green()) + std::abs(sel.blue() - want.blue()), 18)
            << sel.name().toStdString();
        // The name is drawn in the theme's text colour, far from the highlight.
        const QColor text = resources::PairColor("TextPrimary", theme);
        EXPECT_GE(test::PixelsNear(image, selected, text, 40), 10);
    }
    resources::ForceTheme(std::nullopt);
}

// The window is gone and an open (a page's, or the one the start begins) still waits for the key store: the
// services end whatever the key store does, and nothing is written once they have ended. The desktop keyring's
// store runs its jobs on a thread of its own, so its open may end either way. How fast the end is, is
// bench_app_startup's; a minute without an end is a hang.
TEST(Quit, TheServicesEndWhateverTheKeyStoreDoes) {
    struct Case {
        const char* state;
        std::function<std::unique_ptr<ISecureKeyStore>()> keys;
    };
    const Case cases[] = {
        {"answering", [] { return std::make_unique<test::FakeKeyStore>(); }},
        {"locked",
         [] {
             auto k = std::make_unique<test::FakeKeyStore>();
             k->locked = true;
             return k;
         }},
        {"refusing",
         [] {
             auto k = std::make_unique<test::FakeKeyStore>();
             k->failReads = k->failStores = true;
             return k;
         }},
        {"the desktop's", [] { return nullptr; }},
    };
    // The open a page asked for, and the one the start begins beside the window.
    for (bool fromStart : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.state << (fromStart ? ", the start's open" : ", a page's open"));
            test::TempDir dir;
            AppServicesOptions options;
            options.DatabasePath = dir / "tavrel.db";
            options.KeyStore = c.keys();
            const bool desktop = !options.KeyStore;
            RunningApp running;
            QObject page;
            if (fromStart) {
                running = StartUp(std::move(options), false);
            } else {
                running.Services = std::make_unique<AppServices>(std::move(options));
                auto* provider = &running.Services->Provider();
                RunInBackground(&page, [provider] { provider->GetRepository(); }, [] {}, [](std::exception_ptr) {});
            }
            QThread::msleep(100);  // the open is asking the key store
            running.Window.reset();

            std::atomic<bool> ended{false};
            std::thread watchdog([&] {
                for (int i = 0; i < 6000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (ended) return;
                std::fprintf(stderr, "The services' end still waits after 60 s (key store %s).\n", c.state);
                std::_Exit(1);
            });
            running.Services.reset();
            ended = true;
            watchdog.join();
            if (desktop) {
                const bool written = std::filesystem::exists(dir / "tavrel.db");
                QCoreApplication::processEvents();  // whatever the keyring's thread may still post
                EXPECT_EQ(std::filesystem::exists(dir / "tavrel.db"), written)
                    << "nothing is written after the end";
            }
        }
    }
}

constexpr const char* kOkPressed = "OK pressed";
constexpr const char* kBoxShown = "box shown";

// A close that stopped waiting for a save under a write lock that another connection holds: once the message
// that says so is read, the process ends (a later start is a start of its own, not a hand-over to a hidden
// window). The application runs in a child process, by this binary's main.
TEST(CloseUnderALock, TheProcessEndsOnceTheMessageIsRead) {
    test::TempDir folder;
    std::filesystem::create_directories(folder / "keys");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(test::kCloseUnderALockFolder), QString::fromStdString(folder.Path().string()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/proc/self/exe"), {});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(kOkPressed) && child.state() == QProcess::Running && waited.elapsed() < 90000)
        if (child.waitForReadyRead(1000)) output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains(kOkPressed)) << output.toStdString();
    const bool ended = child.waitForFinished(5000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    output += child.readAllStandardOutput();
    EXPECT_TRUE(ended) << "the process still runs 5 seconds after OK";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

// The same message, shown while the window is already hidden, answers the keys as every message box does: given
// the keys by the display (xdotool, as a user's click or a window manager would), Return or Space presses its OK
// and the process ends. Real key presses of the display: on the offscreen platform there is none.
TEST(CloseUnderALock, TheMessageClosesOnReturnAndOnSpace) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "the keys of a display need the xcb platform on a display";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "no xdotool to press the display's keys: the Debian package xdotool";
    for (const char* key : {"Return", "space"}) {
        SCOPED_TRACE(key);
        test::TempDir folder;
        std::filesystem::create_directories(folder / "keys");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(test::kCloseUnderALockFolder),
                           QString::fromStdString(folder.Path().string()));
        environment.insert(QString::fromLatin1(test::kCloseUnderALockByKeys), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral("/proc/self/exe"), {});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains(kBoxShown) && child.state() == QProcess::Running && waited.elapsed() < 90000)
            if (child.waitForReadyRead(1000)) output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains(kBoxShown)) << output.toStdString();
        const QString window = QString::fromUtf8(output.mid(output.indexOf(kBoxShown) + qstrlen(kBoxShown))).trimmed();
        EXPECT_EQ(QProcess::execute(xdotool, {QStringLiteral("windowfocus"), window}), 0);
        EXPECT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(key)}), 0);
        const bool ended = child.waitForFinished(15000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        output += child.readAllStandardOutput();
        EXPECT_TRUE(ended) << "the message stayed open after the key";
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    }
}

// The start begins the database's open beside the window's construction: the key store is asked while no page
// has been shown, so before any page asks, and the first page's load joins that open rather than making one.
TEST(StartUp, TheOpenBeginsBeforeTheFirstPageAsksAndThePageJoinsIt) {
    test::TempDir dir;
    AppServicesOptions options;
    options.DatabasePath = dir / "tavrel.db";
    auto keys = std::make_unique<test::FakeKeyStore>();
    test::FakeKeyStore* keyring = keys.get();
    keyring->HoldReads();
    options.KeyStore = std::move(keys);
    RunningApp running = StartUp(std::move(options), false);
    auto* schedule = static_cast<schedule::SchedulePage*>(running.Window->PageAt(0));
    ASSERT_TRUE(schedule);
    EXPECT_TRUE(test::WaitFor([&] { return keyring->ReadIsHeld(); })) << "the start left the open to the pages";
    EXPECT_FALSE(schedule->IsLoading()) << "the page asked before it was shown";

    running.Window->show();
    EXPECT_TRUE(schedule->IsLoading());
    keyring->ReleaseReads();
    ASSERT_TRUE(test::WaitFor([&] { return !schedule->IsLoading(); }));
    EXPECT_EQ(keyring->retrieves, 1) << "the page made an open of its own";
    EXPECT_EQ(keyring->stores, 1);
    EXPECT_TRUE(schedule->ShowsEmptyText()) << schedule->StatusLabel()->text().toStdString();
    EXPECT_FALSE(running.Window->DatabaseNotice()->isVisible());
    EXPECT_TRUE(std::filesystem::exists(dir / "tavrel.db"));
}

// The window has the keys when it first shows, as started: the test display has no window manager to give
// them, as a user's may have none, and the first key (Down in the sidebar) reaches it without a click.
TEST(StartUp, TheWindowHasTheKeysWhenItFirstShows) {
    test::TempDir dir;
    AppServicesOptions options;
    options.DatabasePath = dir / "tavrel.db";
    options.KeyStore = std::make_unique<test::FakeKeyStore>();
    RunningApp running = StartUp(std::move(options), false);
    running.Window->show();
    ASSERT_TRUE(test::WaitFor([&] { return running.Window->isActiveWindow(); })) << "the window took the keys";
    ASSERT_EQ(QApplication::focusWidget(), running.Window->Sidebar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(running.Window->Sidebar()->currentRow(), 1);
}

// A Tavrel of the user's stopped inside a preferences write (Ctrl-Z, a debugger) holds their lock: the start
// waits on no other process's preferences, and its window shows and takes the keys all the same.
TEST(StartUp, AnotherTavrelStoppedInsideAPreferencesWriteDoesNotHoldTheWindow) {
    SettingsAppPreferences preferences;
    ASSERT_TRUE(preferences.Set("Theme", "dark"));
    const int stopped = test::StartStoppedAt({SYS_fsync, SYS_fdatasync}, [&] { preferences.Set("Theme", "light"); });
    if (stopped < 0) GTEST_SKIP() << "no system call filter here";
    {
        test::TempDir dir;
        AppServicesOptions options;
        options.DatabasePath = dir / "tavrel.db";
        options.KeyStore = std::make_unique<test::FakeKeyStore>();
        RunningApp running = StartUp(std::move(options), false);
        running.Window->show();
        EXPECT_TRUE(test::WaitFor([&] { return running.Window->isActiveWindow(); })) << "the window took the keys";
    }
    ::kill(stopped, SIGKILL);
    ::waitpid(stopped, nullptr, 0);
    EXPECT_EQ(preferences.Get("Theme", std::nullopt), "dark");
}

// An open that failed before the window was made (as the start's open may, beside the window's construction)
// is shown in the window's notice all the same, although the page's request then starts no open of its own.
TEST(StartUp, TheWindowShowsAFailedOpenThatEndedBeforeIt) {
    test::TempDir dir;
    { std::ofstream(dir / "tavrel.db") << "not a database at all, and long enough to be read as one"; }
    auto keys = std::make_unique<test::FakeKeyStore>();
    keys->Store(core::storage::FieldServiceRepositoryProvider::kKeyEntryName, std::vector<std::uint8_t>(32, 9));
    AppServicesOptions options;
    options.DatabasePath = dir / "tavrel.db";
    options.KeyStore = std::move(keys);
    AppServices services(std::move(options));
    EXPECT_THROW(services.Provider().GetRepository(), DatabaseError);

    AppShell shell(services);
    shell.show();
    auto* schedule = static_cast<schedule::SchedulePage*>(shell.PageAt(0));
    ASSERT_TRUE(test::WaitFor([&] { return !schedule->IsLoading(); }));
    ASSERT_TRUE(test::WaitFor([&] { return shell.DatabaseNotice()->isVisible(); }));
    EXPECT_FALSE(shell.DatabaseNoticeDetail()->FullText().isEmpty());
}

// A start over a restore cut short tells in the window which data it kept, as a fresh open finds it: the
// previous database when the restore had not completed, the restored one when it had, the one in place when
// the state cannot be read and nothing is aside.
TEST(StartUp, TheWindowTellsWhichDataTheStartKeptOfARestoreCutShort) {
    using core::backup::DatabaseSetAside;
    using core::backup::KeptData;
    struct Case {
        const char* state;
        KeptData kept;
        std::vector<std::string> people;  // what the fresh open finds
        bool aside = true;                // the previous database is aside
        bool opens = true;                // the database in place opens
    };
    for (const Case& c : {Case{"restoring", KeptData::Previous, {"Previous"}},
                          Case{"discarding", KeptData::Restored, {"Restored"}},
                          Case{"cut sh", KeptData::AsItIs, {"Restored"}, false},
                          Case{"cut sh", KeptData::AsItIs, {}, false, false}}) {
        SCOPED_TRACE(c.state);
        test::TempDir dir;
        const auto db = dir / "tavrel.db";
        auto makeDatabase = [&](const std::filesystem::path& at, const std::string& name) {
            {
                core::storage::SqliteRidedorudureRepository repo(at, test::RepositoryKey(), true);
                core::storage::InitializeRepository(repo);
                core::entities::Person p;
                p.Id = Guid::NewGuid();
                p.DisplayName = p.FullName = name;
                repo.People().SavePerson(p);
                repo.Checkpoint();
            }
            core::storage::SqliteRidedorudureRepository::ClearAllPools();
        };
        // The previous database aside and the restored one at its place, as a process killed in its last
        // steps leaves them; only the state tells whether the restore was complete.
        if (c.opens)
            makeDatabase(db, "Restored");
        else
            std::ofstream(db) << "not a database at all, and long enough to be read as one";
        if (c.aside) {
            makeDatabase(dir / "previous.db", "Previous");
            std::filesystem::rename(dir / "previous.db", DatabaseSetAside::AsideName(db));
            std::filesystem::remove(dir / "previous.db-wal");
            std::filesystem::remove(dir / "previous.db-shm");
        }
        std::ofstream(DatabaseSetAside::StateName(db)) << c.state;

        auto keys = std::make_unique<test::FakeKeyStore>();
        const auto key = test::RepositoryKey();
        keys->Store(core::storage::FieldServiceRepositoryProvider::kKeyEntryName, key);
        AppServicesOptions options;
        options.DatabasePath = db;
        options.KeyStore = std::move(keys);
        auto& dialogs = dialogs::Dialogs::Instance();
        dialogs.ClearAnswers();
        dialogs.SetNextAnswer({true, {}});
        {
            AppServices services(std::move(options));
            AppShell shell(services);
            shell.show();
            ASSERT_TRUE(test::WaitFor([&] { return dialogs.Answered().size() == 1; }));
            const dialogs::DialogRequest told = dialogs.Answered()[0];
            EXPECT_EQ(told.Kind, c.kept == KeptData::Restored ? dialogs::DialogKind::Information
                                                              : dialogs::DialogKind::Message);
            EXPECT_EQ(told.Title, AppShell::kRecoveryTitle);
            // Said as what the open after it found: the data opened, or the notice says why it did not.
            EXPECT_EQ(told.Text.toStdString(), core::backup::KeptDataText(c.kept, db, c.opens));
            EXPECT_EQ(told.Text.contains(QStringLiteral("opened as it is")), c.opens && c.kept == KeptData::AsItIs);
            EXPECT_EQ(shell.DatabaseNotice()->isVisible(), !c.opens);
            if (!c.opens) {
                dialogs.ClearAnswers();
                continue;
            }
            std::vector<std::string> people;
            for (const auto& p : services.Provider().GetRepository()->People().GetAllPeople())
                people.push_back(*p.DisplayName);
            EXPECT_EQ(people, c.people);
            // Told once: a later open's outcome says nothing more.
            services.Provider().ReplaceDatabase([](const auto&) {});
            QApplication::processEvents();
            EXPECT_EQ(dialogs.Answered().size(), 1u);
            dialogs.ClearAnswers();
        }
        core::storage::SqliteRidedorudureRepository::ClearAllPools();
        EXPECT_FALSE(core::storage::ReplacementPending(db));
    }
}

// The keyring holds the key of this place's database but the file is gone (moved away, a folder renamed):
// the window tells once that none was found there, that a new one was made and how to have the data back;
// the next start finds the new one and says nothing.
TEST(StartUp, TheWindowTellsOnceThatNoDatabaseWasFoundWhereTheKeyringsOneWas) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    auto& dialogs = dialogs::Dialogs::Instance();
    const auto start = [&] {
        auto keys = std::make_unique<test::FakeKeyStore>();
        keys->Store(core::storage::FieldServiceRepositoryProvider::kKeyEntryName, test::RepositoryKey());
        AppServicesOptions options;
        options.DatabasePath = db;
        options.KeyStore = std::move(keys);
        dialogs.ClearAnswers();
        dialogs.SetNextAnswer({true, {}});
        AppServices services(std::move(options));
        AppShell shell(services);
        shell.show();
        auto* schedule = static_cast<schedule::SchedulePage*>(shell.PageAt(0));
        EXPECT_TRUE(test::WaitFor([&] { return !schedule->IsLoading(); }));
        EXPECT_TRUE(services.Provider().GetRepository());
        QApplication::processEvents();
        EXPECT_FALSE(shell.DatabaseNotice()->isVisible());
        auto told = dialogs.Answered();
        dialogs.ClearAnswers();
        return told;
    };
    const auto first = start();
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Kind, dialogs::DialogKind::Message);
    EXPECT_EQ(first[0].Title, AppShell::kMissingDatabaseTitle);
    EXPECT_EQ(first[0].Text.toStdString(), core::storage::MissingDatabaseMadeAnewText(db));
    EXPECT_NE(first[0].Text.indexOf(QStringLiteral("Backup page")), -1);
    EXPECT_TRUE(std::filesystem::exists(db));

    EXPECT_TRUE(start().empty());
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
}

// An import of people cut short by a kill left its record beside the database: the next start tells, once,
// that it did not finish and how many of its people the store holds (those it stamped), and forgets it.
TEST(StartUp, TellsOnceThatAnImportOfPeopleDidNotFinish) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    const Instant imported(Date(2024, 5, 6), TimeOfDay(10, 30));
    {
        core::storage::SqliteRidedorudureRepository repo(db, test::RepositoryKey(), true);
        core::storage::InitializeRepository(repo);
        for (const char* name : {"Anna", "Ben", "Cleo", "Dora"}) {
            core::entities::Person p;
            p.Id = Guid::NewGuid();
            p.DisplayName = p.FullName = name;
            p.UpdatedAt = std::string_view(name) == "Dora" ? Instant(Date(2023, 1, 2), TimeOfDay(9, 0)) : imported;
            repo.People().SavePerson(p);
        }
    }
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
    // The record as an import that never ended leaves it.
    const core::interchange::UnfinishedImport import{"people.csv", imported, imported, 7};
    const auto record = core::interchange::UnfinishedImportPath(db);
    {
        core::interchange::ImportUnderWay underWay(db, import);
        std::filesystem::copy_file(record, dir / "left");
    }
    std::filesystem::rename(dir / "left", record);

    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    dialogs.SetNextAnswer({true, {}});
    auto keys = std::make_unique<test::FakeKeyStore>();
    keys->Store(core::storage::FieldServiceRepositoryProvider::kKeyEntryName, test::RepositoryKey());
    AppServicesOptions options;
    options.DatabasePath = db;
    options.KeyStore = std::move(keys);
    {
        AppServices services(std::move(options));
        AppShell shell(services);
        shell.show();
        ASSERT_TRUE(test::WaitFor([&] { return dialogs.Answered().size() == 1; }));
        const dialogs::DialogRequest told = dialogs.Answered()[0];
        EXPECT_EQ(told.Kind, dialogs::DialogKind::Information);
        EXPECT_EQ(told.Title, AppShell::kUnfinishedImportTitle);
        EXPECT_EQ(told.Text.toStdString(), core::interchange::UnfinishedImportText(import, 3));
        EXPECT_NE(told.Text.indexOf(QStringLiteral("3 of its 7 people")), -1);
        EXPECT_FALSE(std::filesystem::exists(record));
        // A later open's outcome says nothing more.
        services.Provider().ReplaceDatabase([](const auto&) {});
        QApplication::processEvents();
        EXPECT_EQ(dialogs.Answered().size(), 1u);
    }
    dialogs.ClearAnswers();
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
}

}  // namespace

// The application of the test above, in a process of its own: its window over the database of the folder
// named, a visit saved while another connection holds the database's write lock, the close, and OK on the
// message that then tells what was not saved. The loop is the application's own; what fails is said on the
// error stream and in the exit code.
int RunCloseUnderALock(const char* folder) {
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 2;
    };
    const std::filesystem::path database = std::filesystem::path(folder) / "tavrel.db";
    const std::filesystem::path keys = std::filesystem::path(folder) / "keys";
    RunningApp running = StartUp({database, std::make_unique<test::FakeKeyStore>(keys)}, false);
    running.Window->SetCloseWait(200);
    running.Window->show();
    running.Window->ShowPage(MainPage::CircuitOverseer);
    auto* page = dynamic_cast<circuit_overseer::CircuitOverseerPage*>(
        running.Window->PageAt(static_cast<int>(MainPage::CircuitOverseer)));
    if (!page || !test::WaitFor([&] { return !page->IsBusy(); }, 60000)) return fail("the page did not load");

    test::FakeKeyStore store(keys);
    const auto key = store.Retrieve(core::storage::FieldServiceRepositoryProvider::kKeyEntryName);
    if (!key || key->size() != 32) return fail("no database key");
    core::storage::KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key->data(), 32)};
    auto other = core::storage::db::Connection::OpenEncrypted(database, passphrase.View());
    other.ExecuteScript("BEGIN IMMEDIATE;");

    page->List()->AddButton()->click();
    page->Form()->OverseerEntry()->setText(QStringLiteral("Jon Vale"));
    page->Form()->SaveButton()->click();
    if (!page->IsBusy()) return fail("the save was not queued");
    QString told;
    const bool byKeys = std::getenv(test::kCloseUnderALockByKeys) != nullptr;
    QTimer ok;
    QObject::connect(&ok, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !told.isEmpty() || !box->isVisible()) return;
        told = box->text();
        if (byKeys) {
            std::printf("%s %llu\n", kBoxShown, static_cast<unsigned long long>(box->winId()));
        } else {
            std::printf("%s\n", kOkPressed);
            box->button(QMessageBox::Ok)->click();
        }
        std::fflush(stdout);
    });
    ok.start(20);
    QTimer::singleShot(0, running.Window.get(), [&] { running.Window->close(); });
    if (QApplication::exec() != 0) return fail("the loop ended with a failure");
    if (told != AppShell::CloseWaitText({circuit_overseer::CircuitOverseerPage::kTitle}))
        return fail("the message did not name the page whose save waited");
    other.ExecuteScript("COMMIT;");
    return 0;
}

}  // namespace tavrel::app

/*
 * Drives the backup page by clicking its buttons over a real database in a temporary folder, then
 * compares the status line, the dialogs, the files on disk and the people in the database with
 * what is expected. The fixture holds the folder, the services and the page, built in that order
 * because each needs the one before. Dialogs are answered by one shared instance: a test queues
 * answers in the order the page will ask, clicks, lets the event loop run until enough requests
 * are answered or the buttons are enabled again, and then reads the log of requests. Since that
 * instance outlives a single test, answers and log are cleared around each one. Two tests build
 * further pages, over a second database or with wrapped dialogs, where the fixture's own page
 * cannot show the case.
 */
#include "app/backup/backup_page.h"
#include "app/widgets/dialog_frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <fstream>
#include <functional>

#include "app/dialogs/dialogs.h"
#include "app/page_support.h"
#include "app/resources/theme.h"
#include "app/services/app_services.h"
#include "core/backup/backup_service.h"
#include "core/backup/restore_failure_text.h"
#include "core/common/errors.h"
#include "support/backup_sample.h"
#include "support/fake_key_store.h"
#include "support/immutable_file.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

using core::entities::Person;
using dialogs::DialogKind;

class BackupPageTest : public ::testing::Test {
protected:
    // Options() runs while members are still being initialised. It uses dir and writes keyStore,
    // so both must be declared before services.
    BackupPageTest() : services(Options()), page(services.Provider(), services.Dialogs()) {
        dialogs().ClearAnswers();
        page.resize(900, 720);
        page.show();
    }
    // The dialogs instance is shared by the whole process, so an answer left queued here would be
    // handed to the next test's first dialog.
    ~BackupPageTest() override { dialogs().ClearAnswers(); }
    // The raw pointer is taken before the move, because the options then own the key store. It
    // stays usable as long as that owner lives.
    AppServicesOptions Options() {
        AppServicesOptions o;
        o.DatabasePath = dir / "tavrel.db";
        auto keys = std::make_unique<test::FakeKeyStore>();
        keyStore = keys.get();
        o.KeyStore = std::move(keys);
        return o;
    }
    static dialogs::Dialogs& dialogs() { return dialogs::Dialogs::Instance(); }
    static QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

    // Sorted, so that comparisons do not depend on the order in which the repository lists people.
    // Every person must have a display name, since it is dereferenced unchecked.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& p : services.Provider().GetRepository()->People().GetAllPeople()) names.push_back(*p.DisplayName);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Saving again under the same id replaces the person: kFirst saved as "Anna Original" and then
    // as "Anna Changed" leaves one entry with the second name.
    void SavePerson(const std::string& id, const std::string& name) {
        Person p;
        p.Id = Guid::Parse(id);
        p.DisplayName = p.FullName = name;
        services.Provider().GetRepository()->People().SavePerson(p);
    }
    // Runs the event loop until both buttons are enabled, for at most 20 seconds. It returns at
    // once if they already are, so after a click it waits only when the click has disabled one of
    // them.
    bool WaitIdle() {
        return QTest::qWaitFor([&] { return page.ImportButton()->isEnabled() && page.ExportButton()->isEnabled(); },
                               20000);
    }

    // Exports the database to the file through the page.
    void Export(const std::filesystem::path& file) {
        // Cleared before, so that the file name queued next is the answer the save dialog gets,
        // and again at the end, so that the caller's count of answered requests starts from zero.
        dialogs().ClearAnswers();
        dialogs().SetNextAnswer({true, Q(file)});
        QTest::mouseClick(page.ExportButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(std::filesystem::exists(file));
        dialogs().ClearAnswers();
    }
    // Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened
    // reads as an empty string rather than an error.
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Members are destroyed in reverse order: the page goes before the services it uses, and the
    // services go before the folder that holds their database file.
    test::TempDir dir;
    test::FakeKeyStore* keyStore = nullptr;
    AppServices services;
    BackupPage page;
};

// What the window of `w` was last told to speak, or nothing.
QString Spoken(QWidget& w) {
    // Searches direct children of the top-level window, so a widget of the same name deeper in the
    // page is not taken for the announcement. Without one the result is a null string, which
    // differs from any text a test compares it with.
    auto* shown = w.window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
    return shown ? QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name) : QString();
}

// Fixed ids let a test save the same person twice and have the second save count as a change, not
// an addition.
const std::string kFirst = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string kSecond = "aaaaaaaa-0000-4000-8000-000000000002";

// A backup that names a person and an assignment twice: the page tells what the restored database holds,
// as a fresh open finds it, not what the file listed.
TEST_F(BackupPageTest, ARestoreSaysWhatTheDatabaseHoldsAfterIt) {
    auto data = test::SampleBackup(3, 1, Date(2026, 1, 1));
    // The status text expected below has the plural "assignments" written in. With at least two
    // listed before the repeat is added, at least two remain after the restore, and the plural
    // fits.
    ASSERT_GE(data.Assignments.size(), 2u);
    // The second person keeps its own data but takes the first one's id, while the assignment
    // added next is a full copy. Both lists thus hold one entry more than they have distinct ids,
    // hence the "size() - 1" in the checks.
    data.People[1].Id = data.People[0].Id;
    data.Assignments.push_back(data.Assignments[0]);
    const auto file = dir / "twice-backup.json";
    core::backup::BackupService::Write(file, data);

    dialogs().SetNextAnswer({true, Q(file)});  // the file picker
    dialogs().SetNextAnswer({true, {}});       // the confirmation
    dialogs().SetNextAnswer({true, {}});       // the done alert
    QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
    // Three answered requests show that the restore went through to its closing alert. Enabled
    // buttons alone would not tell this from a restore that stopped earlier.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 3; }, 20000));
    ASSERT_TRUE(WaitIdle());

    // Pooled connections are dropped before the repository is requested, so the counts come from a
    // newly opened database and not from a connection the restore used.
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
    auto repo = services.Provider().GetRepository();
    const std::size_t people = repo->People().GetAllPeople().size();
    // The widest possible range counts assignments of any date, so none is missed because of the
    // day it falls on.
    const std::size_t assignments =
        repo->FieldService().GetFieldServiceAssignmentsInRange(Date::MinValue(), Date::MaxValue()).size();
    EXPECT_EQ(people, data.People.size() - 1);
    EXPECT_EQ(assignments, data.Assignments.size() - 1);
    // The expected text is built from the counts just read from the database, not from the lists
    // in the file, which are one longer.
    EXPECT_EQ(
        page.StatusLabel()->text(),
        QStringLiteral("Restored %1 people and %2 assignments from file.").arg(people).arg(assignments));
}

TEST_F(BackupPageTest, ExportsAndRestoresUndoingALaterChange) {
    SavePerson(kFirst, "Anna Original");
    auto file = dir / "saved-backup.json";
    dialogs().SetNextAnswer({true, Q(file)});
    QTest::mouseClick(page.ExportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle());
    // Only the start is compared, because the line goes on to name where the file was saved.
    EXPECT_TRUE(page.StatusLabel()->text().startsWith(QStringLiteral("Backed up: 1 person and 0 assignments.")))
        << page.StatusLabel()->text().toStdString();
    ASSERT_TRUE(std::filesystem::exists(file));
    struct stat st {};
    ::stat(file.c_str(), &st);
    // The mask drops the file-type bits: a regular file's mode 0100600 becomes 0600, read and
    // write for the owner and nothing for others. The zeroed struct makes a failed stat compare as
    // 0 and fail here.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // This also holds when the folder does not exist, since a missing folder lists no entries.
    EXPECT_TRUE(QDir(Q(BackupPage::TemporaryFolder())).isEmpty());  // the temporary copy is gone
    ASSERT_EQ(dialogs().Answered().size(), 1u);
    EXPECT_EQ(dialogs().Answered()[0].Kind, DialogKind::SaveFile);

    // One change and one addition, because the restore has to undo both: the old name must return
    // and the added person must go. A restore that merged would leave Bela behind.
    SavePerson(kFirst, "Anna Changed");
    SavePerson(kSecond, "Bela Added");
    ASSERT_EQ(Names(), (std::vector<std::string>{"Anna Changed", "Bela Added"}));

    dialogs().ClearAnswers();
    dialogs().SetNextAnswer({true, Q(file)});  // the file picker
    dialogs().SetNextAnswer({true, {}});       // the confirmation
    dialogs().SetNextAnswer({true, {}});       // the done alert
    QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 3; }, 20000));
    EXPECT_EQ(page.StatusLabel()->text(), QStringLiteral("Restored 1 person and 0 assignments from file."));
    EXPECT_EQ(Names(), std::vector<std::string>{"Anna Original"});
    const auto& asked = dialogs().Answered();
    EXPECT_EQ(asked[0].Kind, DialogKind::OpenFile);
    EXPECT_EQ(asked[1].Kind, DialogKind::Confirm);
    // The confirmation gives counts read from the chosen file: one person, although the database
    // holds two at this moment.
    EXPECT_TRUE(asked[1].Text.contains(QStringLiteral("People: 1, groups: 0"))) << asked[1].Text.toStdString();
    EXPECT_EQ(asked[1].Look, dialogs::ConfirmLook::Destructive) << "it replaces the data on this computer";
    EXPECT_EQ(asked[2].Title, QStringLiteral("Restore complete"));
    EXPECT_EQ(asked[2].Kind, DialogKind::Information);
    // Said once: by the message, which tells what the status line shows; the line is not spoken besides.
    EXPECT_EQ(asked[2].Text, page.StatusLabel()->text());
    EXPECT_NE(Spoken(page), page.StatusLabel()->text());
    // Looks through the folder where the database file lies: nothing that was set aside during the
    // restore may remain once it has succeeded.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_FALSE(e.path().string().ends_with(".restore-aside")) << e.path();

    EXPECT_TRUE(test::Screenshot(page, "backup_page"));
    resources::ForceTheme(resources::Theme::Dark);
    EXPECT_TRUE(test::Screenshot(page, "backup_page_dark"));
    // The forced theme is process-wide state, so it is given back for later tests. The screenshot
    // checks are non-fatal, so this line is reached even when one of them fails.
    resources::ForceTheme(std::nullopt);
}

TEST_F(BackupPageTest, RefusesUnusableAndMalformedFilesChangingNothing) {
    // Somebody must be in the database, or "changing nothing" could not be told from a restore
    // that emptied it.
    SavePerson(kFirst, "Anna Original");
    // A real backup of this database, its own creation time taken out.
    core::backup::BackupService::Write(
        dir / "exported.json", core::backup::BackupService::Export(*services.Provider().GetRepository()));
    std::string withoutCreatedAt = Read(dir / "exported.json");
    // The line break and the two spaces of indentation match the top-level field alone; a person's
    // own field is nested deeper and indented further.
    const auto created = withoutCreatedAt.find("\n  \"CreatedAt\"");
    ASSERT_NE(created, std::string::npos);
    // Erases from the line break before the field up to, but not including, the next one. Exactly
    // one line goes, and the line after it keeps its own break.
    withoutCreatedAt.erase(created, withoutCreatedAt.find('\n', created + 1) - created);
    ASSERT_NE(withoutCreatedAt.find("\"CreatedAt\""), std::string::npos);  // the person's stays

    // Without detailFollows the message is the whole expected text; with it, the message is just
    // the beginning, as the reader's wording is not pinned down. The position in the null-list
    // case counts from one: in {"People": null} the brace is character 1, the colon 10, the space
    // 11, and the "n" of null 12.
    struct Case {
        std::string text;
        QString message;
        bool detailFollows = false;  // the reader's own detail follows the message
    } cases[] = {
        {"{\"FormatVersion\": 2}",
         QStringLiteral("This file holds no backup that this version can restore.")},
        {"null", QStringLiteral("This file is not a Tavrel backup, or it is damaged.")},
        {"{}", QStringLiteral("This file is not a Tavrel backup, or it is damaged.")},
        {"{\"hello\": \"this is not a backup\"}",
         QStringLiteral("This file is not a Tavrel backup, or it is damaged.")},
        {"{\"name\": \"tool\", \"version\": \"1.0\", \"dependencies\": {\"a\": \"^2\"}}",
         QStringLiteral("This file is not a Tavrel backup, or it is damaged.")},
        {"[{\"FormatVersion\": 1}]",
         QStringLiteral("This file is not a Tavrel backup, or it is damaged.\n\nDetails: "), true},
        {withoutCreatedAt, QStringLiteral("This file is not a Tavrel backup, or it is damaged.")},
        {"{\"People\": null}",
         QStringLiteral("This file is not a Tavrel backup, or it is damaged.\n\nDetails: The backup "
                        "file cannot be read: a list is null at $.People (line 1, character 12). Choose a backup "
                        "that Tavrel saved and that no program changed since.")},
        {"Name,Group\nAnna,North\n",
         QStringLiteral("This file is not a Tavrel backup, or it is damaged.\n\nDetails: "), true},
    };
    for (const auto& c : cases) {
        // An earlier backup's line goes: it would read as the refused restore's outcome.
        dialogs().ClearAnswers();
        // A successful export first puts text in the status line. Otherwise the check for an empty
        // line at the end of the round would pass even if the refusal cleared nothing.
        dialogs().SetNextAnswer({true, Q(dir / "earlier.json")});
        QTest::mouseClick(page.ExportButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(page.StatusLabel()->text().startsWith(QStringLiteral("Backed up: ")));
        auto file = dir / "bad.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the click makes the page read it. Opening it also truncates the
        // previous round's text.
        std::ofstream(file) << c.text;
        dialogs().ClearAnswers();
        dialogs().SetNextAnswer({true, Q(file)});
        dialogs().SetNextAnswer({true, {}});
        QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
        // Two requests, the picker and the message: a file that is refused never gets as far as
        // the confirmation. If it did, the second request would be of kind Confirm and the next
        // check would fail.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 2; }, 20000)) << c.text;
        EXPECT_EQ(dialogs().Answered()[1].Kind, DialogKind::Message);
        EXPECT_EQ(dialogs().Answered()[1].Title, QStringLiteral("Restore backup"));
        const QString shown = dialogs().Answered()[1].Text;
        // The size comparison demands that something follows "Details: "; the bare prefix would
        // not be enough.
        if (c.detailFollows) EXPECT_TRUE(shown.startsWith(c.message) && shown.size() > c.message.size()) << shown.toStdString();
        else EXPECT_EQ(shown, c.message);
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(page.StatusLabel()->text().isEmpty());
        EXPECT_EQ(Names(), std::vector<std::string>{"Anna Original"});
    }
}

TEST_F(BackupPageTest, ABackupOfAnEmptyDatabaseRestoresAfterAConfirmationThatSaysSo) {
    auto file = dir / "empty.json";
    // Exported before anybody is saved, so the file is a valid backup with empty lists. Unlike the
    // "{}" refused in the test above, it can be restored, and doing so removes the person added
    // next.
    Export(file);
    SavePerson(kFirst, "Anna Added");

    dialogs().SetNextAnswer({true, Q(file)});
    dialogs().SetNextAnswer({true, {}});
    dialogs().SetNextAnswer({true, {}});
    QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 3; }, 20000));
    const auto& asked = dialogs().Answered();
    ASSERT_EQ(asked[1].Kind, DialogKind::Confirm);
    EXPECT_TRUE(asked[1].Text.contains(QStringLiteral(
        "This backup holds no people and no groups: after the restore there are none on this computer.")))
        << asked[1].Text.toStdString();
    // The creation time is that of the export a moment ago, so only its shape is checked:
    // two-digit day and month, four-digit year, then hours and minutes.
    EXPECT_TRUE(asked[1].Text.contains(
        QRegularExpression(QStringLiteral("Created: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\n"))))
        << asked[1].Text.toStdString();
    EXPECT_EQ(asked[2].Title, QStringLiteral("Restore complete"));
    EXPECT_TRUE(Names().empty());
}

// The restore is the first request of a run whose keyring refuses: it fails without its key, and its status
// goes once the keyring answers and the page is shown again.
TEST_F(BackupPageTest, ARestoreFailureGoesOnceTheDatabaseOpensAgain) {
    // The key store is given a folder, so that two stores made one after the other share what is
    // kept there: the second can find the key under which the first run's database was written.
    const auto keys = dir / "keys";
    std::filesystem::create_directories(keys);
    const auto database = dir / "other" / "tavrel.db";
    std::filesystem::create_directories(database.parent_path());
    // Each call makes new options with a key store of its own over the same folder and database,
    // as two runs of the program would have.
    auto options = [&] {
        AppServicesOptions o;
        o.DatabasePath = database;
        o.KeyStore = std::make_unique<test::FakeKeyStore>(keys);
        return o;
    };
    {
        // The inner block ends the first run: its services are destroyed, and the database let go,
        // before the second set opens the same file.
        AppServices earlier(options());
        Person p;
        p.Id = Guid::Parse(kFirst);
        p.DisplayName = p.FullName = "Anna Original";
        earlier.Provider().GetRepository()->People().SavePerson(p);
    }
    auto file = dir / "b.json";
    core::backup::BackupService::Write(file, test::SampleBackup(3, 1, Date(2026, 1, 1)));

    auto o = options();
    // The pointer is taken before the options are moved into the services, and lets the test
    // switch the refusal on and off while they run. The cast holds because the lambda above puts a
    // FakeKeyStore there.
    auto* refusing = static_cast<test::FakeKeyStore*>(o.KeyStore.get());
    // Set before the services exist, so that their very first read of the key already fails.
    refusing->failReads = true;
    AppServices later(std::move(o));
    BackupPage restoring(later.Provider(), later.Dialogs());
    restoring.show();
    // WaitIdle watches the fixture's page, so this second page needs a wait of its own.
    auto idle = [&] {
        return QTest::qWaitFor(
            [&] { return restoring.ImportButton()->isEnabled() && restoring.ExportButton()->isEnabled(); }, 20000);
    };
    // Showing the page can start background work, and a click on a disabled button does nothing,
    // so the buttons must be enabled before the import is clicked.
    ASSERT_TRUE(idle());
    dialogs().ClearAnswers();
    dialogs().SetNextAnswer({true, Q(file)});
    dialogs().SetNextAnswer({true, {}});
    dialogs().SetNextAnswer({true, {}});
    QTest::mouseClick(restoring.ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 3; }, 20000));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(restoring.StatusLabel()->text().startsWith(QStringLiteral("Restore failed: ")))
        << restoring.StatusLabel()->text().toStdString();
    // Copied out of the log, so the checks below do not depend on what the shared dialogs do with
    // it later.
    const dialogs::DialogRequest told = dialogs().Answered()[2];
    EXPECT_EQ(told.Kind, DialogKind::Message);
    EXPECT_TRUE(told.Text.startsWith(QStringLiteral("The backup was not restored: "))) << told.Text.toStdString();
    EXPECT_TRUE(told.Text.endsWith(QStringLiteral("The data on this computer is as it was before the restore.")))
        << told.Text.toStdString();
    EXPECT_FALSE(Spoken(restoring).startsWith(QStringLiteral("Restore failed"))) << "said once, by the message";

    // The page's check of the database in place has ended once its background work is gone.
    auto checked = [&] {
        return QTest::qWaitFor([&] { return restoring.findChildren<QFutureWatcherBase*>().isEmpty(); }, 20000);
    };
    // The count of key reads is noted before the page is shown again. An unchanged status proves
    // little unless the page really asked for the database, and a higher count shows that it did.
    const int asked = refusing->retrieves;
    restoring.hide();
    restoring.show();  // the keyring still refuses: the failure stands
    ASSERT_TRUE(checked());
    EXPECT_GT(refusing->retrieves, asked) << "the page did not ask for the database";
    EXPECT_TRUE(restoring.StatusLabel()->text().startsWith(QStringLiteral("Restore failed: ")));

    // From here the key can be read, but nothing is clicked: showing the page again is all that
    // may clear the failure.
    refusing->failReads = false;
    restoring.hide();
    restoring.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return restoring.StatusLabel()->text().isEmpty(); }, 10000))
        << restoring.StatusLabel()->text().toStdString();
    // Names() reads the fixture's database, so the people are listed through the second services.
    // The person from the first run is still there, which bears out the message that the data is
    // as it was.
    std::vector<std::string> names;
    for (const auto& p : later.Provider().GetRepository()->People().GetAllPeople()) names.push_back(*p.DisplayName);
    EXPECT_EQ(names, std::vector<std::string>{"Anna Original"});
}

// A save over an earlier backup that the system refuses (a file no one may replace, root included): the page
// says the backup could not be saved there, why, and that the earlier file is unchanged, which it is, byte for
// byte, with nothing left beside it; once the file may be replaced, the same save goes through.
TEST_F(BackupPageTest, AFailedSaveOverAnEarlierBackupSaysSoAndLeavesItAsItWas) {
    SavePerson(kFirst, "Anna Original");
    // The file gets a folder to itself, so that the count of entries below can be exactly one:
    // anything beyond backup.json was left by the failed save.
    std::filesystem::create_directory(dir / "kept");
    const auto file = dir / "kept" / "backup.json";
    Export(file);
    const std::string earlier = Read(file);
    // Changed after the first export, so the old and the new backup differ and the name inside
    // tells which of them the file holds.
    SavePerson(kFirst, "Anna Changed");
    {
        // The file stays locked while this object lives. The block ends before the final export,
        // which needs the file to be replaceable again; where the lock cannot be had, the test is
        // skipped, as the save would simply succeed.
        test::ImmutableFile fixed(file);
        if (!fixed.Held()) GTEST_SKIP() << "this file system keeps no file from its owner";
        dialogs().SetNextAnswer({true, Q(file)});
        QTest::mouseClick(page.ExportButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitIdle());
        const QString told = page.StatusLabel()->text();
        EXPECT_TRUE(told.startsWith(QStringLiteral("The backup could not be saved to ") + Q(file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("The file that was already there is unchanged."))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("your user may not write"))) << told.toStdString();
        QLabel* status = page.StatusLabel();
        status->repaint();
        status->repaint();
        // Read through the label's own foreground role, the palette entry its text is drawn with,
        // so the check follows the label if it uses another role.
        EXPECT_EQ(status->palette().color(status->foregroundRole()), widgets::WarningColor())
            << "a failure in the colour of one";
        // The height a wrapped text needs depends on the width it gets, and the layout may catch
        // up only in a later pass of the event loop, hence a wait and not a single comparison.
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->height() >= status->heightForWidth(status->width()); }, 5000))
            << "the text is cut";
        EXPECT_TRUE(test::Screenshot(page, "backup_page_save_failed"));
        resources::ForceTheme(resources::Theme::Dark);
        EXPECT_TRUE(test::Screenshot(page, "backup_page_save_failed_dark"));
        resources::ForceTheme(std::nullopt);
    }
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not the contents of
    // both files.
    EXPECT_TRUE(Read(file) == earlier) << "the earlier backup changed";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "kept"), {}), 1);
    EXPECT_TRUE(QDir(Q(BackupPage::TemporaryFolder())).isEmpty()) << "the prepared copy was left behind";
    auto read = core::backup::BackupService::Read(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->People.size(), 1u);
    EXPECT_EQ(*read->People[0].DisplayName, "Anna Original");

    // The helper's check that the file exists proves nothing here, as the earlier backup is
    // already there. The status text and the name read back are what show that the save replaced
    // it.
    Export(file);
    EXPECT_TRUE(page.StatusLabel()->text().contains(QStringLiteral("Saved to ") + Q(file)))
        << page.StatusLabel()->text().toStdString();
    read = core::backup::BackupService::Read(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->People.size(), 1u);
    EXPECT_EQ(*read->People[0].DisplayName, "Anna Changed");
}

// Asks the dialogs it wraps, but first does `before` with the name the save dialog offers: what another
// user does while that dialog stands open.
class ActingWhileSaveIsAsked final : public dialogs::IDialogs {
public:
    // The wrapped dialogs are held by reference and must outlive this object. The callback may
    // capture a test's local variables by reference under the same condition.
    ActingWhileSaveIsAsked(dialogs::IDialogs& inner, std::function<void(const QString&)> before)
        : inner_(inner), before_(std::move(before)) {}
    // Apart from SaveFileName, the methods just forward, so queued answers and the log of requests
    // work as they do without the wrapper.
    void ShowMessage(QWidget* p, const QString& t, const QString& x) override { inner_.ShowMessage(p, t, x); }
    void ShowInformation(QWidget* p, const QString& t, const QString& x) override {
        inner_.ShowInformation(p, t, x);
    }
    bool Confirm(QWidget* p, const QString& t, const QString& x, const QString& a, const QString& c,
                 dialogs::ConfirmLook look) override {
        return inner_.Confirm(p, t, x, a, c, look);
    }
    dialogs::SaveChoice AskToSave(QWidget* p, const QString& t, const QString& x) override {
        return inner_.AskToSave(p, t, x);
    }
    QString SaveFileName(QWidget* p, const QString& t, const QString& suggested, const QString& f) override {
        // Runs before the inner dialog answers, so the page is still inside its call and does not
        // yet know which file is chosen. The suggested name is passed on unchanged.
        before_(suggested);
        return inner_.SaveFileName(p, t, suggested, f);
    }
    QString OpenFileName(QWidget* p, const QString& t, const QString& f) override {
        return inner_.OpenFileName(p, t, f);
    }
    void RememberFolderOf(const QString& path) override { inner_.RememberFolderOf(path); }

private:
    dialogs::IDialogs& inner_;
    std::function<void(const QString&)> before_;
};

// While the save dialog stands open, another user puts a folder of their own, or a link to the user's private
// files, where copies of backups were kept: the chosen file holds the backup as Tavrel read it from the
// stores, and what was planted stays as it was.
TEST_F(BackupPageTest, ASwapOfTheCopiesFolderWhileTheSaveDialogIsOpenLeavesTheChosenFileAsTavrelWroteIt) {
    namespace fs = std::filesystem;
    SavePerson(kFirst, "Anna Original");
    const fs::path copies = BackupPage::TemporaryFolder();
    fs::create_directories(copies.parent_path());
    const fs::path theirs = dir / "theirs";
    const fs::path privateFiles = dir / "private";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to the user's private files" : "a folder of another user's");
        // Clears what the previous round left. For a symbolic link, remove_all removes the link
        // and not what it points to, so the private files are not reached through it.
        fs::remove_all(copies);
        fs::remove_all(theirs);
        fs::remove_all(privateFiles);
        fs::create_directory(theirs);
        fs::create_directory(privateFiles);
        // Filled in by the callback and compared after the export, so it is declared outside and
        // captured by reference.
        std::string planted;
        ActingWhileSaveIsAsked acting(dialogs(), [&](const QString& suggested) {
            // At this moment no file in or beside the copies folder may contain the person's name:
            // the backup must not lie readable on disk while the dialog is open.
            for (const auto& e : fs::recursive_directory_iterator(copies.parent_path())) {
                if (!e.is_regular_file()) continue;
                EXPECT_EQ(Read(e.path()).find("Anna Original"), std::string::npos)
                    << "a copy of the backup waits on the disk at " << e.path();
            }
            // Planted under the very name the dialog suggests, which is where a prepared copy of
            // that name would be looked up if the export went back to the folder.
            const fs::path at = (link ? privateFiles : theirs) / suggested.toStdString();
            planted = link ? "the user's private notes" : "{\"planted\": \"by another user\"}";
            std::ofstream(at, std::ios::binary) << planted;
            // The path must be free before the link is created or the folder is moved there. The
            // rename in the second branch needs both paths on one file system.
            fs::remove_all(copies);
            if (link)
                fs::create_directory_symlink(privateFiles, copies);
            else
                fs::rename(theirs, copies);
        });
        // A second page over the same services, so it exports the same database; only its dialogs
        // are wrapped.
        BackupPage other(services.Provider(), acting);
        const fs::path chosen = dir / (link ? "linked.json" : "swapped.json");
        dialogs().ClearAnswers();
        dialogs().SetNextAnswer({true, Q(chosen)});
        // Called directly, since this page is never shown and so gives the mouse nothing to click.
        other.OnExportClicked();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.ExportButton()->isEnabled(); }, 20000));
        // One request, the save dialog itself: any extra message or question would raise the
        // count.
        ASSERT_EQ(dialogs().Answered().size(), 1u) << other.StatusLabel()->text().toStdString();
        EXPECT_TRUE(other.StatusLabel()->text().contains(QStringLiteral("Saved to ") + Q(chosen)))
            << other.StatusLabel()->text().toStdString();
        std::vector<std::string> saved;
        // An unreadable file is reported as a failure here instead of ending the test by
        // exception, so the checks on what was planted still run.
        try {
            if (auto read = core::backup::BackupService::Read(chosen))
                for (const auto& p : read->People) saved.push_back(*p.DisplayName);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the chosen file is no backup: " << e.what();
        }
        EXPECT_EQ(saved, std::vector<std::string>{"Anna Original"});
        // The logged request's text is the suggested name, so this path leads to the planted file,
        // in the second round through the link. Its bytes must be unchanged, and the count after
        // it shows that no other file was put beside it.
        const fs::path at = copies / dialogs().Answered()[0].Text.toStdString();
        EXPECT_EQ(Read(at), planted);
        EXPECT_EQ(std::distance(fs::directory_iterator(copies), {}), 1);
    }
    // Other tests expect the copies folder to be empty, so the link or the moved folder must not
    // outlast this one.
    fs::remove_all(copies);
}

// The file dialogs open where the last save or open succeeded: a save that failed, or a file that could not
// be read, does not move them.
TEST_F(BackupPageTest, TheFileDialogsOpenWhereTheLastSaveOrOpenSucceeded) {
    for (const char* name : {"saved", "fixed", "opened"}) std::filesystem::create_directory(dir / name);
    Export(dir / "saved" / "backup.json");
    EXPECT_EQ(dialogs().StartFolder(), Q(dir / "saved"));
    {
        // Here the folder is locked and not a file: no new file can be created in it, so the save
        // fails although nothing of that name exists.
        test::ImmutableFile fixed(dir / "fixed");
        if (!fixed.Held()) GTEST_SKIP() << "this file system keeps no folder from its owner";
        dialogs().SetNextAnswer({true, Q(dir / "fixed" / "backup.json")});
        QTest::mouseClick(page.ExportButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(
            page.StatusLabel()->text().startsWith(QStringLiteral("The backup could not be saved to ")))
            << page.StatusLabel()->text().toStdString();
    }
    EXPECT_EQ(dialogs().StartFolder(), Q(dir / "saved"));

    dialogs().ClearAnswers();
    // The picker succeeds, but the named file does not exist, so reading it fails. The folder
    // itself does exist, which leaves the failed read as the reason why the start folder must not
    // move.
    dialogs().SetNextAnswer({true, Q(dir / "opened" / "missing.json")});
    dialogs().SetNextAnswer({});  // the message that it could not be read
    QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 2; }, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs().StartFolder(), Q(dir / "saved"));

    std::filesystem::copy_file(dir / "saved" / "backup.json", dir / "opened" / "backup.json");
    dialogs().ClearAnswers();
    dialogs().SetNextAnswer({true, Q(dir / "opened" / "backup.json")});
    // Declining is enough for this check: the file was read successfully, and that moves the start
    // folder, whether or not the restore goes ahead.
    dialogs().SetNextAnswer({false});  // the restore is not confirmed
    QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 2; }, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(dialogs().StartFolder(), Q(dir / "opened"));
    dialogs().ClearAnswers();
}

TEST_F(BackupPageTest, CancellingThePickerOrTheConfirmationChangesNothing) {
    SavePerson(kFirst, "Anna Original");
    auto file = dir / "b.json";
    dialogs().SetNextAnswer({true, Q(file)});
    QTest::mouseClick(page.ExportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle());
    QString status = page.StatusLabel()->text();
    // Changed after the export, so a restore that ran in spite of the cancelling would show by
    // bringing back "Anna Original".
    SavePerson(kFirst, "Anna Changed");

    dialogs().ClearAnswers();
    // The first import ends at the picker and the second at the confirmation. Together they make 1
    // + 2 = 3 answered requests, the number waited for below.
    dialogs().SetNextAnswer({false, {}});
    QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
    dialogs().SetNextAnswer({true, Q(file)});
    dialogs().SetNextAnswer({false, {}});
    QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 3; }, 20000));
    ASSERT_TRUE(WaitIdle());
    // The line from the earlier export stays: a cancelled import, unlike a refused file, does not
    // clear it.
    EXPECT_EQ(page.StatusLabel()->text(), status);
    EXPECT_EQ(Names(), std::vector<std::string>{"Anna Changed"});
}

// Over a database whose file cannot be read, the confirmation repeats that its folder is worth a copy first,
// naming the folder; over one that opens, it says nothing of it. Declining keeps the damaged file as it was.
TEST_F(BackupPageTest, TheRestorePromptOverAnUnreadableDatabaseAdvisesCopyingItsFolderFirst) {
    const auto file = dir / "backup.json";
    core::backup::BackupService::Write(file, test::SampleBackup(2, 1, Date(2026, 1, 1)));
    // Declining leaves the database as it is, so the same prompt can be asked for twice. The
    // lambda returns a value, which rules out the ASSERT macros; it therefore checks the count
    // again before indexing and returns an empty text if the confirmation did not come.
    auto prompt = [&] {
        dialogs().ClearAnswers();
        dialogs().SetNextAnswer({true, Q(file)});  // the file picker
        dialogs().SetNextAnswer({false, {}});      // the confirmation, declined
        QTest::mouseClick(page.ImportButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs().Answered().size() == 2; }, 20000));
        EXPECT_TRUE(WaitIdle());
        return dialogs().Answered().size() == 2 ? dialogs().Answered()[1].Text : QString();
    };
    SavePerson(kFirst, "Anna Original");
    const QString healthy = prompt();
    EXPECT_FALSE(healthy.contains(QStringLiteral("copy the data folder"))) << healthy.toStdString();

    // The provider gives up its open database before the file is overwritten, so that the next
    // request opens the file anew and meets the damage.
    services.Provider().ResetDatabase();
    const std::string garbage(8192, 'x');
    std::ofstream(dir / "tavrel.db", std::ios::binary) << garbage;
    std::exception_ptr failure;
    try {
        // Expected to throw. If it does not, failure stays null and the assertion after the block
        // stops the test.
        services.Provider().GetRepository();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Kind, DatabaseFailure::NotADatabase);
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    const QString damaged = prompt();
    const std::string advice = core::backup::RestoreOverUnreadableAdvice(failure, dir.Path());
    // Any text ends with an empty string, so without this check the comparison with the advice
    // below could pass while saying nothing.
    ASSERT_FALSE(advice.empty());
    // The healthy prompt serves as the baseline: the damaged one must begin with the same text and
    // end with the advice, so the advice is an addition and replaces nothing.
    EXPECT_TRUE(damaged.startsWith(healthy)) << damaged.toStdString();
    EXPECT_TRUE(damaged.endsWith(QString::fromStdString(advice))) << damaged.toStdString();
    EXPECT_EQ(Read(dir / "tavrel.db"), garbage);
}

TEST_F(BackupPageTest, TheNoteSaysTheFileIsNotEncryptedAndEveryLabelIsPlainText) {
    bool said = false;
    for (auto* label : page.findChildren<QLabel*>()) {
        // With plain text, a label shows characters such as "<" as they are and does not read them
        // as markup. That matters for the status line, which includes file paths.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        said = said || label->text().contains(QStringLiteral("not encrypted"));
    }
    EXPECT_TRUE(said);
}

// The page's two warnings (the file is not encrypted; the five years a backup holds) are no stops of the keys:
// the export they warn of, reached by Tab, says both as its description.
TEST_F(BackupPageTest, TheWarningsAreSaidByTheExportReachedByTab) {
    QStringList warnings;
    for (auto* label : page.findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("not encrypted")) || label->text().contains(QStringLiteral("five years")))
            warnings << label->text();
    // Exactly two, so that a warning that was reworded or dropped fails here and does not silently
    // shorten the loop at the end.
    ASSERT_EQ(warnings.size(), 2);
    // Keyboard focus is given to widgets of the active window, so the page must be active before
    // setFocus and the Tab keys can have effect.
    ASSERT_TRUE(test::Activate(page));
    page.ImportButton()->setFocus();
    QWidget* reached = nullptr;
    // Starts from the import button and allows four presses, so a focus order that never reaches
    // the export ends in a failed check and not in an endless loop.
    for (int i = 0; i < 4 && reached != page.ExportButton(); ++i) {
        // The focused widget is looked up anew for every press, because each Tab has to go to the
        // widget that the last one reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget();
    }
    ASSERT_EQ(reached, page.ExportButton()) << "the export is a stop of the keys";
    const QString described = QAccessible::queryAccessibleInterface(reached)->text(QAccessible::Description);
    for (const QString& warning : warnings) EXPECT_TRUE(described.contains(warning)) << warning.toStdString();
}

}  // namespace
}  // namespace tavrel::app

/*
 * Checks the app's failure reporting, one preference, the calendars' first weekday and the handing
 * of work to a background thread. The crash log tests write to temporary folders and read the
 * result back, while the event handler and background tests go the whole way: a thrown exception
 * has to end up both in a dialog and in the log in CrashLog::Folder(). Those two share the
 * process-wide Dialogs instance, so each clears its answers before and after and queues one answer
 * before the failure. They look for their own text inside the log, since other entries may stand
 * in the same file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLocale>
#include <QTest>
#include <QEvent>
#include <QStandardPaths>

#include <fstream>
#include <iterator>
#include <thread>

#include "app/dialogs/dialogs.h"
#include "app/services/settings_app_preferences.h"
#include "app/services/failure_report.h"
#include "app/services/background.h"
#include "app/services/crash_log.h"
#include "core/common/errors.h"
#include "support/access_list.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

// A file that can't be opened reads as an empty string, so a missing log shows up as a failed text
// search and not as an exception here.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CrashLog, AppendsOneEntryPerFailureInOrderWithPrivateMode) {
    test::TempDir dir;
    try {
        try {
            throw DatabaseError("disk I/O error", 10);
        } catch (...) {
            // throw_with_nested takes the exception being handled as the cause, so it has to run
            // inside this catch block; the log must then name both, outer first and "caused by"
            // after it.
            std::throw_with_nested(InvalidOperationError("The save failed."));
        }
    } catch (...) {
        CrashLog::TryLogCrashTo(dir.Path(), std::current_exception(), CrashLog::kProcessLabel);
    }
    CrashLog::TryLogCrashTo(dir.Path(), std::make_exception_ptr(FormatError("Bad backup \u00e9")),
                            CrashLog::kBackgroundLabel);
    // A null exception pointer has to be survived as well; what it leaves in the log is not
    // checked.
    CrashLog::TryLogCrashTo(dir.Path(), nullptr, CrashLog::kBackgroundLabel);

    auto path = dir / std::string(CrashLog::kFileName);
    std::string text = Read(path);
    auto first = text.find("] Unhandled failure\n");
    auto second = text.find("] Background failure\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_EQ(text[0], '[');
    EXPECT_NE(text.find("InvalidOperationError>: The save failed."), std::string::npos) << text;
    EXPECT_NE(text.find("caused by tavrel::DatabaseError: disk I/O error"), std::string::npos) << text;
    EXPECT_NE(text.find("Bad backup \u00e9\n\n"), std::string::npos);
    // The file must not start with a UTF-8 byte order mark.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits: 0600 lets the owner alone read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two levels are missing, and the logger must neither throw nor create them.
TEST(CrashLog, AnUnwritableFolderIsIgnoredQuietly) {
    test::TempDir dir;
    EXPECT_NO_THROW(CrashLog::TryLogCrashTo(dir / "missing" / "deeper", std::make_exception_ptr(Error("x")),
                                            CrashLog::kProcessLabel));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// The log goes into no Desktop that another user could change and through no link at its name: a link there
// to the user's private notes leaves them as they were, and an open Desktop gets no log.
TEST(CrashLog, NoLinkIsFollowedAndNoDesktopOpenToOthersIsWritten) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        mode_t mode;
        const char* list;  // the Desktop's access list, when it has one
        bool link;         // the log's name is a link to the notes
    };
    const Case cases[] = {
        {"a link in a Desktop open to all", 0777, nullptr, true},
        {"a link in the user's own closed Desktop", 0700, nullptr, true},
        {"a Desktop open to all", 0777, nullptr, false},
        {"a Desktop whose access list lets another write it", 0700, "u::rwx,u:54322:rwx,g::---,m::rwx,o::---",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto desktop = dir / "Desktop";
        const auto notes = dir / "private" / "notes.txt";
        fs::create_directories(notes.parent_path());
        { std::ofstream(notes) << "the user's notes"; }
        fs::create_directory(desktop);
        // Set separately because the mode a new directory gets is cut by the umask; 0777 would
        // otherwise often become 0755 and the open cases would test nothing.
        fs::permissions(desktop, static_cast<fs::perms>(c.mode));
        // Comes after the mode, since a later chmod would rewrite the list's mask. In the last
        // case user 54322 holds rwx and the mask rwx leaves it in force, although the mode asked
        // for was 0700.
        if (c.list) {
            ASSERT_TRUE(test::SetAccessList(desktop, c.list));
        }
        const auto log = desktop / std::string(CrashLog::kFileName);
        if (c.link) fs::create_symlink(notes, log);

        CrashLog::TryLogCrashTo(desktop, std::make_exception_ptr(Error("x")), CrashLog::kProcessLabel);

        EXPECT_EQ(Read(notes), "the user's notes");
        EXPECT_EQ(fs::is_symlink(log), c.link);
        // symlink_status looks at the name itself. Following the link would find the notes, a
        // regular file, and fail the two link cases.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(log))) << "a log was written";
    }
}

TEST(CrashLog, GoesToTheAppDataFolderWithoutADesktop) {
    auto desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    // Any log that earlier tests left on the Desktop goes too. The folder is recreated below,
    // which also shows that Folder() looks afresh on each call.
    std::filesystem::remove_all(desktop);
    EXPECT_EQ(CrashLog::Folder().string(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    std::filesystem::create_directories(desktop);
    EXPECT_EQ(CrashLog::Folder().string(), desktop);
}

// An object whose event handler throws.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        // Only the User event throws; the rest go to QObject. The tags in the message would vanish
        // if it were taken as rich text.
        if (e->type() == QEvent::User) throw InvalidOperationError("Handler failed <b>here</b>");
        return QObject::event(e);
    }
};

TEST(App, AnExceptionInAnEventHandlerIsShownAsPlainTextAndLogged) {
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    dialogs.SetNextAnswer({});
    Thrower thrower;
    // The queue owns the posted event and deletes it, hence the heap allocation.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    EXPECT_NO_THROW(QCoreApplication::sendPostedEvents(&thrower));
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Text, QStringLiteral("Handler failed <b>here</b>"));
    dialogs.ClearAnswers();
    std::string log = Read(CrashLog::Folder() / std::string(CrashLog::kFileName));
    EXPECT_NE(log.find("Handler failed <b>here</b>"), std::string::npos);
}

TEST(Preferences, TheFullProgramSettingIsExactlyTheTrueText) {
    SettingsAppPreferences preferences;
    AppSettings settings(preferences);
    preferences.Remove(AppSettings::kFullCircuitOverseerProgramKey);
    EXPECT_FALSE(settings.FullCircuitOverseerProgram());
    settings.SetFullCircuitOverseerProgram(true);
    // A second AppSettings over the same preferences shows that the value was stored there and not
    // just kept in the first object.
    EXPECT_TRUE(AppSettings(preferences).FullCircuitOverseerProgram());
    // Written past the settings object, which held true until now: it has to read the store again
    // and refuse the capital T.
    preferences.Set(AppSettings::kFullCircuitOverseerProgramKey, "True");
    EXPECT_FALSE(settings.FullCircuitOverseerProgram());
    settings.SetFullCircuitOverseerProgram(false);
    EXPECT_FALSE(settings.FullCircuitOverseerProgram());
    EXPECT_EQ(preferences.Get("NoSuchKey", std::nullopt), std::nullopt);
    EXPECT_EQ(preferences.Get("NoSuchKey", std::string("d")), "d");
}

}  // namespace
}  // namespace tavrel::app

namespace tavrel::app {
namespace {

TEST(App, EveryCalendarStartsOnMonday) {
    // Set before the widgets exist, because they take the default locale when built; one that
    // followed it would start on Sunday.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // a Sunday-first region
    QDateEdit edit;
    edit.setCalendarPopup(true);
    edit.show();
    QCalendarWidget* calendar = edit.calendarWidget();
    calendar->ensurePolished();
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    QCalendarWidget standalone;
    // This calendar is not shown, so the polish that showing would bring is asked for directly.
    standalone.ensurePolished();
    EXPECT_EQ(standalone.firstDayOfWeek(), Qt::Monday);
    // The default locale is process-wide, so it is put back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST(Background, RunsTheWorkOffTheMainThreadAndResumesOnIt) {
    QObject context;
    const auto main = std::this_thread::get_id();
    std::thread::id workThread, doneThread;
    int result = 0;
    bool finished = false;
    RunInBackground(&context, [&] {
        workThread = std::this_thread::get_id();
        return 42;
    }, [&](int value) {
        doneThread = std::this_thread::get_id();
        result = value;
        finished = true;
    });
    // qWait runs the event loop, which the continuation needs to reach this thread. The wait ends
    // early on success and gives up after about 500 x 10 ms, 5 seconds.
    for (int i = 0; i < 500 && !finished; ++i) QTest::qWait(10);
    ASSERT_TRUE(finished);
    EXPECT_NE(workThread, main);
    EXPECT_EQ(doneThread, main);
    EXPECT_EQ(result, 42);
}

TEST(Background, AFailureIsShownAndLoggedOnTheMainThread) {
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    dialogs.SetNextAnswer({});
    QObject context;
    bool done = false;
    RunInBackground(&context, [] { throw DatabaseError("file is not a database", 26); }, [&] { done = true; });
    // Waits for the dialog and not for done, as the continuation must not run after a failure.
    for (int i = 0; i < 500 && dialogs.Answered().empty(); ++i) QTest::qWait(10);
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Text, QStringLiteral("file is not a database"));
    EXPECT_FALSE(done);
    dialogs.ClearAnswers();
    std::string log = Read(CrashLog::Folder() / std::string(CrashLog::kFileName));
    // The match spans the line break, so the type and message must directly follow the background
    // heading.
    EXPECT_NE(log.find("] Background failure\ntavrel::DatabaseError: file is not a database"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::app

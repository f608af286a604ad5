// The pages over the database the shell's provider holds: a replaced database (restore, reset) and one whose
// key the keyring will not give.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/circuit_overseer/circuit_overseer_page.h"
#include "app/circuit_overseer/visit_list_panel.h"
#include "app/dialogs/dialogs.h"
#include "app/groups/groups_page.h"
#include "app/meeting_times/meeting_times_page.h"
#include "app/page_support.h"
#include "support/screenshot.h"
#include "app/people/people_page.h"
#include "app/schedule/auto_assign_dialog.h"
#include "app/schedule/schedule_model.h"
#include "app/schedule/schedule_page.h"
#include "app/shell/app_shell.h"
#include "app/unavailability/unavailability_editor.h"
#include "app/unavailability/unavailability_page.h"
#include "app/widgets/elided_label.h"
#include "core/backup/backup_service.h"
#include "core/backup/database_replacement.h"
#include "core/events/visit_plan_editing.h"
#include "core/people/groups.h"
#include "core/people/people_edits.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/unavailability_rows.h"

namespace tavrel::app {
namespace {

using Rows = std::vector<std::string>;
using Repo = core::storage::IRidedorudureRepository;

// Takes its argument by value, so the caller's rows keep their order. Both sides of the meeting
// times comparison go through it, which leaves the order of those rows out of the check.
Rows Sorted(Rows r) {
    std::sort(r.begin(), r.end());
    return r;
}

// Works for any row type with a Name. The order is kept, so a page that lists the right names in
// another order than the store's loader fails the comparison.
template <class Row>
Rows Names(const std::vector<Row>& rows) {
    Rows names;
    for (const Row& row : rows) names.push_back(row.Name);
    return names;
}

// What a page shows and what the store holds, in the same terms.
struct PageRows {
    // Picks the page to show, and with it the class that the casts in shown rely on: a wrong
    // pairing would compile and then read the widget as another type.
    MainPage page;
    std::function<Rows(QWidget*)> shown;
    // Reads the repository it is handed on each call and keeps nothing, so it can be asked before
    // and after a replacement.
    std::function<Rows(Repo&)> stored;
};

// Built once and shared by all calls. The lambdas capture nothing, so the same table serves any
// shell and any repository.
const std::vector<PageRows>& EveryPage() {
    static const std::vector<PageRows> pages = {
        {MainPage::Schedule,
         [](QWidget* w) { return Rows{std::to_string(static_cast<schedule::SchedulePage*>(w)->Model()->Count())}; },
         [](Repo& r) {
             // The schedule is compared by its number of rows alone. A schedule is built afresh
             // from the store here, so the page's own model has no part in the expected number.
             core::scheduling::FieldServiceSchedule s(SystemClock::Shared());
             s.Load(r.Schedule(), {});
             return Rows{std::to_string(s.BuildRows().size())};
         }},
        {MainPage::MeetingTimes,
         [](QWidget* w) {
             // The ids are compared, not days or times: Seed makes new ids on each call, so rows
             // left from an earlier database cannot pass for the new ones.
             auto* p = static_cast<meeting_times::MeetingTimesPage*>(w);
             Rows ids;
             for (int i = 0; i < p->RowCount(); ++i) ids.push_back(p->RowAt(i).Id().ToString());
             return Sorted(ids);
         },
         [](Repo& r) {
             Rows ids;
             for (const auto& t : r.FieldService().GetAllFieldServiceMeetingTimes({})) ids.push_back(t.Id.ToString());
             return Sorted(ids);
         }},
        {MainPage::People, [](QWidget* w) { return Names(static_cast<people::PeoplePage*>(w)->Rows()); },
         [](Repo& r) { return Names(core::people::LoadPeople(r).Rows); }},
        {MainPage::Groups, [](QWidget* w) { return Names(static_cast<groups::GroupsPage*>(w)->Rows()); },
         [](Repo& r) { return Names(core::people::LoadGroups(r).Rows); }},
        {MainPage::Unavailability,
         [](QWidget* w) {
             // The ids are not sorted here or on the stored side, so the order of the rows is part
             // of the check.
             auto* model = static_cast<unavailability::UnavailabilityPage*>(w)->Model();
             Rows ids;
             for (int i = 0; i < model->Count(); ++i) ids.push_back(model->At(i).Id.ToString());
             return ids;
         },
         [](Repo& r) {
             Rows ids;
             // The rows depend on more than the entries: the active people, in name order, and
             // today's date go into building them as well.
             auto active = core::scheduling::ActivePeopleByName(r.People().GetAllPeople({}));
             for (const auto& row : core::scheduling::BuildUnavailabilityRows(active, r.Absences().GetAllUnavailability({}),
                                                                             SystemClock().Today()))
                 ids.push_back(row.Id.ToString());
             return ids;
         }},
        {MainPage::CircuitOverseer,
         [](QWidget* w) {
             return Rows{std::to_string(static_cast<circuit_overseer::CircuitOverseerPage*>(w)->List()->List()->count())};
         },
         [](Repo& r) {
             // As with the schedule, the number of visits is what gets compared, so two databases
             // must differ in their count for this page to tell them apart.
             auto visits = core::events::VisitPlanEditing::VisitsNewestFirst(r.Events().GetAllRidedorudureEvents());
             return Rows{std::to_string(visits.size())};
         }},
    };
    return pages;
}

// Some of everything each page lists, told apart by the names and the number of rows.
void Seed(Repo& repo, const char* prefix, int count) {
    // The dates are counted from today, so the absences and visits lie ahead whenever the test
    // runs.
    const Date today = SystemClock().Today();
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(prefix) + " " + std::to_string(i);
        core::entities::ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = name + " group";
        // The group is stored first because the person and the meeting time below both carry its
        // id.
        repo.GroupsAndLinks().SaveServiceGroup(g, {});
        auto person = test::SampleCongregation::MakePerson((name + " person").c_str(), g.Id);
        repo.People().SavePerson(person, {});
        core::entities::FieldServiceMeetingTime t;
        t.Id = Guid::NewGuid();
        // The first row falls on Wednesday at 9:30, the second on Saturday at 10:30. The hour
        // grows with i, so count has to stay small enough for 9 + i to be an hour of the day.
        t.DayOfWeek = i == 0 ? DayOfWeek::Wednesday : DayOfWeek::Saturday;
        t.StartTime = TimeOfDay(9 + i, 30);
        t.GroupIds = {g.Id};
        repo.FieldService().SaveFieldServiceMeetingTime(t, {});
        core::entities::UnavailabilityEntry away;
        away.Id = Guid::NewGuid();
        away.PersonId = person.Id;
        // For i = 0 the absence runs from today + 3 to today + 9, for i = 1 from today + 4 to
        // today + 10.
        away.DateRangeStart = today.AddDays(3 + i);
        away.DateRangeEnd = today.AddDays(9 + i);
        repo.Absences().SaveUnavailabilityEntry(away, {});
        core::entities::RidedorudureEvent visit;
        visit.Id = Guid::NewGuid();
        visit.Type = core::entities::RidedorudureEventType::CircuitOverseerVisit;
        visit.Name = "Circuit overseer visit";
        visit.SingleDay = false;
        // The visits are ten days apart and end five days after they start, so they do not
        // overlap: today + 30 to today + 35, then today + 40 to today + 45.
        visit.StartDate = today.AddDays(30 + 10 * i);
        visit.EndDate = visit.StartDate.AddDays(5);
        visit.CircuitOverseerName = name + " overseer";
        repo.Events().SaveRidedorudureEvent(visit, {});
    }
}

// Shows the pages one after another and compares each with what repo holds at that moment. It
// leaves the shell on the last page of the table.
void ExpectEveryPageShowsTheStore(AppShell& shell, Repo& repo, const char* when) {
    for (const PageRows& p : EveryPage()) {
        SCOPED_TRACE(::testing::Message() << when << ", page " << static_cast<int>(p.page));
        shell.ShowPage(p.page);
        QWidget* page = shell.CurrentPage();
        const Rows expected = p.stored(repo);
        // The page may load after ShowPage returns, hence the wait. Its result is not used: on a
        // timeout the comparison below fails and prints both lists.
        test::WaitFor([&] { return p.shown(page) == expected; }, 5000);
        EXPECT_EQ(p.shown(page), expected);
    }
}

// A page shown before a restore (or a reset) shows the replacing database's rows on its next appearance.
TEST(DatabasePages, EveryPageShowsTheReplacingDatabaseOnItsNextAppearance) {
    // Each pass has its own environment and shell, so the reset does not start from what the
    // restore left.
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore" : "reset");
        test::PageEnvironment env;
        // One row of each kind here against two in the replacing database: the pages compared by
        // count could not show a change if the numbers were equal.
        Seed(env.Repo(), "Old", 1);
        AppShell shell(env.services);
        shell.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
        shell.show();
        // This round also gives the pages their old rows. Without it the round after the
        // replacement would test a first load, not a refresh.
        ExpectEveryPageShowsTheStore(shell, env.Repo(), "before");

        auto& provider = env.services.Provider();
        if (restore) {
            // The backup comes from a second environment, so its names and ids were never in the
            // database that it replaces.
            test::PageEnvironment other;
            Seed(other.Repo(), "New", 2);
            const auto data = core::backup::BackupService::Export(other.Repo());
            core::backup::DatabaseOwner owner;  // as the backup page hands it over
            owner.DatabasePath = provider.DatabaseFilePath();
            // The lambda holds the provider by reference and passes the work on to it, so the file
            // is replaced through the provider whose repository the pages read.
            owner.Replace = [&](const auto& work) { provider.ReplaceDatabase(work); };
            core::backup::RestoreReplacingDatabase(owner, data);
        } else {
            // A reset brings no rows of its own, so the new ones are seeded afterwards, through a
            // repository asked for again and not one kept from before.
            provider.ResetDatabase();
            Seed(env.Repo(), "New", 2);
        }
        // Goes by way of a page outside the table, so each page checked below is hidden first and
        // its ShowPage is a new appearance.
        shell.ShowPage(MainPage::Backup);
        ExpectEveryPageShowsTheStore(shell, env.Repo(), "after");
    }
}

// Reads the file as raw bytes, so two calls can show whether anything in it changed. A file that
// cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A database of one of everything whose key the keyring holds but refuses to give, under the shell.
struct RefusedKeyring {
    // The order matters: seed the database with a key store that answers, copy its key into one
    // that refuses, note the file's bytes, and only then start the services and the shell.
    RefusedKeyring() {
        test::FakeKeyStore seedKeys;
        {
            core::storage::FieldServiceRepositoryProvider seeding(seedKeys, dir / "tavrel.db");
            Seed(*seeding.GetRepository(), "Kept", 1);
            // Closes the pooled connections, so none from the seeding still holds the file when
            // its bytes are read and the services start on it.
            core::storage::SqliteRidedorudureRepository::ClearAllPools();
        }
        // The seeding provider has put the database's key under this name. The dereference relies
        // on that.
        key = *seedKeys.Peek(std::string(core::storage::FieldServiceRepositoryProvider::kKeyEntryName));
        auto keys = std::make_unique<test::FakeKeyStore>();
        // The plain pointer is taken before the store is moved into the options; it lets a test
        // switch failReads while the services own the store.
        keyring = keys.get();
        keyring->Store(core::storage::FieldServiceRepositoryProvider::kKeyEntryName, key);
        // Set after the key is stored: the entry exists but cannot be read, which is a different
        // case from a keyring without a key.
        keyring->failReads = true;
        before = Bytes(dir / "tavrel.db");
        AppServicesOptions options;
        options.DatabasePath = dir / "tavrel.db";
        options.KeyStore = std::move(keys);
        services = std::make_unique<AppServices>(std::move(options));
        shell = std::make_unique<AppShell>(*services);
        shell->resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
        shell->show();
    }
    // The Dialogs instance is shared by the whole process, so answers left queued or recorded here
    // would reach the next test.
    ~RefusedKeyring() { dialogs::Dialogs::Instance().ClearAnswers(); }

    // Members are destroyed in reverse order: the shell goes first, then the services it refers
    // to, and the folder with the database last.
    test::TempDir dir;
    std::vector<std::uint8_t> key;
    std::string before;
    // Not owned: the store belongs to the services, so this must not be used after they are gone.
    test::FakeKeyStore* keyring = nullptr;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppShell> shell;
};

// The common ending of the pages' status lines and messages. Each puts its own words in front, so
// the tests compare with endsWith.
const QString kBrief = QStringLiteral("the database could not be opened (the notice at the top says why).");

// While the keyring refuses, the window's notice says so and why, and only there in full: the pages claim no
// empty database, and their commands ask the keyring again and point to the notice. Once it answers, showing
// a page again opens the database, without a restart.
TEST(DatabasePages, ARefusedKeyringIsSaidPlainlyAndTheNextAppearanceOpensOnceItAnswers) {
    RefusedKeyring r;
    AppShell& shell = *r.shell;
    test::FakeKeyStore& keyring = *r.keyring;
    const auto& dir = r.dir;

    QWidget* notice = shell.DatabaseNotice();
    ASSERT_TRUE(test::WaitFor([&] { return notice->isVisible(); }));
    // FullText is the whole detail, whatever part of it the label has room to show.
    const QString said = shell.DatabaseNoticeDetail()->FullText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Its key is kept in the desktop's keyring"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Unlock the keyring"))) << said.toStdString();
    QApplication::processEvents();  // the status line's wrapped text settles its height
    EXPECT_TRUE(test::Screenshot(shell, "keyring_refused_light"));
    {
        test::DarkTheme dark;
        QApplication::processEvents();
        EXPECT_TRUE(test::Screenshot(shell, "keyring_refused_dark"));
    }

    auto* schedule = static_cast<schedule::SchedulePage*>(shell.CurrentPage());
    // The checks below mean something only after the refused load has ended; while it runs, a
    // missing empty text would prove nothing.
    ASSERT_TRUE(test::WaitFor([&] { return !schedule->IsLoading(); }));
    EXPECT_FALSE(schedule->ShowsEmptyText());
    EXPECT_TRUE(schedule->StatusLabel()->text().endsWith(kBrief)) << schedule->StatusLabel()->text().toStdString();
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    // Queues an answer, so the message that the click brings up is recorded and answered instead
    // of waiting for a user.
    dialogs.SetNextAnswer({true, {}});
    const int asked = keyring.retrieves;
    schedule->AutoAssignButton()->click();
    ASSERT_TRUE(test::WaitFor([&] { return dialogs.Answered().size() == 1; }));
    EXPECT_GT(keyring.retrieves, asked) << "the fill asks the keyring again";
    EXPECT_EQ(dialogs.Answered()[0].Title, schedule::AutoAssignPage::kTitle);
    EXPECT_TRUE(dialogs.Answered()[0].Text.endsWith(kBrief)) << dialogs.Answered()[0].Text.toStdString();
    // The message carries the dialog's own title, so the title alone does not prove that the
    // dialog stayed closed.
    EXPECT_FALSE(test::OpenDialog<schedule::AutoAssignPage>());
    // Empties the record, so that the check for no messages further down speaks for the people
    // page alone.
    dialogs.ClearAnswers();

    shell.ShowPage(MainPage::People);
    auto* people = static_cast<people::PeoplePage*>(shell.CurrentPage());
    ASSERT_TRUE(test::WaitFor([&] { return people->IsIdle(); }));
    EXPECT_FALSE(people->EmptyText()->isVisible());
    people->AddButton()->click();
    // The click sets off another attempt. Waiting for the button as well as for idleness makes
    // sure that the page can be used again after the refusal.
    ASSERT_TRUE(test::WaitFor([&] { return people->IsIdle() && people->AddButton()->isEnabled(); }));
    EXPECT_TRUE(people->StatusLabel()->text().endsWith(kBrief)) << people->StatusLabel()->text().toStdString();
    EXPECT_TRUE(dialogs.Answered().empty());
    EXPECT_EQ(Bytes(dir / "tavrel.db"), r.before);  // nothing written
    // Peek is called while reads are still refused. The old key must still be there: with a new
    // one in its place the kept database could no longer be opened.
    EXPECT_EQ(keyring.Peek(std::string(core::storage::FieldServiceRepositoryProvider::kKeyEntryName)), r.key);

    keyring.failReads = false;
    // People is already the current page, so another page is shown in between to give it a new
    // appearance.
    shell.ShowPage(MainPage::Groups);
    shell.ShowPage(MainPage::People);
    ASSERT_TRUE(test::WaitFor([&] { return people->Rows().size() == 1; })) << people->StatusLabel()->text().toStdString();
    EXPECT_EQ(people->Rows()[0].Name, "Kept 0 person");
    ASSERT_TRUE(test::WaitFor([&] { return !notice->isVisible(); }));
    shell.ShowPage(MainPage::Schedule);
    ASSERT_TRUE(test::WaitFor([&] { return !schedule->IsLoading() && schedule->Model()->Count() > 0; }));
    EXPECT_TRUE(schedule->List()->isEnabled()) << "the rows show and take input once the database opens";
    EXPECT_TRUE(schedule->List()->viewport()->isVisible());
    EXPECT_EQ(schedule->List()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << "its own setting again";
}

// A replacement left a database that cannot be opened, under pages that had shown the one before: the notice
// keeps to two lines at the smallest window, with the whole detail behind its Details button, and the pages'
// rows, which could not be saved, take no input; the backup page's list stays live for another restore.
TEST(DatabasePages, TheNoticeKeepsToTwoLinesAndTheStaleRowsTakeNoInput) {
    test::TempDir dir;
    AppServicesOptions options;
    options.DatabasePath = dir / "tavrel.db";
    options.KeyStore = std::make_unique<test::FakeKeyStore>();
    AppServices services(std::move(options));
    Seed(*services.Provider().GetRepository(), "Kept", 2);
    AppShell shell(services);
    shell.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
    shell.show();
    auto* schedule = static_cast<schedule::SchedulePage*>(shell.CurrentPage());
    // Both pages must have rows before the replacement, or there would be no stale rows to lock.
    ASSERT_TRUE(test::WaitFor([&] { return !schedule->IsLoading() && schedule->Model()->Count() > 0; }));
    shell.ShowPage(MainPage::People);
    auto* people = static_cast<people::PeoplePage*>(shell.CurrentPage());
    ASSERT_TRUE(test::WaitFor([&] { return people->Rows().size() == 2; }));

    services.Provider().ReplaceDatabase([&](const auto&) {
        // The stream is a temporary and closes at the end of the statement, so all 8192 bytes are
        // in the file when the work returns to the provider.
        std::ofstream(dir / "tavrel.db", std::ios::binary | std::ios::trunc) << std::string(8192, 'j');
    });
    shell.ShowPage(MainPage::Schedule);
    QWidget* notice = shell.DatabaseNotice();
    ASSERT_TRUE(test::WaitFor([&] { return notice->isVisible() && !schedule->IsLoading(); }));
    QApplication::processEvents();
    const auto areas = [](QWidget* page) { return page->findChildren<QAbstractScrollArea*>(); };
    for (QWidget* page : {static_cast<QWidget*>(schedule), static_cast<QWidget*>(people)})
        for (QAbstractScrollArea* area : areas(page)) {
            EXPECT_FALSE(area->isEnabled()) << page->objectName().toStdString();
            // A table's header is itself a scroll area, so findChildren returns it too. It is
            // disabled with the rest but stays visible, so the visibility checks pass over it.
            if (!qobject_cast<QHeaderView*>(area)) {
                EXPECT_FALSE(area->viewport()->isVisible()) << page->objectName().toStdString();
                EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << page->objectName().toStdString();
            }
        }
    EXPECT_TRUE(schedule->List()->horizontalHeader()->isVisible()) << "the headings stay";
    shell.ShowPage(MainPage::Backup);
    for (QAbstractScrollArea* area : areas(shell.CurrentPage())) EXPECT_TRUE(area->isEnabled());
    shell.ShowPage(MainPage::Schedule);
    ASSERT_TRUE(test::WaitFor([&] { return !schedule->IsLoading(); }));

    widgets::ElidedLabel* detail = shell.DatabaseNoticeDetail();
    const QString whole = detail->FullText();
    ASSERT_FALSE(whole.isEmpty());
    for (const bool dark : {false, true}) {
        // Left empty in the light pass. In the dark pass the theme lasts until the end of the loop
        // body, so the measurements and the screenshot are taken under it.
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        QApplication::processEvents();
        const int line = detail->fontMetrics().lineSpacing();
        // Four pixels of slack: with a line spacing of 17 a height up to 21 passes, while two
        // lines would need 34.
        EXPECT_LE(detail->height(), line + 4) << "one line";
        auto* title = notice->findChild<QLabel*>(QStringLiteral("noticeTitle"));
        ASSERT_TRUE(title);
        auto* grid = static_cast<QGridLayout*>(notice->layout());
        const QMargins m = grid->contentsMargins();
        // With margins of 8, lines of 17 and a spacing of 2 the limit is 8 + 17 + 2 + 17 + 8 + 4 =
        // 56; a third line would bring the notice to at least 69.
        EXPECT_LE(notice->height(), m.top() + title->fontMetrics().lineSpacing() + grid->verticalSpacing() +
                                        line + m.bottom() + 4)
            << "two lines and the margins";
        // The button's corner is mapped into the notice's coordinates, since the notice's rect
        // starts at its own origin.
        const QRect button(shell.DatabaseNoticeDetailsButton()->mapTo(notice, QPoint(0, 0)),
                           shell.DatabaseNoticeDetailsButton()->size());
        EXPECT_TRUE(notice->rect().contains(button));
        EXPECT_TRUE(
            test::Screenshot(shell, dark ? "database_notice_min_size_dark" : "database_notice_min_size"));
    }
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    dialogs.SetNextAnswer({true, {}});
    QTest::mouseClick(shell.DatabaseNoticeDetailsButton(), Qt::LeftButton);
    // There is no wait after the click: the message has to be raised and answered before
    // mouseClick returns.
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Kind, dialogs::DialogKind::Message);
    EXPECT_EQ(dialogs.Answered()[0].Title, AppShell::kNoticeTitle);
    EXPECT_EQ(dialogs.Answered()[0].Text, whole);
    dialogs.ClearAnswers();
}

// The keyring refused a page's load and answers now: the page's command that needs the rows, pressed on the
// page as it stands, reads them and opens its dialog, both times, without another page shown in between.
TEST(DatabasePages, ACommandAfterARefusedLoadAsksTheKeyringAgainOnceItAnswers) {
    struct Command {
        const char* name;
        MainPage page;
        std::function<QPushButton*(QWidget*)> button;
        // Gives null while the dialog is not open, which the test uses to wait both for its
        // opening and for its closing.
        std::function<QDialog*()> dialog;
        // Counts the rows that the command needs, which for the absence editor are the active
        // people and not the absences listed.
        std::function<int(QWidget*)> rows;
        std::function<QLabel*(QWidget*)> status;
    };
    const Command commands[] = {
        {"Fill a Month", MainPage::Schedule,
         [](QWidget* w) { return static_cast<schedule::SchedulePage*>(w)->AutoAssignButton(); },
         [] { return static_cast<QDialog*>(test::OpenDialog<schedule::AutoAssignPage>()); },
         [](QWidget* w) { return static_cast<schedule::SchedulePage*>(w)->Model()->Count(); },
         [](QWidget* w) { return static_cast<schedule::SchedulePage*>(w)->StatusLabel(); }},
        {"Add unavailability", MainPage::Unavailability,
         [](QWidget* w) { return static_cast<unavailability::UnavailabilityPage*>(w)->AddButton(); },
         [] { return static_cast<QDialog*>(test::OpenDialog<unavailability::UnavailabilityEditPage>()); },
         [](QWidget* w) {
             return static_cast<int>(static_cast<unavailability::UnavailabilityPage*>(w)->ActivePeople().size());
         },
         [](QWidget* w) { return static_cast<unavailability::UnavailabilityPage*>(w)->StatusLabel(); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        // A new fixture for each command, so the second one also starts from a refused load.
        RefusedKeyring r;
        AppShell& shell = *r.shell;
        shell.ShowPage(c.page);
        QWidget* page = shell.CurrentPage();
        ASSERT_TRUE(test::WaitFor([&] { return shell.DatabaseNotice()->isVisible(); }));
        // The refused load must be over before the keyring is allowed to answer; otherwise the
        // first load could succeed and the press would have nothing to read again.
        ASSERT_TRUE(test::WaitFor([&] { return c.status(page)->text().endsWith(kBrief); }))
            << c.status(page)->text().toStdString();
        ASSERT_EQ(c.rows(page), 0);

        r.keyring->failReads = false;
        auto& dialogs = dialogs::Dialogs::Instance();
        dialogs.ClearAnswers();
        // The first press finds the page without rows and has to read them; the second finds them
        // loaded.
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(press);
            dialogs.SetNextAnswer({true, {}});  // a message in place of the dialog is recorded, not shown
            QTest::mouseClick(c.button(page), Qt::LeftButton);
            QDialog* opened = nullptr;
            // Ends on either outcome, so a message in place of the dialog fails at once with its
            // text instead of running into the timeout.
            test::WaitFor([&] { return (opened = c.dialog()) != nullptr || !dialogs.Answered().empty(); });
            ASSERT_TRUE(opened) << (dialogs.Answered().empty() ? "" : dialogs.Answered()[0].Text.toStdString());
            EXPECT_TRUE(dialogs.Answered().empty());
            EXPECT_GT(c.rows(page), 0);
            opened->reject();
            // Without this wait the second press could find the first dialog still open and pass
            // on it.
            ASSERT_TRUE(test::WaitFor([&] { return !c.dialog(); }));
        }
        EXPECT_TRUE(test::WaitFor([&] { return !shell.DatabaseNotice()->isVisible(); }));
    }
}


// The notice's Details button shows when it has the keys: a ring round it, white on the danger colour as its
// border is, but thicker.
TEST(DatabasePages, TheNoticesDetailsButtonShowsWhenItHasTheKeys) {
    test::TempDir dir;
    // The file is there before the services start, so the shell meets a database that it cannot
    // open from the beginning.
    std::ofstream(dir / "tavrel.db", std::ios::binary) << std::string(8192, 'j');
    AppServicesOptions options;
    options.DatabasePath = dir / "tavrel.db";
    options.KeyStore = std::make_unique<test::FakeKeyStore>();
    AppServices services(std::move(options));
    AppShell shell(services);
    shell.show();
    ASSERT_TRUE(test::WaitFor([&] { return shell.DatabaseNotice()->isVisible(); }));
    // A widget has the focus only in an active window, so without this the hasFocus check below
    // could not hold.
    ASSERT_TRUE(test::Activate(shell));
    QPushButton* details = shell.DatabaseNoticeDetailsButton();
    // Moves the focus off the button, so the first picture shows it with its border alone.
    shell.Sidebar()->setFocus();
    const QImage plain = details->grab().toImage();
    details->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(details->hasFocus());
    const QImage ringed = details->grab().toImage();
    EXPECT_TRUE(test::Screenshot(*shell.DatabaseNotice(), "notice_details_focused"));
    const int before = test::PixelsNear(plain, plain.rect(), Qt::white);
    const int after = test::PixelsNear(ringed, ringed.rect(), Qt::white);
    // The ring must add more white than two rows of the button's width. For a button of 80 by 24
    // that is more than 160 pixels; one more pixel all round adds about 200, a few stray pixels do
    // not reach it.
    EXPECT_GT(after, before + 2 * details->width()) << "a ring round it: " << before << " white before, " << after;
}

}  // namespace
}  // namespace tavrel::app

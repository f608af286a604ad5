/*
 * Drives the meeting times page by clicks and keys against a temporary store, then checks what it
 * shows, asks, announces and writes. Most tests run on one fixture: they show the page and wait
 * for its load, edit through the widgets found in a row, press Save, and read the repository or a
 * second opening of the database. An answer to a message box is queued before the click that
 * raises it, and the record of what was asked is read afterwards. The tests of the first group, of
 * the dialog and of closing the window build their own surroundings, since they need an empty
 * store, an owner window or a whole shell.
 */
#include "app/meeting_times/meeting_times_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/group_picker.h"
#include "app/widgets/drop_down.h"
#include "app/page_support.h"
#include "app/shell/app_shell.h"
#include "app/widgets/page_style.h"
#include "app/widgets/time_field.h"
#include "core/common/clock.h"
#include "core/common/time_entry.h"
#include "core/scheduling/hidden_meetings.h"
#include "core/scheduling/meeting_time_row.h"
#include "core/people/groups.h"
#include "support/shown_text.h"
#include "support/screenshot.h"

namespace tavrel::app::meeting_times {
namespace {

using core::entities::FieldServiceMeetingTime;

// GoogleTest builds a new fixture for each test, so the store, the sample and the page start
// fresh. The dialog answers do not: they sit in one shared instance, which is why both the
// constructor and the destructor clear them.
class MeetingTimesPageTest : public ::testing::Test {
protected:
    // The days are handed over Monday first, so the Sunday-first order that the tests expect of
    // the rows is not just the order given here.
    MeetingTimesPageTest() : sample(env.Repo(), {DayOfWeek::Monday, DayOfWeek::Sunday}) {
        dialogs::Dialogs::Instance().ClearAnswers();
    }
    ~MeetingTimesPageTest() override { dialogs::Dialogs::Instance().ClearAnswers(); }

    // The ASSERT inside this helper and its siblings returns from the helper alone. After a load
    // that times out the calling test still runs on, so read the first failure reported.
    void ShowAndLoad() {
        page.resize(1000, 560);
        ShowAndLoadAt();
    }
    // At the page's size.
    void ShowAndLoadAt() {
        // The spy must exist before show(): a Loaded emitted while the page is being shown would
        // otherwise be missed and the wait would run out.
        QSignalSpy loaded(&page, &MeetingTimesPage::Loaded);
        page.show();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    }
    // Waits for the end of a save, not for its success: the store failure test goes through here
    // too and expects Saved although nothing could be written. For a save that is refused or
    // cancelled, click SaveButton directly, as those tests do.
    void SaveAndWait() {
        QSignalSpy saved(&page, &MeetingTimesPage::Saved);
        QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
        ASSERT_TRUE(test::WaitFor([&] { return saved.count() > 0; }));
    }
    // Away on another page, then back.
    void ShowAgain(const std::function<void()>& meanwhile) {
        // The page is hidden while the store changes, and the spy is made after that, so the
        // Loaded counted here belongs to the second showing.
        page.hide();
        meanwhile();
        QSignalSpy loaded(&page, &MeetingTimesPage::Loaded);
        page.show();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    }
    // The groups the row's chooser offers; the chooser is cancelled.
    QStringList Offered(int row) {
        QTest::mouseClick(InRow<QPushButton>(row, "groupsButton"), Qt::LeftButton);
        auto* picker = test::WaitForDialog<dialogs::GroupPickerPage>();
        // A text that matches no group makes the caller's comparison fail with a readable reason,
        // where going on would dereference null.
        if (!picker) return {QStringLiteral("no chooser")};
        QStringList names;
        for (int i = 0; i < picker->List()->count(); ++i) names << picker->List()->item(i)->text();
        QTest::mouseClick(picker->CancelButton(), Qt::LeftButton);
        // Waits until the chooser is gone, so that a following call for another row does not pick
        // up this one as its own.
        test::WaitFor([] { return !test::OpenDialog<dialogs::GroupPickerPage>(); });
        return names;
    }
    template <class W>
    W* InRow(int row, const char* name) {
        // Looks a widget up by object name inside one row. findChild gives null when the name or
        // the type does not match, and most callers use the result unchecked. Rows shift up after
        // a removal, so an index taken before one means another row afterwards.
        return page.RowWidget(row)->findChild<W*>(QString::fromLatin1(name));
    }
    // Reads the repository and not the page, so unsaved rows do not appear here. A test that needs
    // the page's row order sorts the result itself.
    std::vector<FieldServiceMeetingTime> Stored() { return env.Repo().FieldService().GetAllFieldServiceMeetingTimes({}); }

    // The order of these members matters: the sample is built through env's repository and the
    // page from env's services, and destruction runs the other way, so the page goes while both
    // still exist.
    test::PageEnvironment env;
    test::SampleCongregation sample;
    MeetingTimesPage page{env.services.Provider()};
};

TEST_F(MeetingTimesPageTest, ListsSundayFirstWithTheStatusAndNoCloseButton) {
    ShowAndLoad();
    ASSERT_EQ(page.RowCount(), 2);
    EXPECT_EQ(page.RowAt(0).Day(), DayOfWeek::Sunday);
    EXPECT_EQ(page.RowAt(1).Day(), DayOfWeek::Monday);
    EXPECT_EQ(InRow<QLineEdit>(0, "timeEntry")->text(), QStringLiteral("09:30"));
    EXPECT_EQ(InRow<QPushButton>(0, "groupsButton")->text(), QStringLiteral("Group 1 North, Group 2 South"));
    EXPECT_EQ(page.StatusLabel()->text(), QStringLiteral("2 meeting times"));
    // The close button belongs to the page shown as a dialog; the test of ShowAsDialog expects it
    // visible there.
    EXPECT_FALSE(page.CloseButton()->isVisible());
    EXPECT_TRUE(test::Screenshot(page, "meeting_times_page"));
}

// A group's name shows on the groups button as it is, when loaded and when chosen, and marks no shortcut key.
TEST_F(MeetingTimesPageTest, TheGroupsButtonShowsAGroupNameAsItIs) {
    // The name holds what Qt could take for markup: a single & in a button's text marks a shortcut
    // key, and the tags could be read as rich text.
    const QString name = QStringLiteral("North & <b>Jerry</b>");
    sample.north.Name = name.toStdString();
    env.Repo().GroupsAndLinks().SaveServiceGroup(sample.north, {});
    ShowAndLoad();
    auto* button = InRow<QPushButton>(0, "groupsButton");
    EXPECT_TRUE(test::ShownButtonText(button->text()).contains(name)) << button->text().toStdString();
    // Qt derives a button's shortcut from an & in its text, so an empty shortcut shows that the
    // ampersand was taken as a plain character.
    EXPECT_TRUE(button->shortcut().isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    auto* picker = test::WaitForDialog<dialogs::GroupPickerPage>();
    ASSERT_TRUE(picker);
    // Checks the renamed group and unchecks the rest by name, so the test does not depend on where
    // the list puts it, and the button must end up with exactly this one name.
    for (int i = 0; i < picker->List()->count(); ++i)
        picker->List()->item(i)->setCheckState(picker->List()->item(i)->text() == name ? Qt::Checked
                                                                                       : Qt::Unchecked);
    QTest::mouseClick(picker->DoneButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([&] { return test::ShownButtonText(button->text()) == name; }))
        << button->text().toStdString();
    EXPECT_TRUE(button->shortcut().isEmpty());
}

// At the smallest window, in both themes, each row's groups button is drawn 32 high, as the day's box and the
// time beside it are.
TEST_F(MeetingTimesPageTest, TheGroupsButtonIsDrawn32High) {
    // The page gets the width that the sidebar leaves in the smallest window. ShowAndLoadAt keeps
    // this size, where ShowAndLoad would set 1000 by 560 again.
    page.resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
    ShowAndLoadAt();
    for (const bool dark : {false, true}) {
        // The optional lets the dark theme object live for the second pass alone and end with it.
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        // Lets the widgets handle the theme change before the picture is taken.
        QApplication::processEvents();
        const QImage shot = page.grab().toImage();
        for (int row = 0; row < page.RowCount(); ++row) {
            QPushButton* groups = InRow<QPushButton>(row, "groupsButton");
            const QRect at(groups->mapTo(&page, QPoint(0, 0)), groups->size());
            EXPECT_EQ(at.height(), 32);
            // The button's face, down a column clear of its rounded corners and its text.
            const QColor face = widgets::kButtonPair.For(dark);
            // Counts the drawn height, which the widget's geometry alone does not prove. For a
            // button with its top at 100 and its bottom at 131, the scan runs from 92 to 139, 48
            // pixels, of which exactly 32 must have the face colour within the tolerance of 6. A
            // face drawn shorter gives fewer.
            int drawn = 0;
            for (int y = at.top() - 8; y <= at.bottom() + 8; ++y)
                drawn += test::PixelsNear(shot, QRect(at.left() + 8, y, 1, 1), face, 6);
            EXPECT_EQ(drawn, 32) << (dark ? "dark" : "light");
            EXPECT_EQ(InRow<QLineEdit>(row, "timeEntry")->height(), 32);
        }
        EXPECT_TRUE(test::Screenshot(page, dark ? "meeting_times_min_size_dark" : "meeting_times_min_size"));
    }
}

TEST_F(MeetingTimesPageTest, WritesItsDarkScreenshot) {
    ShowAndLoad();
    // The theme turns dark after the page has loaded, so the picture shows widgets that changed
    // over and not ones built dark.
    test::DarkTheme dark;
    QApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(page, "meeting_times_page_dark"));
}

TEST_F(MeetingTimesPageTest, AddEditAndDeleteAMeetingTime) {
    auto stored = Stored();
    // The meeting that must survive the save. It has to be Sunday's, since Monday's is removed
    // below, so the test relies on the store returning Sunday first.
    const Guid kept = stored[0].Id;
    {
        auto t = stored[0];
        // The test does not touch the location on the page. Finding it again after the save shows
        // that saving a row keeps the fields that were not edited.
        t.Location = "Hall";
        env.Repo().FieldService().SaveFieldServiceMeetingTime(t, {});
    }
    ShowAndLoad();
    // Add: Saturday 09:00 at the end, no groups.
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    ASSERT_EQ(page.RowCount(), 3);
    EXPECT_EQ(page.RowAt(2).Day(), DayOfWeek::Saturday);
    EXPECT_EQ(InRow<QLineEdit>(2, "timeEntry")->text(), QStringLiteral("09:00"));
    EXPECT_EQ(page.StatusLabel()->text(), MeetingTimesPage::kPendingText);
    // Edit it: Thursday at 18.15, only the north group.
    InRow<widgets::DropDown>(2, "dayPicker")->setCurrentIndex(3);
    QLineEdit* time = InRow<QLineEdit>(2, "timeEntry");
    time->clear();
    // The spaces and the dot are deliberate: the time is expected to be stored as 18:15, so the
    // entry has to be trimmed and a dot taken as the separator.
    QTest::keyClicks(time, QStringLiteral(" 18.15 "));
    QTest::mouseClick(InRow<QPushButton>(2, "groupsButton"), Qt::LeftButton);
    auto* picker = test::WaitForDialog<dialogs::GroupPickerPage>();
    ASSERT_TRUE(picker);
    picker->List()->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(picker->DoneButton(), Qt::LeftButton);
    // The choice reaches the row some time after the click on Done, so the test waits for the
    // button's text before it goes on.
    ASSERT_TRUE(test::WaitFor([&] { return InRow<QPushButton>(2, "groupsButton")->text() == QStringLiteral("Group 1 North"); }));
    // Delete the Monday meeting (second row).
    const Guid removed = page.RowAt(1).Id();
    // Removing row 1 moves the added meeting from row 2 to row 1. The id was taken beforehand
    // because the row can no longer be asked for it.
    QTest::mouseClick(InRow<QToolButton>(1, "removeButton"), Qt::LeftButton);
    ASSERT_EQ(page.RowCount(), 2);
    SaveAndWait();

    EXPECT_EQ(page.StatusLabel()->text(), MeetingTimesPage::kSavedPrefix + QStringLiteral("2 meeting times"));
    auto after = Stored();
    ASSERT_EQ(after.size(), 2u);
    for (const auto& t : after) {
        EXPECT_NE(t.Id, removed);
        if (t.Id == kept) {
            EXPECT_EQ(t.Location, Text("Hall"));
        } else {
            EXPECT_EQ(t.DayOfWeek, DayOfWeek::Thursday);
            EXPECT_EQ(t.StartTime, TimeOfDay(18, 15));
            ASSERT_EQ(t.GroupIds.size(), 1u);
            EXPECT_EQ(t.GroupIds[0], sample.north.Id);
        }
    }
    // The removals were carried out, so the page must have forgotten them; otherwise its next save
    // would try to delete the same meeting again.
    EXPECT_TRUE(page.RemovedIds().empty());
}

// Groups added and deleted on the Groups page while the page was away: shown again, its choosers offer the
// groups as stored, its unsaved rows stay as typed, and the rows not edited show what is stored now.
TEST_F(MeetingTimesPageTest, ShownAgainItOffersTheStoredGroupsAndKeepsItsUnsavedRows) {
    ShowAndLoad();
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    QLineEdit* time = InRow<QLineEdit>(0, "timeEntry");
    time->clear();
    QTest::keyClicks(time, QStringLiteral("07:15"));
    core::entities::ServiceGroup east;
    east.Id = Guid::NewGuid();
    east.Name = "Group 3 East";
    // Changes the groups both ways while the page is hidden: one it has not loaded appears, and
    // one that both sample rows use is deleted.
    ShowAgain([&] {
        env.Repo().GroupsAndLinks().SaveServiceGroup(east, {});
        core::people::DeleteGroup(env.Repo(), sample.south.Id, *SystemClock::Shared());
    });

    ASSERT_EQ(page.RowCount(), 3);
    EXPECT_EQ(InRow<QLineEdit>(0, "timeEntry")->text(), QStringLiteral("07:15"));
    EXPECT_EQ(page.RowAt(2).Day(), DayOfWeek::Saturday);
    // Row 0 is included although its time is unsaved: the typed time stays, but the deleted group
    // has to go from its text as well.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(InRow<QPushButton>(row, "groupsButton")->text(), QStringLiteral("Group 1 North")) << row;
    EXPECT_EQ(page.StatusLabel()->text(), MeetingTimesPage::kPendingText);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Offered(row),
                  (QStringList{QStringLiteral("Group 1 North"), QStringLiteral("Group 3 East")}))
            << row;
    EXPECT_TRUE(test::Screenshot(page, "meeting_times_page_shown_again"));

    SaveAndWait();
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    for (const auto& t : stored) {
        // A row loaded before the deletion held the south group's id. Saving that row must not
        // write the id back.
        EXPECT_EQ(std::count(t.GroupIds.begin(), t.GroupIds.end(), sample.south.Id), 0);
        if (t.DayOfWeek == DayOfWeek::Sunday) {
            EXPECT_EQ(t.StartTime, TimeOfDay(7, 15));
        }
    }
}

// The first group is added while the page holds an unsaved row that could offer none.
TEST(MeetingTimesPageShownAgain, OffersTheFirstGroupAddedMeanwhile) {
    dialogs::Dialogs::Instance().ClearAnswers();
    // There is no sample here, so the store starts without groups and meeting times, and the one
    // row on the page is the one added below.
    test::PageEnvironment env;
    MeetingTimesPage page{env.services.Provider()};
    page.resize(1000, 560);
    auto showAndWait = [&] {
        QSignalSpy loaded(&page, &MeetingTimesPage::Loaded);
        page.show();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    };
    // Looks the button up at each use, so no pointer to it is held across the reload.
    auto groupsButton = [&] { return page.RowWidget(0)->findChild<QPushButton*>(QStringLiteral("groupsButton")); };
    showAndWait();
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    // A default answer is queued so that the message is answered without a user. It is recorded in
    // Answered, where the test reads its text.
    dialogs::Dialogs::Instance().SetNextAnswer({});
    QTest::mouseClick(groupsButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs::Dialogs::Instance().Answered().size(), 1u);
    EXPECT_EQ(dialogs::Dialogs::Instance().Answered()[0].Text, MeetingTimesPage::kNoGroupsMessage);

    page.hide();
    core::entities::ServiceGroup first;
    first.Id = Guid::NewGuid();
    first.Name = "Group 1 North";
    env.Repo().GroupsAndLinks().SaveServiceGroup(first, {});
    showAndWait();
    ASSERT_EQ(page.RowCount(), 1);
    EXPECT_EQ(page.StatusLabel()->text(), MeetingTimesPage::kPendingText);
    QTest::mouseClick(groupsButton(), Qt::LeftButton);
    auto* picker = test::WaitForDialog<dialogs::GroupPickerPage>();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->List()->count(), 1);
    EXPECT_EQ(picker->List()->item(0)->text(), QStringLiteral("Group 1 North"));
    QTest::mouseClick(picker->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<dialogs::GroupPickerPage>(); }));
    // Still the one message from before the group existed: the second click opened the chooser
    // instead of repeating it.
    EXPECT_EQ(dialogs::Dialogs::Instance().Answered().size(), 1u);
    dialogs::Dialogs::Instance().ClearAnswers();
}

// A change that would leave filled dated meetings without a meeting time asks first, with what it hides and
// how to show them again; Cancel stores nothing, Save stores the change; a change that hides nothing asks
// nothing. Monday's meeting at 09:30 has three filled dates and one with a note only; Sunday's none.
TEST_F(MeetingTimesPageTest, AChangeThatHidesFilledMeetingsAsksBeforeItIsSaved) {
    // These dates and the 27th below are Mondays, so at 09:30 they fall under Monday's meeting
    // time and lose their place when it moves or goes.
    for (int day : {6, 13, 20}) {
        core::entities::FieldServiceAssignment a;
        a.Date = Date(2027, 12, day);
        a.StartTime = TimeOfDay(9, 30);
        // The conductor is what makes a date count as filled. The one on the 27th has a note and
        // no conductor, and the question is expected to speak of three dates, not four.
        a.ConductorId = sample.people[0].Id;
        env.Repo().FieldService().SaveFieldServiceAssignment(a, {});
    }
    core::entities::FieldServiceAssignment noted;
    noted.Date = Date(2027, 12, 27);
    noted.StartTime = TimeOfDay(9, 30);
    noted.Note = "bring maps";
    env.Repo().FieldService().SaveFieldServiceAssignment(noted, {});

    struct Case {
        const char* what;
        int row;                  // 0: Sunday, 1: Monday
        const char* time;         // typed into the row; null: the row is removed
        std::optional<bool> save;  // the question's answer; none: no question
        bool stored;
    } cases[] = {
        {"Monday moved, cancelled", 1, "10:15", false, false},
        {"Monday moved, saved", 1, "10:15", true, true},
        {"Monday removed, cancelled", 1, nullptr, false, false},
        {"Sunday moved: nothing hidden", 0, "10:15", std::nullopt, true},
    };
    auto& dialogs = dialogs::Dialogs::Instance();
    ShowAndLoad();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.ClearAnswers();
        // Load drops the edits that a cancelled case left behind, unlike showing the page again,
        // which keeps them. After the cancelled removal the page has one row, so the wait for two
        // rows proves that the reload took place.
        page.Load();
        ASSERT_TRUE(test::WaitFor([&] { return !page.IsBusy() && page.RowCount() == 2; }));
        if (c.time) {
            auto* time = InRow<QLineEdit>(c.row, "timeEntry");
            time->selectAll();
            QTest::keyClicks(time, QString::fromLatin1(c.time));
        } else {
            QTest::mouseClick(InRow<QToolButton>(c.row, "removeButton"), Qt::LeftButton);
        }
        // Queued just for the cases that expect a question. An answer left over in the last case
        // could hide a question that should not have been asked.
        if (c.save) {
            dialogs::DialogAnswer answer;
            answer.Accept = *c.save;
            dialogs.SetNextAnswer(answer);
        }
        QSignalSpy saved(&page, &MeetingTimesPage::Saved);
        QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
        // A cancelled save emits no Saved to wait for. The check for busy right after the click
        // then shows that no write was started.
        if (c.stored) {
            ASSERT_TRUE(test::WaitFor([&] { return saved.count() > 0; }));
        }
        EXPECT_EQ(page.IsBusy(), false);

        const auto& asked = dialogs.Answered();
        ASSERT_EQ(asked.size(), c.save ? 1u : 0u);
        if (c.save) {
            EXPECT_EQ(asked[0].Kind, dialogs::DialogKind::Confirm);
            EXPECT_EQ(asked[0].Title.toStdString(), core::scheduling::kHiddenMeetingsTitle);
            EXPECT_EQ(asked[0].Text.toStdString(), core::scheduling::HiddenMeetingsText(3));
            EXPECT_EQ(asked[0].Look, dialogs::ConfirmLook::Action);
        }
        EXPECT_EQ(page.StatusLabel()->text(),
                  c.stored ? MeetingTimesPage::kSavedPrefix + MeetingTimesPage::CountText(c.time ? 2 : 1)
                           : MeetingTimesPage::kPendingText);

        // A second provider opens the same database file, so the check sees what was written and
        // not what the page's own repository may hold in memory.
        core::storage::FieldServiceRepositoryProvider fresh(*test::PageEnvironment::keyStore, env.dir / "tavrel.db");
        auto times = fresh.GetRepository()->FieldService().GetAllFieldServiceMeetingTimes({});
        const bool moved = std::any_of(times.begin(), times.end(),
                                       [](const auto& t) { return t.StartTime == TimeOfDay(10, 15); });
        // One test for both kinds of change: a moved meeting shows as a 10:15 start, a removed one
        // as a count other than two. Either must be found exactly when the case expects a save.
        EXPECT_EQ(moved || times.size() != 2, c.stored) << "what a fresh open finds";
        // Hiding is not deleting: the three filled dates and the one with a note remain in the
        // store whatever the answer was.
        EXPECT_EQ(fresh.GetRepository()->FieldService().GetFieldServiceAssignmentsInRange(
                      Date(2027, 12, 1), Date(2027, 12, 31), {}).size(), 4u) << "the dated meetings stay stored";
        // Back as it was for the next case.
        for (auto& t : times) {
            // Both sample meetings start at 09:30, so one value restores whichever was moved. The
            // write goes through env's repository, which the page loads from in the next case.
            t.StartTime = TimeOfDay(9, 30);
            env.Repo().FieldService().SaveFieldServiceMeetingTime(t, {});
        }
    }
    dialogs.ClearAnswers();
}

TEST_F(MeetingTimesPageTest, AnInvalidTimeIsNamedAndNothingIsWritten) {
    ShowAndLoad();
    QTest::mouseClick(InRow<QToolButton>(0, "removeButton"), Qt::LeftButton);
    // Row 0 is now the former second row. The removal before it stays pending, so the test can
    // also show that a refused save does not carry out the removals on their own.
    QLineEdit* time = InRow<QLineEdit>(0, "timeEntry");
    time->clear();
    QTest::keyClicks(time, QStringLiteral("9h30"));
    dialogs::Dialogs::Instance().SetNextAnswer({});
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs::Dialogs::Instance().Answered().size(), 1u);
    EXPECT_EQ(dialogs::Dialogs::Instance().Answered()[0].Text,
              QString::fromStdString(InvalidTimeText("9h30", kMeetingTimeSuffix)));
    EXPECT_EQ(Stored().size(), 2u);
    // The refused save keeps the removal for the next attempt, while both meetings are still
    // stored.
    EXPECT_EQ(page.RemovedIds().size(), 1u);
    // The keys are on the time that must change, which says why until it is edited.
    EXPECT_EQ(page.window()->focusWidget(), time);
    EXPECT_EQ(time->accessibleDescription(), QString::fromStdString(InvalidTimeText("9h30", kMeetingTimeSuffix)));
    QTest::keyClicks(time, QStringLiteral("9:30"));
    EXPECT_TRUE(time->accessibleDescription().isEmpty());
}

// The text the window last spoke as a notification.
QString LastAnnouncement(QWidget* page) {
    // Searches the whole window, since the notification need not be a child of the page, and
    // returns the name of the first widget with that role. The result is empty when there is none.
    for (QWidget* w : page->window()->findChildren<QWidget*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (iface && iface->role() == QAccessible::Notification) return iface->text(QAccessible::Name);
    }
    return {};
}

// A second row at a weekday and start that a row already has would be the same dated meeting: the Save refuses
// it naming both rows, writes nothing, and gives the keys to the later row's start.
TEST_F(MeetingTimesPageTest, ASecondRowAtOneWeekdayAndStartIsRefusedNamingBoth) {
    ShowAndLoad();
    // Each click adds Saturday 09:00, so two clicks make the clash without typing.
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    ASSERT_EQ(page.RowCount(), 4);  // Sunday, Monday and two Saturdays at 09:00
    dialogs::Dialogs::Instance().SetNextAnswer({});
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs::Dialogs::Instance().Answered().size(), 1u);
    const QString refusal = dialogs::Dialogs::Instance().Answered()[0].Text;
    // The message counts rows from 1, so indexes 2 and 3 are called rows 3 and 4.
    EXPECT_EQ(refusal, QStringLiteral("Rows 3 and 4 are both Saturday 09:00. A meeting has one row: choose the groups "
                                      "of both in one of them and remove the other."));
    EXPECT_EQ(Stored().size(), 2u);
    QLineEdit* later = InRow<QLineEdit>(3, "timeEntry");
    EXPECT_EQ(page.window()->focusWidget(), later);
    EXPECT_EQ(later->accessibleDescription(), refusal);

    // Another start is another meeting: saved.
    later->selectAll();
    QTest::keyClicks(later, QStringLiteral("10:30"));
    SaveAndWait();
    EXPECT_EQ(Stored().size(), 4u);
}

// Two stored at one weekday and start (from a sync, a restore or an older version): the page names the rows
// to merge.
TEST_F(MeetingTimesPageTest, StoredRowsAtOneStartAreNamedToBeMerged) {
    FieldServiceMeetingTime twin;
    // Its own id makes it a second stored meeting beside the sample's Monday 09:30 instead of an
    // overwrite of it.
    twin.Id = Guid::NewGuid();
    twin.DayOfWeek = DayOfWeek::Monday;
    twin.StartTime = TimeOfDay(9, 30);
    twin.GroupIds = {sample.south.Id};
    env.Repo().FieldService().SaveFieldServiceMeetingTime(twin, {});
    ShowAndLoad();
    ASSERT_EQ(page.RowCount(), 3);
    // Sunday is row 1 and the two Mondays follow as rows 2 and 3. Loading such rows is not
    // refused: both are shown, so that they can be merged by hand.
    EXPECT_EQ(page.StatusLabel()->text(),
              QStringLiteral("3 meeting times. Rows 2 and 3 are both Monday 09:30: one meeting, filled and shown once "
                             "with the groups of both. Put their groups in one row, remove the others and save."));
}

// Add Meeting Time gives the keys to the new row's first field and says the row.
TEST_F(MeetingTimesPageTest, AddingGivesTheKeysToTheNewRowAndSaysIt) {
    ShowAndLoad();
    page.AddButton()->setFocus();
    // Space presses the focused button as a keyboard user would, which is the case where the focus
    // has to move on to the new row.
    QTest::keyClick(page.AddButton(), Qt::Key_Space);
    ASSERT_EQ(page.RowCount(), 3);
    EXPECT_EQ(page.window()->focusWidget(), InRow<QWidget>(2, "dayPicker"));
    EXPECT_EQ(LastAnnouncement(&page),
              QStringLiteral("Meeting time added: Saturday 09:00, No groups, row 3 of 3. Press Save to keep it."));
}

// A row removed by the keys: they stand on the next row's remove, else on Add, and the removal is said with
// how many rows are left.
TEST_F(MeetingTimesPageTest, RemovingByTheKeysSaysWhatIsLeftWhereTheKeysStand) {
    ShowAndLoad();
    ASSERT_TRUE(test::Activate(*page.window()));  // the keys are in the window
    ASSERT_EQ(page.RowCount(), 2);
    auto* first = InRow<QToolButton>(0, "removeButton");
    // Read before the key press, because removing the row destroys its button. Cutting the fixed
    // start off the name below leaves the weekday and time that the announcement must repeat.
    const QString firstName = first->accessibleName();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Space);
    // Objects given to deleteLater otherwise wait for the event loop. Sending these events now
    // deletes the removed row's widgets, so the lookups that follow cannot find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the removed row's widgets go
    ASSERT_EQ(page.RowCount(), 1);
    EXPECT_EQ(page.window()->focusWidget(), InRow<QToolButton>(0, "removeButton"));
    // The row said is the one its remove named: "Remove the meeting time Wednesday 09:30".
    EXPECT_EQ(LastAnnouncement(&page), QStringLiteral("Meeting time ") +
                                           firstName.mid(QStringLiteral("Remove the meeting time ").size()) +
                                           QStringLiteral(" removed: 1 meeting time left. Press Save to keep the change."));
    auto* last = InRow<QToolButton>(0, "removeButton");
    QTest::keyClick(last, Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(page.RowCount(), 0);
    EXPECT_EQ(page.window()->focusWidget(), page.AddButton());
    // Compares the end alone, which is where the count stands: 0 takes the plural, while the 1
    // above took the singular.
    EXPECT_TRUE(LastAnnouncement(&page).endsWith(QStringLiteral(" removed: 0 meeting times left. Press Save to keep the change.")));
}

// Groups stand in natural order in the chooser and in a row's groups text: Group 2 before Group 10.
TEST_F(MeetingTimesPageTest, GroupsStandInNaturalOrder) {
    std::vector<Guid> all{sample.north.Id, sample.south.Id};
    // Adds Group 3 to Group 12 to the two of the sample, twelve in total. Sorted as plain text,
    // Group 10 would come before Group 2 South, so numbers of two digits are needed to tell the
    // orders apart.
    for (int n = 3; n <= 12; ++n) {
        core::entities::ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = "Group " + std::to_string(n);
        env.Repo().GroupsAndLinks().SaveServiceGroup(g, {});
        if (n == 10 || n == 3) all.push_back(g.Id);
    }
    auto stored = Stored();
    // Sorted the way the page lists its rows, so that the meeting given the groups is the one read
    // back as row 0.
    core::scheduling::SortMeetingTimes(stored);
    stored[0].GroupIds = all;
    env.Repo().FieldService().SaveFieldServiceMeetingTime(stored[0], {});
    ShowAndLoad();
    EXPECT_EQ(InRow<QPushButton>(0, "groupsButton")->text(),
              QStringLiteral("Group 1 North, Group 2 South, Group 3, Group 10"));
    const QStringList offered = Offered(0);
    ASSERT_EQ(offered.size(), 12);
    EXPECT_EQ(offered.mid(0, 4), (QStringList{QStringLiteral("Group 1 North"), QStringLiteral("Group 2 South"), QStringLiteral("Group 3"),
                                               QStringLiteral("Group 4")}));
    EXPECT_EQ(offered.mid(9), (QStringList{QStringLiteral("Group 10"), QStringLiteral("Group 11"), QStringLiteral("Group 12")}));
}

// Clicking into a time and typing after it gives no time: the field says so at once, before Save.
TEST_F(MeetingTimesPageTest, ATimeFieldIsMarkedWhileItsTextIsNoTime) {
    ShowAndLoad();
    auto* time = InRow<widgets::TimeField>(0, "timeEntry");
    ASSERT_NE(time, nullptr);
    EXPECT_FALSE(time->IsMarkedInvalid());
    // Clicks 4 pixels from the right edge, beyond the text, so the cursor lands at its end and the
    // typed 30 turns 09:30 into 09:3030.
    QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(time->width() - 4, time->height() / 2));
    QTest::keyClicks(time, QStringLiteral("30"));
    EXPECT_EQ(time->text(), QStringLiteral("09:3030"));
    EXPECT_TRUE(time->IsMarkedInvalid());
    EXPECT_FALSE(InRow<widgets::TimeField>(1, "timeEntry")->IsMarkedInvalid());
    EXPECT_TRUE(test::Screenshot(page, "meeting_times_time_marked"));
    {
        // The mark has to outlast a change of theme, so the dark theme is put on while the field
        // is still invalid.
        test::DarkTheme dark;
        QApplication::processEvents();
        EXPECT_TRUE(time->IsMarkedInvalid());
        EXPECT_TRUE(test::Screenshot(page, "meeting_times_time_marked_dark"));
    }
    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("10:00"));
    EXPECT_FALSE(time->IsMarkedInvalid());
    EXPECT_EQ(page.RowAt(0).TimeText(), "10:00");
}

TEST_F(MeetingTimesPageTest, APickerThatLosesItsSelectionLeavesTheDayAlone) {
    ShowAndLoad();
    auto* day = InRow<widgets::DropDown>(0, "dayPicker");
    // Index 2 is Wednesday, as index 3 is Thursday in the test that edits a row. The -1 that
    // follows means no selection, and the row must keep 2 instead of taking it for a day.
    day->setCurrentIndex(2);
    day->setCurrentIndex(-1);
    EXPECT_EQ(page.RowAt(0).DayIndex(), 2);
    EXPECT_EQ(page.RowAt(0).Day(), DayOfWeek::Wednesday);
}

TEST_F(MeetingTimesPageTest, AStoreFailureShowsItsMessageAndKeepsTheRows) {
    ShowAndLoad();
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    QTest::mouseClick(InRow<QToolButton>(0, "removeButton"), Qt::LeftButton);
    // Broken after the load and the edits, so that the save is what fails. Two rows loaded, one
    // added and one removed leave the two expected below.
    test::BreakDatabase(env);
    SaveAndWait();
    EXPECT_TRUE(page.StatusLabel()->text().startsWith(QStringLiteral("Could not complete: ")));
    EXPECT_EQ(page.RowCount(), 2);
    // The pending removal and the enabled Save button let the user try again without repeating the
    // edits.
    EXPECT_EQ(page.RemovedIds().size(), 1u);
    EXPECT_TRUE(page.SaveButton()->isEnabled());
}

TEST(MeetingTimesDialog, CompletesOnceWhenItsWindowClosesAndNotForAChooserOverIt) {
    test::PageEnvironment env;
    test::SampleCongregation sample(env.Repo());
    QWidget owner;
    owner.resize(1100, 700);
    owner.show();
    int closed = 0;
    // The callback counts how often the dialog reports its end. The page is created by this call,
    // so the fixture with its own page does not fit here.
    MeetingTimesPage* page = MeetingTimesPage::ShowAsDialog(env.services.Provider(), &owner, [&] { ++closed; });
    ASSERT_TRUE(test::WaitFor([&] { return !page->IsBusy() && page->RowCount() == 2; }));
    EXPECT_TRUE(page->CloseButton()->isVisible());
    QTest::mouseClick(page->RowWidget(0)->findChild<QPushButton*>(QStringLiteral("groupsButton")), Qt::LeftButton);
    auto* picker = test::WaitForDialog<dialogs::GroupPickerPage>();
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<dialogs::GroupPickerPage>(); }));
    // The chooser is a window over the dialog; its closing must not be taken for the dialog's own.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(page->isVisible());
    QTest::mouseClick(page->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    // Gives a second, delayed report the time to arrive before the count is checked again.
    QTest::qWait(50);
    EXPECT_EQ(closed, 1);
}

// Pending changes at a close: the window asks once, naming the page. Save stores them and the window goes
// (a refused time keeps it, a failed save is told as at any close), Discard stores nothing, Cancel keeps the
// window and the rows; with nothing pending the window goes without a question.
TEST(MeetingTimesClose, AsksToSaveThePendingChanges) {
    using dialogs::SaveChoice;
    // In each row, goes tells whether the window closes, and stored how many meetings a fresh
    // opening finds: 3 are the two of the sample and the added one. A failed save still lets the
    // window go, while a refused time keeps it open.
    struct Case {
        const char* name;
        bool edited;
        const char* time;  // typed into the first row
        SaveChoice choice;
        bool fails;
        bool goes;
        std::size_t stored;  // on a fresh open
    };
    const Case cases[] = {
        {"nothing pending", false, "", SaveChoice::Save, false, true, 2},
        {"save", true, "18:15", SaveChoice::Save, false, true, 3},
        {"save fails", true, "18:15", SaveChoice::Save, true, true, 2},
        {"save of a refused time", true, "9h30", SaveChoice::Save, false, false, 2},
        {"discard", true, "18:15", SaveChoice::Discard, false, true, 2},
        {"cancel", true, "18:15", SaveChoice::Cancel, false, false, 2},
    };
    auto& dialogs = dialogs::Dialogs::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.ClearAnswers();
        // Each case gets its own folder and window, as a case may close the window or leave the
        // database with a trigger in it.
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::MeetingTimes);
        auto* page = dynamic_cast<MeetingTimesPage*>(shell.page);
        ASSERT_TRUE(page);
        ASSERT_TRUE(test::WaitFor([&] { return page->RowCount() == 2 && !page->IsBusy(); }));
        if (c.edited) {
            auto* time = page->RowWidget(0)->findChild<QLineEdit*>(QStringLiteral("timeEntry"));
            time->selectAll();
            QTest::keyClicks(time, QString::fromLatin1(c.time));
            EXPECT_EQ(page->StatusLabel()->text(), MeetingTimesPage::kPendingText)
                << "a typed time is pending";
            // Adds a row besides the typed time, so a save is seen both in the count of stored
            // meetings and in the changed start.
            QTest::mouseClick(page->AddButton(), Qt::LeftButton);
            dialogs::DialogAnswer answer;
            answer.Choice = c.choice;
            dialogs.SetNextAnswer(answer);
        }
        if (c.fails) {
            // Makes SQLite abort inserts into this table, so the added row cannot be stored and
            // the failure comes from the database itself. The trigger leaves updates alone.
            shell.Repo().Open()->ExecuteScript(
                "CREATE TRIGGER no_time BEFORE INSERT ON FieldServiceMeetingTime "
                "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
            // Answers are used in the order they are queued: the first goes to the question about
            // saving, this one to the message about the failure.
            dialogs.SetNextAnswer({});
        }
        // Compared as a string_view, because == on two char pointers would compare addresses and
        // not the text.
        const bool refused = std::string_view(c.time) == "9h30";
        if (refused) dialogs.SetNextAnswer({});  // the refused time's message
        shell.window->close();

        if (c.goes) {
            ASSERT_TRUE(test::WaitFor([&] { return !shell.window->isVisible(); }));
        } else {
            EXPECT_TRUE(shell.window->isVisible());
            EXPECT_FALSE(page->IsBusy()) << "nothing was queued";
            EXPECT_EQ(page->RowCount(), 3);
            EXPECT_EQ(page->RowAt(0).TimeText(), c.time);
            EXPECT_EQ(page->UnsavedInput(), MeetingTimesPage::kUnsavedInputText);
        }
        const auto& told = dialogs.Answered();
        if (!c.edited) {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_GE(told.size(), 1u);
            EXPECT_EQ(told[0].Kind, dialogs::DialogKind::SaveChoice);
            EXPECT_EQ(told[0].Title, AppShell::kUnsavedTitle);
            EXPECT_TRUE(told[0].Text.contains(QStringLiteral("Meeting Times: ") +
                                              MeetingTimesPage::kUnsavedInputText))
                << told[0].Text.toStdString();
            // One question for an edited page, and a second message when the save fails or the
            // time is refused. Discard, Cancel and a good save end with the question alone.
            const bool more = c.fails || refused;
            ASSERT_EQ(told.size(), more ? 2u : 1u);
            if (c.fails) {
                EXPECT_EQ(told[1].Title, AppShell::kNotSavedTitle);
                EXPECT_TRUE(told[1].Text.startsWith(QStringLiteral("Could not complete: ")))
                    << told[1].Text.toStdString();
            } else if (more) {
                EXPECT_EQ(told[1].Title, MeetingTimesPage::kInvalidTimeTitle);
            }
        }
        const auto stored = shell.OpenAfresh()->FieldService().GetAllFieldServiceMeetingTimes({});
        EXPECT_EQ(stored.size(), c.stored);
        if (c.fails) continue;  // what a half-failed save kept is the failure's to tell
        const bool edited = std::any_of(stored.begin(), stored.end(),
                                        [](const auto& t) { return t.StartTime == TimeOfDay(18, 15); });
        // The typed time and the added row must be stored together or not at all: save gives 3
        // meetings with one at 18:15, discard gives 2 and none at that time.
        EXPECT_EQ(edited, c.stored == 3u);
    }
    dialogs.ClearAnswers();
}

}  // namespace
}  // namespace tavrel::app::meeting_times

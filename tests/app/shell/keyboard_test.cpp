// Every chooser and form of the window finished by keys alone, as a user without a mouse meets them: on the
// real pages of the whole window over a database of its own, each checked against a fresh open of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/circuit_overseer/circuit_overseer_page.h"
#include "app/dialogs/group_picker.h"
#include "app/groups/groups_page.h"
#include "app/dialogs/person_picker.h"
#include "app/meeting_times/meeting_times_page.h"
#include "app/people/people_list.h"
#include "app/people/people_model.h"
#include "app/people/people_page.h"
#include "app/people/person_edit_page.h"
#include "app/schedule/auto_assign_dialog.h"
#include "app/schedule/occurrence_editor.h"
#include "app/schedule/schedule_model.h"
#include "app/schedule/schedule_page.h"
#include "app/unavailability/unavailability_editor.h"
#include "app/unavailability/unavailability_page.h"
#include "app/widgets/drop_down.h"
#include "core/people/group_catalog.h"
#include "app/page_support.h"

namespace tavrel::app {
namespace {

using core::storage::IRidedorudureRepository;
using people::PeoplePage;
using people::PersonEditPage;
using schedule::OccurrenceEditPage;

// What has the keys now: an open drop-down's list first, else the focused widget.
QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    return QApplication::focusWidget();
}

// Waits until the widget has the keys (a dialog shown takes them once its window is active), then sends them.
void Keys(QWidget* expected, std::initializer_list<Qt::Key> keys) {
    ASSERT_TRUE(expected);
    ASSERT_TRUE(test::Activate(*expected->window()));
    ASSERT_TRUE(test::WaitFor([&] { return KeyTarget() == expected; }))
        << "the keys are with " << (KeyTarget() ? KeyTarget()->metaObject()->className() : "nobody");
    for (Qt::Key key : keys) QTest::keyClick(KeyTarget(), key);
}

// Opens the focused drop-down with `opener` and gives the keys to its list once it shows.
void KeysInList(QWidget* dropdown, Qt::Key opener, std::vector<Qt::Key> keys, QString* openedOn = nullptr) {
    Keys(dropdown, {opener});
    QAbstractItemView* list = nullptr;
    ASSERT_TRUE(test::WaitFor([&] {
        QWidget* popup = QApplication::activePopupWidget();
        return popup && (list = popup->findChild<QAbstractItemView*>()) && list->isVisible();
    })) << "the list opened";
    if (openedOn) *openedOn = list->currentIndex().data().toString();
    for (Qt::Key key : keys) QTest::keyClick(list, key);
    ASSERT_TRUE(test::WaitFor([&] { return !QApplication::activePopupWidget(); })) << "the list took the keys";
}

template <class D>
D* WaitForShown() {
    D* dialog = test::WaitForDialog<D>();
    EXPECT_TRUE(dialog && test::Activate(*dialog));
    return dialog;
}

std::string GroupOf(IRidedorudureRepository& repo, const char* name) {
    const auto groups = core::people::GroupCatalog::From(repo.GroupsAndLinks().GetAllServiceGroups({}));
    for (const auto& p : repo.People().GetAllPeople({}))
        if (p.DisplayName == name) return groups.NameOf(p.ServiceGroupId);
    return "(nobody named " + std::string(name) + ")";
}

struct Case {
    const char* what;
    MainPage page;
    std::function<void(test::SampleWindow&)> drive;
    std::function<void(test::SampleWindow&, IRidedorudureRepository&)> stored;
};

// The schedule's editor for the next meeting, opened by keys from the list.
OccurrenceEditPage* OpenNextMeeting(test::SampleWindow& shell) {
    auto* page = dynamic_cast<schedule::SchedulePage*>(shell.page);
    EXPECT_TRUE(test::WaitFor([&] { return page->Model()->NextRow() >= 0 && !page->IsBusy(); }));
    page->List()->setFocus();
    page->List()->selectRow(page->Model()->NextRow());
    page->EditButton()->setFocus();
    Keys(page->EditButton(), {Qt::Key_Space});
    return WaitForShown<OccurrenceEditPage>();
}

// Picks by keys in the role's chooser: the keys open it from its button, then go to the people's list.
void PickByKeys(OccurrenceEditPage* editor, OccurrenceEditPage::Role role, std::initializer_list<Qt::Key> keys) {
    editor->PickButton(role)->setFocus();
    Keys(editor->PickButton(role), {Qt::Key_Space});
    auto* picker = WaitForShown<dialogs::PersonPickerPage>();
    ASSERT_TRUE(picker);
    Keys(picker->List(), keys);
    ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<dialogs::PersonPickerPage>(); }));
}

std::optional<core::entities::FieldServiceAssignment> NextAssignment(test::SampleWindow& shell,
                                                                   IRidedorudureRepository& repo) {
    auto all = repo.FieldService().GetFieldServiceAssignmentsInRange(Date(2000, 1, 1), Date(2100, 1, 1), {});
    (void)shell;
    if (all.size() != 1) return std::nullopt;
    return all[0];
}

// The New person form, opened by keys, with a name typed.
PersonEditPage* OpenNewPerson(test::SampleWindow& shell, const char* name) {
    auto* page = dynamic_cast<PeoplePage*>(shell.page);
    EXPECT_TRUE(test::WaitFor([&] { return page->IsIdle() && page->List()->model()->rowCount() > 0; }));
    page->AddButton()->setFocus();
    Keys(page->AddButton(), {Qt::Key_Space});
    auto* form = WaitForShown<PersonEditPage>();
    if (!form) return nullptr;
    Keys(form->NameEntry(), {});
    QTest::keyClicks(form->NameEntry(), QString::fromLatin1(name));
    return form;
}

// Tab from the name to the group drop-down.
void TabToGroup(PersonEditPage* form) {
    Keys(form->NameEntry(), {Qt::Key_Tab, Qt::Key_Tab});
    ASSERT_EQ(KeyTarget(), form->GroupPicker());
}

// Return on the form's widget that has the keys: it saves.
void SaveByReturn(test::SampleWindow& shell, QWidget* focused) {
    Keys(focused, {Qt::Key_Return});
    EXPECT_TRUE(test::WaitFor([&] { return !test::OpenDialog<PersonEditPage>(); })) << "Return saved";
    auto* page = dynamic_cast<PeoplePage*>(shell.page);
    ASSERT_TRUE(test::WaitFor([&] { return page->IsIdle() && page->AddButton()->isEnabled(); }));
}

// Whether the widget with the keys looks otherwise than without them, a ring around it (or around the frame it
// sits in) included: at least as many pixels differ as a line along half its edge takes, a glyph's shading or
// a caret being no sign.
bool ShowsFocus(QWidget* widget) {
    QWidget* window = widget->window();
    const QRect around = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-12, -12, 12, 12);
    QCoreApplication::processEvents();  // what the focus change posted (a re-styled outline) is drawn
    const QImage focused = window->grab(around).toImage();
    widget->clearFocus();
    QCoreApplication::processEvents();
    const QImage plain = window->grab(around).toImage();
    widget->setFocus(Qt::TabFocusReason);
    if (focused.size() != plain.size()) return true;
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) changed += focused.pixel(x, y) != plain.pixel(x, y);
    // A list marks the row or the cell it stands on: a small control's ring is enough there.
    return changed >= std::min(widget->width() + widget->height(), 400);
}

meeting_times::MeetingTimesPage* LoadedTimes(test::SampleWindow& shell) {
    auto* page = dynamic_cast<meeting_times::MeetingTimesPage*>(shell.page);
    EXPECT_TRUE(test::WaitFor([&] { return page->RowCount() == 2 && !page->IsBusy(); }));
    return page;
}

void SaveTimesByKeys(meeting_times::MeetingTimesPage* page) {
    QSignalSpy saved(page, &meeting_times::MeetingTimesPage::Saved);
    page->SaveButton()->setFocus();
    Keys(page->SaveButton(), {Qt::Key_Space});
    ASSERT_TRUE(test::WaitFor([&] { return saved.count() > 0; }));
}

const core::entities::FieldServiceMeetingTime* TimeOn(const std::vector<core::entities::FieldServiceMeetingTime>& all,
                                                      DayOfWeek day) {
    for (const auto& t : all)
        if (t.DayOfWeek == day) return &t;
    return nullptr;
}

// The month the fill case chose, for its check of what is stored.
Date filledMonth;

const Case kCases[] = {
    {"the person chooser: down, return", MainPage::Schedule,
     [](test::SampleWindow& shell) {
         auto* editor = OpenNextMeeting(shell);
         ASSERT_TRUE(editor);
         PickByKeys(editor, OccurrenceEditPage::Role::Conductor, {Qt::Key_Down, Qt::Key_Return});
         EXPECT_EQ(editor->ValueLabel(OccurrenceEditPage::Role::Conductor)->text(), QStringLiteral("Ben Carter"));
         PickByKeys(editor, OccurrenceEditPage::Role::Host, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space});
         Keys(editor->PickButton(OccurrenceEditPage::Role::Host), {Qt::Key_Tab});
         // Return on the next field (not a button) presses the editor's default, Save.
         QTest::keyClick(KeyTarget(), Qt::Key_Return);
         ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<OccurrenceEditPage>(); }));
         auto* page = dynamic_cast<schedule::SchedulePage*>(shell.page);
         ASSERT_TRUE(test::WaitFor([&] { return !page->IsBusy(); }));
     },
     [](test::SampleWindow& shell, IRidedorudureRepository& repo) {
         auto stored = NextAssignment(shell, repo);
         ASSERT_TRUE(stored);
         EXPECT_EQ(stored->ConductorId, shell.sample->people[1].Id);
         EXPECT_EQ(stored->HostId, shell.sample->people[2].Id);
     }},
    {"fill a month: down on the month, return fills it", MainPage::Schedule,
     [](test::SampleWindow& shell) {
         auto* page = dynamic_cast<schedule::SchedulePage*>(shell.page);
         ASSERT_TRUE(test::WaitFor([&] { return page->Model()->NextRow() >= 0 && !page->IsBusy(); }));
         page->AutoAssignButton()->setFocus();
         Keys(page->AutoAssignButton(), {Qt::Key_Space});
         auto* fill = WaitForShown<schedule::AutoAssignPage>();
         ASSERT_TRUE(fill);
         // The form opens with the keys on its first field, the month.
         Keys(fill->MonthPicker(), {Qt::Key_Down});
         ASSERT_EQ(fill->MonthPicker()->currentIndex(), 1);
         filledMonth = fill->Months()[1];
         Keys(fill->MonthPicker(), {Qt::Key_Return});
         ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<schedule::AutoAssignPage>(); }));
         ASSERT_TRUE(test::WaitFor([&] { return !page->IsBusy(); }));
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) {
         const Date next = Date(filledMonth.Year(), filledMonth.Month(), 1);
         const auto all = repo.FieldService().GetFieldServiceAssignmentsInRange(Date(2000, 1, 1), Date(2100, 1, 1), {});
         ASSERT_FALSE(all.empty()) << "Return filled the month";
         for (const auto& a : all) EXPECT_EQ(Date(a.Date.Year(), a.Date.Month(), 1), next) << "the month Down chose";
     }},
    {"the new person form: down on the group, return", MainPage::People,
     [](test::SampleWindow& shell) {
         auto* form = OpenNewPerson(shell, "Greta Hahn");
         ASSERT_TRUE(form);
         TabToGroup(form);
         Keys(form->GroupPicker(), {Qt::Key_Down});
         EXPECT_EQ(QApplication::focusWidget(), form->GroupPicker()) << "Down stays on the drop-down";
         EXPECT_EQ(form->GroupPicker()->CurrentTitle(), QStringLiteral("Group 1 North"));
         SaveByReturn(shell, form->GroupPicker());
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) { EXPECT_EQ(GroupOf(repo, "Greta Hahn"), "Group 1 North"); }},
    {"the new person form: space opens on the group, down, return chooses, return saves", MainPage::People,
     [](test::SampleWindow& shell) {
         auto* form = OpenNewPerson(shell, "Greta Hahn");
         ASSERT_TRUE(form);
         TabToGroup(form);
         QString openedOn;
         KeysInList(form->GroupPicker(), Qt::Key_Space, {Qt::Key_Down, Qt::Key_Return}, &openedOn);
         EXPECT_EQ(openedOn, QStringLiteral("No group"));
         SaveByReturn(shell, form->GroupPicker());
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) { EXPECT_EQ(GroupOf(repo, "Greta Hahn"), "Group 1 North"); }},
    {"the new person form: escape in the open drop-down keeps the group", MainPage::People,
     [](test::SampleWindow& shell) {
         auto* form = OpenNewPerson(shell, "Greta Hahn");
         ASSERT_TRUE(form);
         TabToGroup(form);
         Keys(form->GroupPicker(), {Qt::Key_End});
         QString openedOn;
         KeysInList(form->GroupPicker(), Qt::Key_F4, {Qt::Key_Up, Qt::Key_Escape}, &openedOn);
         EXPECT_EQ(openedOn, QStringLiteral("Group 2 South"));
         EXPECT_TRUE(form->isVisible()) << "Escape closed the drop-down only";
         SaveByReturn(shell, form->GroupPicker());
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) { EXPECT_EQ(GroupOf(repo, "Greta Hahn"), "Group 2 South"); }},
    {"the new person form's drop-down stops at its last group", MainPage::People,
     [](test::SampleWindow& shell) {
         auto* form = OpenNewPerson(shell, "Greta Hahn");
         ASSERT_TRUE(form);
         TabToGroup(form);
         Keys(form->GroupPicker(), {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
         EXPECT_EQ(form->GroupPicker()->CurrentTitle(), QStringLiteral("Group 2 South"));
         KeysInList(form->GroupPicker(), Qt::Key_Space, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
         SaveByReturn(shell, form->GroupPicker());
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) { EXPECT_EQ(GroupOf(repo, "Greta Hahn"), "Group 2 South"); }},
    {"a row's group list stops at its last group", MainPage::People,
     [](test::SampleWindow& shell) {
         auto* page = dynamic_cast<PeoplePage*>(shell.page);
         ASSERT_TRUE(test::WaitFor([&] { return page->IsIdle() && page->List()->model()->rowCount() > 0; }));
         const int row = page->Model()->ListRowOf(page->RowOf(shell.sample->people[0].Id));
         page->List()->setFocus();
         page->List()->setCurrentIndex(page->Model()->index(row, people::PeopleModel::Group));
         QString openedOn;
         KeysInList(page->List(), Qt::Key_Space, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, &openedOn);
         EXPECT_EQ(openedOn, QStringLiteral("Group 1 North"));
         ASSERT_TRUE(test::WaitFor([&] { return page->IsIdle(); }));
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) { EXPECT_EQ(GroupOf(repo, "Anna Berger"), "Group 2 South"); }},
    {"escape from the form gives the keys back to Add, where space opens it again", MainPage::People,
     [](test::SampleWindow& shell) {
         auto* page = dynamic_cast<PeoplePage*>(shell.page);
         auto* form = OpenNewPerson(shell, "Greta Hahn");
         ASSERT_TRUE(form);
         QTest::keyClick(KeyTarget(), Qt::Key_Escape);
         ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<PersonEditPage>(); }));
         ASSERT_TRUE(test::WaitFor([&] { return page->IsIdle(); }));
         EXPECT_EQ(shell.window->focusWidget(), page->AddButton());
         form = OpenNewPerson(shell, "Hanna Roth");
         ASSERT_TRUE(form);
         SaveByReturn(shell, form->NameEntry());
     },
     [](test::SampleWindow& shell, IRidedorudureRepository& repo) {
         EXPECT_EQ(GroupOf(repo, "Hanna Roth"), "No group");
         EXPECT_EQ(repo.People().GetAllPeople({}).size(), shell.sample->people.size() + 1) << "only the second";
     }},
    {"escape from the period form gives the keys back to Add", MainPage::Unavailability,
     [](test::SampleWindow& shell) {
         auto* page = dynamic_cast<unavailability::UnavailabilityPage*>(shell.page);
         // A load of its own, so that the form has its people.
         QSignalSpy loaded(page, &unavailability::UnavailabilityPage::Loaded);
         shell.window->ShowPage(MainPage::Schedule);
         shell.window->ShowPage(MainPage::Unavailability);
         ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0 && !page->IsBusy(); }));
         page->AddButton()->setFocus();
         Keys(page->AddButton(), {Qt::Key_Space});
         ASSERT_TRUE(WaitForShown<unavailability::UnavailabilityEditPage>());
         QTest::keyClick(KeyTarget(), Qt::Key_Escape);
         ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<unavailability::UnavailabilityEditPage>(); }));
         EXPECT_EQ(shell.window->focusWidget(), page->AddButton());
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) {
         EXPECT_TRUE(repo.Absences().GetAllUnavailability({}).empty()) << "an escaped form stores nothing";
     }},
    {"the meeting time's group chooser: space ticks, return presses Done; down changes the day", MainPage::MeetingTimes,
     [](test::SampleWindow& shell) {
         auto* page = LoadedTimes(shell);
         ASSERT_TRUE(page);
         auto* groups = page->RowWidget(0)->findChild<QPushButton*>(QStringLiteral("groupsButton"));
         groups->setFocus();
         // Escape first: nothing changes, and the keys come back to the button.
         Keys(groups, {Qt::Key_Space});
         auto* chooser = WaitForShown<dialogs::GroupPickerPage>();
         ASSERT_TRUE(chooser);
         Keys(chooser->List(), {Qt::Key_Space, Qt::Key_Escape});
         ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<dialogs::GroupPickerPage>(); }));
         EXPECT_EQ(page->RowAt(0).GroupIds().size(), 2u);
         Keys(groups, {Qt::Key_Space});
         chooser = WaitForShown<dialogs::GroupPickerPage>();
         ASSERT_TRUE(chooser);
         Keys(chooser->List(), {Qt::Key_Space, Qt::Key_Return});
         ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<dialogs::GroupPickerPage>(); }));
         auto* day = page->RowWidget(0)->findChild<widgets::DropDown*>(QStringLiteral("dayPicker"));
         day->setFocus();
         Keys(day, {Qt::Key_Down});
         SaveTimesByKeys(page);
     },
     [](test::SampleWindow& shell, IRidedorudureRepository& repo) {
         const auto all = repo.FieldService().GetAllFieldServiceMeetingTimes({});
         const auto* moved = TimeOn(all, DayOfWeek::Thursday);
         ASSERT_TRUE(moved) << "Down moved Wednesday to Thursday";
         ASSERT_EQ(moved->GroupIds.size(), 1u);
         EXPECT_EQ(moved->GroupIds[0], shell.sample->south.Id);
     }},
    {"after Add Meeting Time every Tab stop shows the focus", MainPage::MeetingTimes,
     [](test::SampleWindow& shell) {
         auto* page = LoadedTimes(shell);
         ASSERT_TRUE(page);
         page->AddButton()->setFocus();
         Keys(page->AddButton(), {Qt::Key_Space});
         ASSERT_EQ(page->RowCount(), 3);
         std::vector<QWidget*> stops;
         for (int i = 0; i < 40 && KeyTarget() != page->SaveButton(); ++i) {
             QTest::keyClick(KeyTarget(), Qt::Key_Tab);
             QWidget* stop = KeyTarget();
             if (!stop || std::find(stops.begin(), stops.end(), stop) != stops.end()) break;
             stops.push_back(stop);
             EXPECT_TRUE(ShowsFocus(stop)) << "stop " << stops.size() << ": " << stop->metaObject()->className()
                                           << " " << stop->objectName().toStdString();
         }
         ASSERT_EQ(KeyTarget(), page->SaveButton()) << "Tab reaches Save";
         EXPECT_GE(stops.size(), 13u) << "the add button, three rows of four, Save";
         SaveTimesByKeys(page);
     },
     [](test::SampleWindow&, IRidedorudureRepository& repo) {
         EXPECT_EQ(repo.FieldService().GetAllFieldServiceMeetingTimes({}).size(), 3u);
     }},
};

TEST(Keyboard, EveryChooserAndFormIsFinishedByKeysAndStored) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        test::SampleWindow shell(folder, c.page);
        ASSERT_TRUE(test::Activate(*shell.window));
        c.drive(shell);  // a case that fails stops there; the next ones still run
        c.stored(shell, *shell.OpenAfresh());
    }
}

// Tabs round from the widget with the keys until a stop comes again, and checks each stop's look; the number
// of stops.
std::size_t TabStopsShowTheKeys() {
    std::vector<QWidget*> stops;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(KeyTarget(), Qt::Key_Tab);
        QWidget* stop = KeyTarget();
        if (!stop) {
            ADD_FAILURE() << "the keys went nowhere";
            break;
        }
        if (std::find(stops.begin(), stops.end(), stop) != stops.end()) break;
        stops.push_back(stop);
        EXPECT_TRUE(ShowsFocus(stop)) << "stop " << stops.size() << ": " << stop->metaObject()->className() << " "
                                      << stop->objectName().toStdString();
    }
    return stops.size();
}

// Tab through each page as it opens: every stop shows that it has the keys, and nothing that shows no
// sign of them (a frame, an empty list) is a stop.
TEST(Keyboard, EveryTabStopOfEveryPageShowsTheKeys) {
    for (int p = 0; p < kMainPageCount; ++p) {
        const auto shown = static_cast<MainPage>(p);
        SCOPED_TRACE(testing::Message() << "page " << p);
        test::TempDir folder;
        test::SampleWindow shell(folder, shown);
        ASSERT_TRUE(test::Activate(*shell.window));
        // The lists that load are stops once their rows are in.
        if (auto* schedule = dynamic_cast<schedule::SchedulePage*>(shell.page)) {
            ASSERT_TRUE(test::WaitFor([&] { return schedule->Model()->NextRow() >= 0 && !schedule->IsBusy(); }));
        }
        if (shown == MainPage::MeetingTimes) LoadedTimes(shell);
        if (auto* people = dynamic_cast<PeoplePage*>(shell.page)) {
            ASSERT_TRUE(test::WaitFor([&] { return people->IsIdle() && people->List()->model()->rowCount() > 0; }));
        }
        if (auto* overseer = dynamic_cast<circuit_overseer::CircuitOverseerPage*>(shell.page)) {
            ASSERT_TRUE(test::WaitFor([&] { return !overseer->IsBusy(); }));
        }
        if (auto* away = dynamic_cast<unavailability::UnavailabilityPage*>(shell.page)) {
            ASSERT_TRUE(test::WaitFor([&] { return !away->IsBusy(); }));
        }
        if (auto* groups = dynamic_cast<groups::GroupsPage*>(shell.page)) {
            ASSERT_TRUE(test::WaitFor([&] { return groups->IsIdle() && groups->GroupList()->count() > 0; }));
        }
        shell.page->setFocus();
        EXPECT_GE(TabStopsShowTheKeys(), 2u) << "the page and the sidebar";
    }
}

// Tab round each form and chooser as it opens: every stop shows that it has the keys.
TEST(Keyboard, EveryTabStopOfEveryFormShowsTheKeys) {
    {
        SCOPED_TRACE("fill a month");
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::Schedule);
        ASSERT_TRUE(test::Activate(*shell.window));
        auto* page = dynamic_cast<schedule::SchedulePage*>(shell.page);
        ASSERT_TRUE(test::WaitFor([&] { return page->Model()->NextRow() >= 0 && !page->IsBusy(); }));
        page->AutoAssignButton()->setFocus();
        Keys(page->AutoAssignButton(), {Qt::Key_Space});
        auto* fill = WaitForShown<schedule::AutoAssignPage>();
        ASSERT_TRUE(fill);
        Keys(fill->MonthPicker(), {});
        EXPECT_TRUE(ShowsFocus(fill->MonthPicker())) << "the first field shows the keys before any Tab";
        EXPECT_GE(TabStopsShowTheKeys(), 6u) << "the month, four boxes, Cancel, Assign";
        QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    }
    {
        SCOPED_TRACE("a meeting and its person chooser");
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::Schedule);
        ASSERT_TRUE(test::Activate(*shell.window));
        auto* editor = OpenNextMeeting(shell);
        ASSERT_TRUE(editor);
        Keys(editor->PickButton(OccurrenceEditPage::Role::Conductor), {});
        EXPECT_GE(TabStopsShowTheKeys(), 6u);
        editor->PickButton(OccurrenceEditPage::Role::Conductor)->setFocus();
        Keys(editor->PickButton(OccurrenceEditPage::Role::Conductor), {Qt::Key_Space});
        auto* picker = WaitForShown<dialogs::PersonPickerPage>();
        ASSERT_TRUE(picker);
        Keys(picker->List(), {});
        EXPECT_GE(TabStopsShowTheKeys(), 3u) << "the people, Cancel, Nobody";
    }
    {
        SCOPED_TRACE("the new person form");
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::People);
        ASSERT_TRUE(test::Activate(*shell.window));
        auto* form = OpenNewPerson(shell, "Greta Hahn");
        ASSERT_TRUE(form);
        EXPECT_GE(TabStopsShowTheKeys(), 5u) << "name, address, group, Cancel, Save";
    }
    {
        SCOPED_TRACE("the meeting time's group chooser");
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::MeetingTimes);
        ASSERT_TRUE(test::Activate(*shell.window));
        auto* page = LoadedTimes(shell);
        ASSERT_TRUE(page);
        auto* groups = page->RowWidget(0)->findChild<QPushButton*>(QStringLiteral("groupsButton"));
        groups->setFocus();
        Keys(groups, {Qt::Key_Space});
        auto* chooser = WaitForShown<dialogs::GroupPickerPage>();
        ASSERT_TRUE(chooser);
        Keys(chooser->List(), {});
        EXPECT_GE(TabStopsShowTheKeys(), 3u) << "the groups, Cancel, Done";
    }
}

}  // namespace
}  // namespace tavrel::app

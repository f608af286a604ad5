// Every chooser and form of the window finished by keys alone, as a user without a mouse meets them: on the
// real pages of the whole window over a database of its own, each checked against a fresh open of it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractItemView>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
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
#include "app/backup/backup_page.h"
#include "app/circuit_overseer/visit_form_panel.h"
#include "app/circuit_overseer/visit_list_panel.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/person_box.h"
#include "app/resources/theme.h"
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
// sits in) included: at least as many pixels differ visibly (a contrast of 1.5 between the two looks) as a
// line along half its edge takes, a glyph's shading, a caret or a tint a shade off the background being no
// sign.
bool ShowsFocus(QWidget* widget) {
    QWidget* window = widget->window();
    const QRect around = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-12, -12, 12, 12);
    // An inactive window draws no keys at all: the two looks count only when the window stayed active while
    // both were taken (another test's window on the display may take the keys meanwhile).
    for (int attempt = 0; attempt < 5; ++attempt) {
        test::Activate(*window);
        QCoreApplication::processEvents();  // what the focus change posted (a re-styled outline) is drawn
        const QImage focused = window->grab(around).toImage();
        const bool activeBefore = window->isActiveWindow();
        widget->clearFocus();
        QCoreApplication::processEvents();
        const QImage plain = window->grab(around).toImage();
        const bool activeAfter = window->isActiveWindow();
        widget->setFocus(Qt::TabFocusReason);
        if (!activeBefore || !activeAfter) continue;
        if (focused.size() != plain.size()) return true;
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                changed += test::Contrast(focused.pixelColor(x, y), plain.pixelColor(x, y)) >= 1.5;
        // A list marks the row or the cell it stands on: a small control's ring is enough there.
        return changed >= std::min(widget->width() + widget->height(), 400);
    }
    return false;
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
         Keys(editor->PickButton(OccurrenceEditPage::Role::Host), {Qt::Key_Tab, Qt::Key_Tab});
         // Return on a field that is not a button (the combined switch) presses the editor's default, Save.
         ASSERT_FALSE(qobject_cast<QPushButton*>(KeyTarget()));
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
         // Its load ended, so that the form has its people.
         ASSERT_TRUE(test::WaitFor([&] { return page->isVisible() && !page->IsLoading() && !page->IsBusy(); }));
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
         // The keys go on to the new row's first field; from Add on, every stop of the page is walked.
         ASSERT_TRUE(KeyTarget());
         EXPECT_EQ(KeyTarget()->objectName(), QStringLiteral("dayPicker"));
         EXPECT_TRUE(ShowsFocus(KeyTarget())) << "the new row's day field";
         page->AddButton()->setFocus();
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

// Why the widget with the keys is no control a user sees there, or nothing: hidden, disabled, outside its
// window, or a bare frame or scroll area that only holds other controls.
std::string NotAControl(QWidget* w) {
    if (!w->isVisible()) return "hidden";
    if (!w->isEnabled()) return "disabled";
    const QRect shown = QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()).intersected(w->window()->rect());
    if (shown.isEmpty()) return "outside its window";
    const bool content = qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                         qobject_cast<QTextEdit*>(w);
    if (qobject_cast<QAbstractScrollArea*>(w) && !content) return "a bare scroll area";
    const QByteArray kind = w->metaObject()->className();
    if (kind == "QWidget" || kind == "QFrame") return "a bare frame";
    return {};
}

// Tabs round from the widget with the keys until it comes back, and checks each stop: a visible control that
// shows the keys. A stop that comes again before the first (a list that keeps Tab) fails. The number of stops.
std::size_t TabStopsShowTheKeys() {
    std::vector<QWidget*> stops;
    QWidget* first = KeyTarget();
    if (!first) {
        ADD_FAILURE() << "nothing has the keys";
        return 0;
    }
    QWidget* window = first->window();
    for (int i = 0; i < 200; ++i) {
        // Another test's window on the display may take the keys meanwhile: the window asks for them back.
        if (!test::Activate(*window)) {
            ADD_FAILURE() << "the window did not get the keys back";
            break;
        }
        QTest::keyClick(KeyTarget(), Qt::Key_Tab);
        QWidget* stop = KeyTarget();
        if (!stop) {
            ADD_FAILURE() << "the keys went nowhere";
            break;
        }
        const std::string what = std::string(stop->metaObject()->className()) + " " + stop->objectName().toStdString();
        if (std::find(stops.begin(), stops.end(), stop) != stops.end()) {
            if (stop != first && stop != stops.front())
                ADD_FAILURE() << "Tab keeps the keys on " << what << " after " << stops.size() << " stops";
            break;
        }
        stops.push_back(stop);
        const std::string notControl = NotAControl(stop);
        EXPECT_EQ(notControl, "") << "stop " << stops.size() << ": " << what;
        EXPECT_TRUE(ShowsFocus(stop)) << "stop " << stops.size() << ": " << what;
    }
    return stops.size();
}

// Tab through each page as it opens, in both themes (and the visit form as "+" opens it): every stop is a
// visible control that shows that it has the keys, and nothing that shows no sign of them (a frame, a scroll
// area, an empty list) is a stop.
TEST(Keyboard, EveryTabStopOfEveryPageShowsTheKeys) {
    // The light and the dark theme, and the dark one as a desktop's dark palette brings it.
    for (int p = 0; p < 3 * kMainPageCount; ++p) {
        const auto shown = static_cast<MainPage>(p % kMainPageCount);
        const int look = p / kMainPageCount;
        std::optional<test::DarkTheme> desktop;
        if (look == 2) desktop.emplace();
        else resources::ForceTheme(look == 1 ? resources::Theme::Dark : resources::Theme::Light);
        SCOPED_TRACE(testing::Message() << "page " << p % kMainPageCount
                                        << (look == 0 ? " light" : look == 1 ? " dark" : " the desktop's dark"));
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
        auto* overseer = dynamic_cast<circuit_overseer::CircuitOverseerPage*>(shell.page);
        if (overseer) {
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
        if (overseer) {
            SCOPED_TRACE("the new visit's form");
            overseer->List()->AddButton()->setFocus();
            Keys(overseer->List()->AddButton(), {Qt::Key_Space});
            ASSERT_TRUE(overseer->Form()->isVisible());
            EXPECT_GE(TabStopsShowTheKeys(), 8u) << "+, the dates, the names, Add, the switch, Save, the sidebar";
        }
        resources::ForceTheme(std::nullopt);
    }
    resources::ForceTheme(std::nullopt);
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

// The schedule is one Tab stop, as every other list: Tab from the command before it lands on the next meeting
// (current and chosen, so that Assign acts on it), Return there opens that meeting, one Tab leaves the list,
// and inside it the arrows move between rows.
TEST(Keyboard, TheScheduleIsOneTabStopOnTheNextMeeting) {
    test::TempDir folder;
    test::SampleWindow shell(folder, MainPage::Schedule);
    ASSERT_TRUE(test::Activate(*shell.window));
    auto* page = dynamic_cast<schedule::SchedulePage*>(shell.page);
    ASSERT_TRUE(test::WaitFor([&] { return page->Model()->NextRow() > 0 && !page->IsBusy(); }));
    const int next = page->Model()->NextRow();
    auto selectedRow = [&] {
        const QModelIndexList rows = page->List()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    };
    page->AutoAssignButton()->setFocus();
    Keys(page->AutoAssignButton(), {Qt::Key_Tab});  // Edit is off while no meeting is chosen
    ASSERT_EQ(KeyTarget(), page->List());
    EXPECT_EQ(page->List()->currentIndex().row(), next) << "the stop stands on the next meeting";
    EXPECT_EQ(selectedRow(), next) << "reaching the list chooses the row it stands on";
    EXPECT_TRUE(page->EditButton()->isEnabled());

    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    auto* editor = WaitForShown<OccurrenceEditPage>();
    ASSERT_TRUE(editor) << "Return right after Tab opens the row";
    const core::scheduling::ScheduleRow row = page->Model()->At(next).Row();
    EXPECT_TRUE(editor->windowTitle().startsWith(QString::fromStdString(row.DateLabel))) << editor->windowTitle().toStdString();
    QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<OccurrenceEditPage>(); }));
    Keys(page->List(), {});

    QTest::keyClick(KeyTarget(), Qt::Key_Tab);
    EXPECT_NE(KeyTarget(), page->List()) << "one Tab leaves the list";
    QTest::keyClick(KeyTarget(), Qt::Key_Backtab);
    ASSERT_EQ(KeyTarget(), page->List()) << "Shift+Tab comes back to it";
    QTest::keyClick(KeyTarget(), Qt::Key_Down);
    EXPECT_EQ(selectedRow(), next + 1) << "Down moves to the next row";
    QTest::keyClick(KeyTarget(), Qt::Key_Up);
    EXPECT_EQ(selectedRow(), next) << "Up moves back";
    EXPECT_EQ(KeyTarget(), page->List());
}

// A form or dialog closed by any of its buttons, or by Escape, gives the keys back to the control that opened
// it, also when the work its Save started disabled that control meanwhile (a meeting's editor saved gives
// them to the row it edited); after Fill a Month, Tab goes on from there to the schedule's next meeting.
TEST(Keyboard, AFormClosedBySaveOrEscapeGivesTheKeysBackToItsOpener) {
    struct FormCase {
        const char* what;
        MainPage page;
        // Opens the form by keys and returns its opener.
        std::function<QWidget*(test::SampleWindow&)> open;
        // Closes it by Save (true) or by Escape, and waits for the page's work to end.
        std::function<void(test::SampleWindow&, bool save)> close;
        // Where the keys are after a Save, when not on the opener.
        std::function<QWidget*(test::SampleWindow&)> afterSave = {};
    };
    auto schedule = [](test::SampleWindow& shell) { return dynamic_cast<schedule::SchedulePage*>(shell.page); };
    const FormCase cases[] = {
        {"fill a month", MainPage::Schedule,
         [&](test::SampleWindow& shell) -> QWidget* {
             auto* page = schedule(shell);
             EXPECT_TRUE(test::WaitFor([&] { return page->Model()->NextRow() > 0 && !page->IsBusy(); }));
             page->AutoAssignButton()->setFocus();
             Keys(page->AutoAssignButton(), {Qt::Key_Space});
             EXPECT_TRUE(WaitForShown<schedule::AutoAssignPage>());
             return page->AutoAssignButton();
         },
         [&](test::SampleWindow& shell, bool save) {
             auto* fill = test::OpenDialog<schedule::AutoAssignPage>();
             ASSERT_TRUE(fill);
             QSignalSpy loaded(schedule(shell), &schedule::SchedulePage::Loaded);
             Keys(fill->MonthPicker(), {save ? Qt::Key_Return : Qt::Key_Escape});
             ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<schedule::AutoAssignPage>(); }));
             if (save) {
                 ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0 && !schedule(shell)->IsBusy(); }));
             }
         }},
        {"a meeting's editor", MainPage::Schedule,
         [&](test::SampleWindow& shell) -> QWidget* {
             auto* editor = OpenNextMeeting(shell);
             EXPECT_TRUE(editor);
             return schedule(shell)->EditButton();
         },
         [&](test::SampleWindow& shell, bool save) {
             auto* editor = test::OpenDialog<OccurrenceEditPage>();
             ASSERT_TRUE(editor);
             QSignalSpy finished(schedule(shell), &schedule::SchedulePage::WorkFinished);
             if (save) {
                 editor->ConfirmButton()->setFocus();
                 Keys(editor->ConfirmButton(), {Qt::Key_Space});
             } else {
                 QTest::keyClick(KeyTarget(), Qt::Key_Escape);
             }
             ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<OccurrenceEditPage>(); }));
             if (save) {
                 ASSERT_TRUE(test::WaitFor([&] { return finished.count() > 0 && !schedule(shell)->IsBusy(); }));
             }
         },
         [&](test::SampleWindow& shell) -> QWidget* { return schedule(shell)->List(); }},
        {"a new period", MainPage::Unavailability,
         [](test::SampleWindow& shell) -> QWidget* {
             auto* page = dynamic_cast<unavailability::UnavailabilityPage*>(shell.page);
             EXPECT_TRUE(test::WaitFor([&] { return !page->ActivePeople().empty() && !page->IsBusy(); }));
             page->AddButton()->setFocus();
             Keys(page->AddButton(), {Qt::Key_Space});
             EXPECT_TRUE(WaitForShown<unavailability::UnavailabilityEditPage>());
             return page->AddButton();
         },
         [](test::SampleWindow& shell, bool save) {
             auto* page = dynamic_cast<unavailability::UnavailabilityPage*>(shell.page);
             auto* form = test::OpenDialog<unavailability::UnavailabilityEditPage>();
             ASSERT_TRUE(form);
             QSignalSpy finished(page, &unavailability::UnavailabilityPage::WorkFinished);
             if (save) {
                 form->PersonPicker()->SetSelectedIndex(0);
                 form->ConfirmButton()->setFocus();
                 Keys(form->ConfirmButton(), {Qt::Key_Space});
             } else {
                 QTest::keyClick(KeyTarget(), Qt::Key_Escape);
             }
             ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<unavailability::UnavailabilityEditPage>(); }));
             if (save) {
                 ASSERT_TRUE(test::WaitFor([&] { return finished.count() > 0 && !page->IsBusy(); }));
             }
         }},
        {"a new person", MainPage::People,
         [](test::SampleWindow& shell) -> QWidget* {
             EXPECT_TRUE(OpenNewPerson(shell, "Greta Hahn"));
             return dynamic_cast<PeoplePage*>(shell.page)->AddButton();
         },
         [](test::SampleWindow& shell, bool save) {
             auto* form = test::OpenDialog<PersonEditPage>();
             ASSERT_TRUE(form);
             if (save) {
                 SaveByReturn(shell, form->NameEntry());
             } else {
                 QTest::keyClick(KeyTarget(), Qt::Key_Escape);
                 ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<PersonEditPage>(); }));
             }
         }},
        {"a visit's form", MainPage::CircuitOverseer,
         [](test::SampleWindow& shell) -> QWidget* {
             auto* page = dynamic_cast<circuit_overseer::CircuitOverseerPage*>(shell.page);
             EXPECT_TRUE(test::WaitFor([&] { return !page->IsBusy(); }));
             page->List()->AddButton()->setFocus();
             Keys(page->List()->AddButton(), {Qt::Key_Space});
             EXPECT_TRUE(page->Form()->isVisible());
             page->Form()->SaveButton()->setFocus();
             return page->Form()->SaveButton();  // the form is the page's own: its Save keeps the keys
         },
         [](test::SampleWindow& shell, bool save) {
             auto* page = dynamic_cast<circuit_overseer::CircuitOverseerPage*>(shell.page);
             if (!save) return;  // an inline form has no Escape
             Keys(page->Form()->SaveButton(), {Qt::Key_Space});
             ASSERT_TRUE(test::WaitFor([&] { return !page->IsBusy() && page->Form()->isVisible(); }));
         }},
        {"the backup's file dialog", MainPage::Backup,
         [](test::SampleWindow& shell) -> QWidget* {
             auto* page = dynamic_cast<BackupPage*>(shell.page);
             page->ExportButton()->setFocus();
             return page->ExportButton();
         },
         [](test::SampleWindow& shell, bool save) {
             auto* page = dynamic_cast<BackupPage*>(shell.page);
             // The file dialog answers at once: the chosen file, or nothing.
             dialogs::Dialogs::Instance().SetNextAnswer(
                 {save, QString::fromStdString((shell.database.parent_path() / "backup.json").string())});
             Keys(page->ExportButton(), {Qt::Key_Space});
             ASSERT_FALSE(page->ExportButton()->isEnabled()) << "the export runs";
             ASSERT_TRUE(test::WaitFor([&] { return page->ExportButton()->isEnabled(); }));
             EXPECT_TRUE(dialogs::Dialogs::Instance().Answered().size() == 1u) << "the file dialog was asked";
             dialogs::Dialogs::Instance().ClearAnswers();
         }},
    };
    for (const FormCase& c : cases) {
        for (bool save : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (save ? " closed by Save" : " left by Escape"));
            test::TempDir folder;
            test::SampleWindow shell(folder, c.page);
            ASSERT_TRUE(test::Activate(*shell.window));
            QWidget* opener = c.open(shell);
            ASSERT_TRUE(opener);
            c.close(shell, save);
            QWidget* keys = save && c.afterSave ? c.afterSave(shell) : opener;
            // The window's keys: another window on the display may be the active one meanwhile.
            EXPECT_TRUE(test::WaitFor([&] { return shell.window->focusWidget() == keys; }))
                << "the keys are with "
                << (shell.window->focusWidget() ? shell.window->focusWidget()->metaObject()->className() : "nobody");
            if (c.page == MainPage::Schedule && opener == schedule(shell)->AutoAssignButton()) {
                Keys(opener, {Qt::Key_Tab});
                EXPECT_EQ(KeyTarget(), schedule(shell)->List());
                EXPECT_EQ(schedule(shell)->List()->currentIndex().row(), schedule(shell)->Model()->NextRow())
                    << "Tab after the fill lands on the next meeting";
            }
        }
    }
}

// Return presses the push button that has the keys, in every form and chooser; the one pressed and no other.
TEST(Keyboard, ReturnPressesTheFocusedButtonOfEveryForm) {
    struct FormCase {
        const char* what;
        MainPage page;
        std::function<QDialog*(test::SampleWindow&)> open;
    };
    const FormCase cases[] = {
        {"fill a month", MainPage::Schedule,
         [](test::SampleWindow& shell) -> QDialog* {
             auto* page = dynamic_cast<schedule::SchedulePage*>(shell.page);
             EXPECT_TRUE(test::WaitFor([&] { return page->Model()->NextRow() >= 0 && !page->IsBusy(); }));
             page->AutoAssignButton()->setFocus();
             Keys(page->AutoAssignButton(), {Qt::Key_Space});
             return WaitForShown<schedule::AutoAssignPage>();
         }},
        {"a meeting's editor", MainPage::Schedule,
         [](test::SampleWindow& shell) -> QDialog* { return OpenNextMeeting(shell); }},
        {"a person chooser", MainPage::Schedule,
         [](test::SampleWindow& shell) -> QDialog* {
             auto* editor = OpenNextMeeting(shell);
             if (!editor) return nullptr;
             editor->PickButton(OccurrenceEditPage::Role::Host)->setFocus();
             Keys(editor->PickButton(OccurrenceEditPage::Role::Host), {Qt::Key_Space});
             return WaitForShown<dialogs::PersonPickerPage>();
         }},
        {"a new period", MainPage::Unavailability,
         [](test::SampleWindow& shell) -> QDialog* {
             auto* page = dynamic_cast<unavailability::UnavailabilityPage*>(shell.page);
             EXPECT_TRUE(test::WaitFor([&] { return !page->ActivePeople().empty() && !page->IsBusy(); }));
             page->AddButton()->setFocus();
             Keys(page->AddButton(), {Qt::Key_Space});
             return WaitForShown<unavailability::UnavailabilityEditPage>();
         }},
        {"a new person", MainPage::People,
         [](test::SampleWindow& shell) -> QDialog* { return OpenNewPerson(shell, "Greta Hahn"); }},
        {"a meeting time's group chooser", MainPage::MeetingTimes,
         [](test::SampleWindow& shell) -> QDialog* {
             auto* page = LoadedTimes(shell);
             auto* groups = page->RowWidget(0)->findChild<QPushButton*>(QStringLiteral("groupsButton"));
             groups->setFocus();
             Keys(groups, {Qt::Key_Space});
             return WaitForShown<dialogs::GroupPickerPage>();
         }},
    };
    // The form's push buttons that take the keys.
    auto buttonsOf = [](QDialog* form) {
        std::vector<QPushButton*> buttons;
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if ((b->focusPolicy() & Qt::TabFocus) && b->isVisible() && b->isEnabled())
                buttons.push_back(b);
        return buttons;
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t count = 0;
        for (std::size_t i = 0; i == 0 || i < count; ++i) {
            test::TempDir folder;
            test::SampleWindow shell(folder, c.page);
            ASSERT_TRUE(test::Activate(*shell.window));
            QDialog* form = c.open(shell);
            ASSERT_TRUE(form);
            const std::vector<QPushButton*> buttons = buttonsOf(form);
            count = buttons.size();
            ASSERT_GE(count, 2u);
            QPushButton* pressed = buttons[i];
            SCOPED_TRACE(pressed->text().toStdString());
            std::vector<std::unique_ptr<QSignalSpy>> clicks;
            for (QPushButton* b : buttons) clicks.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
            pressed->setFocus(Qt::TabFocusReason);
            Keys(pressed, {Qt::Key_Return});
            for (std::size_t j = 0; j < count; ++j)
                EXPECT_EQ(clicks[j]->count(), j == i ? 1 : 0) << "button " << j;
            // Whatever the press opened or left open goes, innermost first.
            for (int n = 0; n < 4 && QApplication::activeModalWidget(); ++n) {
                if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
                QCoreApplication::processEvents();
            }
        }
    }
}

// Return on a page's command that has the keys presses it, as Space does and as in the forms.
TEST(Keyboard, ReturnPressesThePagesButtonThatHasTheKeys) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::Unavailability);
        ASSERT_TRUE(test::Activate(*shell.window));
        auto* page = dynamic_cast<unavailability::UnavailabilityPage*>(shell.page);
        ASSERT_TRUE(test::WaitFor([&] { return !page->ActivePeople().empty() && !page->IsBusy(); }));
        page->AddButton()->setFocus();
        QSignalSpy clicks(page->AddButton(), &QPushButton::clicked);
        Keys(page->AddButton(), {key});
        EXPECT_EQ(clicks.count(), 1) << key;
        QDialog* form = WaitForShown<unavailability::UnavailabilityEditPage>();
        ASSERT_TRUE(form) << key;
        form->reject();
        QCoreApplication::processEvents();
    }
}


// Every tool button of every page answers Return and Enter as it answers Space, as the push buttons do.
TEST(Keyboard, ReturnAndEnterPressEveryToolButtonOfEveryPage) {
    int pressed = 0;
    for (int p = 0; p < kMainPageCount; ++p) {
        const auto shown = static_cast<MainPage>(p);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(testing::Message() << "page " << p << ", key " << key);
            test::TempDir folder;
            test::SampleWindow shell(folder, shown);
            ASSERT_TRUE(test::Activate(*shell.window));
            if (shown == MainPage::MeetingTimes) LoadedTimes(shell);
            std::vector<QPointer<QToolButton>> buttons;
            for (QToolButton* button : shell.page->findChildren<QToolButton*>())
                if (button->isVisible() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus))
                    buttons.emplace_back(button);
            for (const QPointer<QToolButton>& button : buttons) {
                if (!button || !button->isVisible()) continue;
                QSignalSpy clicks(button.data(), &QToolButton::clicked);
                button->setFocus();
                Keys(button, {key});
                EXPECT_EQ(clicks.count(), 1) << button->accessibleName().toStdString();
                ++pressed;
            }
        }
    }
    EXPECT_GT(pressed, 0) << "a page has tool buttons";
}

// A meeting time removed by keys gives them to the next row's remove button, and the last one to "Add
// Meeting Time": never to nowhere, nor to the label of an empty page.
TEST(Keyboard, AMeetingTimeRemovedByKeysLeavesThemOnTheNextRowOrAdd) {
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::MeetingTimes);
        ASSERT_TRUE(test::Activate(*shell.window));
        LoadedTimes(shell);
        auto* page = dynamic_cast<meeting_times::MeetingTimesPage*>(shell.page);
        ASSERT_EQ(page->RowCount(), 2);
        auto removeOf = [&](int row) {
            return page->RowWidget(row)->findChild<QToolButton*>(QStringLiteral("removeButton"));
        };
        QToolButton* second = removeOf(1);
        removeOf(0)->setFocus();
        Keys(removeOf(0), {key});
        ASSERT_EQ(page->RowCount(), 1);
        EXPECT_EQ(KeyTarget(), second);
        Keys(second, {key});
        ASSERT_EQ(page->RowCount(), 0);
        EXPECT_EQ(KeyTarget(), page->AddButton());
        QCoreApplication::processEvents();  // the rows' widgets go
        EXPECT_EQ(KeyTarget(), page->AddButton()) << "the keys stay once the removed rows have gone";
    }
}

}  // namespace
}  // namespace tavrel::app

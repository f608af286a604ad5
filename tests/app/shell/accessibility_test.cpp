// The window as assistive technology reads it: Qt's accessible tree (what a screen reader gets over AT-SPI) of
// every page and form over a small congregation, checked for what a user who cannot see the screen needs.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaEnum>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "app/accessible_events.h"
#include "app/circuit_overseer/circuit_overseer_page.h"
#include "app/circuit_overseer/visit_form_panel.h"
#include "app/circuit_overseer/visit_list_panel.h"
#include "app/dialogs/group_picker.h"
#include "app/dialogs/person_box.h"
#include "app/dialogs/person_picker.h"
#include "app/groups/groups_page.h"
#include "app/groups/member_list_view.h"
#include "app/meeting_times/meeting_times_page.h"
#include "app/people/people_model.h"
#include "app/people/people_list.h"
#include "app/people/people_page.h"
#include "app/people/person_edit_page.h"
#include "app/print/print_page.h"
#include "app/schedule/auto_assign_dialog.h"
#include "app/schedule/occurrence_editor.h"
#include "app/schedule/schedule_model.h"
#include "app/schedule/schedule_page.h"
#include "app/unavailability/unavailability_editor.h"
#include "app/unavailability/unavailability_page.h"
#include "core/people/people_texts.h"
#include "app/page_support.h"

namespace tavrel::app {
namespace {

using schedule::OccurrenceEditPage;

// The roles of what a user acts on: each tells what the object is and is spoken with its name.
bool NamedRole(QAccessible::Role role) {
    // Roles left to the default, such as a plain label, need no name here; Walk still examines
    // them if they are Tab stops.
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::ListItem:
        case QAccessible::PageTab:
        case QAccessible::MenuItem:
        case QAccessible::Slider:
        case QAccessible::Link:
        case QAccessible::TreeItem:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
            return true;
        default:
            return false;
    }
}

// What else a Tab stop may be: a list or table (its rows carry the names) or a cell, which may be empty.
bool ContainerRole(QAccessible::Role role) {
    return role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree ||
           role == QAccessible::Cell;
}

// Counts code points, not QChars, so a symbol stored as a surrogate pair is still one. A lone
// multiplication sign gives true; "A", "OK" and an empty name give false, the last being a fault
// of its own in Walk.
bool LoneSymbol(const QString& name) {
    const QList<uint> points = name.toUcs4();
    return points.size() == 1 && !QChar::isLetterOrNumber(points[0]);
}

// Every drop-down of the application is built on a combo box, and must read as one.
bool IsDropDown(QObject* object) { return qobject_cast<QComboBox*>(object) != nullptr; }

// Counts and faults are kept apart: good counts objects that passed the checks of their own, while
// faults also takes empty labels and repeated button names.
struct Reading {
    int interactive = 0;
    int good = 0;
    std::vector<std::string> faults;
};

// Builds the text that finds an object from a failure, for example PushButton QPushButton
// 'groupsButton' "Groups". A role without an enum key is given as its number, and the class and
// object name are left out where no QObject stands behind the interface, as for a cell.
std::string Describe(QAccessibleInterface* iface) {
    const char* role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role());
    std::string what = role ? role : std::to_string(iface->role());
    if (QObject* o = iface->object())
        what += std::string(" ") + o->metaObject()->className() + " '" + o->objectName().toStdString() + "'";
    return what + " \"" + iface->text(QAccessible::Name).toStdString() + "\"";
}

// Goes depth first through the tree, adding to the same reading and button counts. An invisible
// object ends its branch, so hidden children are not judged, and the depth limit ends a tree that
// nests without end.
void Walk(QAccessibleInterface* iface, Reading& reading, std::map<QString, int>& buttons, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 40 || iface->state().invisible) return;
    const QAccessible::Role role = iface->role();
    const QString name = iface->text(QAccessible::Name).trimmed();
    auto* widget = qobject_cast<QWidget*>(iface->object());
    // The bit test also takes in strong and wheel focus, which include Tab focus, but not click
    // focus. A disabled widget is no stop, though one with a named role is still checked below.
    const bool stop = widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled();
    if (NamedRole(role) || stop) {
        ++reading.interactive;
        // One object can earn several faults: a drop-down that reads as a nameless text field gets
        // two. Comparing the size before and after counts it as good only when it earned none.
        const std::size_t before = reading.faults.size();
        if (!NamedRole(role) && !ContainerRole(role))
            reading.faults.push_back(Describe(iface) + ": a Tab stop whose role says nothing of what it is");
        if (NamedRole(role) && name.isEmpty()) reading.faults.push_back(Describe(iface) + ": no name");
        if (NamedRole(role) && LoneSymbol(name)) reading.faults.push_back(Describe(iface) + ": named by a symbol");
        if (IsDropDown(iface->object()) && role != QAccessible::ComboBox)
            reading.faults.push_back(Describe(iface) + ": a drop-down that is no combo box");
        if (reading.faults.size() == before) ++reading.good;
    }
    // A label that says nothing is a stop of a screen reader's reading that tells nothing.
    if (role == QAccessible::StaticText && name.isEmpty() && iface->text(QAccessible::Value).trimmed().isEmpty())
        reading.faults.push_back(Describe(iface) + ": an empty label");
    // Nameless buttons are left out, as they have their own fault and would otherwise also be
    // reported as sharing a name.
    if (role == QAccessible::PushButton && !name.isEmpty()) ++buttons[name];
    // Bounds the walk through a long list or table to its first 400 children; what comes after
    // them is not read.
    const int children = std::min(iface->childCount(), 400);
    for (int i = 0; i < children; ++i) Walk(iface->child(i), reading, buttons, depth + 1);
}

// Reads the window's tree: every fault, with the counts for the record.
Reading Read(QWidget* window, const std::string& what) {
    // Lets pending show and layout events run, so that the tree tells the window as it now stands.
    QCoreApplication::processEvents();
    Reading reading;
    std::map<QString, int> buttons;
    Walk(QAccessible::queryAccessibleInterface(window), reading, buttons);
    // Repeated names can only be judged once the whole window has been walked. These faults do not
    // lower the good count, so the line printed below can say 12 of 12 and the reading still hold
    // faults.
    for (const auto& [name, count] : buttons)
        if (count > 1)
            reading.faults.push_back(std::to_string(count) + " buttons named \"" + name.toStdString() + "\"");
    std::cout << "[a11y] " << what << ": " << reading.good << " of " << reading.interactive
              << " interactive objects with a role and a name\n";
    return reading;
}

// The assertion on a null window returns from this helper alone, so a caller that goes on to use
// the pointer must check it too.
void ExpectReadsWell(QWidget* window, const std::string& what) {
    ASSERT_TRUE(window) << what;
    const Reading reading = Read(window, what);
    // A tree with nothing in it has no faults either, so an empty reading must fail by itself.
    EXPECT_GT(reading.interactive, 0) << what;
    // Each fault is a failure that does not end the test, so one run lists them all.
    for (const auto& fault : reading.faults) ADD_FAILURE() << what << ": " << fault;
}

// The names of the list's rows, as a screen reader gets them.
QStringList RowNames(QAbstractItemView* view) {
    QStringList names;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    // Filtered by role, because a view may have children that are not rows, and the counts are
    // compared with the model's.
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface* row = list->child(i); row->role() == QAccessible::ListItem)
            names << row->text(QAccessible::Name);
    return names;
}

// Uses EXPECT because ASSERT needs a function that returns void; a missing button therefore gives
// a failure and null. The click must return while the dialog is open, since the wait for a D
// starts only after it.
template <class D>
D* Opened(QPushButton* button) {
    EXPECT_TRUE(button && button->isEnabled());
    if (!button) return nullptr;
    button->click();
    return test::WaitForDialog<D>();
}

// Takes null, so a form that did not open needs no check by the caller. Waiting until it is hidden
// keeps it from standing over what is opened next.
void Close(QDialog* dialog) {
    if (!dialog) return;
    dialog->reject();
    EXPECT_TRUE(test::WaitFor([&] { return !dialog->isVisible(); }));
}

// Pages fill after they are shown, so a reading taken too early would judge an empty list. Pages
// without a case, such as Print, are taken as ready at once.
void WaitLoaded(test::SampleWindow& shell, MainPage shown) {
    QWidget* page = shell.page;
    switch (shown) {
        case MainPage::Schedule: {
            auto* p = dynamic_cast<schedule::SchedulePage*>(page);
            // NextRow must be valid, not just the page idle: the page test selects that row to
            // open the editor.
            ASSERT_TRUE(test::WaitFor([&] { return p->Model()->NextRow() >= 0 && !p->IsBusy(); }));
            break;
        }
        case MainPage::MeetingTimes: {
            auto* p = dynamic_cast<meeting_times::MeetingTimesPage*>(page);
            ASSERT_TRUE(test::WaitFor([&] { return p->RowCount() == 2 && !p->IsBusy(); }));
            break;
        }
        case MainPage::People: {
            auto* p = dynamic_cast<people::PeoplePage*>(page);
            // Both parts are needed, as an idle page with an empty list has no rows to judge.
            ASSERT_TRUE(test::WaitFor([&] { return p->IsIdle() && p->List()->model()->rowCount() > 0; }));
            break;
        }
        case MainPage::Groups: {
            auto* p = dynamic_cast<groups::GroupsPage*>(page);
            ASSERT_TRUE(test::WaitFor([&] { return p->IsIdle() && p->GroupList()->count() > 0; }));
            break;
        }
        case MainPage::Unavailability: {
            auto* p = dynamic_cast<unavailability::UnavailabilityPage*>(page);
            ASSERT_TRUE(test::WaitFor([&] { return p->isVisible() && !p->IsLoading() && !p->IsBusy(); }));
            break;
        }
        case MainPage::CircuitOverseer: {
            auto* p = dynamic_cast<circuit_overseer::CircuitOverseerPage*>(page);
            ASSERT_TRUE(test::WaitFor([&] { return !p->IsBusy(); }));
            break;
        }
        default:
            break;
    }
}

// Indexed by the same number that is cast to MainPage, so the order must follow that enum, and
// there must be a name for each number below kMainPageCount.
const char* kPageNames[] = {"Schedule", "Meeting Times", "People", "Groups",
                            "Unavailability", "Circuit Overseer", "Print", "Backup"};

// Every page as it opens, then the forms and choosers it opens, one at a time: every object a user acts on
// says what it is and has a name that is not a lone symbol, every list row carries its text, and no two
// buttons of one window share a name.
TEST(Accessibility, EveryPageAndFormReadsWithRolesAndNames) {
    for (int p = 0; p < kMainPageCount; ++p) {
        const auto shown = static_cast<MainPage>(p);
        const std::string page = kPageNames[p];
        SCOPED_TRACE(page);
        // Each page gets its own folder and window, so what one page's forms do cannot reach the
        // next. The folder is declared first and so outlives the window that works in it.
        test::TempDir folder;
        test::SampleWindow shell(folder, shown);
        ASSERT_TRUE(test::Activate(*shell.window));
        WaitLoaded(shell, shown);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(shell.window.get())->text(QAccessible::Name),
                  QStringLiteral("Tavrel"));
        ExpectReadsWell(shell.window.get(), page);

        // The casts from here on give null when the page is of another type, so the page that is
        // open picks its own branch. A page without a branch is read only as it opened.
        if (auto* s = dynamic_cast<schedule::SchedulePage*>(shell.page)) {
            // The edit button acts on the selected meeting, and Opened expects it to be enabled,
            // so the selection comes first.
            s->List()->selectRow(s->Model()->NextRow());
            auto* editor = Opened<OccurrenceEditPage>(s->EditButton());
            ExpectReadsWell(editor, "the meeting editor");
            // The chooser opens from the editor, so the two are closed in reverse order, inner one
            // first.
            auto* picker = Opened<dialogs::PersonPickerPage>(editor->PickButton(OccurrenceEditPage::Role::Conductor));
            ExpectReadsWell(picker, "the role chooser");
            ASSERT_TRUE(picker);
            // Compares what the chooser holds with what the tree tells, so a row missing from the
            // tree is noticed even when the others read well.
            EXPECT_EQ(RowNames(picker->List()).size(), picker->Rows().size());
            Close(picker);
            Close(editor);
            auto* fill = Opened<schedule::AutoAssignPage>(s->AutoAssignButton());
            ExpectReadsWell(fill, "Fill a Month");
            Close(fill);
        }
        if (auto* t = dynamic_cast<meeting_times::MeetingTimesPage*>(shell.page)) {
            // Found by object name within the first row. A name that no longer matches gives null,
            // which Opened reports.
            auto* chooser = Opened<dialogs::GroupPickerPage>(
                t->RowWidget(0)->findChild<QPushButton*>(QStringLiteral("groupsButton")));
            ExpectReadsWell(chooser, "the group chooser");
            Close(chooser);
        }
        if (auto* people = dynamic_cast<people::PeoplePage*>(shell.page)) {
            auto* form = Opened<people::PersonEditPage>(people->AddButton());
            ExpectReadsWell(form, "New person");
            Close(form);
        }
        if (auto* g = dynamic_cast<groups::GroupsPage*>(shell.page)) {
            g->GroupList()->setCurrentRow(0);
            // The members appear on the page itself and not in a dialog, so the wait is for their
            // list and the whole window is read again.
            ASSERT_TRUE(test::WaitFor([&] { return g->MemberList()->isVisible(); }));
            ExpectReadsWell(shell.window.get(), "Groups with a group open");
            // Each row's name is what it shows: the group with its member count, the member with the roles.
            const QStringList groups = RowNames(g->GroupList());
            ASSERT_EQ(groups.size(), 2);
            EXPECT_TRUE(groups[0].startsWith(QStringLiteral("Group 1 North"))) << groups[0].toStdString();
            EXPECT_TRUE(groups[0].contains(QString::fromStdString(g->Rows()[0].MemberCountLabel())));
            const QStringList members = RowNames(g->MemberList());
            // The sizes are asserted first, because the loop pairs the two lists by index.
            ASSERT_EQ(members.size(), static_cast<int>(g->Members().size()));
            for (std::size_t i = 0; i < g->Members().size(); ++i) {
                const auto& member = g->Members()[i];
                EXPECT_TRUE(members[static_cast<int>(i)].contains(QString::fromStdString(member.Name)));
                // Any string contains the empty one, so the check would say nothing for a member
                // without roles.
                if (!member.Roles.empty()) {
                    EXPECT_TRUE(members[static_cast<int>(i)].contains(QString::fromStdString(member.Roles)))
                        << members[static_cast<int>(i)].toStdString();
                }
            }
        }
        if (auto* away = dynamic_cast<unavailability::UnavailabilityPage*>(shell.page)) {
            auto* form = Opened<unavailability::UnavailabilityEditPage>(away->AddButton());
            ExpectReadsWell(form, "Add Period");
            Close(form);
        }
        if (auto* overseer = dynamic_cast<circuit_overseer::CircuitOverseerPage*>(shell.page)) {
            overseer->List()->AddButton()->click();
            // The visit form opens inside the page, so the wait asks the form itself instead of
            // looking for a dialog.
            ASSERT_TRUE(test::WaitFor([&] { return overseer->Form()->IsOpen(); }));
            ExpectReadsWell(shell.window.get(), "a new visit");
            // With a meeting and a call of each kind and the full programme's lunches and meetings.
            overseer->Form()->AddSlotButton()->click();
            // Two of each kind stand at once, which shows whether the buttons that come with every
            // entry have names of their own; the same name on both would be counted as repeated.
            overseer->Form()->AddSlotButton()->click();
            overseer->Form()->FullProgramSwitch()->click();
            overseer->Form()->AddOutreachButton()->click();
            overseer->Form()->AddOutreachButton()->click();
            ExpectReadsWell(shell.window.get(), "a visit with its whole programme");
        }
        if (auto* print = dynamic_cast<PrintPage*>(shell.page)) {
            // Starts at the second report, since the page as it opened was read above. The label
            // counts from one, so row 1 is report 2.
            for (int row = 1; row < print->ReportList()->count(); ++row) {
                print->ReportList()->setCurrentRow(row);
                ExpectReadsWell(shell.window.get(), "Print, report " + std::to_string(row + 1));
            }
        }
    }
}

using test::AccessibleEvents;

// Reached by the keys, the sidebar tells the page it stands on as the focus, after the list's own.
TEST(Accessibility, TheSidebarReachedTellsItsCurrentPage) {
    test::TempDir folder;
    test::SampleWindow shell(folder, MainPage::Print);
    ASSERT_TRUE(test::Activate(*shell.window));
    QListWidget* sidebar = shell.window->Sidebar();
    // The focus is moved away first: setFocus on a widget that already has it changes nothing and
    // would tell nothing.
    shell.page->setFocus();
    sidebar->clearFocus();
    ASSERT_FALSE(sidebar->hasFocus());
    // Recording starts here, so events from opening the window and moving the focus away are not
    // counted.
    AccessibleEvents events;
    sidebar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(sidebar->hasFocus());
    // The focus itself has been checked by now; only the part about events is skipped when the
    // platform does not pass them on.
    if (!AccessibleEvents::Told()) GTEST_SKIP() << "the focus told needs the platform's accessibility on";
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(sidebar);
    // Events name a child by its index in the view, which need not equal the row, so the index is
    // asked for through the cell.
    const int print = view->indexOfChild(view->tableInterface()->cellAt(static_cast<int>(MainPage::Print), 0));
    // Waits for the event, as it may come after the focus has already changed.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return events.Count([&](const AccessibleEvents::Seen& e) {
                   return e.type == QAccessible::Focus && e.object == sidebar && e.child == print;
               }) > 0;
    }));
}

// A refused name is told where the keys are: on the name field, whose description is the error and whose
// mark shows it, and the message is spoken; a name typed takes both away.
TEST(Accessibility, ANewPersonWithoutANameIsToldOnItsField) {
    test::TempDir folder;
    test::SampleWindow shell(folder, MainPage::People);
    ASSERT_TRUE(test::Activate(*shell.window));
    WaitLoaded(shell, MainPage::People);
    auto* form = Opened<people::PersonEditPage>(dynamic_cast<people::PeoplePage*>(shell.page)->AddButton());
    // The form must be the active window, or the application would not report its field as the
    // focus widget.
    ASSERT_TRUE(form && test::Activate(*form));
    AccessibleEvents events;
    form->SaveButton()->click();
    // Built from pointer and length, so the text need not end in a null character.
    const QString error = QString::fromUtf8(core::people::kMissingNameText.data(),
                                            static_cast<qsizetype>(core::people::kMissingNameText.size()));
    QLineEdit* name = form->NameEntry();
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Description), error);
    EXPECT_TRUE(name->property(people::PersonEditPage::kInvalidProperty).toBool());
    // What the field holds is checked on every platform; the events only where they are passed on.
    if (AccessibleEvents::Told()) {
        // Spoken as a notification that shows: what a screen reader on the desktop reads without a Tab.
        EXPECT_EQ(events.Count([&](const AccessibleEvents::Seen& e) {
                      // The event may carry no object, so both pointers are tested before the role
                      // and name are read. Exactly one match is wanted, so that the message is not
                      // spoken twice.
                      QAccessibleInterface* told = e.object ? QAccessible::queryAccessibleInterface(e.object) : nullptr;
                      return e.type == QAccessible::ObjectShow && told && told->role() == QAccessible::Notification &&
                             told->text(QAccessible::Name) == error;
                  }),
                  1);
        EXPECT_GE(events.Count([&](const AccessibleEvents::Seen& e) {
                      return e.type == QAccessible::DescriptionChanged && e.object == name;
                  }),
                  1);
    }
    // Key presses are used instead of setText, so the field changes the way it does for a user.
    QTest::keyClicks(name, QStringLiteral("Greta"));
    EXPECT_NE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Description), error);
    EXPECT_FALSE(name->property(people::PersonEditPage::kInvalidProperty).toBool());
    Close(form);
}

// Space on a tick tells its new state, as a check box does: in the group chooser's rows and the people's
// tick cells.
TEST(Accessibility, ATickToggledBySpaceTellsItsCheckedState) {
    test::TempDir folder;
    test::SampleWindow shell(folder, MainPage::MeetingTimes);
    ASSERT_TRUE(test::Activate(*shell.window));
    WaitLoaded(shell, MainPage::MeetingTimes);
    auto* times = dynamic_cast<meeting_times::MeetingTimesPage*>(shell.page);
    auto* chooser = Opened<dialogs::GroupPickerPage>(
        times->RowWidget(0)->findChild<QPushButton*>(QStringLiteral("groupsButton")));
    ASSERT_TRUE(chooser && test::Activate(*chooser));
    AccessibleEvents events;
    QListWidget* list = chooser->List();
    list->setFocus();
    list->setCurrentRow(1);
    // The state before is kept and compared, so the test does not depend on whether the group
    // starts ticked.
    const Qt::CheckState before = list->item(1)->checkState();
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_NE(list->item(1)->checkState(), before);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list)->child(1);
    // The flag in the event says that the checked state changed, not which way it went. The new
    // value is therefore compared with the row's own state afterwards.
    const auto checkedEvent = [&](QObject* view, int child) {
        return events.Count([&](const AccessibleEvents::Seen& e) {
            return e.type == QAccessible::StateChanged && e.object == view && e.child == child && e.changed.checked;
        });
    };
    if (AccessibleEvents::Told()) {
        EXPECT_EQ(checkedEvent(list, 1), 1);
    }
    EXPECT_EQ(static_cast<bool>(row->state().checked), list->item(1)->checkState() == Qt::Checked);
    Close(chooser);

    shell.window->ShowPage(MainPage::People);
    auto* page = dynamic_cast<people::PeoplePage*>(shell.window->PageAt(static_cast<int>(MainPage::People)));
    ASSERT_TRUE(test::WaitFor([&] { return page->IsIdle() && page->List()->model()->rowCount() > 0; }));
    // The tick column is looked up by its flag, so moving columns does not break the test. The
    // search stops at the first one, and -1 means that no column can be ticked.
    int tick = -1;
    for (int c = 0; c < page->Model()->columnCount() && tick < 0; ++c)
        if (page->Model()->flags(page->Model()->index(0, c)) & Qt::ItemIsUserCheckable) tick = c;
    ASSERT_GE(tick, 0);
    // Drops what the chooser and the change of page told, so that the count below holds only this
    // key press.
    events.Clear();
    page->List()->setFocus();
    page->List()->setCurrentIndex(page->Model()->index(0, tick));
    QTest::keyClick(page->List(), Qt::Key_Space);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(page->List());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, tick);
    ASSERT_TRUE(cell);
    if (AccessibleEvents::Told()) {
        // A table numbers its children across columns, so the row number would not do; the cell's
        // index is taken from the table.
        EXPECT_EQ(checkedEvent(page->List(), table->indexOfChild(cell)), 1);
    }
    // Only a full tick counts: a partly checked state is another value and would read as not
    // ticked.
    const bool ticked = page->Model()->index(0, tick).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    EXPECT_EQ(static_cast<bool>(cell->state().checked), ticked);
    // Lets the work set off by the tick end before the window and its folder are destroyed.
    ASSERT_TRUE(test::WaitFor([&] { return page->IsIdle(); }));
}

// The person field's list speaks a row when the arrows move onto it, not the first match at every letter.
TEST(Accessibility, ThePersonFieldTellsARowOnlyWhenTheArrowsReachIt) {
    test::TempDir folder;
    test::SampleWindow shell(folder, MainPage::Unavailability);
    ASSERT_TRUE(test::Activate(*shell.window));
    WaitLoaded(shell, MainPage::Unavailability);
    auto* form = Opened<unavailability::UnavailabilityEditPage>(
        dynamic_cast<unavailability::UnavailabilityPage*>(shell.page)->AddButton());
    ASSERT_TRUE(form && test::Activate(*form));
    // The whole point here is which events are sent, so without them there is nothing left to
    // check.
    if (!AccessibleEvents::Told()) GTEST_SKIP() << "what the list tells needs the platform's accessibility on";
    AccessibleEvents events;
    dialogs::PersonBox* person = form->PersonPicker();
    QTest::keyClicks(person->Entry(), QStringLiteral("an"));
    // The list must be showing before the count is taken, or a zero would prove nothing about the
    // suggestions.
    ASSERT_TRUE(test::WaitFor([&] { return person->Popup()->isVisible(); }));
    // A child below zero means that the event is about the list itself, so it is not counted as a
    // row.
    const auto rowFocus = [&] {
        return events.Count([&](const AccessibleEvents::Seen& e) {
            return e.type == QAccessible::Focus && e.object == person->Popup() && e.child >= 0;
        });
    };
    EXPECT_EQ(rowFocus(), 0) << "typing spoke a suggestion";
    QTest::keyClick(person->Popup(), Qt::Key_Down);
    // The count is still the one from the start, so zero after typing and one here mean that the
    // arrow alone told a row, and told it once.
    EXPECT_EQ(rowFocus(), 1);
    Close(form);
}

}  // namespace
}  // namespace tavrel::app

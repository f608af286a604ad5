// The whole window heard as a blind user hears it: Orca listens on this process's accessibility bus while the
// keys walk every page of the sidebar, in the order the window lists them, by Tab, and Down and Up inside each
// list and table; each form that a page's Add, Edit, Choose or Fill button (or a button ending in "…") opens is
// walked the same way. A stop fails when Orca says nothing there, only a lone symbol, only a list's or table's
// size without its current row, or a value that is not the one the control shows, and an arrow fails when it
// takes the keys out of its list. A page added to the sidebar is walked without a test of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/accessible_events.h"
#include "app/assistive_bus/on_bus.h"
#include "app/dialogs/dialogs.h"
#include "app/page_support.h"
#include "app/screen_reader_walk/screen_reader.h"
#include "core/common/clock.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"

namespace tavrel::app {
namespace {

using Clock = std::chrono::steady_clock;

// A congregation with some of everything the pages list: the sample's people, groups and meeting times, the
// coming four weeks' meetings filled, a period away and a visit of the circuit overseer.
struct HeardWindow {
    explicit HeardWindow(const test::TempDir& folder) {
        std::filesystem::create_directories(folder / "walk");
        services = std::make_unique<AppServices>(
            AppServicesOptions{folder / "walk" / "tavrel.db", std::make_unique<test::FakeKeyStore>()});
        auto& repo = *services->Provider().GetRepository();
        sample = std::make_unique<test::SampleCongregation>(repo);
        const auto& people = sample->people;
        const Date today = SystemClock().Today();
        int k = 0;
        for (int d = 0; d < 28; ++d) {
            const Date date = today.AddDays(d);
            if (date.GetDayOfWeek() != DayOfWeek::Wednesday && date.GetDayOfWeek() != DayOfWeek::Saturday) continue;
            core::entities::FieldServiceAssignment a;
            a.Date = date;
            a.StartTime = TimeOfDay(9, 30);
            a.ConductorId = people[static_cast<std::size_t>(k % 3)].Id;
            a.HostId = people[static_cast<std::size_t>((k + 1) % 5)].Id;
            a.TechnicianId = people[static_cast<std::size_t>(3 + k % 2)].Id;
            repo.FieldService().SaveFieldServiceAssignment(a, {});
            ++k;
        }
        core::entities::UnavailabilityEntry away;
        away.Id = Guid::NewGuid();
        away.PersonId = people[0].Id;
        away.DateRangeStart = today.AddDays(3);
        away.DateRangeEnd = today.AddDays(10);
        away.Reason = "Holiday";
        repo.Absences().SaveUnavailabilityEntry(away, {});
        core::entities::RidedorudureEvent visit;
        visit.Id = Guid::NewGuid();
        visit.Type = core::entities::RidedorudureEventType::CircuitOverseerVisit;
        visit.Name = "Circuit overseer visit";
        visit.SingleDay = false;
        visit.StartDate = today.AddDays(30);
        visit.EndDate = visit.StartDate.AddDays(5);
        visit.CircuitOverseerName = "Martin Keller";
        repo.Events().SaveRidedorudureEvent(visit, {});
        window = std::make_unique<AppShell>(*services);
        window->show();
    }
    std::unique_ptr<AppServices> services;
    std::unique_ptr<test::SampleCongregation> sample;
    std::unique_ptr<AppShell> window;
};

// Text as compared: case and runs of spaces do not count.
QString Plain(QString text) {
    text.replace(QChar(0x00A0), u' ');
    return text.simplified().toCaseFolded();
}

bool Says(const QString& spoken, const QString& shown) { return Plain(spoken).contains(Plain(shown)); }

// What Orca adds to a control's name: its role, its state, the punctuation between.
const QRegularExpression kRoleWords(QStringLiteral(
    "(\\s|[.,:;])*(push button|toggle button|check box|combo box|radio button|list item|list|table cell|table|"
    "cell|text|entry|spin button|menu item|page tab|tree item|label|button|not checked|checked|pressed|not "
    "pressed|selected)?(\\s|[.,:;])*$"));

QString WithoutRole(QString utterance) {
    for (int i = 0; i < 4; ++i) {
        const QString before = utterance;
        utterance.remove(kRoleWords);
        if (utterance == before) break;
    }
    return utterance.trimmed();
}

bool LoneSymbol(const QString& text) {
    const QList<uint> points = text.toUcs4();
    return points.size() == 1 && !QChar::isLetterOrNumber(points[0]);
}

const QRegularExpression kSizeOnly(QStringLiteral("\\b(list|table|tree)\\b.*\\bwith \\d+ (item|row)"),
                                   QRegularExpression::CaseInsensitiveOption);

std::string Describe(QWidget* w) {
    if (!w) return "no focus";
    std::string what = w->metaObject()->className();
    if (!w->objectName().isEmpty()) what += " '" + w->objectName().toStdString() + "'";
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
        what += " \"" + a->text(QAccessible::Name).toStdString() + "\"";
    return what;
}

// The texts of the view's current row, as it shows them: a cell's text, or the labels of the widget that a
// cell shows in its place.
QStringList CurrentRowTexts(QAbstractItemView* view) {
    QStringList texts;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) return texts;
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(current.parent()); ++c) {
        const QModelIndex cell = model->index(current.row(), c, current.parent());
        const QString shown = cell.data(Qt::DisplayRole).toString().trimmed();
        if (!shown.isEmpty()) {
            texts << shown;
        } else if (QWidget* widget = view->indexWidget(cell)) {
            for (QLabel* label : widget->findChildren<QLabel*>())
                if (label->isVisibleTo(widget) && !label->text().trimmed().isEmpty()) texts << label->text().trimmed();
        }
    }
    return texts;
}

// The faults of one stop: what the keys reached (`focus`) and what Orca said of it.
std::vector<std::string> Judge(QWidget* focus, const QStringList& said) {
    std::vector<std::string> faults;
    const QString spoken = said.join(QStringLiteral(" | "));
    if (said.isEmpty() || Plain(spoken).isEmpty()) {
        faults.push_back("speaks nothing");
        return faults;
    }
    for (const QString& utterance : said)
        if (LoneSymbol(WithoutRole(utterance))) faults.push_back("speaks only a lone symbol");
    if (!focus) return faults;
    if (auto* view = qobject_cast<QAbstractItemView*>(focus); view && view->model()) {
        if (view->model()->rowCount(view->rootIndex()) > 0) {
            const QStringList row = CurrentRowTexts(view);
            bool heard = row.isEmpty() && !kSizeOnly.match(spoken).hasMatch();
            for (const QString& text : row) heard = heard || Says(spoken, text);
            if (!heard)
                faults.push_back(row.isEmpty() ? "no current row, or one that shows nothing"
                                               : "the current row is not spoken (it shows \"" +
                                                     row.join(QStringLiteral(", ")).toStdString() + "\")");
        }
    } else if (auto* box = qobject_cast<QComboBox*>(focus)) {
        if (!box->currentText().isEmpty() && !Says(spoken, box->currentText()))
            faults.push_back("the drop-down shows \"" + box->currentText().toStdString() + "\"");
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        if (!spin->text().trimmed().isEmpty() && !Says(spoken, spin->text().trimmed()))
            faults.push_back("the field shows \"" + spin->text().toStdString() + "\"");
    } else if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        if (edit->echoMode() == QLineEdit::Normal && !edit->text().trimmed().isEmpty() &&
            !Says(spoken, edit->text().trimmed()))
            faults.push_back("the field shows \"" + edit->text().toStdString() + "\"");
    } else if (auto* button = qobject_cast<QAbstractButton*>(focus); button && button->isCheckable()) {
        const bool saysOff = Says(spoken, QStringLiteral("not checked")) || Says(spoken, QStringLiteral("not pressed"));
        if (button->isChecked() == saysOff)
            faults.push_back(button->isChecked() ? "ticked, spoken as not ticked" : "not ticked, spoken as ticked");
    }
    return faults;
}

// The keys that open a form: a command to add, edit, choose or fill, one whose text ends in "…", or a chooser
// that names its choice after its caption ("Host: Anna Berger").
bool OpensAForm(QWidget* focus) {
    auto* button = qobject_cast<QPushButton*>(focus);
    if (!button || button->isCheckable() || !button->isEnabled()) return false;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
    const QString name = (a ? a->text(QAccessible::Name) : button->text()).trimmed();
    for (const char* verb : {"Add", "Edit", "New", "Choose", "Fill"})
        if (name.startsWith(QLatin1String(verb))) return true;
    return name.endsWith(u'\u2026') || name.endsWith(QLatin1String("...")) || name.contains(QLatin1String(": "));
}

// The page's lists have their rows, or a moment has passed for those that stay empty.
void WaitLoaded(QWidget* page) {
    if (!page) return;
    test::Within(
        [&] {
            for (auto* view : page->findChildren<QAbstractItemView*>())
                if (view->isVisible() && view->model() && view->model()->rowCount() == 0) return false;
            return true;
        },
        5000);
}

class Walk {
public:
    Walk(AppShell& window, test::ScreenReader& reader) : window_(window), reader_(reader) {
        // A message box that a key opens unasked would hold the walk: it is told and closed.
        watchdog_.setInterval(1000);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    Fault("a message box opened: \"" + box->windowTitle().toStdString() + ": " +
                          box->text().toStdString() + "\"");
                    box->reject();
                }
        });
        watchdog_.start();
    }

    void Pages() {
        QListWidget* sidebar = window_.Sidebar();
        sidebar->setFocus(Qt::TabFocusReason);
        sidebar->setCurrentRow(0);
        reader_.Drain();
        for (int p = 0; p < sidebar->count() && !Late(); ++p) {
            page_ = sidebar->item(p)->text().toStdString();
            if (p == 0) {
                // The sidebar reached afresh, as from the page before it.
                window_.CurrentPage()->setFocus(Qt::TabFocusReason);
                reader_.Drain();
                key_ = "Tab";
                sidebar->setFocus(Qt::TabFocusReason);
            } else {
                Press(sidebar, Qt::Key_Down);
            }
            Stop("sidebar", [&] {
                if (QApplication::focusWidget() != sidebar) Fault("Down left the sidebar");
                if (sidebar->currentRow() != p) Fault("Down did not reach the page");
            });
            WaitLoaded(window_.CurrentPage());
            TabThrough(sidebar, nullptr, 0);
            // Back on the sidebar for the next page.
            if (QApplication::focusWidget() != sidebar) {
                sidebar->setFocus(Qt::TabFocusReason);
                reader_.Drain();
            }
        }
    }

    int Stops() const { return stops_; }

private:
    static constexpr auto kBound = std::chrono::minutes(7);

    bool Late() {
        if (!reader_.Running()) {
            if (!late_) Fault("the screen reader ended before the walk did");
            late_ = true;
            return true;
        }
        if (Clock::now() - start_ < kBound) return false;
        if (!late_) Fault("the walk did not end within 7 minutes");
        late_ = true;
        return true;
    }

    // A key pressed and released, as from the keyboard: the accessibility bridge first hands it to the screen
    // reader, which may take it, and passes it on once the reader has answered; waits until it has arrived.
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        key_ = QKeySequence(static_cast<int>(key) | static_cast<int>(modifiers)).toString().toStdString();
        QPointer<QWidget> to = target ? target : QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow();
        if (!to) return;
        Arrival arrival(to, key);
        QTest::keyClick(to, key, modifiers);
        if (!test::Within([&] { return !to || arrival.released; }, 30000))
            Fault("the key did not arrive within 30 s", to);
    }
    struct Arrival : QObject {
        Arrival(QWidget* target, Qt::Key key) : target_(target), key_(key) { target->installEventFilter(this); }
        ~Arrival() override {
            if (target_) target_->removeEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key_) released = true;
            return false;
        }
        QPointer<QWidget> target_;
        Qt::Key key_;
        bool released = false;
    };

    template <class F>
    void Stop(const std::string& where, F&& check) {
        said_ = reader_.Hear();
        QWidget* focus = QApplication::focusWidget();
        where_ = where;
        ++stops_;
        std::cout << "[walk] " << page_ << " | " << where << " | " << key_ << " | " << Describe(focus) << " -> "
                  << (said_.isEmpty() ? std::string("(silent)") : said_.join(QStringLiteral(" | ")).toStdString())
                  << std::endl;
        if (TabIntoAnEmptyField(focus)) {
            // Qt 6.4 with Orca 43: Tab forward into an empty line edit is silent in a plain Qt dialog too
            // (its caret is told before its focus, and Orca drops the focus), while Shift+Tab into it is spoken.
            std::cout << "[walk] the silence of Qt 6.4 and Orca on Tab into an empty field" << std::endl;
        } else {
            for (const auto& fault : Judge(focus, said_)) Fault(fault, focus);
        }
        check();
    }
    void Stop(const std::string& where) {
        Stop(where, [] {});
    }
    bool TabIntoAnEmptyField(QWidget* focus) const {
        auto* edit = qobject_cast<QLineEdit*>(focus);
        return said_.isEmpty() && key_ == "Tab" && edit && edit->text().isEmpty();
    }

    void Fault(const std::string& what, QWidget* focus = nullptr) {
        ADD_FAILURE() << page_ << ", " << where_ << ", " << key_ << ": " << what << " [" << Describe(focus)
                      << "; spoken: \"" << said_.join(QStringLiteral(" | ")).toStdString() << "\"]";
    }

    // Down and Up inside the list or table that has the keys: each is spoken with the row it reaches, and the
    // keys stay in it.
    void Arrows(QAbstractItemView* view, const std::string& where) {
        const int rows = view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
        if (rows < 2) return;
        const bool last = view->currentIndex().row() == rows - 1;
        for (Qt::Key key : last ? std::vector{Qt::Key_Up, Qt::Key_Down} : std::vector{Qt::Key_Down, Qt::Key_Up}) {
            Press(view, key);
            Stop(where, [&] {
                QWidget* focus = QApplication::focusWidget();
                if (focus != view && !view->isAncestorOf(focus)) Fault("the arrow took the keys out of the list", focus);
            });
        }
    }

    // Tab from stop to stop until the keys are back at `home` (the sidebar, or a form's first stop) or a form
    // closes; then each form met on the way is opened and walked the same way, `depth` forms deep, so that
    // what a page shows before any form opens is heard first.
    void TabThrough(QWidget* home, QDialog* form, int depth, QWidget* first = nullptr) {
        std::set<QWidget*> seen;
        std::vector<QPointer<QWidget>> openers;
        if (first && depth < 2 && OpensAForm(first)) openers.push_back(first);
        bool round = false;
        for (int n = 0; n < 60 && !Late(); ++n) {
            Press(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (form && !form->isVisible()) return;
            if (focus == home || !focus || seen.count(focus)) {
                round = true;
                break;
            }
            seen.insert(focus);
            const std::string where = form ? form->windowTitle().toStdString() : std::string("page");
            Stop(where);
            auto* view = qobject_cast<QAbstractItemView*>(focus);
            if (view) Arrows(view, where);
            // A page's list or table opens its current row's form on Return, where it has one.
            if (depth < 2 && !opened_.count(focus) && (OpensAForm(focus) || (view && !form))) openers.push_back(focus);
        }
        if (!round && !Late()) Fault("Tab did not come round within 60 stops");
        reader_.Drain();
        for (const auto& opener : openers) {
            if (Late() || !opener || !opener->isVisible() || !opener->isEnabled() || opened_.count(opener)) continue;
            if (form && !form->isVisible()) return;
            opened_.insert(opener);
            Open(opener, home, form, depth);
        }
    }

    // Opens the form behind the button (Space) or the row (Return) by the keys and walks it: a dialog from its
    // first stop round to it, a form in the page from where the keys went on to `home`. A file dialog or a
    // question that the command asks first is answered No at once.
    void Open(QWidget* opener, QWidget* home, QDialog* within, int depth) {
        opener->setFocus(Qt::TabFocusReason);
        reader_.Drain();
        auto& dialogs = dialogs::Dialogs::Instance();
        dialogs.ClearAnswers();
        for (int i = 0; i < 3; ++i) dialogs.SetNextAnswer({false, {}, dialogs::SaveChoice::Discard});
        QWidget* before = QApplication::activeModalWidget();
        const bool row = qobject_cast<QAbstractItemView*>(opener) != nullptr;
        Press(opener, row ? Qt::Key_Return : Qt::Key_Space);
        // A form may delete itself once closed.
        QPointer<QDialog> form;
        test::Within(
            [&] {
                form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return form && form != before && form->isActiveWindow();
            },
            row ? 1500 : 3000);
        const bool asked = !dialogs.Answered().empty();
        dialogs.ClearAnswers();
        const std::string where = within ? within->windowTitle().toStdString() : std::string("page");
        if (!form || form == before) {
            if (row) {
                // A row without a form of its own: an editor that Return opened in it is left as it was.
                Press(QApplication::focusWidget(), Qt::Key_Escape);
                reader_.Drain();
                if (QApplication::focusWidget() != opener) opener->setFocus(Qt::TabFocusReason);
                reader_.Drain();
                return;
            }
            // A command of the page: what it did is heard, unless it asked for a file or a yes first and
            // was answered No; a form it opened in the page is walked on from there.
            QWidget* focus = QApplication::focusWidget();
            if (!asked) Stop(where + " (pressed)");
            else reader_.Drain();
            if (focus && focus != opener && focus != home) TabThrough(home, within, depth + 1);
            return;
        }
        const std::string title = form->windowTitle().toStdString();
        Stop(title + " (opened)");
        QWidget* first = QApplication::focusWidget();
        if (auto* view = qobject_cast<QAbstractItemView*>(first)) Arrows(view, title);
        if (first && form && form->isAncestorOf(first)) TabThrough(first, form, depth + 1, first);
        // Closed by Escape, its input left.
        for (int i = 0; i < 3 && form && form->isVisible(); ++i) {
            dialogs.SetNextAnswer({false, {}, dialogs::SaveChoice::Discard});
            Press(QApplication::focusWidget(), Qt::Key_Escape);
            test::Within([&] { return !form || !form->isVisible(); }, 3000);
            dialogs.ClearAnswers();
        }
        if (form && form->isVisible()) {
            Fault("Escape did not close the form");
            form->reject();
        }
        reader_.Drain();
    }

    AppShell& window_;
    test::ScreenReader& reader_;
    QTimer watchdog_;
    Clock::time_point start_ = Clock::now();
    bool late_ = false;
    int stops_ = 0;
    std::set<QWidget*> opened_;  // each form opened once
    std::string page_, where_, key_;
    QStringList said_;
};

TEST(ScreenReaderWalk, EveryPageAndFormIsHeardStopByStop) {
    SKIP_WITHOUT_BUS();
    test::ScreenReader reader;
    if (const QString why = reader.Start(900); !why.isEmpty()) {
        if (test::AccessibleEvents::MustBeOnTheBus()) FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    test::TempDir folder;
    HeardWindow shell(folder);
    ASSERT_TRUE(test::Activate(*shell.window));
    const auto start = Clock::now();
    Walk walk(*shell.window, reader);
    walk.Pages();
    std::cout << "[walk] " << walk.Stops() << " stops in "
              << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count() << " s" << std::endl;
    EXPECT_GT(walk.Stops(), shell.window->Sidebar()->count());
}

// Each page, made as the sidebar's arrow reaches it, tells assistive technology of no focus but the sidebar's,
// where the keys are: a screen reader follows a focus told elsewhere (a hidden calendar's day, a list's row
// before the page shows) and then says nothing of the page reached.
TEST(ScreenReaderWalk, APageMadeFromTheSidebarTellsNoOtherFocus) {
    SKIP_WITHOUT_BUS();
    test::TempDir folder;
    HeardWindow shell(folder);
    ASSERT_TRUE(test::Activate(*shell.window));
    QListWidget* sidebar = shell.window->Sidebar();
    sidebar->setFocus(Qt::TabFocusReason);
    for (int row = 1; row < sidebar->count(); ++row) {
        SCOPED_TRACE(sidebar->item(row)->text().toStdString());
        test::AccessibleEvents events;
        QTest::keyClick(sidebar, Qt::Key_Down);
        ASSERT_TRUE(test::WaitFor([&] { return sidebar->currentRow() == row; }, 30000));
        WaitLoaded(shell.window->CurrentPage());
        for (const auto& e : events.All()) {
            if (e.type != QAccessible::Focus) continue;
            auto* told = qobject_cast<QWidget*>(e.object);
            EXPECT_TRUE(told && told->hasFocus()) << "a focus told on " << Describe(told) << " (row " << e.child
                                                  << "), the keys on " << Describe(QApplication::focusWidget());
        }
        EXPECT_EQ(QApplication::focusWidget(), sidebar);
    }
}

}  // namespace
}  // namespace tavrel::app

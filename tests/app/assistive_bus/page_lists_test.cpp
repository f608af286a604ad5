// The pages' lists as a screen reader reads them over the accessibility bus: reached by the keys, each stands
// on a row that the bus names by what it holds (not only the list with its count), and after a removal the
// keys stand on the row that took the removed one's place.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/accessible_events.h"
#include "app/assistive_bus/on_bus.h"
#include "app/circuit_overseer/circuit_overseer_page.h"
#include "app/dialogs/dialogs.h"
#include "app/groups/groups_page.h"
#include "app/page_support.h"
#include "app/print/print_page.h"
#include "app/shell/app_shell.h"
#include "app/unavailability/unavailability_page.h"
#include "core/events/visit_plan_editing.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kHelper = QStringLiteral(TAVREL_TEST_DATA "/../app/assistive_bus/read_objects.py");

// The names of the rows of lists and tables that the bus says are focused (the sidebar's current page says
// so too, whether or not the sidebar has the keys).
QStringList FocusedRows() {
    QProcess helper;
    helper.start(kPython, {kHelper, QString::number(QCoreApplication::applicationPid()), QStringLiteral("tree")});
    EXPECT_TRUE(test::WaitFor([&] { return helper.state() == QProcess::NotRunning; }, 30000));
    QStringList rows;
    for (const QString& line : QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 3 && (parts[0] == u"table cell" || parts[0] == u"list item") &&
            parts[2].split(u',').contains(QStringLiteral("focused")))
            rows << parts[1];
    }
    return rows;
}

struct ListsWindow {
    explicit ListsWindow(const test::TempDir& dir) : sample(dir, MainPage::Schedule) {
        auto repo = sample.services->Provider().GetRepository();
        core::entities::UnavailabilityEntry period;
        period.Id = Guid::NewGuid();
        period.PersonId = sample.sample->people[0].Id;
        period.DateRangeStart = Date(2027, 1, 9);
        period.DateRangeEnd = Date(2027, 1, 20);
        period.Reason = "Holiday";
        repo->Absences().SaveUnavailabilityEntry(period, {});
        period.Id = Guid::NewGuid();
        period.PersonId = sample.sample->people[1].Id;
        period.DateRangeStart = Date(2027, 1, 2);
        period.DateRangeEnd = Date(2027, 1, 3);
        period.Reason = std::nullopt;
        repo->Absences().SaveUnavailabilityEntry(period, {});
        const Date today = SystemClock::Shared()->Today();
        visit = core::events::VisitPlanEditing::NewVisit(today, SystemClock::Shared()->UtcNow());
        visit.CircuitOverseerName = "Jon Vale";
        repo->Events().SaveRidedorudureEvent(visit, {});
    }
    // Shows the page and waits until its list has rows.
    template <class View>
    View* Show(MainPage page, const std::function<View*(QWidget*)>& list) {
        sample.window->ShowPage(page);
        QWidget* shown = sample.window->PageAt(static_cast<int>(page));
        View* view = list(shown);
        EXPECT_TRUE(test::WaitFor([&] { return view->model()->rowCount() > 0; }));
        return view;
    }
    test::SampleWindow sample;
    core::entities::RidedorudureEvent visit;
};

// Each list reached by Tab stands on its current row, named on the bus by what it holds; the row is told as
// the focus, as an arrow would tell it.
TEST(AssistiveBusLists, EachListReachedByTheKeysIsReadOnItsRow) {
    SKIP_WITHOUT_BUS();
    test::TempDir dir;
    ListsWindow w(dir);
    ASSERT_TRUE(test::Activate(*w.sample.window));
    struct Case {
        const char* name;
        MainPage page;
        std::function<QAbstractItemView*(QWidget*)> list;
        QString heard;
    };
    const std::vector<Case> cases{
        {"periods", MainPage::Unavailability,
         [](QWidget* p) { return static_cast<QAbstractItemView*>(p->findChild<QTableView*>(QStringLiteral("EntriesList"))); },
         QStringLiteral("Anna Berger")},
        {"visits", MainPage::CircuitOverseer,
         [](QWidget* p) { return static_cast<QAbstractItemView*>(dynamic_cast<circuit_overseer::CircuitOverseerPage*>(p)->List()->List()); },
         QString::fromStdString(core::events::VisitPlanEditing::RangeLabel(w.visit)) + QStringLiteral(", Jon Vale")},
        {"groups", MainPage::Groups,
         [](QWidget* p) { return static_cast<QAbstractItemView*>(dynamic_cast<groups::GroupsPage*>(p)->GroupList()); },
         QStringLiteral("Group 1 North, 3 in group")},
        {"reports", MainPage::Print,
         [](QWidget* p) { return static_cast<QAbstractItemView*>(dynamic_cast<PrintPage*>(p)->ReportList()); },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractItemView* list = w.Show<QAbstractItemView>(c.page, c.list);
        ASSERT_TRUE(list);
        test::AccessibleEvents events;
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list->hasFocus());
        const QModelIndex current = list->currentIndex();
        ASSERT_TRUE(current.isValid()) << "reached with no current row";
        const QString heard = c.heard.isEmpty() ? current.data(Qt::AccessibleTextRole).toString() : c.heard;
        EXPECT_FALSE(heard.isEmpty());
        // The row comes as the focus after the list's own.
        EXPECT_TRUE(test::WaitFor([&] {
            return events.Count([&](const test::AccessibleEvents::Seen& e) {
                       return e.type == QAccessible::Focus && e.object == list && e.child >= 0;
                   }) > 0;
        }));
        QStringList read;
        EXPECT_TRUE(test::WaitFor([&] { return (read = FocusedRows()).contains(heard); }, 30000))
            << read.join(u'|').toStdString() << " without " << heard.toStdString();
        list->clearFocus();
    }
}

// A period removed by the keys leaves them on the next period, which the bus names; the removed one is
// never the focused row.
TEST(AssistiveBusLists, AfterARemovalTheBusNamesTheRowThatTookItsPlace) {
    SKIP_WITHOUT_BUS();
    test::TempDir dir;
    ListsWindow w(dir);
    ASSERT_TRUE(test::Activate(*w.sample.window));
    auto* list = w.Show<QTableView>(MainPage::Unavailability, [](QWidget* p) {
        return p->findChild<QTableView*>(QStringLiteral("EntriesList"));
    });
    ASSERT_EQ(list->model()->rowCount(), 2);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Right);  // the first row's remove button
    EXPECT_TRUE(test::WaitFor([&] {
        return FocusedRows().contains(QStringLiteral("Remove Anna Berger's period 09.01.\u201320.01.2027"));
    }, 30000));
    dialogs::Dialogs::Instance().SetNextAnswer({true, {}});
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(test::WaitFor([&] { return list->model()->rowCount() == 1; }));
    QStringList read;
    EXPECT_TRUE(test::WaitFor([&] {
        return (read = FocusedRows()).contains(QStringLiteral("Ben Carter"));
    }, 30000)) << read.join(u'|').toStdString();
    for (const QString& row : read) EXPECT_FALSE(row.contains(QStringLiteral("Anna Berger"))) << row.toStdString();
    dialogs::Dialogs::Instance().ClearAnswers();
}

}  // namespace
}  // namespace tavrel::app

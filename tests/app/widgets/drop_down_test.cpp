#include "app/widgets/drop_down.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "app/page_support.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/page_style.h"
#include "support/screenshot.h"

namespace tavrel::app::widgets {
namespace {

const QStringList kMonths{QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July")};

// The box's list, once it shows.
QAbstractItemView* OpenList(DropDown& box) {
    box.showPopup();
    return test::WaitFor([&] { return box.view()->isVisible(); }) ? box.view() : nullptr;
}

TEST(DropDown, ShowsTheTitleUntilAnItemIsChosen) {
    DropDown box;
    box.SetTitle(QStringLiteral("Month"));
    box.SetItems(kMonths);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.CurrentTitle(), QStringLiteral("Month"));
    box.setCurrentIndex(1);
    EXPECT_EQ(box.CurrentTitle(), QStringLiteral("June"));
    box.SetItems(kMonths, 7);  // out of range: nothing chosen
    EXPECT_EQ(box.CurrentTitle(), QStringLiteral("Month"));
    box.SetItems(kMonths, 2);
    EXPECT_EQ(box.CurrentTitle(), QStringLiteral("July"));
    EXPECT_EQ(box.Items(), kMonths);
}

// Too narrow for its choice, the box paints it cut and offers it whole as the tooltip; wide enough, no
// tooltip.
// After each change of its items or its title the box asks for the room of the widest of them, no more.
TEST(DropDown, AsksForTheRoomOfItsWidestItemAfterEachChange) {
    QWidget form;
    auto* layout = new QHBoxLayout(&form);  // the box as wide as it asks, the rest to the stretch
    auto* box = new DropDown(&form);
    layout->addWidget(box);
    layout->addStretch();
    form.resize(800, 200);
    form.show();
    struct Step {
        const char* what;
        std::function<void()> change;
        QString widest;
    };
    const QString longer = QStringLiteral("Wednesday and Thursday of the week");
    const std::vector<Step> steps{
        {"items set", [&] { box->SetItems(kMonths); }, QStringLiteral("June")},
        {"longer items set", [&] { box->SetItems({QStringLiteral("Mo"), longer}, 0); }, longer},
        {"shorter items set", [&] { box->SetItems({QStringLiteral("Mo"), QStringLiteral("Tuesday")}); },
         QStringLiteral("Tuesday")},
        {"a longer title", [&] { box->SetTitle(QStringLiteral("The day of the meeting")); },
         QStringLiteral("The day of the meeting")},
        {"an item added", [&] { box->addItem(longer + QStringLiteral(" too")); }, longer + QStringLiteral(" too")},
        {"an item renamed", [&] { box->setItemText(0, longer + QStringLiteral(" and Friday")); },
         longer + QStringLiteral(" and Friday")},
        {"an item removed", [&] { box->removeItem(0); }, longer + QStringLiteral(" too")},
    };
    for (const Step& step : steps) {
        step.change();
        const int widest = box->fontMetrics().horizontalAdvance(step.widest);
        const int room = box->TextRoom(box->sizeHint().width());
        EXPECT_GE(room, widest) << step.what;
        EXPECT_LE(room, widest + 3) << step.what << ": no room to spare beyond the widest (but rounding)";
        // The form gives it that room (or its least width, where that is more).
        EXPECT_TRUE(test::WaitFor([&] {
            return box->width() == std::max(box->sizeHint().width(), box->minimumSizeHint().width());
        })) << step.what;
    }
}

TEST(DropDown, CutsAChoiceTooLongForItsWidthAndShowsItWholeAsTooltip) {
    QWidget window;
    auto* box = new DropDown(&window);
    box->SetItems({QStringLiteral("Circuit overseer's wife")}, 0);
    window.resize(600, 60);
    window.show();
    const int whole = box->fontMetrics().horizontalAdvance(box->CurrentTitle());
    for (auto [width, cut] :
         {std::pair{whole / 2, true}, std::pair{whole + 80, false}, std::pair{40, true}}) {
        box->setFixedWidth(width);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->ShownText() != box->CurrentTitle(), cut) << width;
        EXPECT_EQ(box->toolTip(), cut ? box->CurrentTitle() : QString()) << width;
    }
}

// The keys of a combo box: on the closed box Up and Down choose and stop at the ends, Home and End take the
// first and the last; Return is left to the form.
TEST(DropDown, KeysChooseOnTheClosedBoxAndStopAtTheEnds) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new DropDown(&window);
    box->SetItems(kMonths, 0);
    layout->addWidget(box);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    box->setFocus();
    const struct {
        Qt::Key key;
        int chosen;
    } steps[] = {{Qt::Key_Up, 0},   {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2},
                 {Qt::Key_Home, 0}, {Qt::Key_End, 2},  {Qt::Key_Up, 1}};
    for (const auto& step : steps) {
        QTest::keyClick(box, step.key);
        EXPECT_EQ(box->currentIndex(), step.chosen) << step.key;
        EXPECT_FALSE(box->view()->isVisible()) << "the list stays closed";
    }
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &ret);
    EXPECT_FALSE(ret.isAccepted()) << "Return goes on to the form's default button";
}

// Return on a closed drop-down of a dialog presses the dialog's default button, and the list stays closed, in
// every theme: on a display the test runs again under the desktop's GTK theme, whose keys that press a button
// (Return among them) would open a combo box's list.
TEST(DropDown, ReturnPressesTheDialogsDefaultButtonInEveryTheme) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Fill a Month"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new DropDown(&dialog);
    box->SetItems(kMonths, 1);
    auto* assign = new QPushButton(QStringLiteral("Assign"), &dialog);
    assign->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(assign);
    int pressed = 0;
    QObject::connect(assign, &QPushButton::clicked, [&] { ++pressed; });
    dialog.show();
    ASSERT_TRUE(test::Activate(dialog));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        pressed = 0;
        box->setFocus();
        QTest::keyClick(box, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(pressed, 1) << key;
        EXPECT_FALSE(box->view()->isVisible()) << key << ": the list stays closed";
        box->hidePopup();
        EXPECT_EQ(box->currentIndex(), 1);
    }
    if (qEnvironmentVariableIsSet("TAVREL_TEST_DESKTOP_THEME")) return;  // the run under the GTK theme
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
    bool gtk = false;
    for (const QString& folder : QCoreApplication::libraryPaths())
        gtk = gtk || QFileInfo::exists(folder + QStringLiteral("/platformthemes/libqgtk3.so"));
    if (!gtk) GTEST_SKIP() << "no GTK theme to try: the Debian package qt6-gtk-platformtheme";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    environment.insert(QStringLiteral("TAVREL_TEST_DESKTOP_THEME"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=DropDown.ReturnPressesTheDialogsDefaultButtonInEveryTheme")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The list drops from the box's left edge, at least as wide as the box though its items are shorter, opens on
// the chosen item, and stops at its ends; its row under the keys has the pages' highlight in either theme.
TEST(DropDown, TheListDropsUnderTheBoxOnTheChosenItemInThePagesHighlight) {
    for (const auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        SCOPED_TRACE(theme == resources::Theme::Dark ? "dark" : "light");
        resources::ForceTheme(theme);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* box = new DropDown(&page);
        box->SetItems(kMonths, 1);
        box->setFixedSize(320, 38);
        layout->addWidget(box);
        ApplyPageStyle(&page);
        page.show();
        ASSERT_TRUE(test::Activate(page));
        box->setFocus();
        QAbstractItemView* list = OpenList(*box);
        ASSERT_TRUE(list) << "the list opened";
        const QRect shown = list->window()->geometry();
        EXPECT_GE(shown.width(), box->width());
        EXPECT_EQ(shown.left(), box->mapToGlobal(QPoint(0, 0)).x());
        EXPECT_GE(shown.top(), box->mapToGlobal(QPoint(0, box->height())).y())
            << "under the box, not over it";
        EXPECT_EQ(list->currentIndex().row(), 1) << "opened on the chosen item";
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), 2) << "stops at the last";
        const QRect row = list->visualRect(list->currentIndex());
        const QImage drawn = list->viewport()->grab().toImage();
        const QColor highlight = resources::PairColor("SelectedRow", theme);
        EXPECT_GE(test::PixelsNear(drawn, QRect(row.left(), row.top(), row.width(), 3), highlight, 12),
                  row.width())
            << "the row under the keys in the pages' highlight";
        EXPECT_TRUE(test::Screenshot(
            *list->window(), theme == resources::Theme::Dark ? "drop_down_list_dark" : "drop_down_list"));
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(test::WaitFor([&] { return !list->isVisible(); }));
        EXPECT_EQ(box->currentIndex(), 2);
    }
    resources::ForceTheme(std::nullopt);
}

// To assistive technology the box is an expandable combo box named by its caption and its choice, kept
// current as the keys choose. The caption is its buddy (its mnemonic) but no label relation, by which a screen
// reader reads the caption alone and no choice.
TEST(DropDown, IsAComboBoxNamedByItsCaptionAndItsChoice) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Field-service group"), &window);
    auto* box = new DropDown(&window);
    box->SetItems(kMonths, 0);
    NameByCaption(label, box);
    layout->addWidget(label);
    layout->addWidget(box);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    box->setFocus();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::ComboBox);
    EXPECT_TRUE(read->state().expandable);
    EXPECT_EQ(label->buddy(), box);
    EXPECT_TRUE(read->relations(QAccessible::Label).isEmpty());
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Field-service group: May"));
    QAccessibleValueInterface* value = read->valueInterface();
    ASSERT_TRUE(value) << "a choice is told as a new value";
    const QVariant before = value->currentValue();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Field-service group: June"));
    EXPECT_EQ(read->text(QAccessible::Value), QStringLiteral("June"));
    EXPECT_NE(value->currentValue(), before);
}

// What is spoken with no caption, no choice or a title that only repeats the caption.
TEST(DropDown, SpeaksTheTitleOrThatNothingIsChosenWithoutAChoice) {
    const struct {
        const char* caption;
        const char* title;
        int chosen;
        const char* spoken;
    } cases[] = {
        {"", "", 1, "June"},
        {"Month", "Month", -1, "Month: nothing chosen"},
        {"Month", "", -1, "Month: nothing chosen"},
        {"Conductor", "Choose one", -1, "Conductor: Choose one"},
        {"", "", -1, "nothing chosen"},
    };
    for (const auto& c : cases) {
        DropDown box;
        box.setAccessibleName(QString::fromUtf8(c.caption));
        box.SetTitle(QString::fromUtf8(c.title));
        box.SetItems(kMonths, c.chosen);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&box)->text(QAccessible::Name), QString::fromUtf8(c.spoken))
            << c.caption << " / " << c.title;
    }
}

}  // namespace
}  // namespace tavrel::app::widgets

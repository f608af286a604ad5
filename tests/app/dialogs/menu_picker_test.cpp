#include "app/dialogs/menu_picker.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>

#include <utility>

#include <cmath>

namespace tavrel::app::dialogs {
namespace {

int CheckedAction(const MenuPicker& picker) {
    auto actions = picker.Menu()->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked()) return i;
    return -1;
}

double TextWidth(const MenuPicker& picker, const QString& text, double size) {
    QFont f = picker.font();
    f.setPixelSize(static_cast<int>(size));
    return QFontMetricsF(f).horizontalAdvance(text);
}

TEST(MenuPicker, ShowsTheTitleUntilAnItemIsChosen) {
    MenuPicker picker;
    picker.SetTitle(QStringLiteral("Choose a role"));
    EXPECT_TRUE(picker.Menu()->actions().isEmpty());
    EXPECT_EQ(picker.text(), QStringLiteral("Choose a role"));

    picker.SetItems({QStringLiteral("Conductor"), QStringLiteral("Host"), QString()});
    EXPECT_EQ(picker.SelectedIndex(), -1);
    ASSERT_EQ(picker.Menu()->actions().size(), 3);
    EXPECT_EQ(picker.Menu()->actions()[2]->text(), QString());
    EXPECT_EQ(CheckedAction(picker), -1);

    QSignalSpy changed(&picker, &MenuPicker::SelectedIndexChanged);
    picker.Menu()->actions()[1]->trigger();
    EXPECT_EQ(picker.SelectedIndex(), 1);
    EXPECT_EQ(picker.text(), QStringLiteral("Host"));
    EXPECT_EQ(CheckedAction(picker), 1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 1);

    picker.Menu()->actions()[1]->trigger();  // the selected one again
    EXPECT_EQ(changed.size(), 1);

    picker.SetSelectedIndex(7);  // out of range: no selection shown
    EXPECT_EQ(picker.text(), QStringLiteral("Choose a role"));
    EXPECT_EQ(CheckedAction(picker), -1);
}

TEST(MenuPicker, SizesFromTheShownTextAndTheRequests) {
    MenuPicker picker;
    picker.SetItems({QStringLiteral("A rather long item text")});
    picker.SetTitle(QStringLiteral("T"));
    picker.SetFontSize(0);
    EXPECT_EQ(picker.sizeHint().width(), static_cast<int>(std::ceil(TextWidth(picker, QStringLiteral("T"), 15) + 54)));
    EXPECT_GE(picker.sizeHint().height(), 34);

    picker.SetSelectedIndex(0);
    picker.SetFontSize(20);
    const double textWidth = TextWidth(picker, QStringLiteral("A rather long item text"), 20);
    EXPECT_EQ(picker.sizeHint().width(), static_cast<int>(std::ceil(textWidth + 54)));

    picker.SetWidthRequest(10);  // never narrower than the text
    EXPECT_EQ(picker.sizeHint().width(), static_cast<int>(std::ceil(textWidth + 54)));
    picker.SetWidthRequest(2000);
    EXPECT_EQ(picker.sizeHint().width(), 2000);
    picker.SetHeightRequest(20);
    EXPECT_EQ(picker.sizeHint().height(), 20);
}

// Too narrow for its text, the picker paints it cut and offers it whole as the tooltip; wide enough, no tooltip.
TEST(MenuPicker, CutsATextTooLongForItsWidthAndShowsItWholeAsTooltip) {
    QWidget window;
    auto* picker = new MenuPicker(&window);
    picker->SetItems({QStringLiteral("Circuit overseer's wife")});
    picker->SetSelectedIndex(0);
    window.resize(600, 60);
    window.show();
    const int whole = picker->fontMetrics().horizontalAdvance(picker->CurrentTitle());
    for (auto [width, cut] : {std::pair{whole / 2, true}, std::pair{whole + 60, false}, std::pair{40, true}}) {
        picker->setFixedWidth(width);
        QCoreApplication::processEvents();
        window.grab();
        EXPECT_EQ(picker->toolTip(), cut ? picker->CurrentTitle() : QString()) << width;
        EXPECT_EQ(picker->text(), picker->CurrentTitle()) << "the button keeps its whole text";
    }
}

}  // namespace
}  // namespace tavrel::app::dialogs

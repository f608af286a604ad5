/*
 * Checks a button that offers its items in a menu, from the outside: through its public calls, its
 * menu's actions and the pixels it paints. Choices are made by triggering the actions directly,
 * with no menu opened, and the selected index, the shown text and the check mark are then
 * compared. Expected widths are worked out here from font metrics instead of being read from the
 * picker. The painting tests show a window and take a picture of it, and the last one forces the
 * application's theme, which is shared state, and releases it at the end.
 */
#include "app/dialogs/menu_picker.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/resources/theme.h"

namespace tavrel::app::dialogs {
namespace {

// Stops at the first checked action, and gives -1 when there is none, the same value the picker
// reports for no selection.
int CheckedAction(const MenuPicker& picker) {
    auto actions = picker.Menu()->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked()) return i;
    return -1;
}

// Measures with the picker's own font in fractions of a pixel. The cast drops a fraction of the
// size, so 13.6 would be measured at 13; the callers pass whole sizes only.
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

    // The null string still gets an action, with empty text, so that a position in the menu stays
    // equal to the item's index.
    picker.SetItems({QStringLiteral("Conductor"), QStringLiteral("Host"), QString()});
    EXPECT_EQ(picker.SelectedIndex(), -1);
    ASSERT_EQ(picker.Menu()->actions().size(), 3);
    EXPECT_EQ(picker.Menu()->actions()[2]->text(), QString());
    EXPECT_EQ(CheckedAction(picker), -1);

    // Attached after the items are set, so the spy counts only what the triggers below cause.
    QSignalSpy changed(&picker, &MenuPicker::SelectedIndexChanged);
    picker.Menu()->actions()[1]->trigger();
    EXPECT_EQ(picker.SelectedIndex(), 1);
    EXPECT_EQ(picker.text(), QStringLiteral("Host"));
    EXPECT_EQ(CheckedAction(picker), 1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 1);

    picker.Menu()->actions()[1]->trigger();  // the selected one again
    // Still the one signal from before: choosing the selected item again reports no change.
    EXPECT_EQ(changed.size(), 1);

    picker.SetSelectedIndex(7);  // out of range: no selection shown
    EXPECT_EQ(picker.text(), QStringLiteral("Choose a role"));
    EXPECT_EQ(CheckedAction(picker), -1);
}

TEST(MenuPicker, SizesFromTheShownTextAndTheRequests) {
    MenuPicker picker;
    picker.SetItems({QStringLiteral("A rather long item text")});
    picker.SetTitle(QStringLiteral("T"));
    // A size of 0 falls back to 15 pixels, the size the expected width is measured at. The picker
    // adds 54 to the text and rounds up, so a text of 9.3 gives 63.3 and a hint of 64. The long
    // item has no part in it while the title is shown.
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
    // The height request has no such lower limit: 20 is taken although the picker without a
    // request is at least 34 high.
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
    // Half the text's width is too little, and 60 more than the text covers the 54 the picker
    // adds. The narrow 40 comes last so that the tooltip must come back after it was cleared.
    for (auto [width, cut] : {std::pair{whole / 2, true}, std::pair{whole + 60, false}, std::pair{40, true}}) {
        picker->setFixedWidth(width);
        QCoreApplication::processEvents();
        // Grabbing renders the window with the picker in it, so the tooltip is read after a paint
        // at the new width.
        window.grab();
        EXPECT_EQ(picker->toolTip(), cut ? picker->CurrentTitle() : QString()) << width;
        EXPECT_EQ(picker->text(), picker->CurrentTitle()) << "the button keeps its whole text";
    }
}

// The box of the pixels painted in a strong red, the colour the pickers below draw their text in.
QRect RedInk(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure red passes with 255 over 60. An edge pixel half blended into white, about (255,
            // 128, 128), would need more than 316 and is left out, while one half blended into
            // black, (128, 0, 0), passes. The first hit replaces the null box, and later ones
            // widen it.
            if (c.red() > 2 * std::max(c.green(), c.blue()) + 60) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// What the picker paints: the text at its font size in whole pixels, in its colour, at the left, and no menu
// arrow beside it, over the light and the dark theme alike.
TEST(MenuPicker, PaintsItsTextAtItsFontSizeAndColourWithoutAnArrow) {
    const QString text = QStringLiteral("HHHH");
    for (auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        resources::ForceTheme(theme);
        for (double requested : {11.0, 13.6, 26.0}) {
            // The picker is expected to round and not to cut off: 13.6 becomes 14.
            const int size = static_cast<int>(std::lround(requested));
            SCOPED_TRACE(testing::Message()
                         << (theme == resources::Theme::Dark ? "dark, " : "light, ") << requested);
            QWidget window;
            auto* picker = new MenuPicker(&window);
            picker->SetTitle(text);
            picker->SetFontSize(requested);
            picker->SetTextColor(QColor(255, 0, 0));
            picker->SetWidthRequest(320);
            window.resize(400, 80);
            window.show();
            // No layout places the picker, so it is given its hinted size by hand. With 320
            // requested, the text has to begin within the first 80 pixels to count as standing at
            // the left.
            picker->resize(picker->sizeHint());
            QCoreApplication::processEvents();

            EXPECT_EQ(QFontInfo(picker->font()).pixelSize(), size) << "the font the button draws with";
            QFont expected = picker->font();
            expected.setPixelSize(size);
            const QRect letters = QFontMetrics(expected).tightBoundingRect(text);

            const QRect ink = RedInk(picker->grab().toImage());
            ASSERT_FALSE(ink.isEmpty()) << "no text in the picker's colour";
            EXPECT_NEAR(ink.height(), letters.height(), 1) << "the capitals' height follows the font size";
            EXPECT_NEAR(ink.width(), letters.width(), 2) << "red beyond the text: an arrow or a second text";
            EXPECT_LT(ink.left(), picker->width() / 4) << "the text stands at the left";
        }
    }
    // Lets go of the forced theme, which would otherwise stay dark for the tests that run later in
    // this process.
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::dialogs

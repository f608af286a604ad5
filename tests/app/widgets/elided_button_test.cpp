/*
 * Drives one button through changes of text, width, font and padding, and checks after each that
 * the tooltip holds the whole text exactly while the shown text is cut. No events are processed
 * between a change and its check, so the tooltip has to be current as soon as the setter returns.
 */
#include "app/widgets/elided_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QWidget>

namespace tavrel::app::widgets {
namespace {

// The tooltip follows the text, the width and the font at once, before the button is painted again.
TEST(ElidedButtonTest, ShowsTheWholeTextAsTooltipWhileItIsCut) {
    const QString longText = QStringLiteral("Conrad Clemensdottir-Whitfield of the Northern Hills");
    const QString shortText = QStringLiteral("Ann");
    QWidget window;
    window.resize(1200, 100);
    auto& button = *new ElidedButton(shortText, &window);
    button.resize(120, 32);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int fits = button.fontMetrics().horizontalAdvance(longText) + 60;
    struct Case {
        const char* name;
        QString text;
        int width;
        bool cut;
    } cases[] = {
        {"short text", shortText, 120, false}, {"long text", longText, 120, true},
        {"widened", longText, fits, false},    {"narrowed", longText, 90, true},
        {"short again", shortText, 90, false},
    };
    // The cases run in order on the same button, so "widened" and "narrowed" change the width
    // alone.
    for (const Case& c : cases) {
        button.SetText(c.text);
        button.resize(c.width, 32);
        EXPECT_EQ(button.toolTip(), c.cut ? c.text : QString()) << c.name;
        EXPECT_EQ(button.ShownText() != c.text, c.cut) << c.name;
        EXPECT_EQ(button.ShownText().endsWith(QChar(0x2026)), c.cut) << c.name;
        EXPECT_EQ(button.text(), c.text) << c.name;
    }
    button.SetText(longText);
    button.resize(fits, 32);
    ASSERT_TRUE(button.toolTip().isEmpty());
    QFont larger = button.font();
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // is -1.
    larger.setPixelSize(3 * QFontInfo(button.font()).pixelSize());
    button.setFont(larger);
    EXPECT_EQ(button.toolTip(), longText) << "the larger font no longer fits";
    // More padding leaves less room.
    button.setFont(QFont());
    button.resize(button.fontMetrics().horizontalAdvance(longText) + 40, 32);
    ASSERT_TRUE(button.toolTip().isEmpty());
    // Padding takes 120 pixels, 60 a side, where the width left only 40 beyond the text.
    button.setStyleSheet(QStringLiteral("padding: 0 60px;"));
    EXPECT_EQ(button.toolTip(), longText) << "the padding takes the room";
}

}  // namespace
}  // namespace tavrel::app::widgets

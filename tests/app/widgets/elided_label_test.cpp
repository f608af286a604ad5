#include "app/widgets/elided_label.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QWidget>

namespace tavrel::app::widgets {
namespace {

// Cut with an ellipsis and the whole text as the tooltip while too long, whole and without a tooltip once it
// fits; a larger font cuts it again.
TEST(ElidedLabelTest, CutsTheTextToItsWidthAndShowsTheWholeTextAsTooltipMeanwhile) {
    const QString text = QStringLiteral("Conrad Clemensdottir-Whitfield of the Northern Hills");
    // A child, so that a resize takes effect at once on a real display too (a window's waits for the server).
    QWidget window;
    window.resize(1200, 100);
    ElidedLabel& label = *new ElidedLabel(&window);
    label.SetFullText(text);
    window.show();
    struct Case {
        int width;
        bool cut;
    };
    for (Case c :
         {Case{80, true}, Case{label.fontMetrics().horizontalAdvance(text) + 10, false}, Case{60, true}}) {
        label.resize(c.width, label.height());
        QApplication::processEvents();
        EXPECT_EQ(label.text() != text, c.cut) << c.width;
        EXPECT_EQ(label.text().endsWith(QChar(0x2026)), c.cut) << c.width;
        EXPECT_EQ(label.toolTip(), c.cut ? text : QString()) << c.width;
        EXPECT_EQ(label.FullText(), text);
        // What a screen reader says: the whole text, cut or not.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name), text) << c.width;
    }
    label.resize(label.fontMetrics().horizontalAdvance(text) + 10, label.height());
    QFont larger = label.font();
    larger.setPixelSize(3 * QFontInfo(label.font()).pixelSize());
    label.setFont(larger);
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << "the larger font no longer fits";
    EXPECT_EQ(label.toolTip(), text);
}

}  // namespace
}  // namespace tavrel::app::widgets

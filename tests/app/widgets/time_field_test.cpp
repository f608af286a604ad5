/*
 * Checks when a TimeField counts its text as no time and how it shows that, through real mouse and
 * key events and through grabbed pixels. The typing test keeps one field for all its cases, puts
 * 09:00 back before each and holds value, mark and tooltip against one expected result. The theme
 * test lays out a valid and an invalid field in one window and compares the two within a single
 * image, once per theme, dropping the forced theme at the end of each round.
 */
#include "app/widgets/time_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>

#include "app/resources/theme.h"
#include "core/common/time_entry.h"
#include "support/screenshot.h"

namespace tavrel::app::widgets {
namespace {

// HexRgb leaves out the alpha, and the upper case makes the result comparable with a literal such
// as #C0392B.
std::string Hex(const QColor& c) { return c.name(QColor::HexRgb).toUpper().toStdString(); }

// Real keys into a field that holds 09:00, as a user types them: clicked at the end, or with the text
// selected.
TEST(TimeFieldTest, IsMarkedWhileItsTextIsNoTime) {
    struct Case {
        const char* name;
        bool selectAll;
        const char* typed;
        int backspaces;
        // Empty stands for a text that is no time: no value, the mark and the hint as tooltip, all
        // together.
        std::optional<TimeOfDay> expected;
    } cases[] = {
        {"typed after the time", false, "30", 0, std::nullopt},
        {"typed over the time", true, "09:30", 0, TimeOfDay(9, 30)},
        {"a full stop and one hour digit", true, "7.45", 0, TimeOfDay(7, 45)},
        {"a minute digit taken away", false, "", 1, std::nullopt},
        {"hours only", true, "9h", 0, std::nullopt},
        {"emptied", true, "", 1, std::nullopt},
    };
    QWidget window;
    auto* field = new TimeField(QStringLiteral("09:00"), 32, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(field->IsMarkedInvalid());
    EXPECT_TRUE(field->toolTip().isEmpty());
    for (const Case& c : cases) {
        // The case before may have left the mark on, so the check after this also shows that a
        // text set by code takes it off.
        field->setText(QStringLiteral("09:00"));
        ASSERT_FALSE(field->IsMarkedInvalid()) << c.name;
        // The click comes before the selection is made, since a click would drop it.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
        if (c.selectAll)
            field->selectAll();
        else
            field->end(false);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        for (int i = 0; i < c.backspaces; ++i) QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->Value(), c.expected) << c.name << ": " << field->text().toStdString();
        EXPECT_EQ(field->IsMarkedInvalid(), !c.expected) << c.name;
        EXPECT_EQ(field->toolTip(), c.expected ? QString() : QString::fromUtf8(kTimeEntryHint.data()))
            << c.name;
    }
}

// The mark is a danger-coloured border; the field keeps its height and its text its place.
TEST(TimeFieldTest, ShowsTheMarkInBothThemes) {
    for (const auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        resources::ForceTheme(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* good = new TimeField(QStringLiteral("09:00"), 32);
        auto* bad = new TimeField(QStringLiteral("09:0030"), 32);
        for (TimeField* f : {good, bad}) {
            f->setFixedWidth(110);
            layout->addWidget(f);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        // p is in the widget's logical pixels, the image in device pixels: at a ratio of 2, window
        // point (66, 12) is read at (132, 24).
        auto at = [&](QWidget* w, QPoint p) {
            return Hex(image.pixelColor(w->mapTo(&window, p) * image.devicePixelRatio()));
        };
        EXPECT_TRUE(bad->IsMarkedInvalid());
        EXPECT_EQ(bad->height(), good->height());
        EXPECT_EQ(bad->height(), 32);
        // The first column of the text's ink, from the field's own background at its right end.
        auto inkStart = [&](QWidget* w) {
            const QColor back =
                image.pixelColor(w->mapTo(&window, QPoint(w->width() - 6, 16)) * image.devicePixelRatio());
            for (int x = 3; x < w->width() / 2; ++x)
                for (int y = 8; y < 24; ++y) {
                    const QColor c =
                        image.pixelColor(w->mapTo(&window, QPoint(x, y)) * image.devicePixelRatio());
                    // The absolute difference finds dark ink on a light field and light ink on a
                    // dark one.
                    if (std::abs(c.lightness() - back.lightness()) > 60) return x;
                }
            return -1;
        };
        // Fails on -1, no ink found, and on 3, where the first column scanned already differs from
        // the background.
        EXPECT_GT(inkStart(good), 3);
        EXPECT_EQ(inkStart(bad), inkStart(good));
        // The left, top and bottom edges, each one pixel in from the outermost: in a field 32 high
        // the last row is 31, so y is 30.
        for (QPoint p : {QPoint(1, 16), QPoint(55, 1), QPoint(55, 30)}) {
            EXPECT_EQ(at(bad, p), "#C0392B") << p.x() << "," << p.y();
            EXPECT_NE(at(good, p), "#C0392B") << p.x() << "," << p.y();
        }
        EXPECT_TRUE(window.grab().save(test::ScreenshotPath(
            theme == resources::Theme::Light ? "time_fields_marked_light" : "time_fields_marked_dark")));
        resources::ForceTheme(std::nullopt);
    }
}

}  // namespace
}  // namespace tavrel::app::widgets

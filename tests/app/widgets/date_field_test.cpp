/*
 * Shows a real date field on screen and checks what the user would see and type. One test opens
 * the calendar under each theme and measures, in the painted pixels, how well today's number
 * stands out from its background. The other moves the focus between a button and the field with
 * different focus reasons, then types a date over the old one. Both need a shown window, since
 * they rely on painting and on focus.
 */
#include "app/widgets/date_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

#include "app/page_support.h"
#include "app/resources/theme.h"
#include "support/screenshot.h"

namespace tavrel::app::widgets {
namespace {

// Today's number in the calendar reads against its mark, whether today falls in the shown month or in one
// beside it.
TEST(DateFieldTest, TodaysDayReadsAgainstItsMarkInBothThemes) {
    // The row tells apart two cells with the same number: in January 2027's table 28 stands in the
    // first row for December and again near the end for January, and 2 in the first row for
    // January and in the sixth for February.
    struct Case {
        const char* name;
        Date today;
        int row;  // of the calendar's table, the first row of days being 1
    } cases[] = {
        {"in the month before", Date(2026, 12, 28), 1},
        {"in the shown month", Date(2027, 1, 13), 3},
        {"in the month after", Date(2027, 2, 2), 6},
    };
    for (const auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        resources::ForceTheme(theme);
        for (const Case& c : cases) {
            const bool dark = theme == resources::Theme::Dark;
            SCOPED_TRACE(::testing::Message() << c.name << (dark ? ", dark" : ", light"));
            DateField field(Date(2027, 1, 20), c.today);
            field.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
            field.ShowCalendar();
            QCalendarWidget* calendar = field.Calendar();
            // The calendar opens on the month of the field's value, 20 January, and not on
            // today's; the rows of the cases hold for that month alone.
            ASSERT_EQ(calendar->monthShown(), 1);
            auto* view = calendar->findChild<QTableView*>();
            QRect cell;
            for (int col = 0; col < view->model()->columnCount(); ++col) {
                const QModelIndex index = view->model()->index(c.row, col);
                if (index.data().toInt() == c.today.Day()) cell = view->visualRect(index);
            }
            // With no matching day in the row the rectangle stays null, and this stops the test
            // before it samples pixels.
            ASSERT_FALSE(cell.isEmpty());
            QApplication::processEvents();
            const QImage image = view->viewport()->grab().toImage();
            // A pixel just inside the corner, clear of the centred digits, gives the background.
            const QColor mark = image.pixelColor(cell.topLeft() + QPoint(2, 2));
            double best = 1;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    best = std::max(best, test::Contrast(image.pixelColor(x, y), mark));
            EXPECT_GE(best, 3.0) << "the number on " << mark.name().toStdString();
            if (c.row == 1) {
                EXPECT_TRUE(field.CalendarPopup()->grab().save(test::ScreenshotPath(
                    dark ? "date_field_today_before_dark" : "date_field_today_before_light")));
            }
            field.CalendarPopup()->hide();
        }
    }
    // Dark was forced last; without this it would carry over to later tests in the process.
    resources::ForceTheme(std::nullopt);
}

// Given the keys by a form or by Tab, the field selects its date, so that a date typed then replaces it; a
// click places the cursor, and a day picked or the window coming back leave the text unselected.
TEST(DateFieldTest, TheKeysGivenOtherThanByAClickSelectTheDateSoThatATypedOneReplacesIt) {
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* field = new DateField(Date(2026, 12, 29), Date(2026, 12, 29), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(field);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    struct Case {
        Qt::FocusReason reason;
        bool selects;
    };
    for (const Case& c : std::vector<Case>{{Qt::TabFocusReason, true},
                                           {Qt::BacktabFocusReason, true},
                                           {Qt::OtherFocusReason, true},
                                           {Qt::ShortcutFocusReason, true},
                                           {Qt::MouseFocusReason, false},
                                           {Qt::PopupFocusReason, false},
                                           {Qt::ActiveWindowFocusReason, false}}) {
        SCOPED_TRACE(c.reason);
        // Focus has to leave first: setFocus on a widget that already has it sends no focus event,
        // so the reason would go untested.
        before->setFocus();
        field->deselect();
        field->setFocus(c.reason);
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(field->selectedText() == field->text(), c.selects);
    }
    before->setFocus();
    field->setFocus(Qt::OtherFocusReason);
    // The digits replace 29.12.2026 only because it is selected; otherwise they would be typed
    // into the old text.
    QTest::keyClicks(field, QStringLiteral("23.02.2027"));
    EXPECT_EQ(field->text(), QStringLiteral("23.02.2027"));
    EXPECT_EQ(field->Value(), Date(2027, 2, 23));
}

}  // namespace
}  // namespace tavrel::app::widgets

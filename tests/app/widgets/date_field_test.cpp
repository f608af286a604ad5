#include "app/widgets/date_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>

#include "app/resources/theme.h"
#include "support/screenshot.h"

namespace tavrel::app::widgets {
namespace {

// Today's number in the calendar reads against its mark, whether today falls in the shown month or in one
// beside it.
TEST(DateFieldTest, TodaysDayReadsAgainstItsMarkInBothThemes) {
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
            ASSERT_EQ(calendar->monthShown(), 1);
            auto* view = calendar->findChild<QTableView*>();
            QRect cell;
            for (int col = 0; col < view->model()->columnCount(); ++col) {
                const QModelIndex index = view->model()->index(c.row, col);
                if (index.data().toInt() == c.today.Day()) cell = view->visualRect(index);
            }
            ASSERT_FALSE(cell.isEmpty());
            QApplication::processEvents();
            const QImage image = view->viewport()->grab().toImage();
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
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::widgets

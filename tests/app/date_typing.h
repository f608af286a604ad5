#pragma once
// Typing into a date field with real key events, as a user does, and the cases every date field must pass.
#include <QCalendarWidget>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>

#include "app/widgets/date_field.h"
#include "core/common/date_time.h"

namespace tavrel::test {

struct DateTypingCase {
    const char* Name;
    bool DayOnly;       // type over the day (the first two characters), else over the whole text
    const char* Typed;  // the keys; empty clears the selection
    std::optional<Date> Expected;
};

// The field holds 10.03.2027 before each case.
inline const DateTypingCase kDateTypingCases[] = {
    {"whole date over all", false, "05.01.2027", Date(2027, 1, 5)},
    {"another whole date", false, "25.12.2027", Date(2027, 12, 25)},
    {"day only", true, "25", Date(2027, 3, 25)},
    {"a day the month lacks", false, "31.02.2027", std::nullopt},
    {"empty", false, "", std::nullopt},
};

// Sets 10.03.2027, selects as the case says and types its keys.
inline void TypeInto(app::widgets::DateField* field, const DateTypingCase& c) {
    field->SetValue(Date(2027, 3, 10));
    field->setFocus();
    if (c.DayOnly) {
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    } else {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    }
    if (*c.Typed) QTest::keyClicks(field, QString::fromUtf8(c.Typed));
    else QTest::keyClick(field, Qt::Key_Backspace);
}

// The window as the user sees it with the field's calendar open over it.
inline QImage WithCalendar(QWidget& window, app::widgets::DateField& field) {
    QFrame* popup = field.CalendarPopup();
    const QPoint at = window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    QImage image(std::max(window.width(), at.x() + popup->width()), std::max(window.height(), at.y() + popup->height()),
                 QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    p.drawPixmap(0, 0, window.grab());
    p.drawPixmap(at, popup->grab());
    return image;
}

// The rectangle of the day of the shown month in the calendar's table, in its viewport.
inline QRect DayCell(QCalendarWidget& calendar, int day) {
    auto* view = calendar.findChild<QTableView*>();
    const QAbstractItemModel* model = view->model();
    for (int r = 1; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            // Days of the neighbouring months sit in the first and last rows only.
            const bool neighbour = (r == 1 && index.data().toInt() > 7) || (r >= 5 && index.data().toInt() < 15);
            if (index.data().toInt() == day && !neighbour) return view->visualRect(index);
        }
    return {};
}

}  // namespace tavrel::test

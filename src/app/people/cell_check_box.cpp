/*
 * Paints a check box as its bare indicator in the middle of the widget, with a focus frame when it
 * has the focus.
 */
#include "app/people/cell_check_box.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace tavrel::app::people {

void CellCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // Only the position changes, the size stays the style's; the focus frame is built from this
    // moved rectangle.
    indicator.moveCenter(rect().center());
    option.rect = indicator;
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = indicator.adjusted(-2, -2, 2, 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

}  // namespace tavrel::app::people

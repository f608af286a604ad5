/*
 * Paints an item's panel through the view's style and answers its help event with the full text,
 * for delegates that place the texts themselves.
 */
#include "app/widgets/item_paint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include "app/widgets/plain_text.h"

namespace tavrel::app::widgets {

void PaintItemPanel(QPainter* painter, QStyleOptionViewItem option) {
    // The option is passed by value, so clearing its text leaves the caller's own option intact
    // for drawing the texts afterwards.
    option.text.clear();
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, view);
}

bool TipForCutText(QHelpEvent* event, QAbstractItemView* view, const QString& whole, const QString& shown,
                   const QRect& shownRect) {
    if (whole.isEmpty() || shown == whole) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), PlainToolTip(whole), view->viewport(), shownRect);
    return true;
}

}  // namespace tavrel::app::widgets

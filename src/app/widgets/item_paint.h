#pragma once
// What the delegates that draw a row's texts themselves share: the item's highlight as the view's style gives
// it, and the whole text of a part the row shows cut, as its tooltip.
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>

class QAbstractItemView;
class QHelpEvent;
class QPainter;

namespace tavrel::app::widgets {

// Draws the item of `option` (set up by the delegate's initStyleOption) without its text.
void PaintItemPanel(QPainter* painter, QStyleOptionViewItem option);

// Shows `whole` as the tooltip over `shownRect` where the row shows it cut to `shown`, and hides any tooltip
// where it shows it whole (or `whole` is empty). The event is handled either way.
bool TipForCutText(QHelpEvent* event, QAbstractItemView* view, const QString& whole, const QString& shown,
                   const QRect& shownRect);

}  // namespace tavrel::app::widgets

/*
 * Paints one group per row as an elided name on the left and its count on the right, and answers
 * the sizes and tooltips that go with it. Painting and tooltips take their geometry from the same
 * LayOut, fed with the option's rectangle and font, so the text a tooltip tests for being cut is
 * the text that was drawn. The delegate keeps no state of its own: name and count are read from
 * the index on each call, and the colours from the current theme.
 */
#include "app/groups/group_row_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"
#include "app/widgets/item_paint.h"

namespace tavrel::app::groups {

namespace {

constexpr QMargins kMargins(14, 6, 14, 6);
constexpr int kSpacing = 12;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

QFont SizedFont(const QFont& base, std::string_view size) {
    QFont f = base;
    f.setPixelSize(static_cast<int>(std::lround(resources::Size(size))));
    return f;
}

QFont NameFont(const QFont& base) { return SizedFont(base, widgets::kNameSize); }
QFont CountFont(const QFont& base) { return SizedFont(base, widgets::kSmallSize); }

QColor Colour(std::string_view stem) { return resources::ThemeColor(stem, resources::CurrentTheme()); }

GroupRowDelegate::Shown LayOutItem(const QRect& row, const QFont& base, const QModelIndex& index) {
    return GroupRowDelegate::LayOut(row, base, index.data(Qt::DisplayRole).toString(),
                                    index.data(GroupRowDelegate::kCountRole).toString());
}

}  // namespace

GroupRowDelegate::Shown GroupRowDelegate::LayOut(const QRect& row, const QFont& base, const QString& name,
                                                 const QString& count) {
    const QRect room = row.marginsRemoved(kMargins);
    // The count keeps its whole width; the name has the rest. One pixel over the rounded advance, which may
    // fall short of the text's own width.
    const int countWidth = std::min(room.width(), QFontMetrics(CountFont(base)).horizontalAdvance(count) + 1);
    Shown shown;
    // QRect::right() is left + width - 1, hence the + 1. A row 320 wide at x 0 leaves a room of
    // 292 from x 14; a count 61 wide then starts at 305 + 1 - 61 = 245, and the name gets 292 - 61
    // - 12 = 219, ending 12 pixels before it. In a very narrow row the name's width stops at 0.
    shown.CountRect = QRect(room.right() + 1 - countWidth, room.top(), countWidth, room.height());
    shown.Count = count;
    const int nameWidth = std::max(0, room.width() - countWidth - kSpacing);
    shown.NameRect = QRect(room.left(), room.top(), nameWidth, room.height());
    shown.Name = QFontMetrics(NameFont(base)).elidedText(name, Qt::ElideRight, nameWidth);
    return shown;
}

void GroupRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The row's highlight as the list's style gives it, without a text of its own.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    widgets::PaintItemPanel(painter, panel);

    const Shown shown = LayOutItem(option.rect, option.font, index);
    painter->save();
    painter->setFont(NameFont(option.font));
    painter->setPen(Colour(widgets::kPrimaryText));
    painter->drawText(shown.NameRect, kTextFlags, shown.Name);
    painter->setFont(CountFont(option.font));
    painter->setPen(Colour(widgets::kMutedText));
    painter->drawText(shown.CountRect, kTextFlags, shown.Count);
    painter->restore();
}

QSize GroupRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int text = std::max(QFontMetrics(NameFont(option.font)).height(), QFontMetrics(CountFont(option.font)).height());
    // With the margins' 12 pixels a text up to 30 high keeps the row at 42; a text 36 high makes
    // it 48. The index plays no part, so rows of one font are equally high.
    return {0, std::max(kRowHeight, text + kMargins.top() + kMargins.bottom())};
}

bool GroupRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString name = index.data(Qt::DisplayRole).toString();
    const Shown shown = LayOutItem(option.rect, option.font, index);
    // Past the name (over the count) no tooltip.
    return widgets::TipForCutText(event, view, shown.NameRect.contains(event->pos()) ? name : QString(), shown.Name,
                                  shown.NameRect);
}

}  // namespace tavrel::app::groups

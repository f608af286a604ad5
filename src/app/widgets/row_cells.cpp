/*
 * Draws the controls a delegate paints into its cells and sorts the events that act on them. The
 * rectangle from RemoveButtonRect is meant for both PaintRemoveButton and PressOf, so that the
 * spot drawn is the spot that answers the mouse. Nothing is kept between calls: the colours are
 * looked up for the current theme at each paint.
 */
#include "app/widgets/row_cells.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <cmath>

#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"

namespace tavrel::app::widgets {

namespace {

constexpr double kFocusRadius = 6;
constexpr int kRingPen = 2;

QColor Colour(std::string_view stem) { return resources::ThemeColor(stem, resources::CurrentTheme()); }

}  // namespace

QRect RemoveButtonRect(const QRect& room) {
    // The size does not shrink with the room: in a smaller room the button stays centred and
    // overhangs it.
    const int side = static_cast<int>(resources::Size("IconButtonSizeSmall"));
    QRect button(0, 0, side, side);
    button.moveCenter(room.center());
    return button;
}

void PaintFocusRing(QPainter* painter, const QStyleOptionViewItem& option, const QRect& around) {
    // Drawn here rather than by the style, whose focus frame the desktop's style may leave out or draw in a
    // colour that does not stand out from the page.
    if (!(option.state & QStyle::State_HasFocus) || !option.widget || !option.widget->hasFocus()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool dark = resources::CurrentTheme() == resources::Theme::Dark;
    painter->setPen(QPen(Colour(dark ? "AccentGreenBright" : "AccentGreen"), kRingPen));
    // The ring is painted over the finished control, so a brush left on the painter would cover
    // it.
    painter->setBrush(Qt::NoBrush);
    // With a reach of 4 and a pen of 2 the path runs 3 pixels outside the control; the pen then
    // covers 2 to 4, ending exactly at the reach.
    constexpr double kInset = kFocusRingReach - kRingPen / 2.0;  // the pen's middle
    painter->drawRoundedRect(QRectF(around).adjusted(-kInset, -kInset, kInset, kInset), kFocusRadius,
                             kFocusRadius);
    painter->restore();
}

void PaintRemoveButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& button, bool enabled,
                       const QString& glyph) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor fill = Colour(kDanger);
    // Only the fill fades and lets the row's background through; the glyph keeps its full colour.
    if (!enabled) fill.setAlphaF(0.45f);
    painter->setBrush(fill);
    const double radius = resources::Size("IconButtonCornerRadiusSmall");
    painter->drawRoundedRect(QRectF(button), radius, radius);
    painter->setPen(Colour(kOnColour));
    QFont font = option.font;
    font.setPixelSize(static_cast<int>(std::lround(resources::Size(kRemoveSize))));
    painter->setFont(font);
    painter->drawText(button, Qt::AlignCenter, glyph);
    painter->restore();
    PaintFocusRing(painter, option, button);
}

CellPress PressOf(QEvent* event, const QRect& target) {
    switch (event->type()) {
        // Qt sends this in place of the second press; swallowing it on the control keeps the view
        // from treating it as a double click on the row.
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::LeftButton && target.contains(mouse->position().toPoint())
                       ? CellPress::Swallow
                       : CellPress::Pass;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::LeftButton && target.contains(mouse->position().toPoint())
                       ? CellPress::Press
                       : CellPress::Pass;
        }
        // Keys have no position, so `target` is not consulted.
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter
                       ? CellPress::Press
                       : CellPress::Pass;
        }
        default:
            return CellPress::Pass;
    }
}

bool PressesCurrentCell(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace tavrel::app::widgets

#pragma once
// The controls a list paints in its rows' cells, as the people list does: the round remove button, the ring
// around the control that has the keys, and the presses that act on a cell (a click released on its control,
// Space, Select, Return or Enter on the current cell). A list made so is one Tab stop whose arrows walk its
// rows and their controls, each cell named for a screen reader by its model's accessible text.
#include <QRect>
#include <QString>

class QEvent;
class QKeyEvent;
class QPainter;
class QStyleOptionViewItem;

namespace tavrel::app::widgets {

// How far the focus ring reaches beyond its control, its pen included.
inline constexpr int kFocusRingReach = 4;

// The remove button's square, centred in the room given.
QRect RemoveButtonRect(const QRect& room);
// The round red button with the glyph, paler while the cell is disabled, and the ring while it has the keys.
void PaintRemoveButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& button, bool enabled,
                       const QString& glyph);
// The ring in the accent colour around `around`, while the option's cell has the keys of a focused view.
void PaintFocusRing(QPainter* painter, const QStyleOptionViewItem& option, const QRect& around);

enum class CellPress {
    Pass,     // the view handles the event
    Swallow,  // the event is the cell's, but does nothing (a double click on the control)
    Press,    // the cell's control is pressed
};
// What an event the delegate is given does to a cell whose control lies in `target`. A press of the mouse
// passes, so that the view makes the cell current, as the focus follows a click.
CellPress PressOf(QEvent* event, const QRect& target);

// Return and Enter press the current cell as Space does: the view itself hands only keys with a text to its
// delegate, and Return would activate the row instead.
bool PressesCurrentCell(const QKeyEvent* event);

}  // namespace tavrel::app::widgets

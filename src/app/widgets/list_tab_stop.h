#pragma once
// A list as one Tab stop that shows where the keys are: it takes Tab only while it has rows, Tab leaves it
// (the arrows move inside), and reached with no current row, or given new rows while it has the keys, it
// makes the `start` row current (the first when none is given), so that the keys' place shows at once and
// the arrows move from there; `choose` also selects that row, for a list whose commands act on the selected
// one. Reached, it tells assistive technology which row has the keys (TellCurrentOnFocus). It follows the
// model the view has when it is made.
#include <functional>

#include <QModelIndex>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace tavrel::app::widgets {

enum class ListStart { Current, Chosen };

void MakeListTabStop(QAbstractItemView* view, std::function<QModelIndex()> start = {},
                     ListStart choose = ListStart::Current);

// Once the view has taken the keys, tells assistive technology of its current row as the focus, as the arrows
// do: a screen reader then says the row, not only the list with its count.
void TellCurrentOnFocus(QAbstractItemView* view);

// Right after a row's removal is confirmed, while the list still holds it: a list whose keys stand on that
// row moves them to its neighbour (the next row, else the one before; `otherwise`, the list's Add, when it is
// the only row), so that the removed row is never read again when the window takes the keys back from the
// question.
void LeaveRow(QAbstractItemView* view, int row, QWidget* otherwise);

// Once the removal is stored and the list shows what is left: the keys stand on the row now at `row` (the
// one after the removed row), else on the last row, else, with no row left, on `otherwise` (the list's Add);
// then `told` is spoken, the removal with the list's new count. `choose` also selects the row, for a list
// whose selected row is the one open.
void StandAfterRemoval(QAbstractItemView* view, int row, int column, QWidget* otherwise, const QString& told,
                       ListStart choose = ListStart::Current);

}  // namespace tavrel::app::widgets

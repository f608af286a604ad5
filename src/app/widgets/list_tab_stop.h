#pragma once
// A list as one Tab stop that shows where the keys are: it takes Tab only while it has rows, Tab leaves it
// (the arrows move inside), and reached with no current row, or given new rows while it has the keys, it
// makes the `start` row current (the first when none is given), so that the keys' place shows at once and
// the arrows move from there; `choose` also selects that row, for a list whose commands act on the selected
// one. Reached, it tells assistive technology which row has the keys (TellCurrentOnFocus). It follows the
// model the view has when it is made.
#include <functional>

#include <QModelIndex>

class QAbstractItemView;

namespace tavrel::app::widgets {

enum class ListStart { Current, Chosen };

void MakeListTabStop(QAbstractItemView* view, std::function<QModelIndex()> start = {},
                     ListStart choose = ListStart::Current);

// Once the view has taken the keys, tells assistive technology of its current row as the focus, as the arrows
// do: a screen reader then says the row, not only the list with its count.
void TellCurrentOnFocus(QAbstractItemView* view);

}  // namespace tavrel::app::widgets

#pragma once
// A list as one Tab stop that shows where the keys are: it takes Tab only while it has rows, Tab leaves it
// (the arrows move inside), and reached with no current row, or given new rows while it has the keys, it
// makes the `start` row current (the first when none is given), so that the keys' place shows at once and
// the arrows move from there. It follows the model the view has when it is made.
#include <functional>

#include <QModelIndex>

class QAbstractItemView;

namespace tavrel::app::widgets {

void MakeListTabStop(QAbstractItemView* view, std::function<QModelIndex()> start = {});

}  // namespace tavrel::app::widgets

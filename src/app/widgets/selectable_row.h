#pragma once
// The selected-row highlight of the pages' lists: transparent rows, the selected one in a light or dark
// colour after the view's appearance, also when a theme change alters it. A page calls it once on its list view.
#include <QColor>

class QAbstractItemView;

namespace tavrel::app {

// The pages' selected row in a light and in a dark view, from the named colours the drop-downs' lists use too.
QColor SelectedRowColour(bool dark);

void ApplySelectableRowStyle(QAbstractItemView* view);

}  // namespace tavrel::app

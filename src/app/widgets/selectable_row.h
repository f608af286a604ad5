#pragma once
// The selected-row highlight of the pages' lists: transparent rows, the selected one in a light or dark
// colour after the view's appearance, also when a theme change alters it. A page calls it once on its list view.
#include <QColor>

class QAbstractItemView;

namespace tavrel::app {

inline const QColor kSelectedRowLight{0xD6, 0xE9, 0xFF};
inline const QColor kSelectedRowDark{0x2B, 0x4A, 0x6F};

void ApplySelectableRowStyle(QAbstractItemView* view);

}  // namespace tavrel::app

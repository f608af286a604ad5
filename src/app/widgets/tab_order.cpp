/*
 * Walks a form's layouts depth first to gather its Tab stops, which ChainTabStops then links pair
 * by pair.
 */
#include "app/widgets/tab_order.h"

#include <QGridLayout>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace tavrel::app::widgets {

void CollectTabStops(QLayout* layout, std::vector<QWidget*>& stops) {
    std::vector<std::pair<std::pair<int, int>, QLayoutItem*>> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        // Outside a grid each item keeps row 0 and its index as column, so the sort leaves the
        // order alone; in a grid, an item added last at (0, 1) still comes before one at (1, 0).
        int row = 0, column = i, rowSpan = 0, columnSpan = 0;
        if (grid) grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        items.push_back({{row, column}, layout->itemAt(i)});
    }
    // Compares places only, so items sharing a cell keep their layout order.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, item] : items) {
        if (QWidget* w = item->widget()) {
            if (w->focusPolicy() & Qt::TabFocus)
                stops.push_back(w);
            else if (w->layout())
                CollectTabStops(w->layout(), stops);
        } else if (QLayout* inner = item->layout()) {
            CollectTabStops(inner, stops);
        }
    }
}

void ChainTabStops(const std::vector<QWidget*>& stops) {
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace tavrel::app::widgets

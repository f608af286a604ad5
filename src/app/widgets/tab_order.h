#pragma once
// The Tab order of a form whose rows are made after it: the order it shows them in.
#include <vector>

class QLayout;
class QWidget;

namespace tavrel::app::widgets {

// The widgets of `layout` that take the keys by Tab, in the order it shows them (a grid by its rows, then its
// columns), appended to `stops`; a widget that takes no keys itself is looked into.
void CollectTabStops(QLayout* layout, std::vector<QWidget*>& stops);

// Chains `stops` in their order.
void ChainTabStops(const std::vector<QWidget*>& stops);

}  // namespace tavrel::app::widgets

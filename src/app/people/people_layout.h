#pragma once
// The people list's layout: the room at either side of a row and between two columns, the rows' height, the
// fixed columns' widths and the headings' padding. The name and address columns share what is left, and a
// tick column takes the room of its box and its heading (people_header.h).

#include "app/widgets/row_cells.h"

namespace tavrel::app::people {

inline constexpr int kSideMargin = 18;
inline constexpr int kColumnSpacing = 8;
inline constexpr int kRowHeight = 42;
inline constexpr int kGroupWidth = 150;
inline constexpr int kRemoveWidth = 40;
// The least the address column keeps beside long names (a street and its number at the window's minimum
// width), while the name column keeps at least twice the widest tick column. A tick column is as wide as the
// wider of its box and its heading wrapped at its words; the spacing after it keeps two headings apart.
inline constexpr int kMinAddressWidth = 150;
// Above and below the headings' text.
inline constexpr int kHeadingPadding = 8;
// How far the focus ring reaches beyond its control, its pen included: past a drop-down's cell, to the left.
inline constexpr int kFocusRingReach = widgets::kFocusRingReach;

}  // namespace tavrel::app::people

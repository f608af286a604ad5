#pragma once
// Fixed text forms shared across the library; they are part of stored and exchanged data, so they never change.
#include <string_view>

namespace tavrel {

// Joins the items of a stored list (Guid lists, the two numbers of a point, talk numbers).
// Readers split at kListSeparatorChar and trim the pieces, so a separator written with blanks reads alike.
inline constexpr std::string_view kListSeparator = ",";
inline constexpr char kListSeparatorChar = ',';

}  // namespace tavrel

#pragma once
// Names in the order a reader expects of numbered names: "Group 2" before "Group 10".
#include <string_view>

namespace tavrel {

// <0, 0 or >0. The runs of ASCII digits compare by their value (leading zeros aside), the text between them in
// the current culture's order ignoring case; names equal so far compare as CultureLess orders them.
int NaturalCompare(std::string_view a, std::string_view b);
inline bool NaturalLess(std::string_view a, std::string_view b) { return NaturalCompare(a, b) < 0; }

}  // namespace tavrel

#pragma once
// Culture-aware searches in UTF-16 text (lengths in code units, lone surrogates allowed), under the current
// culture (the ICU default locale).
#include <string_view>

namespace tavrel {

// Whether the text holds the part, ignoring case (accents still count); characters the culture ignores, such
// as the soft hyphen, do not prevent a match. Every text holds "".
bool CultureContainsIgnoreCase(std::u16string_view text, std::u16string_view part);
// Whether the text begins with the prefix, case counting.
bool CultureStartsWith(std::u16string_view text, std::u16string_view prefix);

}  // namespace tavrel

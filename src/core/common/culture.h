#pragma once
// Text comparison under the current culture (the ICU default locale).
#include <string_view>

namespace tavrel {

// Equal under the current culture's rules, ignoring case (accents still count).
bool CultureEqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace tavrel

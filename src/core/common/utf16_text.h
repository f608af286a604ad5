#pragma once
// UTF-8 and UTF-16 conversions for code that works in UTF-16 code units (lengths, regular expressions).
#include <string>
#include <string_view>

namespace tavrel {

// Invalid byte sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The text without leading and trailing Unicode white space (no-break space included).
std::u16string_view TrimUtf16(std::u16string_view text);

}  // namespace tavrel

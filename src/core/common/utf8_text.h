#pragma once
// UTF-8 read and written one code point at a time, the one coder of the library's byte texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// The code point that starts at s[i], i moved past it; -1 for a sequence that is not well-formed (overlong
// forms, surrogates and values above U+10FFFF included), i moved past its longest ill-formed start, at least
// one byte. i must be below s.size().
std::int32_t NextCodePoint(std::string_view s, std::size_t& i);

// Appends the code point as UTF-8; a surrogate or a value above U+10FFFF appends nothing and gives false.
bool AppendCodePoint(std::string& out, std::uint32_t cp);

// Where the first byte that is not part of a well-formed sequence stands, or npos when the text is UTF-8.
std::size_t FirstInvalidUtf8(std::string_view s);

}  // namespace tavrel

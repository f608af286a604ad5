#pragma once
// Small culture-free scanners over ASCII text, shared by the parsers of stored and exchanged texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrel {

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The space and the controls \t \n \v \f \r.
constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Equal texts when ASCII letters are compared without regard to case; other bytes compare exactly.
constexpr bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The text without leading and trailing ASCII space.
constexpr std::string_view TrimAsciiSpace(std::string_view s) {
    while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Reads exactly n ASCII digits at s[pos] as a decimal number; false when the text ends before them or one of
// them is no digit.
template <class Int>
constexpr bool ReadDigits(std::string_view s, std::size_t pos, std::size_t n, Int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsAsciiDigit(s[pos + i])) return false;
        out = out * 10 + (s[pos + i] - '0');
    }
    return true;
}

enum class IntegerScan { Ok, NotInteger, OutOfRange };

// A 32-bit integer text: ASCII space around it allowed, an optional '+' or '-', at least one decimal digit.
// Sets value only when the result is Ok; a text of that form outside 32 bits is OutOfRange.
IntegerScan ScanInt32(std::string_view text, std::int32_t& value);

}  // namespace tavrel

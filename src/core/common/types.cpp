/*
 * Trims UTF-8 text by decoding inward from each end until a code point that is not white space, or
 * an ill-formed sequence, stops the scan; Trim copies the resulting view and IsBlank tests it for
 * emptiness.
 */
#include "core/common/types.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tavrel {
namespace {

bool IsWhiteSpace(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');  // the ASCII white space
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

}  // namespace

std::string_view TrimmedView(std::string_view s) {
    auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !IsWhiteSpace(c); };
    // A byte from 0x80 up may belong to a white space such as U+00A0, so it sends the text to the
    // full scan.
    if (s.empty() || (plain(s.front()) && plain(s.back()))) return s;  // the usual case, decided by two bytes
    const auto n = static_cast<std::int32_t>(s.size());
    std::int32_t start = 0;
    while (start < n) {
        std::int32_t next = start;
        UChar32 c;
        U8_NEXT(s.data(), next, n, c);
        if (c < 0 || !IsWhiteSpace(c)) break;
        start = next;
    }
    std::int32_t end = n;
    // For text that is all white space, start has reached n by now, so this loop is skipped and
    // the view is empty.
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(s.data(), start, previous, c);
        if (c < 0 || !IsWhiteSpace(c)) break;
        end = previous;
    }
    return s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string Trim(std::string_view s) { return std::string(TrimmedView(s)); }

bool IsBlank(std::string_view text) { return TrimmedView(text).empty(); }
bool IsBlank(const Text& text) { return !text || IsBlank(std::string_view(*text)); }

}  // namespace tavrel

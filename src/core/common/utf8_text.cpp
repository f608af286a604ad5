/*
 * Decodes and encodes single code points with ICU's macros, and finds the first bad byte of a text
 * by skipping ASCII in blocks of eight and decoding the rest through NextCodePoint.
 */
#include "core/common/utf8_text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

namespace tavrel {

std::int32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // A sequence is at most four bytes: a window keeps ICU's 32-bit offsets valid in any length of text.
    const char* at = s.data() + i;
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(s.size() - i, 4));
    std::int32_t next = 0;
    UChar32 c;
    U8_NEXT(at, next, length, c);
    i += static_cast<std::size_t>(next);
    return c;
}

bool AppendCodePoint(std::string& out, std::uint32_t cp) {
    // Tested while cp is still unsigned, since the cast to UChar32 below would turn values from
    // 0x80000000 up negative.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, static_cast<UChar32>(cp), error);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return !error;
}

std::size_t FirstInvalidUtf8(std::string_view s) {
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::size_t i = 0;
    while (i < s.size()) {
        std::uint64_t eight;
        if (i + sizeof eight <= s.size()) {
            std::memcpy(&eight, s.data() + i, sizeof eight);
            // The mask holds the top bit of each byte, so byte order plays no part.
            if ((eight & kHighs) == 0) {  // eight ASCII bytes
                i += sizeof eight;
                continue;
            }
        }
        // NextCodePoint moves i even on failure, so the start is kept first: eight ASCII bytes
        // followed by C3 28 give 8.
        const std::size_t at = i;
        if (NextCodePoint(s, i) < 0) return at;
    }
    return std::string_view::npos;
}

}  // namespace tavrel

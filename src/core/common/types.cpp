#include "core/common/types.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tavrel {
namespace {

bool IsWhiteSpaceAt(std::string_view s, std::size_t i, std::size_t& length) {
    UChar32 c;
    std::int32_t next = static_cast<std::int32_t>(i);
    U8_NEXT(s.data(), next, static_cast<std::int32_t>(s.size()), c);
    length = static_cast<std::size_t>(next) - i;
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

}  // namespace

std::string Trim(std::string_view s) {
    std::size_t start = 0, len = 0;
    while (start < s.size() && IsWhiteSpaceAt(s, start, len)) start += len;
    std::size_t end = start, lastKept = start;
    while (end < s.size()) {
        bool ws = IsWhiteSpaceAt(s, end, len);
        end += len;
        if (!ws) lastKept = end;
    }
    return std::string(s.substr(start, lastKept - start));
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }
bool IsBlank(const Text& text) { return !text || IsBlank(std::string_view(*text)); }

}  // namespace tavrel

/*
 * Converts between UTF-8 and UTF-16 through ICU, into a buffer sized for the worst case that is
 * then cut to the length ICU reports, and trims UTF-16 text by narrowing the view.
 */
#include "core/common/utf16_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>

namespace tavrel {

std::u16string Utf8ToUtf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    std::u16string out(utf8.size(), u'\0');  // never more units than bytes
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, utf8.data(),
                         static_cast<std::int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    // ASCII text fills the buffer exactly; ICU then warns that no terminator fitted, and U_FAILURE
    // does not count a warning. A real failure gives empty text.
    out.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(length));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    if (utf16.empty()) return {};
    // U+20AC needs all three bytes of its unit, while a surrogate pair needs four of its six.
    std::string out(utf16.size() * 3, '\0');  // at most three bytes per unit
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, utf16.data(),
                       static_cast<std::int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
    out.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(length));
    return out;
}

std::u16string_view TrimUtf16(std::u16string_view text) {
    // White space is all in the BMP, so unit tests suffice.
    while (!text.empty() && u_isUWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && u_isUWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace tavrel

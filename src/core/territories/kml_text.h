#pragma once
// A KML document's bytes as the UTF-8 text an XML parser reads from them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::core::territories {

// A character that XML allows in a document: tab, line ends and U+0020 up, but for surrogates, U+FFFE and
// U+FFFF.
constexpr bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The document as UTF-8 without its byte-order mark: UTF-16 with a byte-order mark (or starting "<?" in
// either byte order), and a document declared US-ASCII or ISO-8859-1, decoded into `decoded`, a UTF-8 one
// taken as it is. None for another declared encoding, one that the bytes contradict, or a text holding a
// character that XML does not allow (a C0 control, U+FFFE, a sequence that is not UTF-8): such a document is
// not well-formed.
std::optional<std::string_view> KmlDocumentText(std::string_view bytes, std::string& decoded);

}  // namespace tavrel::core::territories

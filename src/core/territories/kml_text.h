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
// either byte order), and a document declared in any other encoding that the C library's iconv knows, or
// else ICU (as the system's XML parser turns to it), decoded into `decoded` by it as that parser decodes it,
// a UTF-8 one taken as it is. None where
// an XML parser refuses the document: an XML declaration that breaks its grammar, an encoding unknown or
// contradicted by the bytes (a byte-order mark of UTF-8 with a declaration of another, UTF-16 declared in a
// document of single bytes, an encoding that does not read the declaration as it stands), bytes that the
// encoding does not define, or a character that XML does not allow (a C0 control, U+FFFE, a sequence that
// is not UTF-8).
std::optional<std::string_view> KmlDocumentText(std::string_view bytes, std::string& decoded);

}  // namespace tavrel::core::territories

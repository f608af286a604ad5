#include "core/territories/kml_text.h"

#include <cstring>

#include "core/common/text_scan.h"
#include "core/common/utf8_text.h"

namespace tavrel::core::territories {
namespace {

enum class Encoding { None, Utf8, Ascii, Latin1, Utf16, Unknown };

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding that the XML declaration at the start of the text names, None when it names none.
Encoding DeclaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml") || text.size() < 6 || !IsXmlSpace(text[5])) return Encoding::None;
    const std::size_t end = text.find("?>");
    if (end == std::string_view::npos) return Encoding::None;  // not well-formed: the scan refuses it
    const std::string_view declaration = text.substr(0, end);
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return Encoding::None;
    at += 8;
    while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
    if (at >= declaration.size() || declaration[at] != '=') return Encoding::Unknown;
    ++at;
    while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return Encoding::Unknown;
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos) return Encoding::Unknown;
    const std::string_view name = declaration.substr(at + 1, close - at - 1);
    for (std::string_view utf8 : {"UTF-8", "UTF8"})
        if (EqualsAsciiIgnoreCase(name, utf8)) return Encoding::Utf8;
    for (std::string_view ascii : {"US-ASCII", "ASCII"})
        if (EqualsAsciiIgnoreCase(name, ascii)) return Encoding::Ascii;
    for (std::string_view latin1 : {"ISO-8859-1", "ISO_8859-1", "LATIN1", "L1"})
        if (EqualsAsciiIgnoreCase(name, latin1)) return Encoding::Latin1;
    for (std::string_view utf16 : {"UTF-16", "UTF-16LE", "UTF-16BE"})
        if (EqualsAsciiIgnoreCase(name, utf16)) return Encoding::Utf16;
    return Encoding::Unknown;
}

// UTF-16 in the given byte order as UTF-8; false for an odd length or a lone surrogate.
bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& out) {
    if (bytes.size() % 2 != 0) return false;
    out.clear();
    out.reserve(bytes.size() / 2 * 3);
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? static_cast<std::uint32_t>(a << 8 | b) : static_cast<std::uint32_t>(b << 8 | a);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 2 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (!AppendCodePoint(out, c)) return false;
    }
    return true;
}

// Every character of a UTF-8 text one that XML allows.
bool IsXmlText(std::string_view s) {
    constexpr std::uint64_t kHighs = 0x8080808080808080ull, kSpaces = 0x2020202020202020ull;
    std::size_t i = 0;
    while (i < s.size()) {
        std::uint64_t eight;
        if (i + sizeof eight <= s.size()) {
            std::memcpy(&eight, s.data() + i, sizeof eight);
            // Eight ASCII bytes, none of them below the space.
            if (((eight | (eight - kSpaces)) & kHighs) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const std::int32_t c = NextCodePoint(s, i);
        if (c < 0 || !IsXmlChar(static_cast<std::uint32_t>(c))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> KmlDocumentText(std::string_view bytes, std::string& decoded) {
    std::string_view text = bytes;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
        bytes.starts_with(std::string_view("<\0?\0", 4)) ||
        bytes.starts_with(std::string_view("\0<\0?", 4))) {
        const bool bigEndian = bytes[0] == '\xFE' || bytes[0] == '\0';
        const bool mark = bytes[0] == '\xFF' || bytes[0] == '\xFE';
        if (!DecodeUtf16(bytes.substr(mark ? 2 : 0), bigEndian, decoded)) return std::nullopt;
        // Without a declared encoding the layout tells UTF-16; a declaration of another is contradicted.
        const Encoding declared = DeclaredEncoding(decoded);
        if (declared != Encoding::Utf16 && declared != Encoding::None) return std::nullopt;
        text = decoded;
    } else {
        const bool mark = bytes.starts_with("\xEF\xBB\xBF");
        if (mark) text.remove_prefix(3);
        switch (DeclaredEncoding(text)) {
            case Encoding::None:
            case Encoding::Utf8:
                break;
            case Encoding::Ascii:
                if (mark) return std::nullopt;
                for (char c : text)
                    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
                break;
            case Encoding::Latin1:
                if (mark) return std::nullopt;
                decoded.clear();
                decoded.reserve(text.size() + text.size() / 8);
                for (char c : text) AppendCodePoint(decoded, static_cast<unsigned char>(c));
                text = decoded;
                break;
            case Encoding::Utf16:
            case Encoding::Unknown:
                return std::nullopt;
        }
    }
    if (!IsXmlText(text)) return std::nullopt;
    return text;
}

}  // namespace tavrel::core::territories

#include "core/territories/kml_text.h"

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "core/common/text_scan.h"
#include "core/common/utf8_text.h"

namespace tavrel::core::territories {
namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What the XML declaration at the start of a text says, read by its grammar:
// '<?xml' S 'version' Eq VersionNum (S 'encoding' Eq EncName)? (S 'standalone' Eq ('yes'|'no'))? S? '?>'.
// A text that starts with no processing instruction of the target "xml" in any case has none, which is
// well-formed.
struct XmlDeclaration {
    bool WellFormed = true;     // false for one that breaks the grammar (a parser refuses the document)
    std::string_view Encoding;  // empty when it names none
    std::size_t End = 0;        // the place after its "?>"
};

XmlDeclaration ReadDeclaration(std::string_view t) {
    XmlDeclaration d;
    if (t.size() < 5 || !t.starts_with("<?") || !EqualsAsciiIgnoreCase(t.substr(2, 3), "xml")) return d;
    if (t.size() > 5 && !IsXmlSpace(t[5]) && t[5] != '?')
        return d;  // a longer target, such as xml-stylesheet
    d.WellFormed = false;
    if (t.substr(2, 3) != "xml") return d;  // "XML" and the like are reserved
    std::size_t i = 5;
    auto space = [&] {
        const std::size_t from = i;
        while (i < t.size() && IsXmlSpace(t[i])) ++i;
        return i > from;
    };
    auto word = [&](std::string_view w) {
        if (!t.substr(i).starts_with(w)) return false;
        i += w.size();
        return true;
    };
    auto eq = [&] {
        space();
        if (!word("=")) return false;
        space();
        return true;
    };
    // A quoted value whose characters the test allows; none when there is no such value here.
    auto quoted = [&](auto valid) -> std::optional<std::string_view> {
        if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) return std::nullopt;
        const std::size_t close = t.find(t[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view value = t.substr(i + 1, close - i - 1);
        if (!valid(value)) return std::nullopt;
        i = close + 1;
        return value;
    };
    // A version that both parsers take: "1." and digits (expat takes any name characters, libxml2 only
    // these).
    auto version = [](std::string_view v) {
        return v.starts_with("1.") &&
               std::all_of(v.begin() + 2, v.end(), [](char c) { return IsAsciiDigit(c); });
    };
    auto encodingName = [](std::string_view v) {
        return !v.empty() && IsAsciiLetter(v[0]) && std::all_of(v.begin(), v.end(), [](char c) {
            return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '.' || c == '-';
        });
    };
    auto yesOrNo = [](std::string_view v) { return v == "yes" || v == "no"; };
    if (!space() || !word("version") || !eq() || !quoted(version)) return d;
    bool spaced = space();
    if (spaced && word("encoding")) {
        if (!eq()) return d;
        const auto name = quoted(encodingName);
        if (!name) return d;
        d.Encoding = *name;
        spaced = space();
    }
    if (spaced && word("standalone")) {
        if (!eq() || !quoted(yesOrNo)) return d;
        space();
    }
    if (!word("?>")) return d;
    d.WellFormed = true;
    d.End = i;
    return d;
}

// The bytes in the named encoding as UTF-8, decoded by the C library's iconv as the system's XML parser
// decodes them; false for an encoding that iconv does not know both ways (the parser asks for both) and for
// a byte sequence that the encoding does not define or that ends inside a character, which the parser
// refuses.
// Whether iconv knows the encoding both ways, as the parser asks it.
bool IconvKnows(const std::string& name) {
    for (const auto& [to, from] : {std::pair(name.c_str(), "UTF-8"), std::pair("UTF-8", name.c_str())}) {
        const iconv_t cd = ::iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        ::iconv_close(cd);
    }
    return true;
}

bool DecodeWithIconv(const std::string& name, std::string_view bytes, std::string& out) {
    const iconv_t back = ::iconv_open(name.c_str(), "UTF-8");
    if (back == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(back);
    const iconv_t to = ::iconv_open("UTF-8", name.c_str());
    if (to == reinterpret_cast<iconv_t>(-1)) return false;
    out.assign(bytes.size() + bytes.size() / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    bool ok = true;
    // The bytes, then the return to the initial state (for a stateful encoding such as ISO-2022-JP).
    for (bool flush = false;;) {
        char* target = out.data() + written;
        std::size_t targetLeft = out.size() - written;
        const std::size_t r = flush ? ::iconv(to, nullptr, nullptr, &target, &targetLeft)
                                    : ::iconv(to, &in, &inLeft, &target, &targetLeft);
        written = static_cast<std::size_t>(target - out.data());
        if (r == static_cast<std::size_t>(-1)) {
            if (errno != E2BIG) {
                ok = false;
                break;
            }
            out.resize(out.size() * 2);
            continue;
        }
        if (flush) break;
        flush = true;
    }
    ::iconv_close(to);
    if (!ok) return false;
    out.resize(written);
    return true;
}

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The bytes in the named encoding as UTF-8, decoded by ICU, which the system's XML parser asks for an
// encoding that iconv does not know (ISO-8859-11, ISO-8859-13 and MacRoman among them); false for an
// encoding that ICU does not know either, and for bytes that the encoding does not define.
bool DecodeWithIcu(const std::string& name, std::string_view bytes, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter) return false;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status) || bytes.size() > INT32_MAX / 2) return false;
    std::u16string wide(bytes.size() * 2 + 2, u'\0');  // a byte gives at most two UTF-16 units
    const std::int32_t units =
        ucnv_toUChars(converter.get(), wide.data(), static_cast<std::int32_t>(wide.size()), bytes.data(),
                      static_cast<std::int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return false;
    out.assign(static_cast<std::size_t>(units) * 3, '\0');
    std::int32_t length = 0;
    u_strToUTF8(out.data(), static_cast<std::int32_t>(out.size()), &length, wide.data(), units, &status);
    if (U_FAILURE(status)) return false;
    out.resize(static_cast<std::size_t>(length));
    return true;
}

// A document whose bytes read as ASCII up to the end of its declaration, which names the encoding: decoded
// into `decoded` as the system's parser decodes it. False where it refuses it: an encoding that iconv does
// not know, bytes that the encoding does not define, and an encoding that does not read the declaration as
// it stands (UTF-16 and UTF-32 among them, which the bytes contradict).
bool DecodeDeclared(std::string_view text, const XmlDeclaration& declaration, std::string& decoded) {
    const std::string name(declaration.Encoding);
    if (!DecodeWithIconv(name, text, decoded) && !(!IconvKnows(name) && DecodeWithIcu(name, text, decoded)))
        return false;
    return std::string_view(decoded).substr(0, declaration.End) == text.substr(0, declaration.End);
}

// Whether an encoding name is UTF-8, whose bytes are taken as they are (the parser's own names for it).
bool NamesUtf8(std::string_view name) {
    return EqualsAsciiIgnoreCase(name, "UTF-8") || EqualsAsciiIgnoreCase(name, "UTF8");
}

bool NamesUtf16(std::string_view name) {
    for (std::string_view utf16 : {"UTF-16", "UTF-16LE", "UTF-16BE"})
        if (EqualsAsciiIgnoreCase(name, utf16)) return true;
    return false;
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
        const XmlDeclaration declaration = ReadDeclaration(decoded);
        if (!declaration.WellFormed) return std::nullopt;
        if (!declaration.Encoding.empty() && !NamesUtf16(declaration.Encoding)) return std::nullopt;
        text = decoded;
    } else {
        const bool mark = bytes.starts_with("\xEF\xBB\xBF");
        if (mark) text.remove_prefix(3);
        const XmlDeclaration declaration = ReadDeclaration(text);
        if (!declaration.WellFormed) return std::nullopt;
        if (!declaration.Encoding.empty() && !NamesUtf8(declaration.Encoding)) {
            // A mark says UTF-8 and the declaration another: the parsers part ways there, so it reads two
            // ways.
            if (mark || !DecodeDeclared(text, declaration, decoded)) return std::nullopt;
            text = decoded;
        }
    }
    if (!IsXmlText(text)) return std::nullopt;
    return text;
}

}  // namespace tavrel::core::territories

#include "core/territories/kml_text.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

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

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// The bytes in the converter's encoding as UTF-8; false for a byte sequence that the encoding does not
// define, as a parser refuses it.
bool DecodeWith(UConverter* from, std::string_view bytes, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    const Converter utf8(ucnv_open("UTF-8", &status), &ucnv_close);
    if (U_FAILURE(status)) return false;
    ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(utf8.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return false;
    out.assign(bytes.size() + bytes.size() / 2 + 16, '\0');
    std::array<UChar, 4096> pivot{};
    UChar *pivotSource = pivot.data(), *pivotTarget = pivot.data();
    const char* source = bytes.data();
    char* target = out.data();
    for (bool reset = true;; reset = false) {
        status = U_ZERO_ERROR;
        ucnv_convertEx(utf8.get(), from, &target, out.data() + out.size(), &source,
                       bytes.data() + bytes.size(), pivot.data(), &pivotSource, &pivotTarget,
                       pivot.data() + pivot.size(), reset, true, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        const std::size_t written = static_cast<std::size_t>(target - out.data());
        out.resize(out.size() * 2);
        target = out.data() + written;
    }
    if (U_FAILURE(status)) return false;
    out.resize(static_cast<std::size_t>(target - out.data()));
    return true;
}

// Whether the converter is one of Windows' code pages of single bytes (874, 1250 to 1258), which leave a few
// bytes undefined: ICU reads them as C1 controls, where the parsers' own tables refuse them.
bool IsWindowsCodePage(UConverter* converter) {
    UErrorCode status = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter, &status);
    if (U_FAILURE(status)) return false;
    const char* windows = ucnv_getStandardName(name, "WINDOWS", &status);
    if (U_FAILURE(status) || !windows) return false;
    const std::string_view w(windows);
    if (w.size() <= 8 || !EqualsAsciiIgnoreCase(w.substr(0, 8), "windows-")) return false;
    const std::string_view number = w.substr(8);
    return number == "874" || (number.size() == 4 && number.starts_with("125") && number[3] <= '8');
}

bool HoldsC1Control(std::string_view utf8) {
    for (std::size_t at = utf8.find('\xC2'); at != std::string_view::npos; at = utf8.find('\xC2', at + 1))
        if (at + 1 < utf8.size() && static_cast<unsigned char>(utf8[at + 1]) < 0xA0) return true;
    return false;
}

// A document whose bytes read as ASCII up to the end of its declaration, which names the encoding: decoded
// into `decoded` as a parser decodes it. False where a parser refuses it: an encoding that ICU does not know,
// one of UTF-16 or UTF-32 (which the bytes contradict), bytes that the encoding does not define, and an
// encoding that does not read the declaration as it stands.
bool DecodeDeclared(std::string_view text, const XmlDeclaration& declaration, std::string& decoded) {
    const std::string name(declaration.Encoding);
    UErrorCode status = U_ZERO_ERROR;
    const Converter converter(ucnv_open(name.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status)) return false;  // an alias of several converters is no failure: ICU takes its first
    switch (ucnv_getType(converter.get())) {
        case UCNV_UTF16_BigEndian:
        case UCNV_UTF16_LittleEndian:
        case UCNV_UTF16:
        case UCNV_UTF32_BigEndian:
        case UCNV_UTF32_LittleEndian:
        case UCNV_UTF32:
            return false;
        default:
            break;
    }
    if (!DecodeWith(converter.get(), text, decoded)) return false;
    if (std::string_view(decoded).substr(0, declaration.End) != text.substr(0, declaration.End)) return false;
    return !(IsWindowsCodePage(converter.get()) && HoldsC1Control(decoded));
}

// Whether an encoding name is ICU's UTF-8, whose bytes are taken as they are.
bool NamesUtf8(std::string_view name) {
    const std::string n(name);
    UErrorCode status = U_ZERO_ERROR;
    const Converter converter(ucnv_open(n.c_str(), &status), &ucnv_close);
    return U_SUCCESS(status) && ucnv_getType(converter.get()) == UCNV_UTF8;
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

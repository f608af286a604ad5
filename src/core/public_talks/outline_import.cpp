/*
 * Reads outlines from a text list and supplies the result type and the caseless comparison that
 * the feed parser also uses. Parse cuts the text at line feeds, cleans each piece and hands it to
 * ReadLine, which takes a leading number and the title after it. A cleaned line that ReadLine
 * refuses goes to the invalid lines, and an empty one is dropped.
 */
#include "core/public_talks/outline_import.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>

namespace tavrel::core::public_talks {
namespace {

// Soft hyphens from copied publication text are dropped before a line is read.
constexpr std::string_view kRemovalText = "\u00AD";

// What may stand between an outline's number and its title.
constexpr std::array<char32_t, 9> kSeparators = {U' ', U'\t', U'.', U':', U'-', U')', U',', U';', U'|'};

// The code point at s[i] and its length; a malformed sequence reads as U+FFFD.
char32_t CodePointAt(std::string_view s, std::size_t i, std::size_t& length) {
    // U8_NEXT works on 32-bit offsets and moves pos past at least one byte, even on malformed
    // input, so loops that add the length come to an end.
    std::int32_t pos = static_cast<std::int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), pos, static_cast<std::int32_t>(s.size()), c);
    length = static_cast<std::size_t>(pos) - i;
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

// A decimal digit taken as one UTF-16 unit: characters beyond the basic plane are surrogate pairs, never Nd.
bool IsDecimalDigitUnit(char32_t c) {
    return c <= 0xFFFF && u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

bool IsSeparator(char32_t c) {
    for (char32_t s : kSeparators)
        if (s == c) return true;
    return false;
}

// The text to remove must not be empty, or the search would find it at the same place forever.
std::string RemoveAll(std::string_view line, std::string_view what) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0;;) {
        std::size_t at = line.find(what, i);
        if (at == std::string_view::npos) {
            out.append(line.substr(i));
            return out;
        }
        out.append(line.substr(i, at - i));
        i = at + what.size();
    }
}

// The outline of a cleaned, non-empty line, or false.
bool ReadLine(std::string_view line, ParsedOutline& out) {
    std::size_t end = 0, length = 0;
    bool asciiOnly = true;
    while (end < line.size()) {
        char32_t c = CodePointAt(line, end, length);
        if (!IsDecimalDigitUnit(c)) break;
        asciiOnly = asciiOnly && c >= U'0' && c <= U'9';
        end += length;
    }
    // Digits of other scripts are counted into the run above so that they refuse the line here.
    // Otherwise a "1" followed by an Arabic-Indic digit would read as outline 1 with that digit in
    // its title.
    if (end == 0 || !asciiOnly) return false;
    std::int64_t value = 0;
    for (std::size_t i = 0; i < end; ++i) {
        value = value * 10 + (line[i] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the run is:
        // 2147483647 passes, 2147483648 does not. Leading zeros are harmless, "007" being 7.
        if (value > std::numeric_limits<std::int32_t>::max()) return false;
    }
    if (value == 0) return false;
    std::size_t rest = end;
    // Separators may be mixed, repeated or absent: "12. - Hope" and "12Hope" both give the title
    // "Hope", while "12-3 Hope" gives "3 Hope".
    while (rest < line.size()) {
        char32_t c = CodePointAt(line, rest, length);
        if (!IsSeparator(c)) break;
        rest += length;
    }
    std::string title = Trim(line.substr(rest));
    if (title.empty()) return false;
    out = ParsedOutline{static_cast<std::int32_t>(value), std::move(title)};
    return true;
}

}  // namespace

// Mapping single units cannot change the length, so unequal sizes settle it and "ß" never equals
// "SS". Surrogates map to themselves, so letters beyond the basic plane must match exactly.
bool OrdinalEqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (u_toupper(a[i]) != u_toupper(b[i])) return false;
    return true;
}

// Both pointers are set even for empty lists, so readers of a result made here need no null test.
OutlineImportResult OutlineImportResult::Of(ParsedOutlineList outlines, InvalidLineList invalidLines) {
    return {std::make_shared<const ParsedOutlineList>(std::move(outlines)),
            std::make_shared<const InvalidLineList>(std::move(invalidLines))};
}

std::string ToString(const ParsedOutline& value) {
    return fmt::format("ParsedOutline {{ Number = {}, Title = {} }}", value.Number, value.Title);
}

std::string ToString(const OutlineImportResult&) {
    return "OutlineImportResult { Outlines = ParsedOutline[], InvalidLines = String[] }";
}

OutlineImportResult OutlineImportParser::Parse(const Text& text) {
    ParsedOutlineList outlines;
    InvalidLineList invalid;
    if (IsBlank(text)) return OutlineImportResult::Of({}, {});
    std::string_view all = *text;
    for (std::size_t start = 0;;) {
        std::size_t feed = all.find('\n', start);
        std::string_view piece = all.substr(start, feed == std::string_view::npos ? all.npos : feed - start);
        // Soft hyphens go before trimming, so one ahead of the number does not hide it and a line
        // of nothing else counts as blank. Invalid lines are returned without them too.
        std::string cleaned = Trim(RemoveAll(piece, kRemovalText));
        if (!cleaned.empty()) {
            ParsedOutline outline;
            if (ReadLine(cleaned, outline))
                outlines.push_back(std::move(outline));
            else
                invalid.push_back(std::move(cleaned));
        }
        // Tested after the piece is handled, so a last line without a line feed is still read.
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return OutlineImportResult::Of(std::move(outlines), std::move(invalid));
}

}  // namespace tavrel::core::public_talks

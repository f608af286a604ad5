/*
 * Reduces RTF to plain text in one pass. Extract counts brace depth and writes only while no
 * skipped group is open. Control words add a break, a tab or a UTF-16 unit, or change the state;
 * an unknown one vanishes while the text after it stays. Hexadecimal bytes are decoded as
 * Windows-1250. JoinTrimmedLines tidies the collected text at the end.
 */
#include "core/meeting_workbook/rtf_text.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>
#include <unordered_set>

#include "core/common/errors.h"
#include "core/common/utf16_text.h"

namespace tavrel::core::meeting_workbook {
namespace {

// Destinations whose content is not body text (those written with \* are dropped anyway).
const std::unordered_set<std::u16string_view>& Destinations() {
    static const std::unordered_set<std::u16string_view> set = {
        u"fonttbl", u"colortbl", u"stylesheet", u"info",    u"pict",    u"object",
        u"header",  u"footer",   u"headerl",    u"headerr", u"footerl", u"footerr"};
    return set;
}

// Bytes 0x80 to 0xFF of Windows-1250; the five unassigned bytes keep their C1 control code.
constexpr std::array<char16_t, 128> kCp1250Upper = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Takes 0 to 255, the range HexByte yields; a negative value has to be filtered out before the
// call.
char16_t Cp1250(int b) { return b < 128 ? static_cast<char16_t>(b) : kCp1250Upper[static_cast<std::size_t>(b - 128)]; }

bool IsLetter(char16_t c) {
    switch (u_charType(c)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
            return true;
        default:
            return false;
    }
}

// Digits of other scripts count too, so they end up in the parameter text, where ReadParameter
// refuses them with a FormatError.
bool IsDecimalDigit(char16_t c) { return u_charType(c) == U_DECIMAL_DIGIT_NUMBER; }

// The white space that a hexadecimal number text may have around its digit.
bool IsNumberSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The value of a two-character \'hh text; -1 when it does not read as a hexadecimal number.
int HexByte(char16_t a, char16_t b) {
    // "e1" gives 14 * 16 + 1 = 225, which Cp1250 turns into "á". One digit beside a space also
    // counts: " 9" and "9 " both give 9.
    int x = HexValue(a), y = HexValue(b);
    if (x >= 0 && y >= 0) return x * 16 + y;
    if (x >= 0 && IsNumberSpace(b)) return x;
    if (IsNumberSpace(a) && y >= 0) return y;
    return -1;
}

// The digit run read as a signed 32-bit integer, before any sign is applied.
std::int32_t ReadParameter(std::u16string_view digits) {
    // Kept in 64 bits and checked after every digit, so the sum cannot overflow before the limit
    // is noticed.
    std::int64_t value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') throw FormatError("An RTF control word has a parameter with non-ASCII digits.");
        value = value * 10 + (c - u'0');
        if (value > INT32_MAX) throw FormatError("An RTF control word has a parameter beyond 32 bits.");
    }
    return static_cast<std::int32_t>(value);
}

// Splits at line feeds, trims every line, drops the empty ones and joins the rest with line feeds.
std::u16string JoinTrimmedLines(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t start = 0;
    // The test includes the end of the text, so a last line without a line feed is handled; start
    // then passes the size and the loop ends. "a", an empty line and " b " give "a" and "b".
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = TrimUtf16(text.substr(start, end - start));
        if (!line.empty()) {
            if (!result.empty()) result += u'\n';
            result += line;
        }
        start = end + 1;
    }
    return result;
}

}  // namespace

std::u16string RtfText::Extract(std::u16string_view rtf) {
    const std::size_t n = rtf.size();
    std::size_t pos = 0;
    std::int32_t depth = 0;
    // The depth of the group being skipped, 0 when text is being written.
    std::int32_t skipDepth = 0;
    std::int32_t pendingFallbacks = 0;
    std::int32_t fallbackLength = 1;
    std::u16string output;
    output.reserve(n / 2);
    auto emitting = [&] { return skipDepth == 0; };

    while (pos < n) {
        char16_t c = rtf[pos];
        if (c == u'{') {
            ++depth;
            ++pos;
        } else if (c == u'\\' && pos + 1 < n && IsLetter(rtf[pos + 1])) {
            std::size_t wordStart = pos + 1, i = wordStart;
            while (i < n && IsLetter(rtf[i])) ++i;
            std::u16string_view word = rtf.substr(wordStart, i - wordStart);
            bool negative = false;
            if (i < n && rtf[i] == u'-') {
                negative = true;
                ++i;
            }
            std::size_t digitStart = i;
            while (i < n && IsDecimalDigit(rtf[i])) ++i;
            bool hasParameter = i > digitStart;
            std::int32_t parameter = 0;
            if (hasParameter) {
                parameter = ReadParameter(rtf.substr(digitStart, i - digitStart));
                // Cannot overflow, since ReadParameter gives at most INT32_MAX.
                if (negative) parameter = -parameter;
            }
            // One space after a control word is its delimiter and not text; a second space would
            // be kept.
            if (i < n && rtf[i] == u' ') ++i;
            pos = i;

            if (word == u"uc") {
                fallbackLength = hasParameter ? parameter : 1;
            } else if (word == u"u") {
                if (emitting() && hasParameter)
                    output += static_cast<char16_t>(static_cast<std::uint32_t>(parameter) & 0xFFFFu);
                pendingFallbacks = fallbackLength;
            } else if (word == u"par" || word == u"line" || word == u"row" || word == u"sect") {
                if (emitting()) output += u'\n';
            } else if (word == u"tab" || word == u"cell") {
                if (emitting()) output += u'\t';
            } else if (skipDepth == 0 && Destinations().contains(word)) {
                // Remembers the depth of the group that holds the word, so the groups nested in it
                // are skipped as well.
                skipDepth = depth;
            }
        } else if (c == u'\\') {
            if (pos + 1 >= n) {
                pos = n;
                continue;
            }
            char16_t symbol = rtf[pos + 1];
            pos += 2;
            if (symbol == u'\'') {
                bool complete = pos + 2 <= n;
                int value = complete ? HexByte(rtf[pos], rtf[pos + 1]) : -1;
                // Moves on even when the two digits are cut off by the end of the text; pos then
                // passes n and the loop ends.
                pos += 2;
                if (pendingFallbacks > 0) {
                    --pendingFallbacks;
                } else if (emitting() && value >= 0) {
                    output += Cp1250(value);
                }
            } else if (symbol == u'*') {
                // An outer skip is kept: replacing its depth with a deeper one would end the
                // skipping too early.
                if (skipDepth == 0) skipDepth = depth;
            } else if (symbol == u'\\' || symbol == u'{' || symbol == u'}') {
                if (emitting()) output += symbol;
            }
        } else if (c == u'}') {
            // Must run before depth is lowered. With a skip begun at depth 2, a brace closing
            // depth 3 leaves it on and the one closing depth 2 ends it.
            if (skipDepth != 0 && depth <= skipDepth) skipDepth = 0;
            --depth;
            ++pos;
        } else {
            // Line breaks in the RTF source are only layout; they are not text and do not use up a
            // replacement character.
            if (c != u'\r' && c != u'\n') {
                if (pendingFallbacks > 0) --pendingFallbacks;
                else if (emitting()) output += c;
            }
            ++pos;
        }
    }
    return JoinTrimmedLines(output);
}

}  // namespace tavrel::core::meeting_workbook

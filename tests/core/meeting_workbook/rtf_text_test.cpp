/*
 * Checks what RtfText::Extract returns for small RTF snippets and which parameters make it throw.
 * Each ExtractCase pairs an input with the text expected from it, and one parameterised test runs
 * the whole table, so a new rule is covered by adding a row. The ExtractFailures tests stand apart
 * because their inputs must end in a FormatError, while the table compares returned text.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "core/common/errors.h"
#include "core/common/utf16_text.h"
#include "core/meeting_workbook/rtf_text.h"

namespace {

using tavrel::Utf16ToUtf8;
using tavrel::Utf8ToUtf16;
using tavrel::core::meeting_workbook::RtfText;

struct ExtractCase {
    const char* name;
    std::u16string rtf;
    std::u16string text;
};

class ExtractTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractTest, GivesTheVisibleLines) {
    const ExtractCase& c = GetParam();
    // Compared as UTF-8 first so that a mismatch prints readable text; the comparison after it
    // works on the raw UTF-16 and is the stricter one.
    EXPECT_EQ(Utf16ToUtf8(RtfText::Extract(c.rtf)), Utf16ToUtf8(c.text)) << c.name;
    EXPECT_EQ(RtfText::Extract(c.rtf), c.text) << c.name;  // unit for unit, lone surrogates included
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractTest,
    ::testing::Values(
        ExtractCase{"paragraphs", u"{\\rtf1 Hello\\par World}", u"Hello\nWorld"},
        ExtractCase{"only control words", u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b\\i0}", u""},
        ExtractCase{"unicode with one fallback", u"a\\u337?b", u"a\u0151b"},
        ExtractCase{"uc0 keeps the next character", u"\\uc0\\u337?", u"\u0151?"},
        ExtractCase{"uc2 drops two characters or escapes", u"\\uc2\\u337\\'f5xy", u"\u0151y"},
        ExtractCase{"uc2 stays after its group", u"{\\uc2 x}\\u337ab c", u"x\u0151 c"},
        ExtractCase{"negative unicode", u"\\u-4064?", u"\uF020"},
        ExtractCase{"lone surrogate kept", u"\\u-10240?", std::u16string(1, char16_t(0xD800))},
        ExtractCase{"cp1250 escape", u"\\'f5\\'41", u"\u0151A"},
        ExtractCase{"escape with a space before the digit", u"a\\' 4b", u"a\u0004b"},
        ExtractCase{"unreadable escape consumes two", u"\\'zzb", u"b"},
        ExtractCase{"starred destination", u"{\\*\\anything text}after", u"after"},
        ExtractCase{"destination word group", u"{\\fonttbl{\\f0 Times;}}Body", u"Body"},
        ExtractCase{"destination at depth zero drops nothing", u"\\info visible", u"visible"},
        ExtractCase{"nested skip ends at its own depth", u"{\\info{\\*\\x a}{b}c}d", u"d"},
        ExtractCase{"escaped braces and backslash", u"\\\\ \\{\\}\\~x", u"\\ {}x"},
        ExtractCase{"source line breaks are not text", u"ab\r\ncd\\par e", u"abcd\ne"},
        ExtractCase{"source line break is no fallback", u"\\u337\r\n?z", u"\u0151z"},
        ExtractCase{"trim and collapse lines", u"a\\par\\par\\tab b", u"a\nb"},
        ExtractCase{"tab inside a line stays", u"a\\tab b\\cell c", u"a\tb\tc"},
        ExtractCase{"nbsp is trimmed", u"\\'a0x\\'a0\\line y", u"x\ny"},
        ExtractCase{"one delimiter space", u"\\b bold\\b0  two", u"bold two"},
        ExtractCase{"hyphen without digits", u"\\fs-x", u"x"},
        ExtractCase{"negative parameter", u"\\fs-24 x", u"x"},
        ExtractCase{"unbalanced closing brace", u"}}a{\\*b}c", u"ac"},
        ExtractCase{"star at negative depth drops until a brace", u"}\\*x}y", u"y"},
        ExtractCase{"backslash at the end", u"ab\\", u"ab"},
        ExtractCase{"escape cut short", u"ab\\'4", u"ab"},
        ExtractCase{"fallback consumed while skipping", u"\\u337{\\*x}?y", u"\u0151?y"}),
    tavrel::test::CaseName());

// The limit applies to the magnitude: 2147483647 is still accepted, while -2147483648 is refused
// although a signed 32-bit integer could hold it.
TEST(ExtractFailures, ParameterBeyond32BitsFails) {
    EXPECT_THROW(RtfText::Extract(u"\\fs2147483648 x"), tavrel::FormatError);
    EXPECT_THROW(RtfText::Extract(u"\\u-2147483648 x"), tavrel::FormatError);
    EXPECT_EQ(RtfText::Extract(u"\\fs2147483647 x"), u"x");
}

TEST(ExtractFailures, NonAsciiDigitsInAParameterFail) {
    EXPECT_THROW(RtfText::Extract(u"\\fs\u0661\u0662 x"), tavrel::FormatError);  // Arabic-Indic digits
}

}  // namespace

// UTF-8 read and written one code point at a time, well-formed or not.
#include "core/common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

// The code points of a text as NextCodePoint reads them, -1 for each ill-formed piece it steps over.
std::vector<std::int32_t> CodePoints(std::string_view s) {
    std::vector<std::int32_t> out;
    // NextCodePoint moves the index itself, so the loop has no step of its own; it ends only
    // because each call moves forward, on ill-formed input too.
    for (std::size_t i = 0; i < s.size();) out.push_back(NextCodePoint(s, i));
    return out;
}

TEST(Utf8Text, ReadsWellFormedSequencesAndStepsOverIllFormedOnes) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::int32_t> codePoints;
        std::size_t firstInvalid;
    };
    constexpr std::size_t kNone = std::string_view::npos;
    // Bytes that can never begin a valid sequence here cost one -1 each, so the three-byte
    // surrogate gives three. A valid beginning that is cut short costs a single -1, and the
    // character after it is still read, as in the case ending in x.
    const std::vector<Case> cases = {
        {"one to four bytes", "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xFC, 0x20AC, 0x1F600}, kNone},
        {"an overlong form", "\xC0\x80", {-1, -1}, 0},
        {"a surrogate", "\xED\xA0\x80", {-1, -1, -1}, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {-1, -1, -1, -1}, 0},
        {"a sequence cut short by the end", "ab\xE2\x82", {'a', 'b', -1}, 2},
        {"a sequence cut short by ASCII", "\xE2\x82x", {-1, 'x'}, 0},
        {"a lone continuation byte after eight ASCII bytes",
         "12345678\x80",
         {'1', '2', '3', '4', '5', '6', '7', '8', -1},
         8},
        {"the last code point, and U+FFFF", "\xF4\x8F\xBF\xBF\xEF\xBF\xBF", {0x10FFFF, 0xFFFF}, kNone},
        {"a NUL is a code point", std::string("a\0b", 3), {'a', 0, 'b'}, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(c.text), c.codePoints) << c.what;
        // The position is a byte offset, not a count of code points: in "ab" plus a cut sequence
        // it is 2, where that sequence begins.
        EXPECT_EQ(FirstInvalidUtf8(c.text), c.firstInvalid) << c.what;
    }
}

TEST(Utf8Text, WritesScalarValuesOnly) {
    std::string out;
    EXPECT_TRUE(AppendCodePoint(out, 'a'));
    EXPECT_TRUE(AppendCodePoint(out, 0xFC));
    EXPECT_TRUE(AppendCodePoint(out, 0x20AC));
    EXPECT_TRUE(AppendCodePoint(out, 0x10FFFF));
    // Both ends of the surrogate range and the first value above 10FFFF are refused.
    EXPECT_FALSE(AppendCodePoint(out, 0xD800));
    EXPECT_FALSE(AppendCodePoint(out, 0xDFFF));
    EXPECT_FALSE(AppendCodePoint(out, 0x110000));
    // Comparing after the refusals also proves that a refused value adds no bytes.
    EXPECT_EQ(out, "a\xC3\xBC\xE2\x82\xAC\xF4\x8F\xBF\xBF");
}

}  // namespace
}  // namespace tavrel

/*
 * Pins the text forms, ranges and arithmetic of the Guid, date and time types, and the white-space
 * rules of the text helpers. The tests share no state and compare mostly with literal results, so
 * a changed format shows up as a differing string. Guid parsing and byte conversion are both
 * judged through ToString, which makes its lower-case hyphenated form the reference for the rest.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/guid.h"
#include "core/common/types.h"

namespace tavrel {
namespace {

TEST(GuidTest, ParsesEveryFormToTheSameValue) {
    const std::string d = "363e99a9-0647-6a51-ba3e-25717850c26c";
    const char* forms[] = {
        "363e99a9-0647-6a51-ba3e-25717850c26c",
        "363E99A9-0647-6A51-BA3E-25717850C26C",
        "363e99a906476a51ba3e25717850c26c",
        "{363e99a9-0647-6a51-ba3e-25717850c26c}",
        "(363e99a9-0647-6a51-ba3e-25717850c26c)",
        "  363e99a9-0647-6a51-ba3e-25717850c26c \t",
        "{0x363e99a9,0x0647,0x6a51,{0xba,0x3e,0x25,0x71,0x78,0x50,0xc2,0x6c}}",
    };
    for (const char* f : forms) {
        auto g = Guid::TryParse(f);
        ASSERT_TRUE(g) << f;
        EXPECT_EQ(g->ToString(), d) << f;
    }
}

TEST(GuidTest, RejectsMalformedText) {
    // In order: no text, one digit short, a digit outside hexadecimal, a wrong separator, and an
    // opening brace without its closing one.
    for (const char* f : {"", "363e99a9-0647-6a51-ba3e-25717850c26", "363e99a9-0647-6a51-ba3e-25717850c26g",
                          "363e99a9_0647-6a51-ba3e-25717850c26c", "{363e99a9-0647-6a51-ba3e-25717850c26c"}) {
        EXPECT_FALSE(Guid::TryParse(f)) << f;
    }
    EXPECT_THROW(Guid::Parse("nope"), FormatError);
    // TryParse accepts this braced text, so the exact variant has to stay the stricter of the two.
    EXPECT_FALSE(Guid::TryParseExact("{363e99a9-0647-6a51-ba3e-25717850c26c}"));
}

TEST(GuidTest, BytesUseTheMixedOrder) {
    std::array<std::uint8_t, 16> b{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                   0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10};
    // The first three groups are read with their lowest byte first, so 01 02 03 04 becomes
    // 04030201 and 05 06 becomes 0605. The last eight bytes keep their order.
    EXPECT_EQ(Guid::FromBytes(b).ToString(), "04030201-0605-0807-090a-0b0c0d0e0f10");
    EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
    Guid r = Guid::NewGuid();
    // Index 14 is the first digit of the third group, where a random (version 4) id carries its
    // version.
    EXPECT_EQ(r.ToString()[14], '4');
    EXPECT_EQ(Guid::Parse(r.ToString()), r);
}

TEST(DateTimeTest, CalendarArithmetic) {
    EXPECT_EQ(Date().ToIsoString(), "0001-01-01");
    // A day the target month lacks is pulled back to that month's last day instead of spilling
    // into March.
    EXPECT_EQ(Date(2024, 2, 29).AddYears(1), Date(2025, 2, 28));
    EXPECT_EQ(Date(2025, 1, 31).AddMonths(1), Date(2025, 2, 28));
    EXPECT_EQ(Date(2025, 3, 14).GetDayOfWeek(), DayOfWeek::Friday);
    EXPECT_EQ(MondayOf(Date(2025, 3, 16)), Date(2025, 3, 10));  // Sunday belongs to the week before
    EXPECT_EQ(MondayOf(Date(2025, 3, 10)), Date(2025, 3, 10));
    EXPECT_THROW(Date(2025, 2, 29), ArgumentError);
    EXPECT_THROW(Date::MaxValue().AddDays(1), ArgumentError);
}

TEST(DateTimeTest, TextForms) {
    EXPECT_EQ(TimeOfDay(9, 30).ToString(), "09:30:00");
    // The fourth argument counts ticks of 100 nanoseconds: 2,500,000 of them are a quarter of a
    // second.
    EXPECT_EQ(TimeOfDay(9, 30, 0, 2'500'000).ToString(), "09:30:00.2500000");
    Instant i(Date(2025, 3, 14), TimeOfDay(16, 5, 12, 3'450'000));
    EXPECT_EQ(i.ToIsoString(), "2025-03-14T16:05:12.345+00:00");
    EXPECT_EQ(Instant().ToIsoString(), "0001-01-01T00:00:00+00:00");
    Instant plus2(Date(2025, 3, 14), TimeOfDay(18, 0), 120);
    EXPECT_EQ(plus2.ToIsoString(), "2025-03-14T18:00:00+02:00");
    // The third constructor argument is the offset in minutes and the time is local to it: 18:00
    // less 120 minutes is 16:00 at offset zero.
    EXPECT_TRUE(plus2.SameMoment(Instant(Date(2025, 3, 14), TimeOfDay(16, 0))));
    EXPECT_EQ(Instant::FromUnixMilliseconds(0).ToIsoString(), "1970-01-01T00:00:00+00:00");
}

TEST(TextTest, BlankAndTrimUseUnicodeWhiteSpace) {
    EXPECT_TRUE(IsBlank(Text()));
    EXPECT_TRUE(IsBlank(Text("")));
    EXPECT_TRUE(IsBlank(Text(" \t\u00a0\u2003")));
    EXPECT_FALSE(IsBlank(Text(" a ")));
    EXPECT_EQ(Trim("\u00a0 Nord \u3000"), "Nord");
}

// The trimmed view is the part Trim copies: inner white space stays, bytes that are no UTF-8 are kept as
// text, and white space next to them still goes.
TEST(TextTest, TrimmedViewKeepsTheInnerTextAndBytesThatAreNoCharacter) {
    const struct {
        std::string_view text, trimmed;
    } cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"\u2028a b\u3000", "a b"},
        {"\x1f a", "\x1f a"},  // a control character that is no white space
        {" \xe3\x80 ", "\xe3\x80"},
        {"\x80\u3000", "\x80"},
        {"\xa0x\xa0", "\xa0x\xa0"},  // the no-break space's code point alone is no character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimmedView(c.text), c.trimmed) << c.text;
        EXPECT_EQ(Trim(c.text), c.trimmed) << c.text;
        // IsBlank has to agree with trimming: a text is blank exactly when nothing is left of it.
        EXPECT_EQ(IsBlank(c.text), c.trimmed.empty()) << c.text;
    }
}

}  // namespace
}  // namespace tavrel

/*
 * Checks conversion between doubles and text in a culture-independent form, and the wording of
 * short lists. Formatting must give the shortest text that reads back as the same value; parsing
 * accepts a strict decimal grammar and returns nothing for other input. Tables cover the edges,
 * and a run over random bit patterns joins the two directions.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/common/number_text.h"

namespace tavrel {
namespace {

TEST(NumberTextTest, FormatsTheShortestRoundTripForm) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {50.8, "50.8"},
        {50.80, "50.8"},
        {19.0, "19"},
        {100.0, "100"},
        {-33.9, "-33.9"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {0.000123, "0.000123"},
        {0.00001, "1E-05"},
        {-0.00001, "-1E-05"},
        {1.5e-5, "1.5E-05"},
        {1e-300, "1E-300"},
        {5e-324, "5E-324"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1e16, "1E+16"},
        {1234567890123456.0, "1234567890123456"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRoundTripDouble(c.value), c.text) << c.text;
}

TEST(NumberTextTest, ParsesTheInvariantForm) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"50.8", 50.8},       {" 50.8 ", 50.8},   {"\t+50.8\r\n", 50.8}, {"-33.9", -33.9}, {"1.", 1.0},
        {".5", 0.5},          {"-.5e1", -5.0},    {"0001.50", 1.5},      {"1e5", 1e5},     {"1E+05", 1e5},
        {"1e-05", 1e-5},      {"1e0005", 1e5},    {"5e-324", 5e-324},    {"1e-400", 0.0},  {"0e999999999999", 0.0},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        auto v = TryParseInvariantDouble(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
    // Zero and negative zero compare as equal, so the sign bit has to be checked separately.
    EXPECT_TRUE(std::signbit(*TryParseInvariantDouble("-0")));
    EXPECT_TRUE(std::signbit(*TryParseInvariantDouble("-1e-400")));
}

TEST(NumberTextTest, RejectsEverythingElse) {
    // The no-break space is not trimmed and non-ASCII digits do not count. The literal before 50.8
    // is split because a hex escape would otherwise take in the following digits.
    for (const char* text :
         {"", " ", "+", "-", ".", "e5", "1e", "1e+", "+-1", "--1", "1.2.3", "1,5", "1 000", "1_0", "inf", "-inf",
          "Infinity", "nan", "NaN", "0x10", "0x1p3", "1e999", "-1e999", "1e99999999999999999999", "\xC2\xA0" "50.8",
          "50.8\xC2\xA0", "\xD9\xA1", "1d", "1f"}) {
        EXPECT_FALSE(TryParseInvariantDouble(text)) << text;
    }
}

TEST(NumberTextTest, EveryFiniteDoubleRoundTripsBitForBit) {
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 20000; ++i) {
        // Random bits reach very large, very small and subnormal values, which random numbers from
        // a plain range would hardly touch; patterns that are infinite or NaN are skipped.
        double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        auto text = FormatRoundTripDouble(value);
        auto back = TryParseInvariantDouble(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

}  // namespace
// A list names its first items and counts the rest, but never leaves out just one.
TEST(NumberTextTest, ListsTheFirstItemsAndHowManyMore) {
    const std::vector<std::string> letters = {"a", "b", "c", "d", "e", "f"};
    struct Case {
        std::size_t count, listed;
        const char* text;
    };
    // With 3 listed, a count of 4 names all four, since "1 more" would stand for a single item; a
    // count of 5 gives three names and "2 more". With 0 listed, just the number remains.
    const Case cases[] = {
        {0, 3, ""},
        {1, 3, "a"},
        {2, 3, "a and b"},
        {3, 3, "a, b and c"},
        {4, 3, "a, b, c and d"},
        {5, 3, "a, b, c and 2 more"},
        {6, 3, "a, b, c and 3 more"},
        {6, 0, "6 more"},
    };
    // The callback turns an index into its text, so the function needs no container of its own.
    for (const Case& c : cases)
        EXPECT_EQ(FirstAndMore(c.count, c.listed, [&](std::size_t i) { return letters[i]; }), c.text)
            << c.count << " of " << c.listed;
    EXPECT_EQ(OrList({}), "");
    EXPECT_EQ(OrList({"a"}), "a");
    EXPECT_EQ(OrList({"a", "b"}), "a or b");
    EXPECT_EQ(OrList({"a", "b", "c"}), "a, b or c");
    EXPECT_EQ(AndList({"a", "b", "c"}), "a, b and c");
}

}  // namespace tavrel

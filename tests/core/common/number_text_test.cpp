#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/errors.h"
#include "core/common/number_text.h"

namespace tavrel {
namespace {

TEST(NumberTextTest, DoublesTakeTheShortestRoundTripText) {
    const std::pair<double, const char*> cases[] = {
        {47.4979, "47.4979"},
        {19.0, "19"},
        {-0.5, "-0.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.000012345, "-1.2345E-05"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789012345.0, "123456789012345"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1.234567890123456E+15"},
        {1.5e300, "1.5E+300"},
        {5e-324, "5E-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatDoubleRoundTrip(value), text);
        auto back = TryParseDouble(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, value) << text;
        EXPECT_EQ(std::signbit(*back), std::signbit(value)) << text;
    }
    EXPECT_THROW(FormatDoubleRoundTrip(std::nan("")), ArgumentError);
    EXPECT_THROW(FormatDoubleRoundTrip(-std::numeric_limits<double>::infinity()), ArgumentError);
}

TEST(NumberTextTest, ParsingTakesOnlyThePlainDecimalForm) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {" +1.5 ", 1.5}, {"-2", -2.0}, {"1e3", 1000.0}, {"1E-05", 0.00001}, {".5", 0.5}, {"5.", 5.0},
        {"1e-400", 0.0}, {"1e400", std::nullopt}, {"inf", std::nullopt}, {"NaN", std::nullopt},
        {"0x10", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt}, {"--1", std::nullopt},
        {"1e", std::nullopt}, {".", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(TryParseDouble(text), value) << text;
}

}  // namespace
}  // namespace tavrel

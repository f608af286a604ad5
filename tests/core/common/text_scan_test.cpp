/*
 * Checks small ASCII scanning helpers: a 32-bit integer scan with three outcomes, a reader for a
 * fixed number of digits, blank trimming and hex digits. The scan reports its outcome as the
 * return value and the number through a reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "core/common/text_scan.h"

namespace tavrel {
namespace {

TEST(TextScanTest, ScansThirtyTwoBitIntegers) {
    struct Case {
        std::string_view text;
        IntegerScan result;
        std::int32_t value;
    } cases[] = {
        {"0", IntegerScan::Ok, 0},
        {" \t+42\r\n", IntegerScan::Ok, 42},
        {"-0007", IntegerScan::Ok, -7},
        {"2147483647", IntegerScan::Ok, INT32_MAX},
        {"-2147483648", IntegerScan::Ok, INT32_MIN},
        {"2147483648", IntegerScan::OutOfRange, 0},
        {"-2147483649", IntegerScan::OutOfRange, 0},
        {"99999999999999999999999999", IntegerScan::OutOfRange, 0},
        {"99999999999999999999999999x", IntegerScan::NotInteger, 0},
        {"", IntegerScan::NotInteger, 0},
        {"  ", IntegerScan::NotInteger, 0},
        {"-", IntegerScan::NotInteger, 0},
        {"+-1", IntegerScan::NotInteger, 0},
        {"1 2", IntegerScan::NotInteger, 0},
        {"1.0", IntegerScan::NotInteger, 0},
        {"\xd9\xa3", IntegerScan::NotInteger, 0},  // a non-ASCII digit
    };
    for (const Case& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(ScanInt32(c.text, value), c.result) << c.text;
        // On failure the value must still be the 0 set above.
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(TextScanTest, ReadsExactlyTheGivenNumberOfDigits) {
    int value = -1;
    // Reading starts at index 1 and takes four digits, so the x before and the dash after do not
    // matter. Too few characters or a letter among the four fail.
    EXPECT_TRUE(ReadDigits("x2025-", 1, 4, value));
    EXPECT_EQ(value, 2025);
    EXPECT_FALSE(ReadDigits("202", 0, 4, value));
    EXPECT_FALSE(ReadDigits("20a5", 0, 4, value));
    EXPECT_EQ(TrimAsciiSpace("\v 7 \f"), "7");
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('g'), -1);
}

}  // namespace
}  // namespace tavrel

/*
 * Checks how profile codes are drawn and written. Real codes are tested for their shape alone, as
 * they are random, while the number drawing underneath is fed scripted bytes so its results can be
 * stated exactly.
 */
#include <gtest/gtest.h>

#include <deque>

#include "core/common/errors.h"
#include "core/entities/profile.h"

namespace tavrel::core::entities {
namespace {

// Hands out the given bytes in order.
detail::RandomBytes Scripted(std::deque<std::uint8_t>& bytes) {
    // The deque is captured by reference, so it must outlive the returned function and hold enough
    // bytes; taking from an empty one is undefined.
    return [&bytes](std::span<std::uint8_t> buffer) {
        for (auto& b : buffer) {
            b = bytes.front();
            bytes.pop_front();
        }
    };
}

TEST(ProfileCodeTest, CodesAreThreeNumbersBelowAThousandJoinedByTwoHyphens) {
    auto wellFormed = [](const std::string& code) {
        // The length is tested first, which keeps the indexes below in range.
        if (code.size() != 11 || code[3] != '-' || code[7] != '-') return false;
        for (std::size_t i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            if (code[i] < '0' || code[i] > '9') return false;
        return true;
    };
    for (int i = 0; i < 200; ++i) {
        std::string code = RidedorudureProfile::GenerateCode();
        EXPECT_TRUE(wellFormed(code)) << code;
    }
}

TEST(ProfileCodeTest, TheFormatIsFixed) {
    EXPECT_EQ(detail::FormatProfileCode(0, 7, 999), "000-007-999");
    EXPECT_EQ(detail::FormatProfileCode(42, 100, 5), "042-100-005");
}

TEST(ProfileCodeTest, DrawsAtOrAboveTheLastFullMultipleAreRejected) {
    // 65000 is the largest multiple of 1000 within 16 bits: 65535 and 65000 are drawn again.
    std::deque<std::uint8_t> bytes = {0xFF, 0xFF, 0xFD, 0xE8, 0xFD, 0xE7, 0x00, 0x07};
    auto random = Scripted(bytes);
    EXPECT_EQ(detail::UniformBelow(1000, random), 999);  // 64999
    EXPECT_EQ(detail::UniformBelow(1000, random), 7);
    // No bytes are left, so neither call drew more than it needed.
    EXPECT_TRUE(bytes.empty());
}

TEST(ProfileCodeTest, ABoundOutsideSixteenBitsIsRefused) {
    std::deque<std::uint8_t> bytes;
    auto random = Scripted(bytes);
    EXPECT_THROW(detail::UniformBelow(0, random), ArgumentError);
    EXPECT_THROW(detail::UniformBelow(65537, random), ArgumentError);
}

}  // namespace
}  // namespace tavrel::core::entities

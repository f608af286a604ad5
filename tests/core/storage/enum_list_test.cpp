/*
 * Pins down the text form of an enum list, decimal codes joined by commas. Encoding has one exact
 * spelling, while decoding also takes spaces around a code, a plus sign and leading zeros, and
 * separates malformed parts from codes that do not fit in 32 bits.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/entities/people.h"
#include "core/storage/text/enum_list.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureRole;

TEST(EnumListTest, EncodesCodesInListOrder) {
    struct Case {
        std::vector<std::int32_t> codes;
        const char* text;
    };
    // Order and duplicates are kept, so 2, 0, 2 gives "2,0,2", and both ends of the int32 range
    // survive the round trip.
    const Case cases[] = {{{}, ""}, {{3}, "3"}, {{2, 0, 2}, "2,0,2"}, {{5, 1}, "5,1"}, {{-1}, "-1"},
                          {{40}, "40"}, {{INT32_MIN, INT32_MAX}, "-2147483648,2147483647"}};
    for (const Case& c : cases) {
        List<RidedorudureRole> roles;
        for (auto code : c.codes) roles.push_back(static_cast<RidedorudureRole>(code));
        EXPECT_EQ(EncodeEnumList(roles), c.text);
        EXPECT_EQ(DecodeEnumList<RidedorudureRole>(Text(c.text)), roles) << c.text;
    }
    // A null list is refused, although decoding an absent text gives an empty list.
    EXPECT_THROW(EncodeEnumList(List<RidedorudureRole>::Null()), ArgumentError);
}

TEST(EnumListTest, DecodesTheLenientIntegerForm) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> codes;
    };
    const Case cases[] = {{" 1, 2", {1, 2}}, {"\t1", {1}}, {"+5", {5}}, {"007", {7}}, {" 2 ", {2}},
                          {"-2147483648", {INT32_MIN}}, {"2147483647", {INT32_MAX}}};
    for (const Case& c : cases) EXPECT_EQ(DecodeEnumCodes(c.text), c.codes) << c.text;
    EXPECT_TRUE(DecodeEnumList<RidedorudureRole>(std::nullopt).empty());
    EXPECT_TRUE(DecodeEnumList<RidedorudureRole>(Text("")).empty());
}

TEST(EnumListTest, MalformedPartsAreFormatErrorsAndLargeOnesOverflow) {
    for (const char* t : {"1,,2", "1,2,", ",1", ",", " ", "1.5", "0x1", "a", "+", "1 2", "--1"})
        EXPECT_THROW(DecodeEnumList<RidedorudureRole>(Text(t)), FormatError) << t;
    for (const char* t : {"2147483648", "-2147483649", "99999999999999999999", "2147483648,a"})
        EXPECT_THROW(DecodeEnumList<RidedorudureRole>(Text(t)), ArgumentError) << t;
    // Parts are judged from left to right and the first bad one decides: "2147483648,a" above
    // overflows before its "a" is reached, while here the "a" comes first.
    EXPECT_THROW(DecodeEnumList<RidedorudureRole>(Text("a,2147483648")), FormatError);
}

TEST(EnumListTest, EveryDecodeMakesANewList) {
    Text t("1,2");
    auto a = DecodeEnumList<RidedorudureRole>(t);
    auto b = DecodeEnumList<RidedorudureRole>(t);
    a.push_back(RidedorudureRole::Elder);
    EXPECT_EQ(b.size(), 2u);
}

}  // namespace
}  // namespace tavrel::core::storage

#include <gtest/gtest.h>

#include <string>

#include "core/common/deterministic_guid.h"

namespace tavrel {
namespace {

struct NameCase {
    std::string name;
    std::string expected;
};

class DeterministicGuidKnownNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeterministicGuidKnownNames, GivesTheStoredText) {
    EXPECT_EQ(DeterministicGuid::Create(GetParam().name).ToString(), GetParam().expected);
}

// The version digit 5 stands third in the third group (mixed byte order), the variant digit first in the fourth.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, DeterministicGuidKnownNames,
                         ::testing::Values(NameCase{"abc", "363e99a9-0647-6a51-ba3e-25717850c26c"},
                                           NameCase{"", "eea339da-6b5e-0d5b-b255-bfef95601890"}),
                         [](const auto& info) { return info.param.name.empty() ? std::string("Empty") : info.param.name; });

TEST(DeterministicGuidTest, VersionAndVariantSitWhereTheMixedOrderPutsThem) {
    for (const char* name : {"a", "DutyType:4|Technician", "x|y|z", "\xC3\xA9t\xC3\xA9"}) {
        std::string text = DeterministicGuid::Create(name).ToString();
        EXPECT_EQ(text[16], '5') << name;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << name;
    }
}

TEST(DeterministicGuidTest, NamesThatLookAlikeGiveDifferentIds) {
    // Case, blanks and Unicode normal form all count: the name is hashed byte for byte.
    const std::string names[] = {"Chairman", "chairman", " Chairman", "Chairman ", "\xC3\xA9", "e\xCC\x81"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        for (std::size_t j = i + 1; j < std::size(names); ++j)
            EXPECT_NE(DeterministicGuid::Create(names[i]), DeterministicGuid::Create(names[j])) << i << " " << j;
}

TEST(DeterministicGuidTest, TheSameNameAlwaysGivesTheSameId) {
    EXPECT_EQ(DeterministicGuid::Create("FieldServiceReport:x|2026|03"),
              DeterministicGuid::Create(std::string("FieldServiceReport:x|2026|03")));
}

}  // namespace
}  // namespace tavrel

/*
 * Checks the field table of Person, its order included, and the values a new Person starts with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entities/people.h"

namespace tavrel::core::entities {
namespace {

// Collects the field names in table order, which lets the tests address them by position.
template <class E>
std::vector<std::string> Names() {
    std::vector<std::string> names;
    ForEachField<E>([&](std::string_view n, auto) { names.emplace_back(n); });
    return names;
}

TEST(FieldTableTest, PersonKeepsTheStampPairAt42And43) {
    auto names = Names<Person>();
    // Asserted so that the indexes below stay within the vector. They count from 0, so 41 is the
    // 42nd field.
    ASSERT_EQ(names.size(), 48u);
    EXPECT_EQ(names[41], "UpdatedAt");
    EXPECT_EQ(names[42], "UpdatedBy");
    EXPECT_EQ(names[47], "SharingStatus");
    EXPECT_EQ(Reflect<Person>::Name, "Person");
}

TEST(FieldTableTest, NewPersonHoldsZeroValues) {
    Person p;
    EXPECT_TRUE(p.Id.IsEmpty());
    EXPECT_FALSE(p.DisplayName.has_value());
    EXPECT_TRUE(p.RidedorudureRoles.empty());
    EXPECT_FALSE(p.RidedorudureRoles.IsNull());
    EXPECT_EQ(p.Status, PersonStatus::Active);
}

}  // namespace
}  // namespace tavrel::core::entities

/*
 * Turns a list of service group ids into one label. No ids give the none text and a list that
 * holds every known group gives the all text. Otherwise the label shows the groups' leading
 * numbers in ascending order, or the names in the given order as soon as one of them has no usable
 * number. The expected texts are put together from the label's own constants, so rewording a
 * constant does not break the tests.
 */
#include "core/scheduling/field_service_group_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::core::scheduling {
namespace {

using entities::ServiceGroup;
using Label = FieldServiceGroupLabel;

// Holds the two inputs of Format, the known groups and the names by id. Add keeps them in step; a
// test that needs them to differ writes to one directly.
struct Groups {
    std::vector<ServiceGroup> all;
    std::unordered_map<Guid, Text> names;

    Guid Add(Text name) {
        ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = name;
        all.push_back(g);
        names[g.Id] = name;
        return g.Id;
    }
};

// Joins the numbers in the order given without sorting, so the cases must list them as the label
// should show them. The suffix follows once, at the end.
std::string Numbers(std::initializer_list<const char*> numbers) {
    std::string out;
    for (const char* n : numbers) {
        if (!out.empty()) out += Label::kNumberSeparator;
        out += n;
    }
    return out + std::string(Label::kSuffix);
}

std::string Names(std::initializer_list<std::string> names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += Label::kNameSeparator;
        out += n;
    }
    return out;
}

TEST(FieldServiceGroupLabelTest, SeparatorsDiffer) { EXPECT_NE(Label::kNumberSeparator, Label::kNameSeparator); }

TEST(FieldServiceGroupLabelTest, NoIdsGiveTheNoneText) {
    // With no groups at all, an empty id list would also count as listing every group, so the none
    // text has to take precedence.
    Groups none;
    EXPECT_EQ(Label::Format({}, none.all, none.names), Label::kNoneText);
    Groups some;
    some.Add("1 North");
    EXPECT_EQ(Label::Format({}, some.all, some.names), Label::kNoneText);
}

TEST(FieldServiceGroupLabelTest, EveryGroupListedGivesTheAllTextByMembership) {
    Groups g;
    Guid a = g.Add("1 North"), b = g.Add("2 South"), c = g.Add("3 East");
    // Order, an extra unknown id and a repeated id make no difference. The last two lists hold
    // four ids for three groups, so comparing the sizes would not do.
    const std::vector<std::vector<Guid>> lists = {
        {a, b, c}, {c, a, b}, {a, b, c, Guid::NewGuid()}, {a, a, b, c},
    };
    for (const auto& ids : lists) EXPECT_EQ(Label::Format(ids, g.all, g.names), Label::kAllText);
    EXPECT_NE(Label::Format(std::vector<Guid>{a, b}, g.all, g.names), Label::kAllText);
}

TEST(FieldServiceGroupLabelTest, WithoutGroupsAnIdListNeverGivesTheAllText) {
    Groups none;
    Guid unknown = Guid::NewGuid();
    EXPECT_EQ(Label::Format(std::vector<Guid>{unknown}, none.all, none.names), Label::kPlaceholder);
    // The name comes from the map even though the group is missing from the list, so the label
    // changes from the placeholder to the number 4.
    none.names[unknown] = "4 West";
    EXPECT_EQ(Label::Format(std::vector<Guid>{unknown}, none.all, none.names), Numbers({"4"}));
}

TEST(FieldServiceGroupLabelTest, NumbersOrNames) {
    struct Case {
        const char* what;
        std::vector<Text> names;  // listed groups; one more unlisted group keeps the all text away
        std::string expected;
    };
    // Numbers sort by value, so 12 comes after 3, and "007" shows as 7. The number must start at
    // the first character, which is why a leading space switches the whole label to names.
    // 2147483647 still fits a signed 32-bit integer; one more does not, and the name is then
    // treated as having no number.
    const Case cases[] = {
        {"numbers ascending", {"3 East", "1 North", "12 West"}, Numbers({"1", "3", "12"})},
        {"leading zeros", {"007 Park"}, Numbers({"7"})},
        {"a digit then a letter", {"5b"}, Numbers({"5"})},
        {"equal numbers repeat", {"2 South", "2 Old South"}, Numbers({"2", "2"})},
        {"a name without a number", {"1 North", "Centre"}, Names({"1 North", "Centre"})},
        {"a leading space", {" 1 North", "2 South"}, Names({" 1 North", "2 South"})},
        {"an empty name", {"2 South", ""}, Names({"2 South", ""})},
        {"too long for 32 bits", {"1 North", "2147483648 Far"}, Names({"1 North", "2147483648 Far"})},
        {"the largest 32-bit number", {"2147483647 Far"}, Numbers({"2147483647"})},
    };
    for (const Case& c : cases) {
        Groups g;
        std::vector<Guid> ids;
        for (const Text& n : c.names) ids.push_back(g.Add(n));
        g.Add("99 Other");
        EXPECT_EQ(Label::Format(ids, g.all, g.names), c.expected) << c.what;
    }
}

TEST(FieldServiceGroupLabelTest, AnUnknownIdTakesThePlaceholderAsAName) {
    Groups g;
    Guid a = g.Add("1 North");
    g.Add("2 South");
    // The placeholder has no leading number, so the known group also appears by its full name, not
    // as "1".
    EXPECT_EQ(Label::Format(std::vector<Guid>{a, Guid::NewGuid()}, g.all, g.names),
              Names({"1 North", std::string(Label::kPlaceholder)}));
}

}  // namespace
}  // namespace tavrel::core::scheduling

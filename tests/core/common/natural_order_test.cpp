/*
 * Checks the ordering that puts "Group 2" before "Group 10". Pairs of texts are compared in both
 * directions, then a list of entities is sorted by the same idea, with an unnamed one among them.
 */
#include "core/common/natural_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entities/people.h"

namespace tavrel {
namespace {

TEST(NaturalOrder, NumbersCompareByValueAndTheTextBetweenByTheCulture) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Group 2", "Group 10", -1},
        {"Group 10", "Group 9", 1},
        {"2", "10", -1},
        {"Group 02", "Group 2", -1},   // equal in value: the plain order decides, never 0 for two names
        {"Group 2", "Group 2", 0},
        {"group 3", "Group 20", -1},   // case aside
        {"Group 2 North", "Group 2 South", -1},
        {"Group 2", "Group 2 North", -1},
        {"North 1", "South 1", -1},
        {"Ärztehaus 2", "Berg 1", -1}, // the culture's letters, not their bytes
        {"Group 18446744073709551616", "Group 18446744073709551617", -1},  // beyond any integer type
        {"1 Nord", "Nord", -1},
        {"", "Group 1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int forth = NaturalCompare(c.a, c.b);
        const int back = NaturalCompare(c.b, c.a);
        // Just the sign of the result is meaningful, so it is reduced to -1, 0 or 1. The swapped
        // call must give the opposite sign, which sorting relies on.
        EXPECT_EQ((forth > 0) - (forth < 0), c.sign);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(NaturalOrder, TwelveGroupsStandFromOneToTwelve) {
    std::vector<core::entities::ServiceGroup> groups;
    // The numbers start in plain text order, where 10 follows 1, so a sort that compared
    // characters would leave them wrong.
    for (int n : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}) {
        core::entities::ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = "Group " + std::to_string(n);
        groups.push_back(g);
    }
    core::entities::ServiceGroup unnamed;
    unnamed.Id = Guid::NewGuid();
    groups.push_back(unnamed);
    core::entities::SortInNaturalOrder(groups);
    EXPECT_FALSE(groups[0].Name) << "an absent name first";
    // The unnamed group, added last, takes index 0, so group n stands at index n.
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(groups[static_cast<std::size_t>(n)].Name, "Group " + std::to_string(n));
}

}  // namespace
}  // namespace tavrel

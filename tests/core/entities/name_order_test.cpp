/*
 * Checks that SortByName orders people and service groups by language rules instead of byte
 * values, with missing names first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entities/people.h"

namespace tavrel::core::entities {
namespace {

template <class T, class F>
std::vector<std::string> Names(const std::vector<T>& items, F name) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(name(i) ? *name(i) : "<none>");
    return out;
}

// Byte order would put every capital before every small letter and accented letters last.
TEST(NameOrderTest, PeopleAndGroupsSortInCultureOrder) {
    std::vector<Person> people;
    for (const char* n : {"Zoe", "émile", "anna", "Bernd", "Åsa", "bernd"}) {
        Person p;
        p.DisplayName = std::string(n);
        people.push_back(p);
    }
    people.push_back(Person{});
    SortByName(people);
    // Accents and case decide only between otherwise equal letters: Åsa falls between anna and
    // bernd. The small bernd comes first although it was added after Bernd, so the order is not
    // left over from the input.
    EXPECT_EQ(Names(people, [](const Person& p) { return p.DisplayName; }),
              (std::vector<std::string>{"<none>", "anna", "Åsa", "bernd", "Bernd", "émile", "Zoe"}));

    std::vector<ServiceGroup> groups(3);
    groups[0].Name = "Süd";
    groups[1].Name = "nord";
    groups[2].Name = "Mitte";
    SortByName(groups);
    EXPECT_EQ(Names(groups, [](const ServiceGroup& g) { return g.Name; }),
              (std::vector<std::string>{"Mitte", "nord", "Süd"}));
}

}  // namespace
}  // namespace tavrel::core::entities

/*
 * Sorts people and groups in place by name, with absent names first and equal names in their
 * previous order. Both SortByName overloads share SortByText; the natural order has its own
 * comparison.
 */
#include "core/entities/people.h"

#include <algorithm>

#include "core/common/culture.h"
#include "core/common/natural_order.h"

namespace tavrel::core::entities {
namespace {

template <class T, class Name>
void SortByText(std::vector<T>& items, Name name) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        const Text& x = name(a);
        const Text& y = name(b);
        // Two absent names compare false both ways, as a strict weak ordering requires; this check
        // also keeps the dereferences below from reaching an absent value.
        if (!x || !y) return !x && y;
        return CultureLess(*x, *y);
    });
}

}  // namespace

void SortByName(std::vector<Person>& people) {
    SortByText(people, [](const Person& p) -> const Text& { return p.DisplayName; });
}

void SortByName(std::vector<ServiceGroup>& groups) {
    SortByText(groups, [](const ServiceGroup& g) -> const Text& { return g.Name; });
}

void SortInNaturalOrder(std::vector<ServiceGroup>& groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const ServiceGroup& a, const ServiceGroup& b) {
        if (!a.Name || !b.Name) return !a.Name && b.Name;
        return NaturalLess(*a.Name, *b.Name);
    });
}

}  // namespace tavrel::core::entities

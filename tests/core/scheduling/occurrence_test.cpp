/*
 * Pins down when an Occurrence counts as empty and when two are equal. Both go by whether a value
 * is present, not by whether it says anything, so an absent note and an empty one stay different
 * in IsEmpty, in comparison and in a hash set.
 */
#include "core/scheduling/occurrence.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tavrel::core::scheduling {
namespace {

// The arguments are conductor, host, Kingdom Hall, technician, note and combined, in that order.
// An empty Guid or an empty note is still a value that was set, so neither leaves the occurrence
// empty.
TEST(OccurrenceTest, EmptyOnlyWhenNothingIsSet) {
    const Guid someone = Guid::NewGuid();
    struct Case {
        const char* what;
        Occurrence value;
        bool empty;
    };
    const Case cases[] = {
        {"default", Occurrence(), true},
        {"built with nothing", Occurrence(std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, false), true},
        {"empty note", Occurrence(std::nullopt, std::nullopt, false, std::nullopt, "", false), false},
        {"combined alone", Occurrence(std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true), false},
        {"Kingdom Hall alone", Occurrence(std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, false), false},
        {"empty-Guid conductor", Occurrence(Guid::Empty(), std::nullopt, false, std::nullopt, std::nullopt, false), false},
        {"host", Occurrence(std::nullopt, someone, false, std::nullopt, std::nullopt, false), false},
        {"technician", Occurrence(std::nullopt, std::nullopt, false, someone, std::nullopt, false), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.IsEmpty(), c.empty) << c.what;
}

TEST(OccurrenceTest, EqualityComparesNotesExactly) {
    const Guid id = Guid::NewGuid();
    Occurrence a(id, std::nullopt, false, std::nullopt, "Bring maps", false);
    Occurrence b = a;
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or an unordered set would keep both.
    EXPECT_EQ(std::hash<Occurrence>()(a), std::hash<Occurrence>()(b));
    b.Note = "bring maps";
    EXPECT_NE(a, b);
    Occurrence absent(id, std::nullopt, false, std::nullopt, std::nullopt, false);
    Occurrence empty(id, std::nullopt, false, std::nullopt, "", false);
    EXPECT_NE(absent, empty);
    // The second absent is a duplicate and is dropped; the empty note stays, which makes 2.
    std::unordered_set<Occurrence> set{absent, empty, absent};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace tavrel::core::scheduling

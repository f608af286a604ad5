/*
 * Checks the text forms used in composite keys and in displayed dates. JoinKey writes typed values
 * and puts bars between them, SplitKey cuts such a text into pieces again, and FormatDate applies
 * a pattern in a named culture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/date_format.h"
#include "core/common/key_text.h"
#include "core/common/text_forms.h"

namespace tavrel {
namespace {

TEST(KeyTextTest, JoinsStoredFormsInOrder) {
    // The braces and capitals accepted by Parse vanish in the key, so equal ids give equal keys.
    Guid g = Guid::Parse("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    EXPECT_EQ(JoinKey(g, Date(2026, 3, 7), TimeOfDay(7, 5), 3, "x"),
              "0f8fad5b-d9cb-469f-a165-70867728950e|2026-03-07|07:05:00.0000000|3|x");
    EXPECT_EQ(JoinKey(Date(2026, 3, 7)), "2026-03-07");
}

TEST(KeyTextTest, SplitKeepsEmptyPiecesAndCanStopEarly) {
    using V = std::vector<std::string_view>;
    // The last permitted piece takes the rest, bars included: with a limit of 2, "p|menu|sub|key"
    // gives "p" and "menu|sub|key". The pieces are views, so the key must outlive them.
    struct Case {
        std::string key;
        std::size_t maxParts;
        V expected;
    };
    const Case cases[] = {
        {"2026-03-07|09:00:00", SIZE_MAX, V{"2026-03-07", "09:00:00"}},
        {"no-bar", SIZE_MAX, V{"no-bar"}},
        {"", SIZE_MAX, V{""}},
        {"a||b|", SIZE_MAX, V{"a", "", "b", ""}},
        {"p|menu|sub|key", 2, V{"p", "menu|sub|key"}},
        {"p", 2, V{"p"}},
        {"a|b", 1, V{"a|b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitKey(c.key, c.maxParts), c.expected) << c.key;
}

TEST(DateFormatTest, TheInvariantCultureWritesTheSameTextEverywhere) {
    EXPECT_EQ(FormatDate(Date(2026, 3, 3), kDateLabelPattern, kInvariantLocale), "3 Mar 2026");
    EXPECT_EQ(FormatDate(Date(2026, 12, 31), kDateLabelPattern, kInvariantLocale), "31 Dec 2026");
    // The calendar is Gregorian back to the first date, which is a Monday.
    EXPECT_EQ(FormatDate(Date(1, 1, 1), "EEEE yyyy-MM-dd", kInvariantLocale), "Monday 0001-01-01");
    // This day falls in the gap left by the historical change from the Julian calendar; a calendar
    // with that switch would not give it back unchanged.
    EXPECT_EQ(FormatDate(Date(1582, 10, 5), "yyyy-MM-dd", kInvariantLocale), "1582-10-05");
}

TEST(DateFormatTest, ACultureBringsItsOwnNames) {
    EXPECT_EQ(FormatDate(Date(2026, 3, 3), "d MMMM yyyy", "fr_FR"), "3 mars 2026");
}

}  // namespace
}  // namespace tavrel

/*
 * Checks two searches on UTF-16 text: one for a part anywhere, ignoring case but not accents, and
 * one for a prefix that counts both case and position.
 */
#include "core/common/culture_search.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(CultureSearchTest, ContainsIgnoringCaseButNotAccents) {
    EXPECT_TRUE(CultureContainsIgnoreCase(u"7. GYÜLEKEZETI BIBLIATANULMÁNYOZÁS", u"gyülekezeti bibliatanulmányozás"));
    EXPECT_TRUE(CultureContainsIgnoreCase(u"Gyüle\u00ADkezeti", u"gyülekezeti"));  // a soft hyphen is ignored
    EXPECT_FALSE(CultureContainsIgnoreCase(u"Gyulekezeti", u"gyülekezeti"));
    // An empty part is found in any text; an empty text contains no letter.
    EXPECT_TRUE(CultureContainsIgnoreCase(u"abc", u""));
    EXPECT_FALSE(CultureContainsIgnoreCase(u"", u"a"));
}

TEST(CultureSearchTest, StartsWithCountsCase) {
    EXPECT_TRUE(CultureStartsWith(u"életünk keresztényként", u"életünk"));
    EXPECT_FALSE(CultureStartsWith(u"Életünk keresztényként", u"életünk"));
    EXPECT_FALSE(CultureStartsWith(u"az életünk", u"életünk"));
}

}  // namespace
}  // namespace tavrel

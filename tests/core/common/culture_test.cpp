/*
 * Checks comparisons and searches that follow the ICU default locale, and case mappings that do
 * not depend on a culture. The comparisons ignore case but tell accents apart. The last two tests
 * switch the default locale of the process and put the saved one back, as later tests rely on it.
 */
#include "core/common/culture.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace tavrel {
namespace {

TEST(CultureTest, EqualsIgnoreCaseIgnoresCaseButNotAccents) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[]{
        {"Public Witnessing", "public witnessing", true},
        {"ÄRGER", "ärger", true},
        {"resume", "résumé", false},
        {"Attendant", "Attendants", false},
        {"", "", true},
        {"a", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CultureEqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Without regard to case, adams comes before Baker; by character codes the capital B would come
// first.
TEST(CultureTest, CompareIgnoreCaseOrdersAndTiesIgnoringCase) {
    EXPECT_EQ(CultureCompareIgnoreCase("smith", "SMITH"), 0);
    EXPECT_LT(CultureCompareIgnoreCase("adams", "Baker"), 0);
    EXPECT_GT(CultureCompareIgnoreCase("Baker", "adams"), 0);
    EXPECT_LT(CultureCompareIgnoreCase("", "a"), 0);
    // Accents break the tie; which of the two comes first is left open.
    EXPECT_NE(CultureCompareIgnoreCase("resume", "résumé"), 0);
}

TEST(CultureTest, ContainsIgnoreCaseFindsAPartInAnyCaseButNotWithOtherAccents) {
    struct Case {
        const char* text;
        const char* part;
        bool contains;
    };
    const Case cases[]{
        {"13. Gyülekezeti bibliatanulmányozás (30 perc)", "GYÜLEKEZETI BIBLIATANULMÁNYOZÁS", true},
        {"Bible Study", "study", true},
        {"Gyulekezeti", "Gyülekezeti", false},
        {"Reading", "", true},
        {"", "Reading", false},
        {"Read", "Reading", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CultureContainsIgnoreCase(c.text, c.part), c.contains) << c.text << " / " << c.part;
}

TEST(CultureTest, ToLowerInvariantLowersEveryCodePointOnItsOwn) {
    EXPECT_EQ(ToLowerInvariant("BIBLIAOLVASÁS | Spiritual GEMS"), "bibliaolvasás | spiritual gems");
    EXPECT_EQ(ToLowerInvariant("İ"), "i");  // one code point for one, never a combining mark added
    EXPECT_EQ(ToLowerInvariant(""), "");
}

// Full case mapping would turn ß into SS and lengthen the text; mapping one code point to one
// cannot.
TEST(CultureTest, ToUpperInvariantRaisesEveryCodePointOnItsOwn) {
    EXPECT_EQ(ToUpperInvariant("Körzeti kongresszus"), "KÖRZETI KONGRESSZUS");
    EXPECT_EQ(ToUpperInvariant("Straße"), "STRAßE");  // no single upper-case letter: it stays
    EXPECT_EQ(ToUpperInvariant("i"), "I");            // never the dotted capital of a culture
}

TEST(CultureTest, FollowsTheDefaultLocale) {
    icu::Locale saved = icu::Locale::getDefault();
    // ICU calls do nothing when the status they receive already holds a failure, so it must start
    // as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    // Turkish pairs dotless i with I and dotted i with İ.
    EXPECT_FALSE(CultureEqualsIgnoreCase("ı", "i"));
    EXPECT_TRUE(CultureEqualsIgnoreCase("İ", "i"));
    icu::Locale::setDefault(saved, status);
}

TEST(CultureTest, PosixLocaleStillIgnoresCase) {
    icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // ICU uses this locale when the environment is set to C or POSIX, so a process without
    // language settings can run under it.
    icu::Locale::setDefault(icu::Locale("en", "US", "POSIX"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_TRUE(CultureEqualsIgnoreCase("Attendant", "ATTENDANT"));
    EXPECT_FALSE(CultureEqualsIgnoreCase("resume", "résumé"));
    icu::Locale::setDefault(saved, status);
}

}  // namespace
}  // namespace tavrel

#include "core/people/name_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/people/person_row.h"

namespace tavrel::core::people {
namespace {

// "José" with its é as one character and as e and a combining acute accent.
const std::string kComposed = "Jos\u00E9";
const std::string kDecomposed = "Jose\u0301";

TEST(SearchKey, MatchesCanonicallyEqualTextsIgnoringCaseWhileAccentsCount) {
    struct Case {
        std::string text, part;
        bool holds;
    } cases[] = {
        {kDecomposed + " Ruiz", "jos\u00E9", true},
        {kComposed + " Ruiz", "JOSE\u0301", true},
        {"JOSE\u0301", kComposed, true},
        {"\u212Bngstr\u00F6m", "\u00E5ng", true},  // the angstrom sign is an A with a ring
        {"Stra\u00DFe 4", "STRASSE", true},
        {"\u0141ukasiewicz", "\u0142UKAS", true},
        {kComposed, "jose", false},
        {kDecomposed, "jose ", false},
        {"Jose", "jos\u00E9", false},
        {"Lukas", "\u0142", false},
        {"Ann", "", true},
        {"", "a", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ContainsIgnoringCase(k.text, k.part), k.holds) << k.text << " / " << k.part;
}

TEST(SearchKey, ThePeopleSearchFindsANameWhicheverWayItsAccentIsWritten) {
    const GroupCatalog groups = GroupCatalog::Empty();
    std::vector<PersonRow> rows(3);
    rows[0].Name = kComposed + " Ruiz";
    rows[1].Name = "Ann";
    rows[2].Name = kDecomposed + " Ortega";
    for (const std::string& typed : {kComposed, kDecomposed, std::string("JOS\u00C9")})
        EXPECT_EQ(FilterRows(rows, typed, groups), (std::vector<std::size_t>{0, 2})) << typed;
}

const std::vector<std::string> kNames = {"Anna Berg",   "Anna Bergmann", "Ben Ott",          "Ben Ott",
                                         "Cleo Jordan", kDecomposed,     "Jose Luis Ibarra", "Zo\u00EB Berg"};

// What a fresh search over every name finds.
std::vector<std::size_t> EveryMatch(const std::string& text) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (ContainsIgnoringCase(kNames[i], Trim(text))) found.push_back(i);
    return found;
}

// Typed key by key, erased and retyped: each step finds what a fresh search finds, also where the text grows
// but its key does not hold the previous one ("jose" and then a combining accent makes "josé").
TEST(NameSearch, FindsAsAFreshSearchWhileTheTextGrowsAndShrinks) {
    NameSearch search(kNames);
    ASSERT_EQ(search.Size(), kNames.size());
    const std::string typed[] = {"",      "j",     "jo",   "jos",      "jose", "jose\u0301",
                                 "jose",  "jo",    "jor",  "  Jord  ", "",     "BERG",
                                 "berg ", "bergm", "berg", "zo\u00EB", "zoe",  "e"};
    for (const std::string& text : typed)
        EXPECT_EQ(search.Matching(text), EveryMatch(text)) << "'" << text << "'";
    EXPECT_EQ(search.Matching("jose\u0301").size(), 1u);
    EXPECT_EQ(search.Matching("").size(), kNames.size());
}

TEST(NameSearch, ATextChoosesTheOneNameHoldingItElseTheOneWholeName) {
    struct Case {
        std::string text;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {"Anna Berg", 0},  // also begins "Anna Bergmann"
        {"  anna berg ", 0},
        {"ANNA BERGM", 1},
        {"Anna", std::nullopt},
        {"Ben Ott", std::nullopt},  // two alike
        {"cleo", 4},
        {kComposed, 5},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"zzz", std::nullopt},
        {"berg", std::nullopt},
    };
    NameSearch search(kNames);
    for (const Case& k : cases) EXPECT_EQ(search.ChosenBy(k.text), k.chosen) << "'" << k.text << "'";
    // The answer does not hang on what was searched before.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
        EXPECT_EQ(search.ChosenBy(it->text), it->chosen) << "'" << it->text << "'";
}

}  // namespace
}  // namespace tavrel::core::people

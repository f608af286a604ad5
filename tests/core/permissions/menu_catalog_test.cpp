/*
 * Pins down the fixed menu catalogue: its order, its sections, which texts must differ, and which
 * must agree with other parts of the program. IsControlled is then tried with exact and nearly
 * matching keys, since it decides which keys a non-administrator can be granted. The last test
 * covers equality, hashing and the text form of a single entry. Other permission tests refer to
 * entries by 1-based position, so moving an entry here changes the meaning of their expected
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/changes/change_keys.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/permissions/menu_catalog.h"

namespace tavrel::core::permissions {
namespace {

// Indexed from 0, while positions in the tests count from 1: position 19 is E()[18].
const auto& E() { return MenuCatalog::Entries(); }

TEST(MenuCatalog, SectionsHoldTheirEntriesTogetherInDisplayOrder) {
    ASSERT_EQ(E().size(), 26u);
    ASSERT_EQ(MenuCatalog::SectionOrder().size(), 5u);
    std::vector<std::size_t> counts;
    std::vector<MenuCatalogEntry> regrouped;
    for (const auto& section : MenuCatalog::SectionOrder()) {
        std::size_t n = 0;
        // The comma puts both steps under the one if, so n counts just the entries of this
        // section.
        for (const auto& e : E())
            if (e.Section == section) regrouped.push_back(e), ++n;
        counts.push_back(n);
    }
    // The counts add up to 26 and fix the ranges: positions 1 to 10, 11 to 22, 23 and 24, then 25
    // and 26 alone.
    EXPECT_EQ(counts, (std::vector<std::size_t>{10, 12, 2, 1, 1}));
    EXPECT_EQ(regrouped, E());  // every section is listed, and grouping changes nothing
}

TEST(MenuCatalog, TextsAreDistinctExceptWhereTheyAreShared) {
    // Sets drop duplicates, so a size equal to the number of texts proves that they are distinct.
    std::set<std::string> keys, titles;
    for (const auto& e : E()) keys.insert(e.Key), titles.insert(e.Title);
    std::set<std::string> sections(MenuCatalog::SectionOrder().begin(), MenuCatalog::SectionOrder().end());
    EXPECT_EQ(keys.size(), 26u);
    EXPECT_EQ(titles.size(), 26u);
    EXPECT_EQ(sections.size(), 5u);

    for (std::size_t i = 0; i < E().size(); ++i) {
        int position = static_cast<int>(i) + 1;
        const auto& e = E()[i];
        // Comparing two booleans checks both directions: position 19 must have a key that is also
        // a title, and no other position may.
        EXPECT_EQ(titles.contains(e.Key), position == 19) << e.Key;
        EXPECT_FALSE(sections.contains(e.Key)) << e.Key;
        EXPECT_EQ(sections.contains(e.Title), position == 23 || position == 26) << e.Title;
    }
    // The loop shows that a text is shared, and these lines show with which one: the entry's own
    // title, the third section and the fifth.
    EXPECT_EQ(E()[18].Key, E()[18].Title);
    EXPECT_EQ(E()[22].Title, MenuCatalog::SectionOrder()[2]);
    EXPECT_EQ(E()[25].Title, MenuCatalog::SectionOrder()[4]);

    // Admin-only keys must not coincide with any catalogue text, or an ordinary grant could be
    // taken for one of them.
    EXPECT_EQ(MenuCatalog::AdminOnlyKeys().size(), 3u);
    for (const auto& k : MenuCatalog::AdminOnlyKeys())
        EXPECT_FALSE(keys.contains(k) || titles.contains(k) || sections.contains(k)) << k;
}

TEST(MenuCatalog, TextsSharedWithOtherParts) {
    // The attendance entry's key is the attendance changes' entity type; the territory section is named like
    // the territory table; the public-witnessing entry is titled like the first field-service duty.
    EXPECT_EQ(E()[5].Key, "MeetingAttendance");
    // A null result would mean that the key no longer names a replicated type, so renaming either
    // side alone fails here.
    EXPECT_NE(changes::FindReplicatedType(E()[5].Key), nullptr);
    EXPECT_NE(changes::FindReplicatedType(MenuCatalog::SectionOrder()[3]), nullptr);
    const auto& duties = entities::StandardDutyCatalog::Items();
    EXPECT_EQ(duties[22].Section, entities::DutySection::FieldService);
    EXPECT_EQ(E()[21].Title, duties[22].Name);
}

struct ControlCase {
    const char* what;
    // Optional, so that a missing key and an empty one can be tried as separate cases.
    std::optional<std::string> key;
    bool controlled;
};

class IsControlledCases : public ::testing::TestWithParam<ControlCase> {};

TEST_P(IsControlledCases, ExactKeysOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(MenuCatalog::IsControlled(c.key), c.controlled) << c.what;
}

// Nothing is trimmed or folded: one blank or one changed letter makes a key uncontrolled. A title
// does not stand in for its key either; "People" is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, IsControlledCases,
    ::testing::Values(ControlCase{"first key", "MeetingOverview", true},
                      ControlCase{"the duties key", "Duties", true},
                      ControlCase{"last key", "MobileAppUsers", true},
                      ControlCase{"other letter case", "duties", false},
                      ControlCase{"leading blank", " Duties", false},
                      ControlCase{"trailing blank", "Duties ", false},
                      ControlCase{"a title that is not a key", "People", false},
                      ControlCase{"admin-only key", "Permissions", false},
                      ControlCase{"empty key", "", false},
                      ControlCase{"no key", std::nullopt, false}));

TEST(MenuCatalog, EveryEntryKeyIsControlledAndNoAdminOnlyKeyIs) {
    for (const auto& e : E()) EXPECT_TRUE(MenuCatalog::IsControlled(e.Key)) << e.Key;
    for (const auto& k : MenuCatalog::AdminOnlyKeys()) EXPECT_FALSE(MenuCatalog::IsControlled(k)) << k;
    // An entry without a grant is therefore closed rather than viewable.
    EXPECT_EQ(MenuCatalog::DefaultLevel, entities::MenuAccessLevel::None);
}

// Each unequal pair differs in the case of one letter in one field, so a comparison that skipped a
// field or ignored case would fail. Equal entries must hash alike for use in hashed containers.
// Unequal hashes are not demanded, since collisions are allowed.
TEST(MenuCatalogEntry, EqualByAllThreeTextsExactly) {
    MenuCatalogEntry a{"K", "Title", "S"};
    MenuCatalogEntry b{"K", "Title", "S"};
    std::hash<MenuCatalogEntry> h;
    EXPECT_EQ(a, b);
    EXPECT_EQ(h(a), h(b));
    EXPECT_NE(a, (MenuCatalogEntry{"k", "Title", "S"}));
    EXPECT_NE(a, (MenuCatalogEntry{"K", "title", "S"}));
    EXPECT_NE(a, (MenuCatalogEntry{"K", "Title", "s"}));
    EXPECT_EQ(a.ToString(), "MenuCatalogEntry { Key = K, Title = Title, Section = S }");
}

}  // namespace
}  // namespace tavrel::core::permissions

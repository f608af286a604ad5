/*
 * Pins the standard duty catalogue: the order and size of its sections, the names that occur
 * twice, the equality and text of a duty, and the category of a section. Several tests address
 * duties by their 0-based position, so inserting or moving a duty shifts them all.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_set>

#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::entities {
namespace {

using Catalog = StandardDutyCatalog;

TEST(StandardDutyCatalogTest, SectionsAscendWithTheirSizes) {
    const auto& items = Catalog::Items();
    ASSERT_EQ(items.size(), 39u);
    std::map<int, int> sizes;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ++sizes[static_cast<int>(items[i].Section)];
        if (i > 0) {
            EXPECT_LE(items[i - 1].Section, items[i].Section) << i;
        }
    }
    // The sizes add up to the 39 duties and give each section's first position: section 3 starts
    // at 6 + 7 + 3 = 16 and section 4 at 22.
    EXPECT_EQ(sizes, (std::map<int, int>{{0, 6}, {1, 7}, {2, 3}, {3, 6}, {4, 5}, {5, 6}, {6, 6}}));
}

TEST(StandardDutyCatalogTest, OnlyTheTwoSharedNamesRepeatAndEveryPairIsUnique) {
    const auto& items = Catalog::Items();
    std::set<std::string> names;
    std::unordered_set<Catalog::StandardDuty> pairs;
    for (const auto& d : items) {
        names.insert(d.Name);
        // The insert reports false for a duty equal to an earlier one in both section and name, so
        // a name may repeat only in another section.
        EXPECT_TRUE(pairs.insert(d).second) << d.ToString();
    }
    // Two names occur twice, so 39 duties leave 39 - 2 = 37 names.
    EXPECT_EQ(names.size(), 37u);
    // 0-based positions: the midweek chairman is also a weekend duty, the study reader also the weekend reader.
    EXPECT_EQ(items[0].Name, items[18].Name);
    EXPECT_EQ(items[15].Name, items[19].Name);
    EXPECT_EQ(items[0].Section, DutySection::MidweekTreasures);
    EXPECT_EQ(items[18].Section, DutySection::Weekend);
    EXPECT_EQ(items[15].Section, DutySection::MidweekLiving);
}

TEST(StandardDutyCatalogTest, FieldServiceSectionStartsWithTheEligibilityDuties) {
    const auto& items = Catalog::Items();
    // Position 22 is the first after the 6 + 7 + 3 + 6 duties of the sections before it.
    EXPECT_EQ(items[22], (Catalog::StandardDuty{DutySection::FieldService, "Public Witnessing"}));
    EXPECT_EQ(items[23].Name, standard_duty_names::kFieldServiceConductor);
    EXPECT_EQ(items[24].Name, standard_duty_names::kTechnician);
}

TEST(StandardDutyCatalogTest, EqualityIsExactOnBothValues) {
    // Neither letter case nor a trailing space is forgiven, and the same name in another section
    // is another duty.
    Catalog::StandardDuty a{DutySection::Weekend, "Chairman"};
    EXPECT_EQ(a, (Catalog::StandardDuty{DutySection::Weekend, "Chairman"}));
    EXPECT_NE(a, (Catalog::StandardDuty{DutySection::Weekend, "chairman"}));
    EXPECT_NE(a, (Catalog::StandardDuty{DutySection::Weekend, "Chairman "}));
    EXPECT_NE(a, (Catalog::StandardDuty{DutySection::MidweekTreasures, "Chairman"}));
    EXPECT_EQ(a.ToString(), "StandardDuty { Section = Weekend, Name = Chairman }");
    // A section without a name is written as its number.
    EXPECT_EQ((Catalog::StandardDuty{static_cast<DutySection>(9), "X"}).ToString(), "StandardDuty { Section = 9, Name = X }");
}

TEST(StandardDutyCatalogTest, CategoryForMapsOnlySectionsFourToSix) {
    // Numbers outside the catalogue's sections, here 7, 9 and -1, fall back to the program
    // category and do not throw.
    const std::pair<int, DutyCategory> cases[] = {
        {0, DutyCategory::Program},      {1, DutyCategory::Program},      {2, DutyCategory::Program},
        {3, DutyCategory::Program},      {4, DutyCategory::FieldService}, {5, DutyCategory::MeetingTasks},
        {6, DutyCategory::Cleaning},     {7, DutyCategory::Program},      {9, DutyCategory::Program},
        {-1, DutyCategory::Program},
    };
    for (auto [section, category] : cases)
        EXPECT_EQ(Catalog::CategoryFor(static_cast<DutySection>(section)), category) << section;
}

}  // namespace
}  // namespace tavrel::core::entities

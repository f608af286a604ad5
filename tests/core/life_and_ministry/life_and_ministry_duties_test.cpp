/*
 * Checks which duty name and which history label a meeting part or a role slot resolves to.
 * Expected names are read from the standard duty catalogue by position, so nothing here repeats
 * its wording, but the numbers depend on its order. The first table runs each part through
 * DutyNameForPart and HistoryLabel, for the assignee and for the assistant. The later tests cover
 * the study check, which decides the assistant's duty there, and the duties of role slots.
 */
#include "core/life_and_ministry/life_and_ministry_duties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::life_and_ministry {
namespace {

using entities::LifeAndMinistryPart;
using entities::MeetingSection;
using D = LifeAndMinistryDuties;

std::string Name(std::size_t position) { return entities::StandardDutyCatalog::Items()[position].Name; }

TEST(LifeAndMinistryDutiesTest, PartsGetTheirCatalogueDutiesAndLabels) {
    struct Case {
        std::string name;
        MeetingSection section;
        // Text is optional: nullopt is an absent value and "" a present but empty one, and the
        // tables use both.
        Text type, title;
        std::string assignee, assistant, assigneeLabel, assistantLabel;
    };
    // Outside the study the assistant's duty is Name(11), yet the label is built from another duty
    // plus a suffix. That base is Name(6) even for readings and living parts; the ministry lecture
    // and the other first-section part expect Name(12).
    const std::string assistantOfMinistry = Name(6) + " (Assistant)";
    // Being the study overrides the section for the assistant: a closing part typed as the study
    // keeps its type as the assignee's duty but gets Name(15) for the assistant. With both
    // first-section keywords present the reading wins, Name(5) over Name(2). Opening, closing and
    // unknown sections pass the type through, and an absent type becomes "".
    const std::vector<Case> cases{
        {"study marker in other case", MeetingSection::Living, "", "13. GYÜLEKEZETI bibliatanulmányozás", Name(14),
         Name(15), Name(14), Name(15)},
        {"study part type in a ministry part", MeetingSection::Ministry, std::string(D::kStudyPartType), "Beszéd",
         Name(12), Name(15), Name(12), Name(15)},
        {"ministry part without a keyword", MeetingSection::Ministry, "", "Beszélgetés kezdeményezése", Name(6),
         Name(11), Name(6), assistantOfMinistry},
        {"ministry lecture", MeetingSection::Ministry, "Előadás", "", Name(12), Name(11), Name(12),
         Name(12) + " (Assistant)"},
        {"both first-section keywords", MeetingSection::Treasures, "", "Bibliaolvasás, lelki kincsek", Name(5),
         Name(11), Name(5), assistantOfMinistry},
        {"second keyword in the type, upper case", MeetingSection::Treasures, "LELKI KINCSEK", std::nullopt, Name(2),
         Name(11), Name(2), assistantOfMinistry},
        {"other first-section part", MeetingSection::Treasures, "", "Beszéd", Name(4), Name(11), Name(4),
         Name(12) + " (Assistant)"},
        {"living part", MeetingSection::Living, "", "Helyi igények", Name(13), Name(11), Name(13),
         assistantOfMinistry},
        {"opening passes its type through", MeetingSection::Opening, "Ének", "Song 12", "Ének", Name(11), "Ének",
         assistantOfMinistry},
        {"closing without a type", MeetingSection::Closing, std::nullopt, "", "", Name(11), "",
         assistantOfMinistry},
        {"closing marked as the study", MeetingSection::Closing, "gyülekezeti bibliatanulmányozás", "x",
         "gyülekezeti bibliatanulmányozás", Name(15), "gyülekezeti bibliatanulmányozás", Name(15)},
        {"unknown section", static_cast<MeetingSection>(8), "Other", "", "Other", Name(11), "Other",
         assistantOfMinistry},
    };
    for (const Case& c : cases) {
        LifeAndMinistryPart part;
        part.Section = c.section;
        part.PartType = c.type;
        part.Title = c.title;
        // The flag picks whose duty is asked for: false the assignee's, true the assistant's.
        EXPECT_EQ(D::DutyNameForPart(part, false), c.assignee) << c.name;
        EXPECT_EQ(D::DutyNameForPart(part, true), c.assistant) << c.name;
        EXPECT_EQ(D::HistoryLabel(part, false), c.assigneeLabel) << c.name;
        EXPECT_EQ(D::HistoryLabel(part, true), c.assistantLabel) << c.name;
    }
}

TEST(LifeAndMinistryDutiesTest, TheStudyIsRecognisedByItsTitleOrItsType) {
    struct Case {
        Text type, title;
        bool study;
    };
    // A title needs the full two-word phrase, while a type also matches on the second word alone.
    // Case is ignored for accented letters too, but the accents themselves count.
    for (const Case& c : std::vector<Case>{{std::nullopt, "Gyülekezeti Bibliatanulmányozás (30 perc)", true},
                                           {"GYÜLEKEZETI BIBLIATANULMÁNYOZÁS", "", true},
                                           {"bibliatanulmányozás", std::nullopt, true},
                                           {std::nullopt, "Bibliatanulmányozás", false},
                                           {std::nullopt, std::nullopt, false},
                                           {"Gyulekezeti bibliatanulmanyozas", "", false}}) {
        LifeAndMinistryPart part;
        part.PartType = c.type;
        part.Title = c.title;
        EXPECT_EQ(D::IsCbs(part), c.study) << c.type.value_or("<none>") << " / " << c.title.value_or("<none>");
    }
}

TEST(LifeAndMinistryDutiesTest, RolesGetTheChairmanOrThePrayerDuty) {
    EXPECT_EQ(D::DutyNameForRole(LamSlotKind::Chairman), Name(0));
    EXPECT_EQ(D::DutyNameForRole(LamSlotKind::OpeningPrayer), Name(1));
    EXPECT_EQ(D::DutyNameForRole(LamSlotKind::ClosingPrayer), Name(1));
    // A value outside the named slots falls back to the chairman's duty instead of failing.
    EXPECT_EQ(D::DutyNameForRole(static_cast<LamSlotKind>(7)), Name(0));
}

}  // namespace
}  // namespace tavrel::core::life_and_ministry

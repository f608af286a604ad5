/*
 * Checks how public talk meetings are shown on the three printouts, how talk numbers are listed,
 * and what new entities start with. A directory is built from outlines, speakers and
 * ridedorudures, and Show resolves the ids of a meeting against it to give talk, speaker and
 * ridedorudure. Overrides and a special label take the place of linked data, and the printout kind
 * decides how much of the rest appears.
 */
#include "core/entities/public_talks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::core::entities {
namespace {

TEST(TalkNumbersTest, DistinctAscendingJoinedByTheListSeparator) {
    // Sorted as numbers, so 100 comes last, where sorting as text would put it before 12. The
    // repeated 12 appears once.
    EXPECT_EQ(FormatTalkNumbers({12, 3, 100, 12, 45}), "3,12,45,100");
    EXPECT_EQ(FormatTalkNumbers({7}), "7");
    EXPECT_EQ(FormatTalkNumbers({}), "");
}

// Holds one outline and two speakers: visitor is linked to a ridedorudure, local is not, which
// covers both outcomes for that column.
class TalkDisplayTest : public ::testing::Test {
protected:
    TalkDisplayTest() {
        outline.Id = Guid::Parse("10000000-0000-0000-0000-000000000001");
        outline.Number = 42;
        outline.Title = std::string("Hope for the Future");
        north.Id = Guid::Parse("20000000-0000-0000-0000-000000000001");
        north.Name = std::string("North");
        visitor.Id = Guid::Parse("30000000-0000-0000-0000-000000000001");
        visitor.Name = std::string("John Smith");
        visitor.RidedorudureId = north.Id;
        local.Id = Guid::Parse("30000000-0000-0000-0000-000000000002");
        local.Name = std::string("Peter Local");
    }

    // Links a meeting to the given speaker and the shared outline by id; the names are left for
    // the directory to find.
    PublicTalkMeeting Meeting(const Speaker& speaker) const {
        PublicTalkMeeting m;
        m.Date = Date(2026, 5, 10);
        m.SpeakerId = speaker.Id;
        m.OutlineId = outline.Id;
        return m;
    }

    PublicTalkOutline outline;
    ExternalRidedorudure north;
    Speaker visitor;
    Speaker local;
    std::vector<PublicTalkOutline> outlines() const { return {outline}; }
};

TEST_F(TalkDisplayTest, PrintoutsShowLinksOverridesAndSpecialLabels) {
    PublicTalkDirectory directory(std::vector{outline}, std::vector{visitor, local}, std::vector{north});
    // An id that no entry of the directory carries, as when a record has been removed but meetings
    // still point to it.
    const Guid deleted = Guid::Parse("99999999-0000-0000-0000-000000000009");

    PublicTalkMeeting linked = Meeting(visitor);
    // The variants are copies of linked with a few members changed, so a differing result comes
    // from those members.
    PublicTalkMeeting overridden = linked;
    overridden.SpeakerNameOverride = std::string("Guest Speaker");
    overridden.OutlineTitleOverride = std::string("Special Talk");
    PublicTalkMeeting blankOverrides = linked;
    blankOverrides.SpeakerNameOverride = std::string("   ");
    blankOverrides.OutlineTitleOverride = std::string("");
    PublicTalkMeeting noRidedorudure = Meeting(local);
    PublicTalkMeeting dangling = linked;
    dangling.SpeakerId = deleted;
    dangling.OutlineId = deleted;
    PublicTalkMeeting empty;
    PublicTalkMeeting special = linked;
    special.SpecialLabel = std::string("Circuit assembly");
    PublicTalkMeeting blankSpecial = linked;
    blankSpecial.SpecialLabel = std::string(" \t");

    using P = TalkPrintout;
    // The meeting is held by reference, so the variants above must stay alive as long as the
    // cases.
    struct Case {
        const char* name;
        const PublicTalkMeeting& meeting;
        P printout;
        TalkDisplay expected;
    };
    // The schedule puts the number before the title and the other two show the title alone. A
    // speaker override leaves the ridedorudure empty, since the linked one belongs to another
    // speaker. A special label replaces the talk; the schedule and overview then drop the speaker,
    // while the programme keeps it. Blank overrides and labels count as unset, and unknown ids
    // give empty texts.
    const std::vector<Case> cases{
        {"linked, schedule", linked, P::Schedule, {"42 - Hope for the Future", "John Smith", "North"}},
        {"linked, overview", linked, P::WeeklyOverview, {"Hope for the Future", "John Smith", "North"}},
        {"linked, programme", linked, P::WeeklyProgramme, {"Hope for the Future", "John Smith", "North"}},
        {"overrides win", overridden, P::Schedule, {"Special Talk", "Guest Speaker", ""}},
        {"blank overrides", blankOverrides, P::Schedule, {"42 - Hope for the Future", "John Smith", "North"}},
        {"speaker without ridedorudure",
         noRidedorudure,
         P::WeeklyOverview,
         {"Hope for the Future", "Peter Local", ""}},
        {"ids naming nothing", dangling, P::Schedule, {"", "", ""}},
        {"nothing linked", empty, P::Schedule, {"", "", ""}},
        {"special, schedule", special, P::Schedule, {"Circuit assembly", "", ""}},
        {"special, overview", special, P::WeeklyOverview, {"Circuit assembly", "", ""}},
        {"special, programme", special, P::WeeklyProgramme, {"Circuit assembly", "John Smith", "North"}},
        {"blank special", blankSpecial, P::WeeklyOverview, {"Hope for the Future", "John Smith", "North"}},
    };
    for (const auto& c : cases) {
        TalkDisplay actual = directory.Show(c.meeting, c.printout);
        // Compared column by column, so a failure shows which part is wrong and in which case.
        EXPECT_EQ(actual.Talk, c.expected.Talk) << c.name;
        EXPECT_EQ(actual.Speaker, c.expected.Speaker) << c.name;
        EXPECT_EQ(actual.Ridedorudure, c.expected.Ridedorudure) << c.name;
    }
}

TEST(PublicTalksTest, NewEntitiesAreActiveAndMeetingKeyIsItsDate) {
    EXPECT_TRUE(PublicTalkOutline().IsActive);
    EXPECT_TRUE(ExternalRidedorudure().IsActive);
    EXPECT_TRUE(Speaker().IsActive);
    PublicTalkMeeting meeting;
    EXPECT_EQ(meeting.HostRequestStatus, MealHostRequestStatus::None);
    EXPECT_FALSE(meeting.ReminderSent);
    meeting.Date = Date(2026, 5, 10);
    // The key holds nothing but the date, so two meetings on one day share it.
    EXPECT_EQ(KeyText(meeting), "2026-05-10");
}

}  // namespace
}  // namespace tavrel::core::entities

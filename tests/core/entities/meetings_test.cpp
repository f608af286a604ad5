/*
 * Checks the key texts of the meeting entities and the values their constructors set. A key is
 * built from the identifying members in their stored text form, joined by a bar where there are
 * several. The members are set first and the result is compared with a literal, so the tests also
 * fix how dates, ids, enum codes and numbers are written.
 */
#include "core/entities/meetings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::core::entities {
namespace {

// Given in upper case, and the next one in braces, to show that keys use the plain lower-case form
// however the id was entered.
const Guid kDuty = Guid::Parse("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
const Guid kGroup = Guid::Parse("{11111111-2222-3333-4444-555555555555}");

TEST(MeetingKeyTextTest, CompositeKeysJoinStoredTextsWithTheBar) {
    MeetingTaskAssignment task;
    task.Date = Date(2026, 3, 4);
    task.DutyTypeId = kDuty;
    task.Position = 2;
    CleaningAssignment cleaning;
    // A year below 1000 is padded to four digits in the key, here 0987.
    cleaning.WeekStart = Date(987, 11, 2);
    cleaning.DutyTypeId = kDuty;
    cleaning.ServiceGroupId = kGroup;
    MeetingTaskAssignment negative = task;
    // The position is written as a signed number, so -1 gives a key ending in "|-1".
    negative.Position = -1;

    const std::vector<std::pair<std::string, std::string>> cases{
        {KeyText(task), "2026-03-04|0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0|2"},
        {KeyText(negative), "2026-03-04|0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0|-1"},
        {KeyText(cleaning),
         "0987-11-02|0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0|11111111-2222-3333-4444-555555555555"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(MeetingKeyTextTest, SingleValueKeys) {
    LifeAndMinistryMeeting meeting;
    meeting.WeekStart = Date(2026, 1, 5);
    MeetingAttendance attendance;
    attendance.Date = Date(2026, 1, 7);
    RidedorudureMeetingSchedule weekend;
    weekend.EventType = EventType::Weekend;
    RidedorudureMeetingSchedule unlisted;
    // The key holds the number of the code, not its name, so a code without a name works too.
    unlisted.EventType = static_cast<EventType>(7);
    LocalNeedsTopic topic;
    topic.Id = kGroup;

    EXPECT_EQ(KeyText(meeting), "2026-01-05");
    EXPECT_EQ(KeyText(attendance), "2026-01-07");
    EXPECT_EQ(KeyText(weekend), "1");
    EXPECT_EQ(KeyText(unlisted), "7");
    EXPECT_EQ(KeyText(topic), "11111111-2222-3333-4444-555555555555");
    // A meeting without a date set still has a key, that of the first day of the calendar.
    EXPECT_EQ(KeyText(LifeAndMinistryMeeting()), "0001-01-01");
}

TEST(MeetingsTest, ConstructorsSetOnlyTheirListedDefaults) {
    LifeAndMinistryPart part;
    // Type and title start as present but empty texts, while the note starts absent. The
    // assertions guard the dereferences that follow.
    ASSERT_TRUE(part.PartType.has_value());
    ASSERT_TRUE(part.Title.has_value());
    EXPECT_EQ(*part.PartType, "");
    EXPECT_EQ(*part.Title, "");
    EXPECT_FALSE(part.AssigneeNote.has_value());
    EXPECT_EQ(part.Section, entities::MeetingSection::Opening);

    LifeAndMinistryMeeting meeting;
    EXPECT_TRUE(meeting.Parts.empty());
    EXPECT_FALSE(meeting.Parts.IsNull());
    EXPECT_FALSE(meeting.IsDraft);

    RidedorudureMeetingSchedule schedule;
    // The one flag here that starts true; a new schedule is in effect until it is switched off.
    EXPECT_TRUE(schedule.IsActive);
    EXPECT_EQ(schedule.EventType, EventType::Midweek);
    EXPECT_EQ(schedule.DayOfWeek, DayOfWeek::Sunday);
    EXPECT_EQ(schedule.HorizonDays, 0);
    EXPECT_FALSE(schedule.StartTime.has_value());
}

}  // namespace
}  // namespace tavrel::core::entities

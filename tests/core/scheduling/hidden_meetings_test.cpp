#include "core/scheduling/hidden_meetings.h"

#include <gtest/gtest.h>

#include "support/repository_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using entities::FieldServiceAssignment;
using entities::FieldServiceMeetingTime;

const TimeOfDay kHalfSix(18, 30);
const TimeOfDay kQuarterPastSeven(19, 15);
const TimeOfDay kHalfNine(9, 30);

FieldServiceMeetingTime Time(DayOfWeek day, TimeOfDay start) {
    FieldServiceMeetingTime t;
    t.Id = Guid::NewGuid();
    t.DayOfWeek = day;
    t.StartTime = start;
    return t;
}

// January 2027: the Wednesdays are the 6th, 13th, 20th and 27th; the Saturdays the 2nd, 9th, 16th ...
class HiddenMeetingsTest : public test::RepositoryFixture {
protected:
    void Store(Date date, TimeOfDay start, bool filled, bool kingdomHallOnly = false) {
        FieldServiceAssignment a;
        a.Date = date;
        a.StartTime = start;
        if (kingdomHallOnly)
            a.HostIsKingdomHall = true;
        else if (filled)
            a.ConductorId = Guid::NewGuid();
        else
            a.Note = "only a note";
        repo.FieldService().SaveFieldServiceAssignment(a, {});
    }
};

TEST_F(HiddenMeetingsTest, CountsTheFilledMeetingsThatTheNewTimesNoLongerShow) {
    // Four filled Wednesdays at 18:30 (one by the Kingdom Hall alone), one with a note only, two filled
    // Saturdays at 09:30, and a filled Wednesday at 19:15 that no meeting time shows now.
    for (int day : {6, 13, 20}) Store(Date(2027, 1, day), kHalfSix, true);
    Store(Date(2027, 1, 27), kHalfSix, true, true);
    Store(Date(2027, 2, 3), kHalfSix, false);
    for (int day : {2, 9}) Store(Date(2027, 1, day), kHalfNine, true);
    Store(Date(2026, 12, 30), kQuarterPastSeven, true);

    const auto wednesday = Time(DayOfWeek::Wednesday, kHalfSix);
    const auto saturday = Time(DayOfWeek::Saturday, kHalfNine);
    auto moved = wednesday;
    moved.StartTime = kQuarterPastSeven;
    auto thursday = wednesday;
    thursday.DayOfWeek = DayOfWeek::Thursday;
    const auto twin = Time(DayOfWeek::Wednesday, kHalfSix);

    struct Case {
        const char* what;
        std::vector<FieldServiceMeetingTime> before, after;
        std::size_t hidden;
    } cases[] = {
        {"nothing changed", {wednesday, saturday}, {wednesday, saturday}, 0},
        {"Wednesday moved to 19:15: the four filled 18:30s go", {wednesday, saturday}, {moved, saturday}, 4},
        {"moved back to 18:30: only the filled 19:15 goes", {moved, saturday}, {wednesday, saturday}, 1},
        {"moved to Thursday", {wednesday, saturday}, {thursday, saturday}, 4},
        {"both removed", {wednesday, saturday}, {}, 6},
        {"a twin at the same slot still shows them", {wednesday, twin, saturday}, {twin, saturday}, 0},
        {"a new time only adds", {saturday}, {saturday, wednesday}, 0},
        {"no times before: nothing was shown", {}, {saturday}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewlyHiddenMeetings(repo.FieldService(), c.before, c.after), c.hidden) << c.what;
    }
}

TEST(HiddenMeetingsText, SaysHowManyAndThatSettingTheTimeBackShowsThemAgain) {
    EXPECT_EQ(HiddenMeetingsText(1),
              "1 filled meeting will no longer be shown: no meeting time names its weekday and start time any "
              "more. Its duties stay stored, and setting the time back shows it again.");
    EXPECT_EQ(HiddenMeetingsText(4),
              "4 filled meetings will no longer be shown: no meeting time names their weekday and start time any "
              "more. Their duties stay stored, and setting the time back shows them again.");
}

}  // namespace
}  // namespace tavrel::core::scheduling

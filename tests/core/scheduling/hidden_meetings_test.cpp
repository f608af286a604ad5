/*
 * Checks NewlyHiddenMeetings, which counts the filled meetings that a change of meeting times
 * takes out of the schedule, and the wording of HiddenMeetingsText. The first test saves
 * assignments through a repository and compares the count with numbers worked out by hand. The
 * second builds the schedule's rows for the times before and after, takes the difference of the
 * two sets of filled slots, and holds both the hand-written number and the function's answer
 * against it. A change to which rows the schedule builds must therefore be matched in the count.
 */
#include "core/scheduling/hidden_meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/scheduling/field_service_schedule.h"
#include "schedule_fixture.h"
#include "support/repository_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using entities::FieldServiceAssignment;
using entities::FieldServiceMeetingTime;

// The names follow the spoken twelve-hour clock and leave out the half of the day: half six is
// 18:30 in the evening, but half nine is 9:30 in the morning.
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
class HiddenMeetingsTest : public tavrel::test::RepositoryFixture {
protected:
    // Saves one assignment with a single kind of content, so that each thing that may or may not
    // fill a meeting is tested apart. The conductor's id is new and belongs to no person saved
    // here, so the count can't rest on finding that person.
    void Store(Date date, TimeOfDay start, bool filled, bool kingdomHallOnly = false) {
        FieldServiceAssignment a;
        a.Date = date;
        a.StartTime = start;
        // The hall is asked first: with both flags true the conductor stays unset, which leaves
        // the hall as the one thing that fills the meeting.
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
    // A note alone fills nothing. Were it counted, the cases that lose the Wednesday 18:30s would
    // give 5 instead of 4.
    Store(Date(2027, 2, 3), kHalfSix, false);
    for (int day : {2, 9}) Store(Date(2027, 1, day), kHalfNine, true);
    // Hidden already when the times before are Wednesday 18:30 and Saturday 09:30, so removing
    // both gives 4 + 2 = 6, not 7.
    Store(Date(2026, 12, 30), kQuarterPastSeven, true);

    const auto wednesday = Time(DayOfWeek::Wednesday, kHalfSix);
    const auto saturday = Time(DayOfWeek::Saturday, kHalfNine);
    // A copy keeps the Id, as an edited meeting time would, while twin below has an Id of its own.
    // Twin alone still shows the 18:30s, so weekday and start decide, not the Id.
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
        EXPECT_EQ(NewlyHiddenMeetings(repo.Schedule(), c.before, c.after), c.hidden) << c.what;
    }
}

// The filled meetings that the schedule's own rows show, for the meeting times in the store's order.
std::set<SlotKey> FilledRows(FieldServiceSchedule& schedule, std::vector<FieldServiceMeetingTime> times) {
    // The rows are built from times ordered by weekday, then start, however a case lists them. The
    // sort works on the function's own copy, so NewlyHiddenMeetings still gets the case's order.
    std::stable_sort(times.begin(), times.end(), [](const auto& a, const auto& b) {
        return std::pair(a.DayOfWeek, a.StartTime) < std::pair(b.DayOfWeek, b.StartTime);
    });
    // Replaces the times but keeps the loaded assignments, so one schedule can serve the state
    // before and each case after it.
    schedule.SetTimes(std::move(times));
    std::set<SlotKey> filled;
    for (const ScheduleRow& row : schedule.BuildRows()) {
        // A visit's notice stands for no meeting and must not be matched to an assignment of its
        // day.
        if (row.IsCoVisitNotice) continue;
        auto it = schedule.Assignments().find({row.Date, row.StartTime});
        if (it == schedule.Assignments().end()) continue;
        const Occurrence& o = it->second;
        // A note or the combined mark alone doesn't make a slot filled.
        if (o.ConductorId || o.HostId || o.HostIsKingdomHall || o.TechnicianId) filled.insert(it->first);
    }
    return filled;
}

// A combined meeting shows alone on its day and a visit's days show its notice: the count is what the rows
// stop showing, not every filled meeting of a time that goes.
TEST(HiddenMeetingsRows, CountsWhatTheSchedulesRowsStopShowing) {
    // kSeven and kHalfSeven are evening times, the other three morning times.
    const TimeOfDay kTen(10, 0), kNine(9, 0), kEight(8, 0), kSeven(19, 0), kHalfSeven(19, 30);
    test::ScheduleWorld world(Date(2027, 1, 1));
    const Guid ann = world.AddPerson("Ann").Id;
    // January 2027's Sundays are the 3rd, 10th, 17th and 24th; its Wednesdays the 6th and 13th.
    for (int day : {3, 10, 17, 24}) world.AddAssignment(Date(2027, 1, day), kHalfSix, ann);
    // Combined with nobody on duty: it hides the 10th's 18:30 and isn't filled itself, so that
    // Sunday adds nothing to the slots shown before.
    world.AddAssignment(Date(2027, 1, 10), kTen, std::nullopt, std::nullopt, false, std::nullopt,
                        std::nullopt, true);
    world.AddAssignment(Date(2027, 1, 17), kTen, ann, std::nullopt, false, std::nullopt, std::nullopt, true);
    // The visit covers the 24th, whose 18:30 gives way to the notice. Shown before are thus the
    // 3rd at 18:30, the 17th at 10:00, and the 6th and 13th at 19:00: the 4 that go when every
    // time is removed.
    world.AddVisit(Date(2027, 1, 19), Date(2027, 1, 24));
    for (int day : {6, 13}) world.AddAssignment(Date(2027, 1, day), kSeven, ann);
    // Combined, with no meeting time at its start yet.
    world.AddAssignment(Date(2027, 1, 6), kEight, std::nullopt, std::nullopt, false, std::nullopt,
                        std::nullopt, true);
    FieldServiceSchedule schedule = world.Load();
    const StoredMeetings stored = ReadStoredMeetings(world.store);

    const auto sunTen = Time(DayOfWeek::Sunday, kTen), sunHalfSix = Time(DayOfWeek::Sunday, kHalfSix);
    const auto wedSeven = Time(DayOfWeek::Wednesday, kSeven);
    auto at = [](FieldServiceMeetingTime t, TimeOfDay start) {
        t.StartTime = start;
        return t;
    };
    const std::vector<FieldServiceMeetingTime> before{sunTen, sunHalfSix, wedSeven};
    struct Case {
        const char* what;
        std::vector<FieldServiceMeetingTime> after;
        std::size_t hidden;
    } cases[] = {
        {"nothing changed", before, 0},
        {"the rows in another order", {wedSeven, sunHalfSix, sunTen}, 0},
        {"18:30 moved: only the 3rd's showed", {sunTen, at(sunHalfSix, kHalfSeven), wedSeven}, 1},
        {"18:30 removed", {sunTen, wedSeven}, 1},
        {"the combined 10:00 removed: the 17th's goes, the 18:30s beside it show", {sunHalfSix, wedSeven}, 1},
        {"the combined 10:00 moved", {at(sunTen, kNine), sunHalfSix, wedSeven}, 1},
        {"a new time at a stored combined meeting hides the day's others",
         {sunTen, sunHalfSix, wedSeven, Time(DayOfWeek::Wednesday, kEight)},
         1},
        {"every time removed", {}, 4},
    };
    const std::set<SlotKey> shownBefore = FilledRows(schedule, before);
    for (const Case& c : cases) {
        const std::set<SlotKey> shownAfter = FilledRows(schedule, c.after);
        std::size_t gone = 0;
        // Slots that come into view are not set off against those that go. Without the combined
        // 10:00, the 18:30s of the 10th and 17th appear, yet gone is 1, for the 17th's 10:00.
        for (const SlotKey& slot : shownBefore) gone += !shownAfter.contains(slot);
        EXPECT_EQ(gone, c.hidden) << c.what << ": the rows";
        // Compared with gone, not with the hand-written number, so a failure here alone means that
        // the function and the rows disagree.
        EXPECT_EQ(NewlyHiddenMeetings(stored, before, c.after), gone) << c.what;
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

/*
 * Stores a week's data in a fixture repository, has WeeklyOverviewPrinter turn it into one HTML
 * string and checks that string for exact fragments, counts and order of appearance. The fixture
 * constructor seeds the duty types and three people; the tests add meetings, tasks, talks or
 * groups on top and then call Build, which passes on the print options and a fixed clock. Several
 * tests change the stored data between two calls of Build, so their steps depend on the order in
 * which they stand.
 */
#include "core/printing/weekly_overview_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/life_and_ministry/life_and_ministry_duties.h"
#include "core/printing/weekly_programme_blocks.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/numbered_ids.h"
#include "support/print_store.h"
#include "support/repository_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using entities::MeetingSection;
using storage::StandardDutyTypeSeeder::DeterministicId;

const Date kMonday(2026, 3, 2);
// Lies outside the printed weeks, so the date expected in the footer cannot come from the week
// itself.
const FixedClock kClock(Date(2026, 2, 14));

// Numbers are kept apart by kind so that no two records share an id: people from 1, talk links
// from 70, groups from 101, meeting times from 201 and parts from 900. A number that was never
// stored, such as 77 or 79, stands for a dangling reference.
Guid Id(int n) { return test::IdN(n); }

using test::Occurrences;

// Number follows the ordinal and the length is fixed, so a part made with ordinal 5 and
// "Following" is expected as "5. Following" with "(5 min.)".
LifeAndMinistryPart Part(int ordinal, MeetingSection section, std::string title, Optional<Guid> assignee,
                         Optional<Guid> assistant = {}) {
    LifeAndMinistryPart p;
    p.Id = Id(900 + ordinal);
    p.WeekStart = kMonday;
    p.Ordinal = ordinal;
    p.Section = section;
    p.Number = ordinal;
    p.Minutes = 5;
    p.Title = std::move(title);
    p.AssigneeId = assignee;
    p.AssistantId = assistant;
    return p;
}

class WeeklyOverview : public test::RepositoryFixture {
protected:
    WeeklyOverview() {
        storage::StandardDutyTypeSeeder::Ensure(repo);
        // The display name differs from last plus first name, so "Smith Ann" in the output shows
        // which fields were used.
        AddPerson(1, "Ann Display", "Smith", "Ann");
        // Has no last name, which forces the fallback to the display name, and mixes tags with an
        // already escaped ampersand to test the escaping.
        AddPerson(2, "Bob <b>&amp;</b>", "", "Bob");
        AddPerson(3, "Cid", "Jones", "Cid");
    }
    void AddPerson(int n, std::string display, std::string last, std::string first) {
        test::SavePrintedPerson(repo, Id(n), std::move(display), std::move(last), std::move(first));
    }
    void AddTask(Date date, std::string_view duty, int position, int person) {
        test::SaveMeetingTask(repo, date, duty, position, Id(person));
    }
    // The two flags after the weeks switch on the field service section and its places; by default
    // both are off and the page is portrait.
    std::string Build(std::vector<Date> weeks, bool field = false, bool places = false,
                      bool landscape = false) {
        return WeeklyOverviewPrinter::BuildHtml(repo, {std::move(weeks), field, places, landscape}, kClock);
    }
};

TEST_F(WeeklyOverview, PrintsTheProgrammeWithFamilyNamesFirstAndEscaped) {
    LifeAndMinistryMeeting m;
    m.WeekStart = kMonday;
    m.ChairmanId = Id(1);
    m.Parts = {Part(1, MeetingSection::Treasures, "Talk", Id(1)),
               Part(2, MeetingSection::Treasures, "Gems", Id(3)),
               Part(3, MeetingSection::Treasures, "Reading", Id(2)),
               Part(4, MeetingSection::Ministry, "Starting", Id(3), Id(2)),
               Part(5, MeetingSection::Ministry, "Following", Id(1)),
               Part(6, MeetingSection::Living,
                    std::string(life_and_ministry::LifeAndMinistryDuties::kStudyMarker), Id(1), Id(3))};
    repo.MidweekMeetings().SaveLifeAndMinistryMeeting(m);
    std::string html = Build({kMonday});
    EXPECT_NE(html.find("Chairman:</td><td>Smith Ann</td>"), std::string::npos);
    // The extra row stands before the last treasures part only.
    EXPECT_EQ(Occurrences(html, "Bible reading in the main hall"), 1);
    EXPECT_LT(html.find("2. Gems"), html.find("Bible reading in the main hall"));
    EXPECT_LT(html.find("Bible reading in the main hall"), html.find("3. Reading"));
    // Without a last name the display name is printed. The stored "&amp;" is plain text to the
    // printer, so its ampersand is escaped again and gives "&amp;amp;".
    EXPECT_NE(html.find("Jones Cid / Bob &lt;b&gt;&amp;amp;&lt;/b&gt;</td>"), std::string::npos)
        << "display name";
    EXPECT_NE(html.find("5. Following</span><span class=\"min\"> (5 min.)</span></td><td>Smith Ann</td>"),
              std::string::npos)
        << "no separator without assistant";
    EXPECT_NE(html.find("Ridedorudure Bible Study"), std::string::npos);
    // The assistant of the study part gets a row of his own as reader, unlike the ministry part
    // above, where the two names share a cell with a slash.
    EXPECT_NE(html.find("<td></td><td>Reader: Jones Cid</td>"), std::string::npos);
    EXPECT_EQ(html.find("<b>&amp;"), std::string::npos);
    EXPECT_NE(html.find("Made on 14.02.2026"), std::string::npos) << "today from the clock";
}

// Without schedules the days are counted from the given start, not from the calendar week: a start
// on Wednesday 4 March puts the midweek duties on 6 March and the weekend duties on 10 March. With
// schedules, Thursday and Saturday give 5 and 7 March.
TEST_F(WeeklyOverview, TakesTheDutiesOfTheScheduledDaysFromTheGivenWeekStart) {
    const auto& duty = PrintedMeetingDuties();
    RidedorudureMeetingSchedule midweek, weekend;
    midweek.EventType = EventType::Midweek;
    midweek.DayOfWeek = DayOfWeek::Thursday;
    weekend.EventType = EventType::Weekend;
    weekend.DayOfWeek = DayOfWeek::Saturday;
    struct Case {
        bool schedules;
        Date week;
        Date midweek, weekend;
    } cases[] = {{false, kMonday, kMonday.AddDays(2), kMonday.AddDays(6)},
                 {false, kMonday.AddDays(2), kMonday.AddDays(4), kMonday.AddDays(8)},  // a Wednesday stays
                 {true, kMonday, kMonday.AddDays(3), kMonday.AddDays(5)}};
    for (const auto& c : cases) {
        // Nothing removes the schedules again, so the cases without them have to come first in the
        // table.
        if (c.schedules) {
            repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(midweek);
            repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(weekend);
        }
        // Position 2 is stored before position 1, so the expected "Jones Cid, Smith Ann" proves
        // sorting by position. The unknown person at position 3 must leave neither a name nor a
        // trailing comma.
        AddTask(c.midweek, duty[0], 2, 1);
        AddTask(c.midweek, duty[0], 1, 3);
        AddTask(c.midweek, duty[0], 3, 77);  // not a person
        AddTask(c.weekend, duty[4], 1, 1);
        std::string html = Build({c.week});
        // Cuts from the heading to the end of the document. If the heading is absent, find returns
        // npos and substr throws, which fails the test.
        auto midweekBlock = html.substr(html.find("Midweek meeting duties"));
        auto weekendBlock = html.substr(html.find("Weekend meeting duties"));
        EXPECT_NE(midweekBlock.find(duty[0] + "</td><td>Jones Cid, Smith Ann</td>"), std::string::npos)
            << c.schedules;
        EXPECT_NE(weekendBlock.find(duty[4] + "</td><td>Smith Ann</td>"), std::string::npos) << c.schedules;
        // The dates of the three cases lie within a few days of each other, so tasks left over
        // from one case could show up in the next. Date, duty type and position together identify
        // the row to delete.
        for (const auto& t :
             repo.MeetingTasks().GetMeetingTaskAssignmentsInRange(Date(2026, 1, 1), Date(2026, 12, 31)))
            repo.MeetingTasks().DeleteMeetingTaskAssignment(t.Date, t.DutyTypeId, t.Position);
    }
}

TEST_F(WeeklyOverview, ShowsTheWeekendTalkAndSpeaker) {
    test::SaveTalkLinks(repo, {Id(70), Id(71), Id(72)}, 5, "Outline", "Other", "Speaker");
    // This speaker points to an id that is not stored, so his name is expected alone, without the
    // brackets that "Speaker (Other)" has.
    Speaker lost;
    lost.Id = Id(73);
    lost.Name = "Lone";
    lost.RidedorudureId = Id(79);
    repo.PublicTalks().SaveSpeaker(lost);
    // The special label beats the title override and also blanks the speaker, although one is set.
    // With neither label nor override, and no outline set, the title cell stays empty.
    struct Case {
        Optional<Guid> speaker;
        std::string special, override_, talk, speakerText;
    } cases[] = {{Id(72), "", "Own title", "Own title", "Speaker (Other)"},
                 {Id(73), "", "", "", "Lone"},
                 {Id(72), "Memorial", "Own title", "Memorial", ""}};
    for (const auto& c : cases) {
        PublicTalkMeeting talk;
        talk.Date = kMonday.AddDays(6);
        talk.SpeakerId = c.speaker;
        talk.SpecialLabel = c.special;
        talk.OutlineTitleOverride = c.override_;
        talk.ChairmanId = Id(3);
        talk.ClosingPrayerId = Id(1);
        // Each case saves under the same date, and the expectations rely on the later save taking
        // the place of the earlier one.
        repo.PublicTalkMeetings().SavePublicTalkMeeting(talk);
        std::string html = Build({kMonday});
        EXPECT_NE(html.find("Talk</td><td colspan=\"3\">" + c.talk + "</td>"), std::string::npos)
            << c.special;
        EXPECT_NE(html.find("Speaker</td><td colspan=\"3\">" + c.speakerText + "</td>"), std::string::npos)
            << html;
        // Chairman and closing prayer are expected in all three cases, so a special label hides
        // the speaker but not these two.
        EXPECT_NE(
            html.find(
                "Chairman</td><td>Jones Cid</td><td class=\"lb\">Closing Prayer</td><td>Smith Ann</td>"),
            std::string::npos);
    }
}

TEST_F(WeeklyOverview, ListsTheGroupsOfEachCleaningDutyTwoToARow) {
    ServiceGroup g;
    g.Id = Id(101);
    g.Name = "North & <East>";
    repo.GroupsAndLinks().SaveServiceGroup(g);
    // The same group is passed twice for one duty and must be printed once.
    std::vector<Guid> twice{Id(101), Id(101)};
    repo.Cleaning().SetCleaningGroups(kMonday, DeterministicId(DutySection::Cleaning, "Restroom Cleaning"),
                                      twice, {}, {});
    std::string html = Build({kMonday});
    EXPECT_NE(html.find("<td><b>Restroom Cleaning</b><br>North &amp; &lt;East&gt;</td>"), std::string::npos);
    // A duty without groups keeps its cell, with nothing after the line break.
    EXPECT_NE(html.find("<td><b>Main Hall Cleaning</b><br></td>"), std::string::npos);

    // Three cleaning duties: two rows, the second with the filler cell; none: the placeholder row.
    for (const auto& d : repo.Duties().GetAllDutyTypes())
        if (d.Section == DutySection::Cleaning && d.Name != "Main Hall Cleaning" &&
            d.Name != "Restroom Cleaning" && d.Name != "Grounds Care")
            repo.Duties().DeleteDutyType(d.Id);
    html = Build({kMonday});
    EXPECT_NE(html.find("Grounds Care</b><br></td><td></td></tr>"), std::string::npos);
    for (const auto& d : repo.Duties().GetAllDutyTypes())
        if (d.Section == DutySection::Cleaning) repo.Duties().DeleteDutyType(d.Id);
    // With the last cleaning duties deleted, the table still gets one row that says so.
    EXPECT_NE(Build({kMonday}).find("<tr><td>No cleaning duties are defined.</td></tr>"), std::string::npos);
}

TEST_F(WeeklyOverview, AddsTheFieldServiceSectionOnlyWhenAsked) {
    FieldServiceMeetingTime first, second;
    first.Id = Id(201);
    first.DayOfWeek = DayOfWeek::Tuesday;
    first.StartTime = TimeOfDay(9, 30);
    first.Location = "Hall <A>";
    second.Id = Id(202);
    second.DayOfWeek = DayOfWeek::Saturday;
    // Same start time as the Tuesday meeting but another place, which shows below that the place
    // is looked up by time and the first match wins.
    second.StartTime = TimeOfDay(9, 30);
    second.Location = "Park";
    repo.FieldService().SaveFieldServiceMeetingTime(first);
    repo.FieldService().SaveFieldServiceMeetingTime(second);
    // The first element names the tuple type and the other braces convert to it, so it must keep
    // its explicit type. The 10:30 row is stored before the 09:30 row to test the sorting by time,
    // and conductor 0 stands for none.
    for (auto [day, hour, conductor] : {std::tuple{5, 10, 3}, {5, 9, 1}, {1, 9, 0}}) {
        FieldServiceAssignment a;
        a.Date = kMonday.AddDays(day);
        a.StartTime = TimeOfDay(hour, 30);
        if (conductor) a.ConductorId = Id(conductor);
        repo.FieldService().SaveFieldServiceAssignment(a);
    }
    std::string without = Build({kMonday});
    EXPECT_EQ(without.find("Meetings for field service"), std::string::npos);
    EXPECT_EQ(Occurrences(without, "<div class=\"page week\">"), 1);

    std::string plain = Build({kMonday}, true, false);
    EXPECT_NE(plain.find("<th>Monday</th><th>Tuesday</th>"), std::string::npos);
    // Day 5 is the Saturday: two assignments share one cell, earliest first, each closed by a line
    // break.
    EXPECT_NE(plain.find("<td>09:30 \u2013 Smith Ann<br>10:30 \u2013 Jones Cid<br></td>"), std::string::npos)
        << plain;
    EXPECT_EQ(plain.find("Park"), std::string::npos);

    std::string placed = Build({kMonday}, true, true);
    EXPECT_NE(placed.find("<td>09:30 (Hall &lt;A&gt;)<br></td>"), std::string::npos)
        << "Tuesday, no conductor";
    // No meeting time is stored for 10:30, so that line has no brackets at all.
    EXPECT_NE(placed.find("<td>09:30 (Hall &lt;A&gt;) \u2013 Smith Ann<br>10:30 \u2013 Jones Cid<br></td>"),
              std::string::npos)
        << "the first meeting time's place, whatever its weekday";
}

TEST_F(WeeklyOverview, ReadsTheFieldServiceAndTheTalkLinksOnlyWhenNeeded) {
    test::SaveTalkLinks(repo, {Id(70), Id(71), Id(72)}, 5, "Outline", "Other", "Speaker");
    PublicTalkMeeting talk = test::SaveLinkedTalk(repo, {Id(70), Id(71), Id(72)}, kMonday.AddDays(6), "Memorial");

    // A dropped table makes a read of it fail, so a build that does not throw proves that the
    // table was not touched. The drops add up from here to the end of the test.
    Exec("DROP TABLE PublicTalkOutline; DROP TABLE Speaker; DROP TABLE ExternalRidedorudure;");
    EXPECT_NO_THROW(Build({kMonday})) << "a special label looks nothing up";
    Exec("DROP TABLE FieldServiceMeetingTime; DROP TABLE FieldServiceAssignment;");
    // Asking for places alone must not read the meeting times, because the section they belong to
    // is off.
    EXPECT_NO_THROW(Build({kMonday}, false, true)) << "without the field service section";
    EXPECT_THROW(Build({kMonday}, true), DatabaseError);
    talk.SpecialLabel = "";
    repo.PublicTalkMeetings().SavePublicTalkMeeting(talk);
    // The field service flag is off again, so this failure comes from the talk links, which are
    // needed once the label is empty.
    EXPECT_THROW(Build({kMonday}), DatabaseError);
}

TEST_F(WeeklyOverview, StacksInPortraitAndLaysWeeksSideBySideInLandscape) {
    // The first week is listed twice on purpose: weeks are printed as given, without sorting or
    // merging, so three pages are expected.
    const std::vector<Date> weeks{kMonday, kMonday.AddDays(7), kMonday};
    std::string portrait = Build(weeks);
    EXPECT_EQ(Occurrences(portrait, "<div class=\"page week\">"), 3);
    EXPECT_NE(portrait.find("A4 portrait"), std::string::npos);

    std::string landscape = Build(weeks, false, false, true);
    EXPECT_TRUE(WeeklyOverviewPrinter::IsLandscape({weeks, false, false, true}));
    EXPECT_NE(landscape.find("repeat(3,"), std::string::npos);
    EXPECT_NE(landscape.find("nth-child(3n)"), std::string::npos);
    EXPECT_NE(landscape.find("A4 landscape"), std::string::npos);
    // Row by row: the three week headings, then the three midweek headings.
    std::size_t a = landscape.find("March 2\u20138"), b = landscape.find("March 9\u201315"),
                c = landscape.find("March 2\u20138", b), d = landscape.find("Chairman:");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    EXPECT_EQ(Occurrences(landscape, "<div class=\"foot\">"), 3);
    // An empty list of weeks is refused, not printed as an empty document.
    EXPECT_THROW(Build({}), ArgumentError);
}

// The end is the start plus six days. Within a month the name stands once, 2 to 8; from 30
// December it reaches 5 January, so both months are named and the dash gets spaces. The year is
// left out even where it changes.
TEST(WeeklyOverviewRange, NamesTheWeekWithoutTheYear) {
    EXPECT_EQ(WeeklyOverviewPrinter::WeekRange(Date(2024, 12, 2)), "December 2\u20138");
    EXPECT_EQ(WeeklyOverviewPrinter::WeekRange(Date(2024, 12, 30)), "December 30 \u2013 January 5");
}

}  // namespace
}  // namespace tavrel::core::printing

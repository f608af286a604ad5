/*
 * Checks the weekly programme at two levels: the whole HTML document, which reads its settings
 * from the repository, and the nine text blocks of a single week, which are built from a
 * WeekProgrammeInput prepared by the test. Tests store their data first and call Input afterwards,
 * since it copies people, duty types and events as they are at that moment. The block tests then
 * adjust that input to set meeting days, a start time or an event without storing them. The tests
 * at the end cover the week label, the part label and the lookup of duties by name.
 */
#include "core/printing/weekly_programme_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/common/errors.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/life_and_ministry/life_and_ministry_duties.h"
#include "core/printing/report_html.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/numbered_ids.h"
#include "support/print_store.h"
#include "support/repository_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using entities::MeetingSection;
using storage::StandardDutyTypeSeeder::DeterministicId;

// A Monday; without schedules the meetings of this week fall on Wednesday 4 March and Sunday 8
// March.
const Date kMonday(2026, 3, 2);

Guid Id(int n) { return test::IdN(n); }

using test::Occurrences;

// Ordinal and number are separate here: the ordinal decides the place in the programme, while the
// number is the optional prefix of the label.
LifeAndMinistryPart Part(int ordinal, MeetingSection section, Optional<int> number, int minutes,
                         std::string title, Optional<Guid> assignee = {}, Optional<Guid> assistant = {}) {
    LifeAndMinistryPart p;
    p.Id = Id(900 + ordinal);
    p.WeekStart = kMonday;
    p.Ordinal = ordinal;
    p.Section = section;
    p.Number = number;
    p.Minutes = minutes;
    p.Title = std::move(title);
    p.AssigneeId = assignee;
    p.AssistantId = assistant;
    return p;
}

RidedorudureEvent Event(int id, RidedorudureEventType type, Date start, Date end,
                        std::string name = "Event") {
    RidedorudureEvent e;
    e.Id = Id(id);
    e.Type = type;
    e.Name = std::move(name);
    e.StartDate = start;
    e.EndDate = end;
    // Makes the end date count; a test that needs a one-day event sets this flag afterwards.
    e.SingleDay = false;
    return e;
}

class WeeklyProgramme : public test::RepositoryFixture {
protected:
    WeeklyProgramme() { storage::StandardDutyTypeSeeder::Ensure(repo); }

    void AddPerson(int n, std::string display) { test::SavePrintedPerson(repo, Id(n), std::move(display)); }
    // The stored programme of the week from kMonday: treasures 10, 10 and 4 minutes (numbered 1 to 3),
    // ministry 3, 4 and 5, living one 15-minute part and the 30-minute study.
    void AddMeeting() {
        LifeAndMinistryMeeting m;
        m.WeekStart = kMonday;
        m.ChairmanId = Id(1);
        m.OpeningSong = 12;
        // The parts are listed with the reading first, although its ordinal is 3, so that the
        // order in the output has to come from the ordinals.
        m.Parts = {Part(3, MeetingSection::Treasures, 3, 4, "Bible reading", Id(2)),
                   Part(1, MeetingSection::Treasures, 1, 10, "Talk", Id(1)),
                   Part(2, MeetingSection::Treasures, 2, 10, "Gems"),
                   Part(4, MeetingSection::Ministry, 4, 3, "Starting", Id(2), Id(3)),
                   Part(5, MeetingSection::Ministry, 5, 4, "Following"),
                   Part(6, MeetingSection::Ministry, 6, 5, "Disciples"),
                   Part(7, MeetingSection::Living, 7, 15, "Local needs"),
                   Part(8, MeetingSection::Living, 8, 30,
                        std::string(life_and_ministry::LifeAndMinistryDuties::kStudyMarker), Id(1), Id(3))};
        repo.MidweekMeetings().SaveLifeAndMinistryMeeting(m);
    }

    // Collects what a week needs besides its own rows. The meeting days and the midweek start are
    // not set here, so a test gets Wednesday, Sunday and 18:00 unless it fills them in, even when
    // schedules are stored. A person who is not stored has no entry in Names.
    WeekProgrammeInput Input() {
        WeekProgrammeInput in;
        for (const auto& p : repo.People().GetAllPeople()) in.Names[p.Id] = p.DisplayName.value_or("");
        in.DutyTypes = repo.Duties().GetAllDutyTypes();
        in.Events = repo.Events().GetAllRidedorudureEvents();
        return in;
    }
    void AddTask(Date date, std::string_view duty, int position, int person) {
        test::SaveMeetingTask(repo, date, duty, position, Id(person));
    }
};

// Counts below 1 act as 1 and counts above 4 act as 4: -2 gives one portrait column at 12px, and 9
// gives four landscape columns at 8px.
TEST_F(WeeklyProgramme, LaysOutOneToFourWeeksAndClampsTheCount) {
    struct Case {
        int weeks, columns, font;
        bool landscape;
        const char* page;
    } cases[] = {
        {-2, 1, 12, false, "793px;--page-height:1120px"}, {0, 1, 12, false, "793px;--page-height:1120px"},
        {1, 1, 12, false, "793px;--page-height:1120px"},  {2, 2, 11, true, "1122px;--page-height:792px"},
        {3, 3, 9, true, "1122px;--page-height:792px"},    {4, 4, 8, true, "1122px;--page-height:792px"},
        {9, 4, 8, true, "1122px;--page-height:792px"}};
    for (const auto& c : cases) {
        std::string html = WeeklyProgramPrinter::BuildMultiWeekHtml(repo, kMonday, c.weeks);
        // Receives the unclamped count, so it has to agree with the document for -2 and 9 as well.
        EXPECT_EQ(WeeklyProgramPrinter::IsLandscape(c.weeks), c.landscape) << c.weeks;
        EXPECT_NE(html.find(fmt::format("repeat({},", c.columns)), std::string::npos) << c.weeks;
        EXPECT_NE(html.find(fmt::format("font-size:{}px", c.font)), std::string::npos) << c.weeks;
        EXPECT_NE(html.find(c.page), std::string::npos) << c.weeks;
        EXPECT_NE(html.find(c.landscape ? "A4 landscape" : "A4 portrait"), std::string::npos) << c.weeks;
        EXPECT_EQ(Occurrences(html, "<div class=\"wh\">"), c.columns) << c.weeks;
        // One header for the midweek and one for the weekend meeting, so four columns give eight.
        EXPECT_EQ(Occurrences(html, "<div class=\"mh\">"), 2 * c.columns) << "two meeting headers a week";
    }
    EXPECT_EQ(WeeklyProgramPrinter::BuildHtml(repo, kMonday),
              WeeklyProgramPrinter::BuildMultiWeekHtml(repo, kMonday, 1));
}

TEST_F(WeeklyProgramme, CountsTheMidweekClockFromTheScheduleOrSixPm) {
    AddPerson(1, "Chair");
    AddMeeting();
    // From 18:00 the treasures start at 18:06. Their 10, 10 and 4 minutes make 24, yet the
    // ministry bar shows 18:31, one minute more. The three ministry parts make 12 minutes, but 15
    // pass until 18:46. Living starts at 18:51, its 15-minute part leads to 19:06, and the
    // 30-minute item there ends at 19:36, four minutes before the next time, 19:40. The last case
    // wraps at midnight: 23:30 plus 31 minutes is 00:01.
    struct Case {
        bool visit;
        std::optional<TimeOfDay> start;
        const char* times[8];
    } cases[] = {
        {false, std::nullopt, {"18:00", "18:06", "18:31", "18:46", "18:51", "19:06", "19:40", "19:45"}},
        {true, std::nullopt, {"18:00", "18:06", "18:31", "18:46", "18:51", "19:06", "19:40", "19:45"}},
        {false, TimeOfDay(23, 30), {"23:30", "23:36", "00:01", "00:16", "00:21", "00:36", "01:10", "01:15"}},
    };
    for (const auto& c : cases) {
        WeekProgrammeInput in = Input();
        in.MidweekStart = c.start;
        // A visit swaps the study for the service talk in the same slot, so the times of this case
        // equal those of the first.
        if (c.visit) {
            auto v = Event(50, RidedorudureEventType::CircuitOverseerVisit, kMonday, kMonday.AddDays(5));
            v.ServiceTalkTitle = "  Keep on  ";
            in.Events = {v};
        }
        // Blocks 0 to 3 hold the midweek header, treasures, ministry and living, and block 4 the
        // midweek duties. Blocks 5 to 8 hold the weekend header, the talk, the part with the
        // reader or concluding talk, and the weekend duties. The other tests rely on the same
        // indexes.
        auto blocks = WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday, in);
        EXPECT_NE(blocks[0].find(c.times[0]), std::string::npos);
        EXPECT_NE(blocks[1].find(std::string(c.times[1]) + " Treasures"), std::string::npos);
        EXPECT_NE(blocks[2].find(std::string(c.times[2]) + " Apply"), std::string::npos);
        EXPECT_NE(blocks[2].find(c.times[3]), std::string::npos);
        EXPECT_NE(blocks[3].find(std::string(c.times[4]) + " Living"), std::string::npos);
        EXPECT_NE(blocks[3].find(std::string("<td class=\"tm\">") + c.times[5]), std::string::npos);
        EXPECT_NE(blocks[3].find(c.times[6]), std::string::npos);
        EXPECT_NE(blocks[3].find(c.times[7]), std::string::npos);
        // Compares two truth values: the study row must be missing exactly when there is a visit.
        EXPECT_EQ(blocks[3].find("Ridedorudure Bible Study") == std::string::npos, c.visit)
            << "the study row";
        // The "<" right after the title shows that the stored trailing spaces were trimmed.
        EXPECT_EQ(blocks[3].find("Service talk: Keep on<") != std::string::npos, c.visit);
        // Parts by ordinal: the talk, then the gems, then the reading.
        EXPECT_LT(blocks[1].find("1. Talk"), blocks[1].find("2. Gems"));
        EXPECT_LT(blocks[1].find("2. Gems"), blocks[1].find("3. Bible reading</span> (4 min.)"));
    }
}

// With no stored meeting there is no start to count from, so the time cells stay empty instead of
// showing the default 18:00. The headings remain, each with a note that nothing was entered.
TEST_F(WeeklyProgramme, AWeekWithoutProgrammeShowsBarsWithoutTimesAndTheDateOnly) {
    auto blocks = WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday, Input());
    EXPECT_NE(blocks[0].find("04.03.2026"), std::string::npos) << "the Wednesday";
    EXPECT_NE(blocks[0].find("<td class=\"tm\"></td><td class=\"hd\">Song"), std::string::npos) << "no time";
    for (int i : {1, 2, 3}) {
        EXPECT_NE(blocks[i].find("<span class=\"bt\">" + std::string(i == 1   ? "Treasures"
                                                                     : i == 2 ? "Apply"
                                                                              : "Living")),
                  std::string::npos);
        EXPECT_NE(blocks[i].find("Nothing entered."), std::string::npos);
    }
    EXPECT_NE(blocks[5].find("08.03.2026"), std::string::npos) << "the Sunday";
    EXPECT_NE(blocks[6].find("Nothing entered."), std::string::npos);
}

TEST_F(WeeklyProgramme, PutsTheDutiesOnTheScheduledMeetingDays) {
    AddPerson(1, "Ann");
    AddPerson(2, "Bob");
    RidedorudureMeetingSchedule midweek, weekend;
    midweek.EventType = EventType::Midweek;
    midweek.DayOfWeek = DayOfWeek::Thursday;
    midweek.StartTime = TimeOfDay(19, 15);
    weekend.EventType = EventType::Weekend;
    weekend.DayOfWeek = DayOfWeek::Saturday;
    weekend.StartTime = TimeOfDay(10, 0);
    repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(midweek);
    repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(weekend);
    AddMeeting();
    const auto& duty = PrintedMeetingDuties();
    // Stored with position 2 before 1, so "Bob, Ann" below proves the order by position.
    AddTask(kMonday.AddDays(3), duty[0], 2, 1);
    AddTask(kMonday.AddDays(3), duty[0], 1, 2);
    AddTask(kMonday.AddDays(3), duty[0], 3, 99);  // nobody
    AddTask(kMonday.AddDays(2), duty[1], 1, 1);   // the Wednesday: no meeting
    AddTask(kMonday.AddDays(5), duty[4], 1, 1);
    AddTask(kMonday.AddDays(6), duty[3], 1, 2);  // the Sunday: no meeting

    // This call reads the schedules from the repository. BuildWeekBlocks further down takes the
    // days from its input, which is why they are set there by hand.
    std::string html = WeeklyProgramPrinter::BuildHtml(repo, kMonday);
    EXPECT_NE(html.find("05.03.2026"), std::string::npos);
    EXPECT_NE(html.find("07.03.2026"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"tm\">19:15</td>"), std::string::npos) << "the midweek schedule's start";
    // The midweek schedule's 19:15 plus the six minutes before the treasures.
    EXPECT_NE(html.find("19:21 Treasures"), std::string::npos);
    EXPECT_EQ(html.find("10:0"), std::string::npos) << "the weekend schedule's start is not used";
    auto blocks = WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday, [&] {
        auto in = Input();
        in.MidweekDay = DayOfWeek::Thursday;
        in.WeekendDay = DayOfWeek::Saturday;
        return in;
    }());
    EXPECT_NE(blocks[4].find("<td>Bob, Ann</td>"), std::string::npos)
        << "by position, the unknown person left out";
    EXPECT_NE(blocks[4].find(duty[1] + "</td><td></td>"), std::string::npos)
        << "the Wednesday's task is not shown";
    EXPECT_NE(blocks[8].find(duty[4] + "</td><td>Ann</td>"), std::string::npos);
    // Bob's weekend task is on Sunday, while the meeting is on Saturday, so his name must be
    // absent from the block.
    EXPECT_EQ(blocks[8].find("Bob"), std::string::npos);
    EXPECT_EQ(blocks[4].find(standard_duty_names::kPlatform), std::string::npos)
        << "the sixth duty is not printed";
}

TEST_F(WeeklyProgramme, ListsEachCleaningGroupOnceInNameOrder) {
    // "2 South" is stored first and has the lower id, so neither storing order nor id order would
    // give the expected list.
    for (auto [n, name] : {std::pair{1, "2 South"}, {2, "1 North"}}) {
        ServiceGroup g;
        g.Id = Id(100 + n);
        g.Name = name;
        repo.GroupsAndLinks().SaveServiceGroup(g);
    }
    // South cleans for two duties and must still appear once, because the line joins the groups of
    // all cleaning duties of the week.
    std::vector<Guid> south{Id(101)}, both{Id(101), Id(102)}, ghost{Id(199)};
    repo.Cleaning().SetCleaningGroups(kMonday, DeterministicId(DutySection::Cleaning, "Main Hall Cleaning"),
                                      south, {}, {});
    repo.Cleaning().SetCleaningGroups(kMonday, DeterministicId(DutySection::Cleaning, "Restroom Cleaning"),
                                      both, {}, {});
    // Stored under Tuesday 3 March as its week start. The start has to match exactly; a date that
    // merely falls within the week does not count.
    repo.Cleaning().SetCleaningGroups(kMonday.AddDays(1),
                                      DeterministicId(DutySection::Cleaning, "Grounds Care"), ghost, {}, {});
    auto blocks = WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday, Input());
    EXPECT_NE(blocks[4].find("Cleaning</td><td>1 North, 2 South</td>"), std::string::npos) << blocks[4];
    EXPECT_EQ(blocks[4].find("?"), std::string::npos) << "the row of another week is left out";
    // The weekend duties repeat the same cleaning line as the midweek duties.
    EXPECT_NE(blocks[8].find("Cleaning</td><td>1 North, 2 South</td>"), std::string::npos);

    // A group that is not stored orders as the empty text and prints as the placeholder.
    repo.Cleaning().SetCleaningGroups(kMonday, DeterministicId(DutySection::Cleaning, "Grounds Care"), ghost, {},
                                      {});
    // The place of "?" matters: as a character it sorts after the digits, so standing before "1
    // North" shows that the group was ordered by an empty name and got the placeholder only when
    // printed.
    EXPECT_NE(WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday, Input())[4].find(
                  "Cleaning</td><td>?, 1 North, 2 South</td>"),
              std::string::npos);
}

TEST_F(WeeklyProgramme, AConventionWeekHoldsTheConventionBlockAndReadsNothingElse) {
    AddPerson(1, "Ann");
    AddMeeting();
    // From the Sunday before to the Monday: its last day lies in the second week.
    auto convention =
        Event(60, RidedorudureEventType::ConventionA, kMonday.AddDays(6), kMonday.AddDays(7), "Be <bold>");
    // This visit falls in the same week as the convention's Monday, and the convention has to win
    // there.
    repo.Events().SaveRidedorudureEvent(
        Event(61, RidedorudureEventType::CircuitOverseerVisit, kMonday.AddDays(7), kMonday.AddDays(12)));
    repo.Events().SaveRidedorudureEvent(convention);
    // The four weeks start on 23 February, 2, 9 and 16 March. The convention of 8 and 9 March
    // touches the second with its first day and the third with its last.
    std::string html = WeeklyProgramPrinter::BuildMultiWeekHtml(repo, kMonday.AddDays(-7), 4);
    auto in = Input();
    auto blocks = WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday.AddDays(7), in);
    // Upper-cased first and escaped afterwards; the other way round, the letters of an entity
    // would be changed too.
    std::string label = ToUpperInvariant(RidedorudureEventTypes::Label(RidedorudureEventType::ConventionA));
    EXPECT_NE(blocks[0].find(Html(label)), std::string::npos);
    EXPECT_NE(blocks[0].find("8 Mar 2026 \u2013 9 Mar 2026 Be &lt;bold&gt;"), std::string::npos) << blocks[0];
    // The other eight blocks are empty strings but still present, so the rows of neighbouring
    // weeks stay aligned in the grid.
    for (int i = 1; i < 9; ++i) EXPECT_EQ(blocks[i], "") << i;
    // Of the four weeks the second and third are convention weeks: row 1 their block, rows 2 to 9 empty
    // cells.
    EXPECT_EQ(Occurrences(html, "<div></div>"), 8 * 2) << "the convention overlaps the second and third week";
    EXPECT_EQ(Occurrences(html, "<div class=\"conv\">"), 2);

    convention.SingleDay = true;
    // Events come from the input and not from the repository, so replacing the list is enough. The
    // end date is still 9 March, but the single-day flag keeps it out of the text.
    in.Events = {convention};
    EXPECT_NE(WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday, in)[0].find("8 Mar 2026 Be"),
              std::string::npos)
        << "a single-day convention shows its start only";
}

TEST_F(WeeklyProgramme, ShowsTheTalkTheSpeakerAndTheVisitForms) {
    AddPerson(1, "Ann");
    test::SaveTalkLinks(repo, {Id(70), Id(71), Id(72)}, 5, "Outline title", "Other & Co", "Speaker");

    PublicTalkMeeting talk;
    talk.Date = kMonday.AddDays(6);
    talk.OutlineId = Id(70);
    talk.SpeakerId = Id(72);
    talk.ReaderId = Id(1);
    // The visit comes first: its title and overseer replace the talk even when a special label is
    // set. Next comes the label, which also removes the speaker. After that the outline's title is
    // used, with the speaker and his ridedorudure.
    struct Case {
        std::string special;
        bool visit;
        std::string title, speaker;
        std::string override_ = "";
        Optional<Guid> outline = Id(70);
    } cases[] = {
        {"", false, "Outline title", "Speaker \u00b7 Other &amp; Co"},
        {"Memorial <week>", false, "Memorial &lt;week&gt;", ""},
        {"Memorial", true, "Visit talk", "Overseer &amp; wife"},
        {"", true, "Visit talk", "Overseer &amp; wife"},
        // A blank override and an outline that is not stored leave the title empty.
        {"", false, "", "Speaker \u00b7 Other &amp; Co", "   ", Id(79)},
    };
    for (const auto& c : cases) {
        talk.SpecialLabel = c.special;
        talk.OutlineTitleOverride = c.override_;
        talk.OutlineId = c.outline;
        repo.PublicTalkMeetings().SavePublicTalkMeeting(talk);
        auto in = Input();
        if (c.visit) {
            auto v = Event(50, RidedorudureEventType::CircuitOverseerVisit, kMonday, kMonday.AddDays(6));
            v.CircuitOverseerName = "Overseer & wife";
            // Stored with spaces around it; the expected title has none.
            v.PublicTalkTitle = " Visit talk ";
            in.Events = {v};
        }
        auto blocks = WeeklyProgramPrinter::BuildWeekBlocks(repo, kMonday, in);
        // Matches both spans in one piece, so an empty title or speaker is checked as an empty
        // span and not merely as missing text.
        EXPECT_NE(blocks[6].find("<span class=\"tt\">" + c.title + "</span><span class=\"sp\">" + c.speaker +
                                 "</span>"),
                  std::string::npos)
            << c.special << c.visit << blocks[6];
        // During a visit the reader disappears from this block and the concluding talk stands
        // there instead.
        EXPECT_EQ(blocks[7].find("Ann") != std::string::npos, !c.visit)
            << "the reader, or the overseer's talk";
        EXPECT_EQ(blocks[7].find("Concluding talk<") != std::string::npos, c.visit);
    }
}

// Dropped tables show what is read: a build that succeeds did not need them. The steps build on
// each other, since a dropped table stays away for the rest of the test.
TEST_F(WeeklyProgramme, ReadsOnlyWhatTheWeekNeedsAndAFailedReadFailsTheDocument) {
    AddMeeting();
    test::SaveTalkLinks(repo, {Id(70), Id(71), Id(72)}, 5, "Outline title", "Other", "Speaker");
    PublicTalkMeeting talk = test::SaveLinkedTalk(repo, {Id(70), Id(71), Id(72)}, kMonday.AddDays(6), "Memorial");
    repo.Events().SaveRidedorudureEvent(
        Event(60, RidedorudureEventType::ConventionB, kMonday.AddDays(7), kMonday.AddDays(9)));

    // A talk with a special label looks up no outline, speaker or ridedorudure.
    Exec("DROP TABLE PublicTalkOutline; DROP TABLE Speaker; DROP TABLE ExternalRidedorudure;");
    EXPECT_NO_THROW(WeeklyProgramPrinter::BuildHtml(repo, kMonday));
    talk.SpecialLabel = "";
    repo.PublicTalkMeetings().SavePublicTalkMeeting(talk);
    // The same week now needs the outline and the speaker. The failed read has to reach the caller
    // rather than leave a gap in the printed page.
    EXPECT_THROW(WeeklyProgramPrinter::BuildHtml(repo, kMonday), DatabaseError);

    // A convention week reads nothing of its own.
    Exec("DROP TABLE LifeAndMinistryMeeting;");
    EXPECT_NO_THROW(WeeklyProgramPrinter::BuildHtml(repo, kMonday.AddDays(7)));
    // The second of these two weeks starts on 16 March, after the convention, so it needs the
    // dropped table and the whole document fails.
    EXPECT_THROW(WeeklyProgramPrinter::BuildMultiWeekHtml(repo, kMonday.AddDays(7), 2), DatabaseError);
}

TEST_F(WeeklyProgramme, EscapesStoredNamesOnce) {
    AddPerson(1, "<i>Ann</i> &amp; Bob & Co");
    AddMeeting();
    std::string html = WeeklyProgramPrinter::BuildHtml(repo, kMonday);
    // The stored "&amp;" becomes "&amp;amp;" and the plain "&" becomes "&amp;". A second pass of
    // escaping would change "&lt;i&gt;" as well and break the match.
    EXPECT_NE(html.find("&lt;i&gt;Ann&lt;/i&gt; &amp;amp; Bob &amp; Co"), std::string::npos);
    EXPECT_EQ(html.find("<i>Ann"), std::string::npos);
}

// Within one month the label carries the year and names the month once. Across months it names
// both and drops the year, even from 30 December to 5 January; 29 April plus six days gives 5 May.
TEST(WeeklyProgrammeLabel, NamesTheWeekWithinAndAcrossMonths) {
    struct Case {
        Date monday;
        const char* label;
    } cases[] = {{Date(2024, 12, 2), "2024. December 2\u20138."},
                 {Date(2024, 12, 30), "December 30. \u2013 January 5."},
                 {Date(2024, 4, 29), "April 29. \u2013 May 5."}};
    for (const auto& c : cases) EXPECT_EQ(WeeklyProgramPrinter::WeekLabel(c.monday), c.label);
}

}  // namespace
}  // namespace tavrel::core::printing

namespace tavrel::core::printing {
namespace {

// A blank title falls back to the part type, so number 3 gives "3. Initial call". The study is
// recognised either by its type, whatever the title says, or by the marker as title. Without a
// number there is no prefix.
TEST(WeeklyProgrammeParts, LabelsAPartByNumberTitleOrType) {
    using life_and_ministry::LifeAndMinistryDuties;
    struct Case {
        Optional<std::int32_t> number;
        std::string title, type;
        const char* label;
    } cases[] = {
        {3, "  ", "Initial call", "3. Initial call"},
        {std::nullopt, "Opening", "Talk", "Opening"},
        {7, "Anything", std::string(LifeAndMinistryDuties::kStudyPartType), "7. Ridedorudure Bible Study"},
        {std::nullopt, std::string(LifeAndMinistryDuties::kStudyMarker), "", "Ridedorudure Bible Study"}};
    for (const auto& c : cases) {
        LifeAndMinistryPart p;
        p.Number = c.number;
        p.Title = c.title;
        p.PartType = c.type;
        EXPECT_EQ(PartLabel(p), c.label) << c.title;
    }
}

// The lookup ignores case, so both spellings lead to id 1 and the second entry, id 2, is never
// returned. "Audio" exists only under cleaning and is therefore not found.
TEST(WeeklyProgrammeDuties, NamesThatDifferOnlyInCaseAreOneDutyAndTheFirstWins) {
    auto duty = [](int n, const char* name, DutySection section) {
        DutyType d;
        d.Id = test::IdN(n);
        d.Name = name;
        d.Section = section;
        return d;
    };
    MeetingDutyIds ids({duty(1, "Attendant", DutySection::MeetingTasks),
                        duty(2, "ATTENDANT", DutySection::MeetingTasks),
                        duty(3, "Audio", DutySection::Cleaning)});
    EXPECT_EQ(ids.Find("attendant"), test::IdN(1));
    EXPECT_EQ(ids.Find("Attendant"), test::IdN(1));
    EXPECT_EQ(ids.Find("Audio"), std::nullopt) << "only the meeting tasks section counts";
}

}  // namespace
}  // namespace tavrel::core::printing

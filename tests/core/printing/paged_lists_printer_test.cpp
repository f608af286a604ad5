// The talk schedule and the events list: rows, order, escaping and the division into pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printing/events_printer.h"
#include "core/printing/public_talk_schedule_printer.h"
#include "core/printing/report_html.h"
#include "support/numbered_ids.h"
#include "support/print_store.h"
#include "support/repository_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;

Guid Id(int n) { return test::IdN(n); }

using test::Occurrences;

// The body rows of each page.
std::vector<int> RowsPerPage(const std::string& html) {
    // Cuts the text at each page opening; a piece runs to the next opening or to the end of the
    // text. Text without a page gives an empty vector.
    std::vector<int> rows;
    for (std::size_t at = html.find(kPageOpen); at != std::string::npos;) {
        std::size_t next = html.find(kPageOpen, at + 1);
        std::string page = html.substr(at, next == std::string::npos ? std::string::npos : next - at);
        EXPECT_EQ(Occurrences(page, "<thead>"), 1) << "the column heads on every page";
        // The row of column heads is a plain row as well, so it is taken off the count.
        rows.push_back(Occurrences(page, "<tr>") - 1);
        at = next;
    }
    return rows;
}

std::string Chars(std::size_t n) { return std::string(n, 'x'); }

class TalkSchedule : public test::RepositoryFixture {
protected:
    // The day lies in the middle of the month on purpose: the list has to start at the first of
    // June, not at today.
    const FixedClock clock{Date(2026, 6, 17)};
    const Date first{2026, 6, 1};

    void AddTalk(Date date, std::string title, std::string special = "") {
        PublicTalkMeeting t;
        t.Date = date;
        t.OutlineTitleOverride = std::move(title);
        t.SpecialLabel = std::move(special);
        repo.PublicTalkMeetings().SavePublicTalkMeeting(t);
    }
    // Talks on consecutive days from the first of the month, one per title (or special label).
    void AddTalks(const std::vector<std::string>& titles, bool special = false) {
        // Meetings are deleted by date further down, so every talk gets a day of its own.
        for (std::size_t i = 0; i < titles.size(); ++i)
            AddTalk(first.AddDays(static_cast<int>(i)), special ? "" : titles[i], special ? titles[i] : "");
    }
    std::string Build() { return PublicTalkSchedulePrinter::BuildHtml(repo, clock); }
};

TEST_F(TalkSchedule, ListsTalksFromTheFirstOfTheMonthWithTheirTexts) {
    // One day before the start of the list, so the page has to show the text for an empty list and
    // no table.
    AddTalk(Date(2026, 5, 31), "Too early");
    EXPECT_NE(Build().find(PublicTalkSchedulePrinter::kNothingText), std::string::npos);
    EXPECT_EQ(Build().find("<table>"), std::string::npos);

    test::SavePrintedPerson(repo, Id(1), "Chair & <Co>");
    // The title already contains an entity. It is expected back as &amp;amp;, because stored text
    // is escaped as it stands and never taken for finished markup.
    test::SaveTalkLinks(repo, {Id(2), Id(3), Id(4)}, 5, "An &amp; title", "Other", "Speaker");

    PublicTalkMeeting numbered;
    numbered.Date = Date(2026, 6, 7);
    numbered.OutlineId = Id(2);
    numbered.SpeakerId = Id(4);
    numbered.ChairmanId = Id(1);
    numbered.SongNumber = 17;
    repo.PublicTalkMeetings().SavePublicTalkMeeting(numbered);
    // The copy keeps its links to outline and speaker, which shows that the overrides win over
    // them: the title appears without the outline number, and the cell after the guest's name
    // stays empty.
    PublicTalkMeeting overridden = numbered;
    overridden.Date = Date(2026, 6, 1);
    overridden.OutlineTitleOverride = "Own";
    overridden.SpeakerNameOverride = "Guest";
    repo.PublicTalkMeetings().SavePublicTalkMeeting(overridden);
    AddTalk(Date(2026, 6, 14), "", "Convention <week>");

    std::string html = Build();
    EXPECT_EQ(html.find("Too early"), std::string::npos);
    EXPECT_NE(html.find("3 talks from 1 June 2026"), std::string::npos);
    EXPECT_NE(html.find("<tr><td>7 Jun 2026</td><td>Speaker</td><td>Other</td><td>5 - An &amp;amp; title</td>"
                        "<td>Chair &amp; &lt;Co&gt;</td><td></td><td>17</td></tr>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<tr><td>1 Jun 2026</td><td>Guest</td><td></td><td>Own</td>"), std::string::npos);
    // A special label takes the place of three columns and is escaped like other text.
    EXPECT_NE(
        html.find("<tr><td>14 Jun 2026</td><td colspan=\"3\" class=\"special\">Convention &lt;week&gt;</td>"),
        std::string::npos);
    // The talk of the 7th was saved first, so this order comes from sorting by date and not from
    // the order of saving.
    EXPECT_LT(html.find("1 Jun 2026"), html.find("7 Jun 2026"));
}

TEST_F(TalkSchedule, FillsPagesToTheBudgetAndNeverSplitsARow) {
    struct Case {
        const char* what;
        std::vector<std::string> titles;
        // Expected body rows for each page, in page order. A 0 is a page that has its column heads
        // but no rows, as in the oversize case, where a title of 36 full lines moves to the second
        // page and the short talk to a third.
        std::vector<int> rows;
        bool special = false;
    } cases[] = {
        {"one-line rows: 18 on the first page, 21 after", std::vector<std::string>(40, "T"), {18, 21, 1}},
        {"a special row is 22 points whatever its label", std::vector<std::string>(19, Chars(200)), {18, 1}, true},
        // 11 one-line rows and 5 two-line rows reach the budget exactly: they stay, the next row moves on.
        {"exactly full",
         [] {
             // 39 characters are one more than a title line holds, so each of these rows takes two
             // lines.
             std::vector<std::string> t(5, Chars(39));
             // Eleven of these twelve fit beside the five tall rows, 16 in all; the twelfth is the
             // single row of the second page.
             t.insert(t.end(), 12, "T");
             return t;
         }(),
         {16, 1}},
        // A row taller than an empty page leaves the page it was tested against without rows.
        {"oversize", {Chars(38 * 36), "T"}, {0, 1, 1}},
        {"two-line rows", std::vector<std::string>(25, Chars(39)), {11, 13, 1}},
    };
    for (const auto& c : cases) {
        // Each case has to start from an empty store, or the talks of a longer case before it
        // would still be listed.
        for (const auto& t : repo.PublicTalkMeetings().GetAllPublicTalkMeetings())
            repo.PublicTalkMeetings().DeletePublicTalkMeeting(t.Date);
        AddTalks(c.titles, c.special);
        EXPECT_EQ(RowsPerPage(Build()), c.rows) << c.what;
        // The heading appears on the first page alone, while the column heads are repeated on
        // every page.
        EXPECT_EQ(Occurrences(Build(), "<h1>"), 1) << c.what;
    }
}

TEST_F(TalkSchedule, MeasuresTheTalkWithItsOutlineNumber) {
    // "5 - " and a title of 34 characters fill the 38 of one line; one more character takes two.
    for (auto [titleChars, rows] : {std::pair{34, std::vector<int>{18, 1}}, {35, std::vector<int>{11, 8}}}) {
        PublicTalkOutline outline;
        // The same id in both rounds, so the second title takes the place of the first and the
        // talks saved again on the same days use it.
        outline.Id = Id(2);
        outline.Number = 5;
        outline.Title = Chars(static_cast<std::size_t>(titleChars));
        repo.PublicTalks().SavePublicTalkOutline(outline);
        // Nineteen talks are one more than a first page of one-line rows holds. They split 18 and
        // 1 when the text fits one line, and 11 and 8 when it needs two.
        for (int i = 0; i < 19; ++i) {
            PublicTalkMeeting t;
            t.Date = first.AddDays(i);
            t.OutlineId = Id(2);
            repo.PublicTalkMeetings().SavePublicTalkMeeting(t);
        }
        EXPECT_EQ(RowsPerPage(Build()), rows) << titleChars;
    }
}

class EventsList : public test::RepositoryFixture {
protected:
    // The reference points into the events vector and may dangle after the next call, so callers
    // must finish their changes before adding another event.
    RidedorudureEvent& Add(Date start, Optional<Date> end, std::string name = "Event") {
        RidedorudureEvent e;
        // Ids follow the size of the vector, so they start again at 1 once it is cleared.
        e.Id = Id(static_cast<int>(events.size()) + 1);
        e.Type = RidedorudureEventType::Other;
        e.Name = std::move(name);
        e.StartDate = start;
        e.EndDate = end;
        e.SingleDay = false;
        events.push_back(e);
        return events.back();
    }
    // Has to run after the last change to an event, since changes are made to the vector's
    // elements and not to the store.
    void Save() {
        for (const auto& e : events) repo.Events().SaveRidedorudureEvent(e);
    }
    std::vector<RidedorudureEvent> events;
};

TEST_F(EventsList, ListsTheEventsThatTouchTheWindow) {
    Add(Date(2026, 6, 28), Date(2026, 6, 30), "Late June");
    Add(Date(2026, 7, 1), std::nullopt, "First of July");
    // Listed while its end date reaches into the window, though it prints its start date alone.
    Add(Date(2026, 6, 29), Date(2026, 7, 1), "Single day").SingleDay = true;
    Save();
    // An event is listed if it starts no later than the end of the window and ends no earlier than
    // its start, both days included. The window of 30 June to 29 June is reversed, yet the two
    // events that run across both days pass this test.
    struct Case {
        Date from, to;
        bool lateJune, firstOfJuly, singleDay;
    } cases[] = {{Date(2026, 6, 30), Date(2026, 7, 31), true, true, true},
                 {Date(2026, 6, 1), Date(2026, 6, 28), true, false, false},
                 {Date(2026, 6, 1), Date(2026, 6, 27), false, false, false},
                 {Date(2026, 7, 1), Date(2026, 7, 1), false, true, true},
                 {Date(2026, 6, 30), Date(2026, 6, 29), true, false, true}};
    for (const auto& c : cases) {
        std::string html = RidedorudureEventsPrinter::BuildHtml(repo, c.from, c.to);
        EXPECT_EQ(html.find("Late June") != std::string::npos, c.lateJune)
            << CommonDate(c.from) << CommonDate(c.to);
        EXPECT_EQ(html.find("First of July") != std::string::npos, c.firstOfJuly) << CommonDate(c.from);
        // Matches the date cell up to its closing tag, so an end date printed after the 29th would
        // fail.
        EXPECT_EQ(html.find("<td>29.06.2026</td><td>" + Html(RidedorudureEventTypes::Label(
                                                            RidedorudureEventType::Other)) +
                            "</td><td>Single day</td>") != std::string::npos,
                  c.singleDay)
            << CommonDate(c.from);
        // The text for an empty list appears exactly when none of the three events is listed.
        EXPECT_EQ(html.find(RidedorudureEventsPrinter::kNothingText) != std::string::npos,
                  !c.lateJune && !c.firstOfJuly && !c.singleDay);
    }
}

TEST_F(EventsList, LabelsTheDatesOfAnEvent) {
    // Within one month the end is shortened to day and month; in another month it is written in
    // full, even in the same year. The start stands alone if the end is missing, is the same day,
    // or the event is marked as a single day.
    struct Case {
        Date start;
        Optional<Date> end;
        bool singleDay;
        const char* label;
    } cases[] = {{Date(2025, 3, 3), Date(2025, 3, 5), false, "03.03.2025 \u2013 05.03."},
                 {Date(2025, 3, 30), Date(2025, 4, 2), false, "30.03.2025 \u2013 02.04.2025"},
                 {Date(2025, 12, 30), Date(2026, 1, 2), false, "30.12.2025 \u2013 02.01.2026"},
                 {Date(2025, 3, 3), Date(2025, 3, 5), true, "03.03.2025"},
                 {Date(2025, 3, 3), Date(2025, 3, 3), false, "03.03.2025"},
                 {Date(2025, 3, 3), std::nullopt, false, "03.03.2025"}};
    for (const auto& c : cases) {
        // A copy is enough and nothing is saved, because the label is made from the event alone.
        RidedorudureEvent e = Add(c.start, c.end);
        e.SingleDay = c.singleDay;
        EXPECT_EQ(RidedorudureEventsPrinter::DateLabel(e), c.label);
    }
}

TEST_F(EventsList, OrdersByDayAndTimeAndDescribesTheGroup) {
    ServiceGroup g;
    g.Id = Id(50);
    g.Name = "North <1>";
    repo.GroupsAndLinks().SaveServiceGroup(g);
    RidedorudureProfile profile;
    profile.Id = Id(60);
    profile.Name = "Town & Country";
    profile.Code = "TC";
    repo.Profile().SaveRidedorudureProfile(profile);
    Add(Date(2026, 5, 4), std::nullopt, "Ten o'clock").StartTime = TimeOfDay(10, 0);
    // Without a description the group is introduced by "Group:"; with one, as in the next event,
    // its name follows in brackets. A group id that is not stored leaves the cell empty.
    Add(Date(2026, 5, 4), std::nullopt, "No time").ServiceGroupId = Id(50);
    auto& described = Add(Date(2026, 5, 1), std::nullopt, "<b>Cleaning</b> & more");
    described.Description = "Bring tools";
    described.ServiceGroupId = Id(50);
    Add(Date(2026, 5, 2), std::nullopt, "Lost group").ServiceGroupId = Id(99);
    Save();
    std::string html = RidedorudureEventsPrinter::BuildHtml(repo, Date(2026, 5, 1), Date(2026, 5, 31));
    EXPECT_NE(html.find("<h1>Town &amp; Country</h1>"), std::string::npos);
    EXPECT_NE(html.find("1 May 2026 \u2013 31 May 2026"), std::string::npos);
    EXPECT_NE(
        html.find("<td>&lt;b&gt;Cleaning&lt;/b&gt; &amp; more</td><td>Bring tools (North &lt;1&gt;)</td>"),
        std::string::npos);
    EXPECT_NE(html.find("<td>No time</td><td>Group: North &lt;1&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>Lost group</td><td></td>"), std::string::npos);
    EXPECT_NE(html.find("<td>" + Html(RidedorudureEventTypes::Label(RidedorudureEventType::Other)) + "</td>"),
              std::string::npos);
    // Events were added out of order. The two of 4 May are the real test of the time: the one at
    // ten was added first but has to come last.
    std::size_t a = html.find("Cleaning"), b = html.find("Lost group"), c = html.find("No time"),
                d = html.find("Ten o'clock");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d) << "no start time counts as midnight";
}

TEST_F(EventsList, FillsPagesToTheBudget) {
    struct Case {
        const char* what;
        std::vector<std::size_t> nameChars;
        std::vector<int> rows;
    } cases[] = {
        {"one-line rows: 29 on the first page, 32 after", std::vector<std::size_t>(62, 5), {29, 32, 1}},
        // 13 two-line rows and 9 one-line rows reach the budget exactly.
        {"exactly full",
         [] {
             // A name line holds 34 characters, so 35 make a row of two lines. Nine of the ten
             // short rows added next complete the first page with 22 rows, and the tenth moves on.
             std::vector<std::size_t> n(13, 35);
             n.insert(n.end(), 10, 5);
             return n;
         }(),
         {22, 1}},
        {"oversize", {34 * 56, 5}, {0, 1, 1}},
    };
    for (const auto& c : cases) {
        for (const auto& e : repo.Events().GetAllRidedorudureEvents())
            repo.Events().DeleteRidedorudureEvent(e.Id);
        // The vector must be emptied along with the store, because Save writes everything in it
        // and would bring back the events of the previous case.
        events.clear();
        for (std::size_t i = 0; i < c.nameChars.size(); ++i)
            Add(Date(2026, 1, 1).AddDays(static_cast<int>(i)), {}, Chars(c.nameChars[i]));
        Save();
        EXPECT_EQ(
            RowsPerPage(RidedorudureEventsPrinter::BuildHtml(repo, Date(2026, 1, 1), Date(2026, 12, 31))),
            c.rows)
            << c.what;
    }
}

}  // namespace
}  // namespace tavrel::core::printing

/*
 * Checks the rules behind the scheduling pages apart from any user interface: reading dates and
 * times, ordering and labelling meeting times, choosing months and roles, listing periods of
 * unavailability and sharing column widths. Most tests run a table of inputs against exact
 * results. The tests of RereadMeetingTimeRows are the most involved: they combine the rows on the
 * page, the times as they were read, the times stored now and the ids removed, and check which
 * rows survive and whether anything is left to save.
 */
#include "core/scheduling/page_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

#include "core/scheduling/meeting_time_row.h"
#include "core/scheduling/unavailability_rows.h"
#include "schedule_fixture.h"

namespace tavrel::core::scheduling {
namespace {

// The time that a meeting-time row shows reads back as the same time.
TEST(MeetingTimeRowTest, ReadsBackTheTimeItShows) {
    // Minute 7 and the hours below 10 have a single digit, so the loop also covers how short
    // numbers are written and read back.
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(MeetingTimeRow(Guid::NewGuid(), DayOfWeek::Monday, TimeOfDay(h, 7), {}, nullptr).ParseTime(), TimeOfDay(h, 7));
}

// Space around the entry is ignored, but not inside it. Day and month take one or two digits, the
// year exactly four, and the separators must be two dots. The date must also exist: 29.02 is
// accepted for the leap year 2028 and refused for 2027, and year 0000 is refused.
TEST(ParseDateEntry, ReadsDayMonthYearAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        std::optional<Date> expected;
    } cases[] = {
        {"05.01.2027", Date(2027, 1, 5)}, {"5.1.2027", Date(2027, 1, 5)},   {" 25.12.2026\t", Date(2026, 12, 25)},
        {"29.02.2028", Date(2028, 2, 29)}, {"31.12.9999", Date(9999, 12, 31)}, {"31.02.2027", std::nullopt},
        {"29.02.2027", std::nullopt},     {"00.01.2027", std::nullopt},      {"05.13.2027", std::nullopt},
        {"", std::nullopt},               {"  ", std::nullopt},              {"05.01.27", std::nullopt},
        {"05.01.20271", std::nullopt},    {"005.01.2027", std::nullopt},     {"05/01/2027", std::nullopt},
        {"05.01.2027.", std::nullopt},    {"05..2027", std::nullopt},        {"05.01.0000", std::nullopt},
        {"-5.01.2027", std::nullopt},     {"05 .01.2027", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDateEntry(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(InvalidDateText("From", "31.02.2027"),
              "From: \u201C31.02.2027\u201D is not a date; " + std::string(kDateEntryHint));
    // A blank entry is told as missing, since quoting it would show the user a pair of quotation
    // marks with nothing between them.
    EXPECT_EQ(InvalidDateText("To", " "), "To: no date given; " + std::string(kDateEntryHint));
}

// Singular and plural are chosen for each noun. The rows are made by hand, so the number of
// meetings comes from the rows passed in: for n = 1 the list holds two rows, but the notice is
// left out and the text says 1 meeting.
TEST(ScheduleStatusText, CountsInTheNumberOfTheNoun) {
    for (int n : {1, 2}) {
        test::ScheduleWorld world(Date(2026, 3, 2));
        // Each person can take all three roles and is counted once under each, so n people give n
        // conductors, n hosts and n technicians.
        for (int i = 0; i < n; ++i) world.AddPerson("P" + std::to_string(i), {true, true, true});
        world.AddTime(DayOfWeek::Saturday, TimeOfDay(9, 30));
        FieldServiceSchedule schedule = world.Load();
        std::vector<ScheduleRow> rows(static_cast<std::size_t>(n));
        rows.push_back(ScheduleRow{});
        rows.back().IsCoVisitNotice = true;  // not a meeting
        EXPECT_EQ(ScheduleStatusText(schedule, rows),
                  n == 1 ? "1 meeting, 1 conductor, 1 host, 1 technician"
                         : "2 meetings, 2 conductors, 2 hosts, 2 technicians");
    }
}

// The letters trace the order: c is Sunday 9:00, b Sunday 15:00, and a and d are both Monday 9:00.
// The last two must keep the order they came in, so the sort has to be stable.
TEST(SortMeetingTimes, PutsSundayFirstThenTheStartTimeAndKeepsTies) {
    auto make = [](DayOfWeek d, int h, const char* loc) {
        entities::FieldServiceMeetingTime t;
        t.DayOfWeek = d;
        t.StartTime = TimeOfDay(h, 0);
        t.Location = loc;
        return t;
    };
    std::vector<entities::FieldServiceMeetingTime> times = {make(DayOfWeek::Monday, 9, "a"),
                                                           make(DayOfWeek::Sunday, 15, "b"),
                                                           make(DayOfWeek::Sunday, 9, "c"),
                                                           make(DayOfWeek::Monday, 9, "d")};
    SortMeetingTimes(times);
    std::string order;
    for (const auto& t : times) order += *t.Location;
    EXPECT_EQ(order, "cbad");
}

// The picker's list starts with Monday at index 0, unlike the sorted times, which start with
// Sunday. SetDayIndex returns whether the day changed: choosing the same day again, or an index
// outside 0 to 6 such as the -1 of a lost selection, gives false and leaves the day alone.
TEST(MeetingTimeRow, KeepsItsDayWhenThePickerLosesItsSelection) {
    MeetingTimeRow row(Guid::NewGuid(), DayOfWeek::Sunday, TimeOfDay(9, 0), {}, nullptr);
    EXPECT_EQ(row.Day(), DayOfWeek::Sunday);
    EXPECT_EQ(MeetingTimeRow::DayNames()[static_cast<std::size_t>(row.DayIndex())], "Sunday");
    EXPECT_TRUE(row.SetDayIndex(0));
    EXPECT_FALSE(row.SetDayIndex(0));
    EXPECT_FALSE(row.SetDayIndex(-1));
    EXPECT_FALSE(row.SetDayIndex(7));
    EXPECT_EQ(row.Day(), DayOfWeek::Monday);
    // A day outside the week still needs an index that the picker can show, so it falls back to 0.
    MeetingTimeRow odd(Guid::NewGuid(), static_cast<DayOfWeek>(9), TimeOfDay(9, 0), {}, nullptr);
    EXPECT_EQ(odd.DayIndex(), 0);
}

// The label takes its names and their order from the list of groups, not from the order of
// choosing: South then North still reads "North, South". An id that the list doesn't hold gives no
// name, so a choice of unknown groups alone reads as no choice.
TEST(MeetingTimeRow, NamesTheChosenGroupsInTheListsOrder) {
    auto groups = std::make_shared<std::vector<entities::ServiceGroup>>(2);
    (*groups)[0].Id = Guid::NewGuid();
    (*groups)[0].Name = "North";
    (*groups)[1].Id = Guid::NewGuid();
    (*groups)[1].Name = "South";
    MeetingTimeRow row(Guid::NewGuid(), DayOfWeek::Monday, TimeOfDay(9, 0), {}, groups);
    EXPECT_EQ(row.GroupsLabel(), kNoGroupsChosenText);
    row.SetGroups({Guid::NewGuid()});
    EXPECT_EQ(row.GroupsLabel(), kNoGroupsChosenText);
    row.SetGroups({(*groups)[1].Id, (*groups)[0].Id});
    EXPECT_EQ(row.GroupsLabel(), "North, South");
}

// Groups A and B are stored; C was deleted since the page read its meeting times.
struct RereadFixture {
    Guid a = Guid::NewGuid(), b = Guid::NewGuid(), c = Guid::NewGuid();
    // The lambda runs while the members are initialised and reads a and b, so both must stay
    // declared above it. No group is made for c, which is what marks it as deleted.
    std::shared_ptr<const MeetingTimeRow::Groups> groups = [this] {
        auto g = std::make_shared<MeetingTimeRow::Groups>(2);
        (*g)[0].Id = a;
        (*g)[0].Name = "A";
        (*g)[1].Id = b;
        (*g)[1].Name = "B renamed";
        return g;
    }();
    static entities::FieldServiceMeetingTime Time(Guid id, DayOfWeek day, TimeOfDay start, std::vector<Guid> ids) {
        entities::FieldServiceMeetingTime t;
        t.Id = id;
        t.DayOfWeek = day;
        t.StartTime = start;
        t.GroupIds = std::move(ids);
        return t;
    }
};

TEST(RereadMeetingTimeRows, KeepsWhatTheUserChangedAndShowsTheStoredRest) {
    // Edit is what the user did to the row, Now is what the store holds for its id at the reread,
    // and Shows is what the page must then show. An untouched row follows the store, even out of
    // existence; a touched or added row stays as the user left it.
    enum class Edit { None, Day, Time, Groups, Added };
    enum class Now { Same, Changed, Gone };
    enum class Shows { Stored, Typed, Nothing };
    struct Case {
        const char* what;
        Edit edit;
        Now now;
        Shows shows;
    };
    const Case cases[] = {
        {"unchanged, stored as read", Edit::None, Now::Same, Shows::Stored},
        {"unchanged, changed elsewhere", Edit::None, Now::Changed, Shows::Stored},
        {"unchanged, deleted elsewhere", Edit::None, Now::Gone, Shows::Nothing},
        {"day changed", Edit::Day, Now::Same, Shows::Typed},
        {"time typed, not a time", Edit::Time, Now::Changed, Shows::Typed},
        {"groups chosen", Edit::Groups, Now::Changed, Shows::Typed},
        {"changed, deleted elsewhere", Edit::Day, Now::Gone, Shows::Typed},
        {"added", Edit::Added, Now::Gone, Shows::Typed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RereadFixture f;
        const Guid id = Guid::NewGuid();
        const auto asRead = RereadFixture::Time(id, DayOfWeek::Monday, TimeOfDay(9, 30), {f.a});
        std::map<Guid, entities::FieldServiceMeetingTime> read;
        // A row counts as added because its id is missing from the times that were read. That
        // alone separates it from an untouched row deleted elsewhere: neither is in the store, but
        // the added one must stay.
        if (k.edit != Edit::Added) read[id] = asRead;
        // Built without a list of groups, so the names checked further down must come from the
        // list handed to the reread.
        MeetingTimeRow row(id, asRead.DayOfWeek, asRead.StartTime, asRead.GroupIds, nullptr);
        if (k.edit == Edit::Day) row.SetDayIndex(3);
        // Text that is no time is still the user's typing. It counts as a change and must come
        // back letter for letter.
        if (k.edit == Edit::Time) row.SetTimeText("9h30");
        if (k.edit == Edit::Groups) row.SetGroups({f.c, f.b});
        std::vector<entities::FieldServiceMeetingTime> stored;
        if (k.now == Now::Same) stored.push_back(asRead);
        // Day, start and groups all differ from what was read, so a single value taken from the
        // wrong side shows up.
        if (k.now == Now::Changed) stored.push_back(RereadFixture::Time(id, DayOfWeek::Friday, TimeOfDay(7, 45), {f.b}));

        RereadRows out = RereadMeetingTimeRows({row}, read, stored, {}, f.groups);
        // Pending tells that the page differs from the store, which here holds exactly when the
        // user's own version is kept.
        EXPECT_EQ(out.Pending, k.shows == Shows::Typed);
        if (k.shows == Shows::Nothing) {
            EXPECT_TRUE(out.Rows.empty());
            continue;
        }
        ASSERT_EQ(out.Rows.size(), 1u);
        const MeetingTimeRow& got = out.Rows[0];
        EXPECT_EQ(got.Id(), id);
        if (k.shows == Shows::Stored) {
            EXPECT_EQ(got.Day(), stored[0].DayOfWeek);
            EXPECT_EQ(got.ParseTime(), stored[0].StartTime);
            EXPECT_EQ(got.GroupIds(), static_cast<const std::vector<Guid>&>(stored[0].GroupIds));
        } else {
            // A touched row is kept whole and not mixed with the store field by field. With groups
            // chosen and the time changed elsewhere, the day stays Monday and doesn't become the
            // stored Friday.
            EXPECT_EQ(got.Day(), row.Day());
            EXPECT_EQ(got.TimeText(), row.TimeText());
            // The deleted group goes from the choice; the label names the groups as stored now.
            EXPECT_EQ(got.GroupIds(), k.edit == Edit::Groups ? std::vector<Guid>{f.b} : std::vector<Guid>{f.a});
            EXPECT_EQ(got.GroupsLabel(), k.edit == Edit::Groups ? "B renamed" : "A");
        }
    }
}

// The result keeps the page's order of first, changed and added rows, then appends the stored time
// that the page had not seen. The removed time is still stored, because its removal has not been
// saved, so its id must be passed in to keep it from coming back as unseen.
TEST(RereadMeetingTimeRows, KeepsTheOrderAddsTheUnseenAndNotTheRemoved) {
    RereadFixture f;
    const auto first = RereadFixture::Time(Guid::NewGuid(), DayOfWeek::Sunday, TimeOfDay(9, 0), {f.a});
    const auto second = RereadFixture::Time(Guid::NewGuid(), DayOfWeek::Monday, TimeOfDay(9, 0), {f.b});
    const auto removed = RereadFixture::Time(Guid::NewGuid(), DayOfWeek::Tuesday, TimeOfDay(9, 0), {});
    const auto unseen = RereadFixture::Time(Guid::NewGuid(), DayOfWeek::Saturday, TimeOfDay(8, 0), {f.a, f.b});
    std::map<Guid, entities::FieldServiceMeetingTime> read{{first.Id, first}, {second.Id, second}, {removed.Id, removed}};
    MeetingTimeRow changed(second.Id, second.DayOfWeek, second.StartTime, second.GroupIds, nullptr);
    // One typed time is enough to keep this row as it is on the page, at its place between the
    // other two.
    changed.SetTimeText("10:15");
    const MeetingTimeRow added(Guid::NewGuid(), DayOfWeek::Saturday, TimeOfDay(9, 0), {}, nullptr);
    const std::vector<MeetingTimeRow> rows = {
        MeetingTimeRow(first.Id, first.DayOfWeek, first.StartTime, first.GroupIds, nullptr), changed, added};

    RereadRows out = RereadMeetingTimeRows(rows, read, {first, second, removed, unseen}, {removed.Id}, f.groups);
    std::vector<Guid> ids;
    for (const auto& r : out.Rows) ids.push_back(r.Id());
    EXPECT_EQ(ids, (std::vector<Guid>{first.Id, second.Id, added.Id(), unseen.Id}));
    EXPECT_EQ(out.Rows[3].GroupsLabel(), "A, B renamed");
    EXPECT_TRUE(out.Pending);

    // Nothing changed and nothing removed: the stored list as it stands, and nothing pending.
    read[unseen.Id] = unseen;
    std::vector<MeetingTimeRow> plain;
    for (const auto& t : {first, second, unseen}) plain.emplace_back(t.Id, t.DayOfWeek, t.StartTime, t.GroupIds, nullptr);
    // The times read still include the removed one, which is now missing from the page, the store
    // and the removed ids alike. Nothing is left to save for it, so it must not make the result
    // pending.
    out = RereadMeetingTimeRows(plain, read, {first, second, unseen}, {}, f.groups);
    EXPECT_EQ(out.Rows.size(), 3u);
    EXPECT_FALSE(out.Pending);
    // A removal alone is pending.
    EXPECT_TRUE(RereadMeetingTimeRows({}, read, {first}, {first.Id}, f.groups).Pending);
}

// Each month stands as its first day. Starting from 31 December shows that the day is dropped,
// since not every following month has a 31st. Sixteen months from December 2026 end with March
// 2028.
TEST(AutoAssignMonths, OffersSixteenMonthsFromTheCurrentOneAndPreselectsTheHint) {
    auto months = AutoAssignMonths(Date(2026, 12, 31));
    ASSERT_EQ(months.size(), 16u);
    EXPECT_EQ(months.front(), Date(2026, 12, 1));
    EXPECT_EQ(months.back(), Date(2028, 3, 1));
    struct Case {
        std::optional<Date> hint;
        int index;
    } cases[] = {{std::nullopt, 0}, {Date(2027, 2, 17), 2}, {Date(2026, 11, 30), 0}, {Date(2028, 4, 1), 0},
                 {Date(2028, 3, 31), 15}};
    // The hint matches by year and month, whatever its day: 17 February 2027 gives 2, counted from
    // December as 0, and 31 March 2028 gives 15. A missing hint, or one just before or after the
    // list, falls back to the first month.
    for (const Case& c : cases) EXPECT_EQ(PreselectedMonthIndex(months, c.hint), c.index);
    // An index outside the list is brought to the nearest end, so a lost selection still gives a
    // month.
    EXPECT_EQ(MonthAtIndex(months, -1), months[0]);
    EXPECT_EQ(MonthAtIndex(months, 99), months[15]);
}

// With no role ticked, the message depends on the pools: if somebody could take at least one role
// the user is asked to choose, as with {0, 1, 0}, but if all three pools are empty the lack of
// people is told instead.
TEST(PageRules, RoleCaptionsChecksAndTrimming) {
    EXPECT_EQ(RoleCaptionWithPool("Host", 4), "Host (of 4)");
    EXPECT_EQ(RoleCaptionWithPool("Host", 0), "Host" + std::string(kNobodyAvailableText));
    struct Case {
        std::array<bool, 3> ticked;
        std::array<int, 3> pools;
        std::optional<std::string_view> error;
    } cases[] = {
        {{false, true, false}, {2, 3, 1}, std::nullopt},
        {{true, false, false}, {1, 0, 0}, std::nullopt},
        {{false, false, false}, {2, 3, 1}, kNoRoleChosenText},
        {{false, false, false}, {0, 1, 0}, kNoRoleChosenText},
        {{false, false, false}, {0, 0, 0}, kNobodyHasARoleText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAutoAssignRoles(c.ticked[0], c.ticked[1], c.ticked[2], c.pools[0], c.pools[1], c.pools[2]),
                  c.error ? std::optional<std::string>(*c.error) : std::nullopt);
    EXPECT_EQ(TrimmedOrNone(std::nullopt), std::nullopt);
    EXPECT_EQ(TrimmedOrNone(Text("  \t ")), std::nullopt);
    // Space is cut at the ends alone; the two spaces between the words stay.
    EXPECT_EQ(TrimmedOrNone(Text("  two  words ")), Text("two  words"));
}

// People who are not active drop out of the list of names, but their periods don't drop out of the
// rows: the idle person's entry is shown under the name for unknown people.
TEST(UnavailabilityRows, OrderNamesCurrentAndSummary) {
    entities::Person active, idle;
    active.Id = Guid::NewGuid();
    active.DisplayName = "Anna";
    idle.Id = Guid::NewGuid();
    idle.DisplayName = "Idle";
    idle.Status = entities::PersonStatus::Idle;
    auto people = ActivePeopleByName({idle, active});
    ASSERT_EQ(people.size(), 1u);
    const Date today(2026, 12, 19);
    auto entry = [](const Guid& person, Date start, Date end) {
        entities::UnavailabilityEntry e;
        e.Id = Guid::NewGuid();
        e.PersonId = person;
        e.DateRangeStart = start;
        e.DateRangeEnd = end;
        return e;
    };
    // The entries come in with the earliest start first and go out with the latest first. A period
    // includes both of its ends: 19 to 19 December is current on the 19th, while 1 to 18 December
    // is over.
    auto rows = BuildUnavailabilityRows(people,
                                        {entry(active.Id, Date(2026, 12, 1), Date(2026, 12, 18)),
                                         entry(idle.Id, Date(2026, 12, 19), Date(2026, 12, 19)),
                                         entry(active.Id, Date(2026, 12, 25), Date(2026, 12, 20))},
                                        today);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].StartLabel, "25.12.2026");
    EXPECT_FALSE(rows[0].IsCurrent);  // ends before it starts
    EXPECT_EQ(rows[1].PersonName, kUnknownPersonName);
    EXPECT_TRUE(rows[1].IsCurrent);
    EXPECT_FALSE(rows[2].IsCurrent);
    // The verb follows the number of current periods, so 1 takes "includes" and 0 takes "include".
    // A lone period has its own wording, which leaves the count out, and an empty list has a fixed
    // text.
    EXPECT_EQ(UnavailabilitySummary(rows), "3 periods, 1 of them includes today");
    EXPECT_EQ(UnavailabilitySummary(std::span(rows).first(2)), "2 periods, 1 of them includes today");
    EXPECT_EQ(UnavailabilitySummary(std::vector{rows[0], rows[2]}), "2 periods, 0 of them include today");
    EXPECT_EQ(UnavailabilitySummary(std::span(rows).first(1)), "1 period");
    EXPECT_EQ(UnavailabilitySummary(std::span(rows).subspan(1, 1)), "1 period, which includes today");
    EXPECT_EQ(UnavailabilitySummary({}), kNoUnavailabilityText);
}

TEST(UnavailabilityRows, TheFormsChecksComeInOrder) {
    const Date d(2026, 5, 2);
    // Both the person and the dates are wrong here, and the missing person is told first. The
    // first argument is an index into as many people as the second says, so with 3 people -1 and 3
    // are both refused and 2 is the last that passes.
    EXPECT_EQ(CheckUnavailabilityInput(-1, 3, d, d.AddDays(-1)), std::string(kPersonRequiredText));
    EXPECT_EQ(CheckUnavailabilityInput(3, 3, d, d), std::string(kPersonRequiredText));
    EXPECT_EQ(CheckUnavailabilityInput(0, 3, d, d.AddDays(-1)), std::string(kEndBeforeStartText));
    // A period of a single day is valid: the end may equal the start but not come before it.
    EXPECT_FALSE(CheckUnavailabilityInput(2, 3, d, d));
    auto e = NewUnavailabilityEntry(Guid::NewGuid(), d, d, Text("  Course  "));
    EXPECT_EQ(e.Reason, Text("Course"));
    // A reason of nothing but space is stored as none, not as an empty text.
    EXPECT_EQ(NewUnavailabilityEntry(Guid::NewGuid(), d, d, Text(" ")).Reason, std::nullopt);
}

// The period is written as briefly as it can be read: the start's year is left out when the end
// has the same one, both years stand when the period crosses into a new year, and a single day is
// written as one date.
TEST(UnavailabilityRows, ARowsRemoveNamesItsPersonAndPeriod) {
    struct Case {
        Date start, end;
        std::string remove;
    };
    const Date today(2027, 1, 1);
    for (const Case& c : std::vector<Case>{
             {Date(2027, 1, 9), Date(2027, 1, 20), "Remove Berg Anna's period 09.01.\u201320.01.2027"},
             {Date(2026, 12, 28), Date(2027, 1, 3), "Remove Berg Anna's period 28.12.2026\u201303.01.2027"},
             {Date(2027, 2, 1), Date(2027, 2, 1), "Remove Berg Anna's period 01.02.2027"},
         }) {
        const UnavailabilityRow row(Guid::NewGuid(), "Berg Anna", c.start, c.end, "Holiday", today);
        EXPECT_EQ(UnavailabilityRemoveName(row), c.remove);
    }
}

// Columns that need less than an equal part give up the rest. With 600 for needs of 100, 400 and
// 900, an equal part is 200; the first takes its 100, and the remaining 500 is split into 250 each
// because neither of the others fits in that. If every column fits an equal part, all get equal
// parts, and an odd pixel goes to the first. With positive room and at least one column, the
// widths add up to the room; negative room counts as 0.
TEST(ShareWidthByNeed, GivesAColumnsSpareWidthToTheColumnThatNeedsIt) {
    struct Case {
        const char* name;
        int room;
        std::vector<int> needs, widths;
    } cases[] = {
        {"both fit an equal part", 500, {100, 200}, {250, 250}},
        {"a long reason beside a short name", 500, {120, 600}, {120, 380}},
        {"a long name beside a short reason", 500, {600, 120}, {380, 120}},
        {"both fit, not in equal parts", 500, {100, 400}, {100, 400}},
        {"neither fits an equal part", 500, {300, 600}, {250, 250}},
        {"an odd pixel", 501, {10, 10}, {251, 250}},
        {"three columns, the widest takes the rest", 600, {100, 150, 900}, {100, 150, 350}},
        {"three columns, two share the rest", 600, {100, 400, 900}, {100, 250, 250}},
        {"no room", 0, {100, 200}, {0, 0}},
        {"less than none", -40, {100, 200}, {0, 0}},
        {"no columns", 300, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShareWidthByNeed(c.room, c.needs), c.widths) << c.name;
}

}  // namespace
}  // namespace tavrel::core::scheduling

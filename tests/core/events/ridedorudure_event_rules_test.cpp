/*
 * Checks the date rules for events: which Monday a date belongs to, whether an event covers a day
 * or touches a week, which event of a sequence applies, and how a visit is announced. The searches
 * build on the same day ranges, in which a missing end means the start day. They return a pointer
 * into the sequence they were given, or null, so the tests compare addresses and keep their
 * vectors alive and unchanged meanwhile.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/common/date_format.h"
#include "core/common/errors.h"
#include "core/common/text_forms.h"
#include "core/events/ridedorudure_event_rules.h"

namespace tavrel::core::events {
namespace {

using entities::RidedorudureEvent;
using entities::RidedorudureEventType;
namespace Rules = RidedorudureEventRules;

// Sets only the id, type and dates; the remaining fields keep their defaults, and tests that need
// another value set it on the result.
RidedorudureEvent Event(RidedorudureEventType type, Date start, Optional<Date> end = std::nullopt) {
    RidedorudureEvent e;
    e.Id = Guid::NewGuid();
    e.Type = type;
    e.StartDate = start;
    e.EndDate = end;
    return e;
}

RidedorudureEvent Visit(Date start, Optional<Date> end = std::nullopt) {
    return Event(RidedorudureEventType::CircuitOverseerVisit, start, end);
}

TEST(EventRulesTest, MondayOfRunsWeeksMondayToSunday) {
    // The fourth row steps back one day across the year's end, the second a full six days from a
    // Sunday.
    const std::pair<Date, Date> cases[] = {
        {Date(2026, 12, 14), Date(2026, 12, 14)},  // Monday
        {Date(2026, 12, 20), Date(2026, 12, 14)},  // Sunday after it
        {Date(2026, 12, 19), Date(2026, 12, 14)},  // Saturday
        {Date(2019, 1, 1), Date(2018, 12, 31)},    // Tuesday 1 January
        {Date(1, 1, 1), Date(1, 1, 1)},            // the first date is a Monday
    };
    for (auto [date, monday] : cases) EXPECT_EQ(Rules::MondayOf(date), monday) << date.ToIsoString();
}

struct CoverCase {
    const char* what;
    Date start;
    Optional<Date> end;
    Date date;
    bool covered;
};

TEST(EventRulesTest, CoversDateIncludesBothEnds) {
    const Date d(2026, 3, 10);
    // A missing end makes the event last one day. An end before the start is not swapped or
    // repaired: the event then covers neither its start nor its end.
    const CoverCase cases[] = {
        {"no end covers its start", d, std::nullopt, d, true},
        {"no end covers nothing after", d, std::nullopt, d.AddDays(1), false},
        {"the day before the start", d, d.AddDays(2), d.AddDays(-1), false},
        {"the last day", d, d.AddDays(2), d.AddDays(2), true},
        {"a day in between", d, d.AddDays(2), d.AddDays(1), true},
        {"past the end", d, d.AddDays(2), d.AddDays(3), false},
        {"an end before the start covers its start", d, d.AddDays(-1), d, false},
        {"an end before the start covers its end", d, d.AddDays(-1), d.AddDays(-1), false},
    };
    for (const auto& c : cases) {
        auto e = Visit(c.start, c.end);
        // Set even on the three-day events, where it contradicts the dates, so a rule that trusted
        // the flag would fail here.
        e.SingleDay = true;  // never consulted
        EXPECT_EQ(Rules::CoversDate(e, c.date), c.covered) << c.what;
    }
    // Without an end date the start itself is the last day.
    EXPECT_EQ(Rules::InclusiveEnd(Visit(d)), d);
    EXPECT_EQ(Rules::InclusiveEnd(Visit(d, d.AddDays(5))), d.AddDays(5));
}

TEST(EventRulesTest, OverlapsWeekWhenSharingAtLeastOneDay) {
    // The week under test runs from Monday 9 to Sunday 15 March.
    const Date monday(2026, 3, 9);
    struct Case {
        const char* what;
        Date start;
        Optional<Date> end;
        Date weekStart;
        bool overlaps;
    };
    // The edges are one day apart: an event ending on the 9th touches the week and one ending on
    // the 8th does not; a start on the 15th touches it and one on the 16th does not. In the last
    // row the event runs from the 12th back to the 10th, and although both days lie inside the
    // week it does not overlap.
    const Case cases[] = {
        {"Wednesday to Friday, its own week", monday.AddDays(2), monday.AddDays(4), monday, true},
        {"Wednesday to Friday, the week before", monday.AddDays(2), monday.AddDays(4), monday.AddDays(-7), false},
        {"Wednesday to Friday, the week after", monday.AddDays(2), monday.AddDays(4), monday.AddDays(7), false},
        {"ends on the week start", monday.AddDays(-3), monday, monday, true},
        {"ends the day before", monday.AddDays(-3), monday.AddDays(-1), monday, false},
        {"starts on the Sunday", monday.AddDays(6), std::nullopt, monday, true},
        {"starts the Monday after", monday.AddDays(7), std::nullopt, monday, false},
        {"spans the whole week", monday.AddDays(-1), monday.AddDays(7), monday, true},
        {"end before start", monday.AddDays(3), monday.AddDays(1), monday, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::OverlapsWeek(Visit(c.start, c.end), c.weekStart), c.overlaps) << c.what;
    // The week's last day would be 2 January 10000. The call throws even though this visit ended
    // on 20 December, before the week began.
    EXPECT_THROW(Rules::OverlapsWeek(Visit(Date(9999, 12, 20)), Date(9999, 12, 27)), ArgumentError);
}

TEST(EventRulesTest, ConventionForWeekTakesOnlyTheTwoConventionKinds) {
    const Date monday(2026, 6, 1);
    // The codes are cast to event types, and only 1 and 2 count as conventions. The event lies on
    // the Saturday of the week asked for, so its type alone is what rules it out.
    for (int code : {0, 3, 4, 5, 6, 7}) {
        std::vector<RidedorudureEvent> events = {Event(static_cast<RidedorudureEventType>(code), monday.AddDays(5))};
        EXPECT_EQ(Rules::ConventionForWeek(events, monday), nullptr) << code;
    }
    for (int code : {1, 2}) {
        // A visit in the same week stands first, so the search has to pass over it and return the
        // second element.
        std::vector<RidedorudureEvent> events = {Visit(monday), Event(static_cast<RidedorudureEventType>(code), monday.AddDays(5))};
        EXPECT_EQ(Rules::ConventionForWeek(events, monday), &events[1]) << code;
        EXPECT_EQ(Rules::ConventionForWeek(events, monday.AddDays(7)), nullptr) << code;
    }
}

TEST(EventRulesTest, VisitSearchesTakeTheFirstVisitInSequenceOrder) {
    const Date tuesday(2026, 3, 10);
    // Both visits cover the Tuesday. The one at position 1 wins because it comes first in the
    // sequence, although the other starts a day earlier.
    std::vector<RidedorudureEvent> events = {Event(RidedorudureEventType::ConventionA, tuesday),
                                             Visit(tuesday, tuesday.AddDays(5)), Visit(tuesday.AddDays(-1), tuesday.AddDays(1))};
    EXPECT_EQ(Rules::CircuitOverseerForDate(events, tuesday), &events[1]);
    EXPECT_EQ(Rules::CircuitOverseerForWeek(events, Rules::MondayOf(tuesday)), &events[1]);
    // Reversing the order changes the answer, so a caller who prefers a certain visit has to sort
    // the events beforehand.
    std::vector<RidedorudureEvent> reversed(events.rbegin(), events.rend());
    EXPECT_EQ(Rules::CircuitOverseerForDate(reversed, tuesday), &reversed[0]);
    // Six days on is 16 March, one day after the longer visit ends.
    EXPECT_EQ(Rules::CircuitOverseerForDate(events, tuesday.AddDays(6)), nullptr);
    EXPECT_TRUE(Rules::IsCircuitOverseerWeek(events, Rules::MondayOf(tuesday)));
    EXPECT_FALSE(Rules::IsCircuitOverseerWeek(events, Rules::MondayOf(tuesday).AddDays(7)));
    // A convention is no visit.
    std::vector<RidedorudureEvent> conventionOnly = {events[0]};
    EXPECT_EQ(Rules::CircuitOverseerForDate(conventionOnly, tuesday), nullptr);
    // An empty sequence gives false or null and no error.
    EXPECT_FALSE(Rules::IsCircuitOverseerWeek({}, tuesday));
    EXPECT_EQ(Rules::CircuitOverseerForDate({}, tuesday), nullptr);
}

TEST(EventRulesTest, VisitNoticeShowsOneDateOrTheRange) {
    const Date tuesday(2026, 3, 10), sunday(2026, 3, 15);
    // The surrounding texts are taken from the constants, so rewording them leaves this test
    // standing, while the form of the dates is fixed by the literals.
    const std::string prefix(Rules::kVisitNoticePrefix), suffix(Rules::kVisitNoticeSuffix);
    const std::string separator(kDateRangeSeparator);
    // The schedule's own date format, whatever the culture.
    EXPECT_EQ(Rules::FieldServiceCoVisitNotice(Visit(tuesday)), prefix + "10.03.2026" + suffix);
    // An end equal to the start reads like a missing end: the date appears once.
    EXPECT_EQ(Rules::FieldServiceCoVisitNotice(Visit(tuesday, tuesday)), prefix + "10.03.2026" + suffix);
    EXPECT_EQ(Rules::FieldServiceCoVisitNotice(Visit(tuesday, sunday)), prefix + "10.03.2026" + separator + "15.03.2026" + suffix);
    // Stored data that breaks the rules is answered: both dates are shown.
    EXPECT_EQ(Rules::FieldServiceCoVisitNotice(Visit(sunday, tuesday)), prefix + "15.03.2026" + separator + "10.03.2026" + suffix);
}

}  // namespace
}  // namespace tavrel::core::events

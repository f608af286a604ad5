/*
 * Runs FieldServiceSummary over small hand-built sets of people and reports. The tests start with
 * the rule for a single report, go on to the totals of a month and of a service year, and end with
 * the two calculations that follow a publisher over time: activity and warnings. The month
 * calculation looks people up in a map, while the others take the list of people itself. Whether a
 * report counts shapes the totals and the activity walk, and the warning cases show where a
 * narrower rule applies.
 */
#include "core/reporting/field_service_summary.h"

#include <gtest/gtest.h>

#include <set>

#include "core/common/errors.h"
#include "reporting_fixture.h"

namespace tavrel::core::reporting {
namespace {

using entities::FieldServiceReport;
using entities::Person;
using entities::PersonStatus;
using entities::PioneerStatus;
using testing::IdOf;
using testing::Publisher;
using testing::Report;

// The map holds addresses of the vector's elements, so the vector must outlive the map and must
// not grow while the map is in use.
FieldServiceSummary::PersonMap MapOf(const std::vector<Person>& people) {
    FieldServiceSummary::PersonMap map;
    for (const auto& p : people) map.emplace(p.Id, &p);
    return map;
}

TEST(FieldServiceSummary, CountingRule) {
    struct Case {
        bool participated;
        Optional<std::int32_t> hours, studies, credit;
        bool counted;
    };
    // A report counts when the participation flag is set or the hours are above zero. Zero and
    // negative hours fail alike, as the rows with 0 and -2 show.
    const Case cases[] = {
        {true, std::nullopt, std::nullopt, std::nullopt, true},
        {false, std::nullopt, 3, 5, false},  // studies or credit alone do not count
        {false, 0, 3, std::nullopt, false},
        {false, 1, std::nullopt, std::nullopt, true},
        {false, -2, std::nullopt, std::nullopt, false},
    };
    const std::vector<Person> people{Publisher(1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.participated << " " << c.hours.value_or(-99));
        const auto r = Report(people[0], 2025, 3, c.participated, c.hours, c.studies, false, c.credit);
        EXPECT_EQ(FieldServiceSummary::IsCountingReport(r), c.counted);
        const std::vector<FieldServiceReport> reports{r};
        // With a single report in the month the number of reporting publishers is 1 or 0, which
        // shows that the month calculation applies the same rule as IsCountingReport.
        EXPECT_EQ(FieldServiceSummary::ComputeMonth(2025, 3, reports, MapOf(people)).PublishersReporting,
                  c.counted ? 1 : 0);
    }
}

TEST(FieldServiceSummary, MonthTotalsByCategory) {
    auto rolePioneer = Publisher(4, "Role pioneer");
    rolePioneer.RidedorudureRoles = {entities::RidedorudureRole::RegularPioneer};
    const std::vector<Person> people{Publisher(1, "Pub"),
                                     Publisher(2, "Aux", PioneerStatus::AuxiliaryPioneer),
                                     Publisher(3, "Regular", PioneerStatus::RegularPioneer), rolePioneer,
                                     Publisher(5, "Special", PioneerStatus::SpecialPioneer)};
    const Person stranger = Publisher(9, "Not in the map");
    const std::vector<FieldServiceReport> reports{
        Report(people[0], 2025, 3, true, std::nullopt, 2),             // publisher
        Report(people[0], 2025, 2, true, 10, 1),                       // another month
        Report(people[1], 2025, 3, true, 30, 1, false, 4),             // auxiliary by status
        Report(people[0], 2025, 3, true, 15, 1, true),                 // publisher with the flag: auxiliary
        Report(people[2], 2025, 3, true, 50, 3, true, 6),              // standing status wins over the flag
        Report(people[3], 2025, 3, false, 40, 2),                      // the role makes a regular pioneer
        Report(people[4], 2025, 3, true, 100, std::nullopt, true),     // special
        Report(people[4], 2025, 3, false, std::nullopt, 7, false, 9),  // not counting
        Report(stranger, 2025, 3, true, 70, 5),                        // unknown person
    };
    const MonthlySummary s = FieldServiceSummary::ComputeMonth(2025, 3, reports, MapOf(people));
    EXPECT_EQ(s.Year, 2025);
    EXPECT_EQ(s.Month, 3);
    // The four figures are reports counted, hours, Bible studies and credit hours. For the
    // auxiliary pioneers that is two reports, 30 + 15 hours, 1 + 1 studies and 4 credit hours.
    EXPECT_EQ(s.Publishers, (CategoryTotals{1, 0, 2, 0}));
    EXPECT_EQ(s.AuxiliaryPioneers, (CategoryTotals{2, 45, 2, 4}));
    EXPECT_EQ(s.RegularPioneers, (CategoryTotals{2, 90, 5, 6}));
    // The second report of the special pioneer does not count, so its 7 studies and 9 credit hours
    // are dropped as well, not just its place in the count.
    EXPECT_EQ(s.SpecialPioneers, (CategoryTotals{1, 100, 0, 0}));
    // Counts reports and not distinct people: 1 + 2 + 2 + 1 = 6, with person 1 in it twice, once
    // as publisher and once as auxiliary pioneer. The stranger's report is left out because the
    // map has no entry for its person.
    EXPECT_EQ(s.PublishersReporting, 6);
    EXPECT_EQ(s.TotalBibleStudies, 9);
    // 0 + 45 + 90 + 100 hours; credit hours are kept apart and do not enter the total.
    EXPECT_EQ(s.TotalHours(), 235);

    const MonthlySummary empty = FieldServiceSummary::ComputeMonth(2025, 3, {}, MapOf(people));
    EXPECT_EQ(empty, (MonthlySummary{2025, 3, 0, 0, {}, {}, {}, {}}));
    EXPECT_EQ(empty.TotalHours(), 0);
}

TEST(FieldServiceSummary, ServiceYearWithReportsInThreeMonthsDividesByTwelve) {
    std::vector<Person> people;
    for (int n = 1; n <= 30; ++n) people.push_back(Publisher(n));
    people.push_back(Publisher(40));
    people.back().Status = PersonStatus::Idle;  // not on the active roll
    people.push_back(Publisher(41));
    people.back().Privilege = entities::RidedorudurePrivilege::None;

    std::vector<FieldServiceReport> reports;
    // Index n is publisher n + 1, so the idle person and the one without privilege at the end of
    // the list get no reports.
    for (int n = 0; n < 30; ++n) {
        reports.push_back(Report(people[n], 2024, 9, true, 2, 1));
        reports.push_back(Report(people[n], 2024, 12, true, 3));
        reports.push_back(Report(people[n], 2025, 8, true, std::nullopt, 1));
        reports.push_back(Report(people[n], 2025, 9, true, 50, 50));  // next service year
    }
    const ServiceYearSummary y = FieldServiceSummary::ComputeServiceYear(2025, reports, people);
    EXPECT_EQ(y.ServiceYear, 2025);
    ASSERT_EQ(y.Months.size(), 12u);
    // The figures after year and month are reports counted, active publishers, hours and studies:
    // 30 people with 2 hours and 1 study each give 60 and 30.
    EXPECT_EQ(y.Months.front(), (ServiceYearMonth{2024, 9, 30, 30, 60, 30}));
    EXPECT_EQ(y.Months[3], (ServiceYearMonth{2024, 12, 30, 30, 90, 0}));
    // A month without reports still gets its row, with the full roll of 30 and zeros elsewhere.
    EXPECT_EQ(y.Months[4], (ServiceYearMonth{2025, 1, 0, 30, 0, 0}));
    EXPECT_EQ(y.Months.back(), (ServiceYearMonth{2025, 8, 30, 30, 0, 30}));
    // The averages divide by all twelve months, not by the three with reports: 90 reports / 12 =
    // 7.5 and 60 studies / 12 = 5. The total of 150 hours is 60 from September and 90 from
    // December.
    EXPECT_DOUBLE_EQ(y.AveragePublishersReporting, 7.5);
    EXPECT_DOUBLE_EQ(y.AverageBibleStudies, 5.0);
    EXPECT_EQ(y.TotalHours, 150);

    // A second person with the id of publisher 3 makes the list ambiguous, and the calculation
    // refuses it with an error.
    people.push_back(Publisher(3));
    EXPECT_THROW(FieldServiceSummary::ComputeServiceYear(2025, reports, people), ArgumentError);
}

// Reports of one publisher at months given relative to the target (0 = the target month).
std::vector<FieldServiceReport> ReportsAt(const Person& p, std::int32_t year, std::int32_t month,
                                          const std::set<int>& offsets) {
    std::vector<FieldServiceReport> reports;
    const std::int32_t target = FieldServiceSummary::MonthIndex(year, month);
    for (int offset : offsets) {
        // Undoes MonthIndex, which has to be year * 12 + month - 1 for this to work. February 2025
        // is 24301; offset -2 gives 24299, which is year 2024 with remainder 11, so December.
        const std::int32_t index = target + offset;
        reports.push_back(Report(p, index / 12, index % 12 + 1));
    }
    return reports;
}

// Both ends are included, and a start above the end gives an empty set.
std::set<int> Range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}

std::set<int> Join(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Months before a publisher's first report are not missed months. Afterwards a run of six missed
// months ending at the target makes the publisher inactive, and newly inactive only when the run
// is exactly six: a last report at -6 leaves -5 to 0 missed, while one at -7 leaves seven and is
// no longer new.
TEST(FieldServiceSummary, PublisherActivityWalkWithLimitSix) {
    struct Case {
        const char* name;
        std::set<int> reported;
        PublisherActivity expected;  // Active, Irregular, Inactive, NewlyInactive, Reactivated
    };
    // For someone who reports again, the window is the target month and the five before it. A gap
    // of -9 to -5 touches the window and makes the publisher irregular; a gap of -9 to -6 lies
    // outside it. After a gap of six or more the publisher is reactivated instead: missing -10 to
    // -5 still shows as reactivated, missing -11 to -6 no longer does. A new miss after the
    // return, as at offset 0, turns reactivated into irregular.
    const Case cases[] = {
        {"every month", Range(-11, 0), {1, 0, 0, 0, 0}},
        {"missed the last two", Range(-11, -2), {1, 1, 0, 0, 0}},
        {"missed five", Range(-11, -5), {1, 1, 0, 0, 0}},
        {"missed six exactly", Range(-11, -6), {0, 0, 1, 1, 0}},
        {"missed seven", Range(-11, -7), {0, 0, 1, 0, 0}},
        {"irregular, five back", Join(Range(-20, -10), Range(-4, 0)), {1, 1, 0, 0, 0}},
        {"irregular, six back", Join(Range(-20, -10), Range(-5, 0)), {1, 0, 0, 0, 0}},
        {"reports again in the target month", Join(Range(-20, -8), {0}), {1, 0, 0, 0, 1}},
        {"reactivated, five back", Join(Range(-20, -11), Range(-4, 0)), {1, 0, 0, 0, 1}},
        {"reactivated, six back", Join(Range(-20, -12), Range(-5, 0)), {1, 0, 0, 0, 0}},
        {"reactivated then missed one", Join(Range(-20, -12), Range(-4, -1)), {1, 1, 0, 0, 0}},
        {"first report in the target month", {0}, {1, 0, 0, 0, 0}},
        {"no report", {}, {0, 0, 0, 0, 0}},
        {"only after the target", {1, 2}, {0, 0, 0, 0, 0}},
        {"a later report does not fill the target", Join(Range(-11, -1), {1}), {1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Person> people{Publisher(1)};
        const auto reports = ReportsAt(people[0], 2025, 2, c.reported);
        EXPECT_EQ(FieldServiceSummary::ComputePublisherActivity(2025, 2, reports, people, 6), c.expected);
    }
}

TEST(FieldServiceSummary, PublisherActivityCountsIdleButNotMovedOrNonCounting) {
    std::vector<Person> people{Publisher(1), Publisher(2), Publisher(3), Publisher(4)};
    people[1].Status = PersonStatus::Idle;
    people[2].Status = PersonStatus::Moved;
    people[3].Privilege = entities::RidedorudurePrivilege::None;
    std::vector<FieldServiceReport> reports;
    // Reports are added person by person, twelve each, so index 11 is December of person 1, which
    // is also the target month.
    for (const auto& p : people)
        for (int m = 1; m <= 12; ++m) reports.push_back(Report(p, 2025, m));
    // A report that does not count leaves a missed month.
    reports[11] = Report(people[0], 2025, 12, false, 0, 4);
    // Active are person 1 and the idle person 2. Person 1 is irregular as well, because the
    // replaced December report has neither the flag nor any hours.
    EXPECT_EQ(FieldServiceSummary::ComputePublisherActivity(2025, 12, reports, people, 6),
              (PublisherActivity{2, 1, 0, 0, 0}));
}

TEST(FieldServiceSummary, WarningLevels) {
    struct Case {
        const char* name;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. The reports are made when the case runs, from the person created there.
        std::vector<FieldServiceReport> (*reports)(const Person&);
        std::int32_t threshold;
        std::optional<PublisherWarning> expected;  // person 1, "P"
    };
    using R = std::vector<FieldServiceReport>;
    const Guid id = IdOf(1);
    // The gap is counted in months back from March 2025. One month is low, two or more is medium,
    // and reaching the threshold is high; the threshold is tested first, so with a threshold of
    // one a gap of 1 is already high. Someone who never reported is high with no gap figure.
    const Case cases[] = {
        {"one month ago", [](const Person& p) { return R{Report(p, 2025, 2)}; }, 6,
         PublisherWarning{id, "P", 1, WarningLevel::Low}},
        {"three months, across the year", [](const Person& p) { return R{Report(p, 2024, 12)}; }, 6,
         PublisherWarning{id, "P", 3, WarningLevel::Medium}},
        {"five months", [](const Person& p) { return R{Report(p, 2024, 10)}; }, 6,
         PublisherWarning{id, "P", 5, WarningLevel::Medium}},
        {"six months", [](const Person& p) { return R{Report(p, 2024, 9)}; }, 6,
         PublisherWarning{id, "P", 6, WarningLevel::High}},
        {"never", [](const Person&) { return R{}; }, 6,
         PublisherWarning{id, "P", std::nullopt, WarningLevel::High}},
        {"this month",
         [](const Person& p) {
             // The old report comes first on purpose: the latest one decides, so nothing is warned
             // about.
             return R{Report(p, 2024, 1), Report(p, 2025, 3)};
         },
         6, std::nullopt},
        {"a later month", [](const Person& p) { return R{Report(p, 2025, 5)}; }, 6, std::nullopt},
        {"hours without the flag",
         [](const Person& p) {
             // The March report has hours but not the flag. It would count in the month totals,
             // yet it does not end the gap here, which runs from January to March and is 2.
             return R{Report(p, 2025, 1), Report(p, 2025, 3, false, 8)};
         },
         6, PublisherWarning{id, "P", 2, WarningLevel::Medium}},
        {"threshold one", [](const Person& p) { return R{Report(p, 2025, 2)}; }, 1,
         PublisherWarning{id, "P", 1, WarningLevel::High}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Person> people{Publisher(1)};
        const auto warnings =
            FieldServiceSummary::ComputeWarnings(2025, 3, c.reports(people[0]), people, c.threshold);
        if (c.expected) {
            // Stops the case before the first element is read when no warning came back.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], *c.expected);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST(FieldServiceSummary, WarningsOrderLongestGapFirstThenNameIgnoringCase) {
    std::vector<Person> people{Publisher(1, "bob"),   Publisher(2, "one month"), Publisher(3, "alice"),
                               Publisher(4, "Never"), Publisher(5, "Alice"),     Publisher(6, "Idle")};
    people[5].Status = PersonStatus::Idle;  // only active publishers are warned about
    const std::vector<FieldServiceReport> reports{Report(people[0], 2024, 12), Report(people[1], 2025, 2),
                                                  Report(people[2], 2024, 12), Report(people[4], 2024, 12)};
    std::vector<Text> names;
    for (const auto& w : FieldServiceSummary::ComputeWarnings(2025, 3, reports, people, 6))
        names.push_back(w.Name);
    // "Never" leads because it has no report at all. The three with a gap of 3 follow by name;
    // "alice" and "Alice" are equal ignoring case and keep the order of the people list. The gap
    // of 1 comes last.
    EXPECT_EQ(names, (std::vector<Text>{"Never", "alice", "Alice", "bob", "one month"}));
}

}  // namespace
}  // namespace tavrel::core::reporting

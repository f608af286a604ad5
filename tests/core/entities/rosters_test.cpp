/*
 * Runs cadences and weekly publish states against tables of fixed dates, ids and names. A cadence
 * decides from the day of the month whether a date belongs to it. A publish state is named by an
 * id made from a week's first day and a module, and a duty's exact name leads to a task-area
 * module or to none. The duty names are read from the standard catalogue in its order, so
 * reordering the catalogue changes what these tests see.
 */
#include "core/entities/rosters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/text_forms.h"
#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::entities {
namespace {

TEST(CadenceTest, OccurrenceOfMonthCountsWeeksFromTheFirst) {
    // The expected values follow (day - 1) / 7 + 1 in whole numbers: day 28 gives 27 / 7 + 1 = 4
    // and day 29 gives 5. The weekday plays no part, and the pairs sit on both sides of each step.
    const std::vector<std::pair<int, int>> cases{{1, 1},  {7, 1},  {8, 2},  {14, 2}, {15, 3},
                                                 {21, 3}, {22, 4}, {28, 4}, {29, 5}, {31, 5}};
    for (auto [day, expected] : cases)
        EXPECT_EQ(Cadence::OccurrenceOfMonth(Date(2026, 12, day)), expected) << "day " << day;
    // In February only the 29th of a leap year reaches the fifth occurrence.
    EXPECT_EQ(Cadence::OccurrenceOfMonth(Date(2028, 2, 29)), 5);
}

struct MatchCase {
    CadenceKind kind;
    // An nth-week cadence with no week number matches no date; it does not fall back to weekly.
    Optional<std::int32_t> weekOfMonth;
    int day;
    bool expected;
};

TEST(CadenceTest, MatchesSelectsTheWeeksOfItsKind) {
    // Week 2 spans days 8 to 14, so 7 and 15 are the nearest misses. Weeks 0 and 6 match nothing
    // because occurrences run from 1 to 5.
    const std::vector<MatchCase> cases{
        {CadenceKind::Weekly, std::nullopt, 1, true},
        {CadenceKind::Weekly, 3, 30, true},  // the week number plays no part for weekly
        {CadenceKind::NthWeekOfMonth, 2, 8, true},
        {CadenceKind::NthWeekOfMonth, 2, 14, true},
        {CadenceKind::NthWeekOfMonth, 2, 7, false},
        {CadenceKind::NthWeekOfMonth, 2, 15, false},
        {CadenceKind::NthWeekOfMonth, 5, 28, false},
        {CadenceKind::NthWeekOfMonth, 5, 29, true},
        {CadenceKind::NthWeekOfMonth, 5, 31, true},
        {CadenceKind::NthWeekOfMonth, 0, 1, false},
        {CadenceKind::NthWeekOfMonth, 6, 31, false},
        {CadenceKind::NthWeekOfMonth, std::nullopt, 1, false},
        {CadenceKind::NthWeekOfMonth, std::nullopt, 29, false},
    };
    for (const auto& c : cases) {
        Cadence cadence{c.kind, c.weekOfMonth};
        EXPECT_EQ(cadence.Matches(Date(2026, 12, c.day)), c.expected)
            << "kind " << static_cast<int>(c.kind) << " week " << c.weekOfMonth.value_or(-1) << " day "
            << c.day;
    }
}

TEST(CadenceTest, AnUnlistedKindIsNotSupportedAndNamedByItsNumber) {
    Cadence cadence{static_cast<CadenceKind>(2), 1};
    try {
        cadence.Matches(Date(2026, 12, 1));
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // below and fails the test as well.
        FAIL() << "expected NotSupportedError";
    } catch (const NotSupportedError& e) {
        // Only the number has to appear in the message; its wording is free to change.
        EXPECT_NE(std::string(e.what()).find('2'), std::string::npos) << e.what();
    }
    EXPECT_EQ(ToString(CadenceKind::NthWeekOfMonth), "NthWeekOfMonth");
    EXPECT_EQ(ToString(static_cast<CadenceKind>(-3)), "-3");
}

TEST(WeekPublishStateTest, MondayOfGivesTheMondayOnOrBefore) {
    // Sunday closes a week, so 20 December goes back six days and not forward one. The last row
    // needs no step back, which matters because no earlier date exists to step to.
    const std::vector<std::pair<Date, Date>> cases{
        {Date(2026, 12, 20), Date(2026, 12, 14)},  // Sunday
        {Date(2026, 12, 17), Date(2026, 12, 14)},  // Thursday
        {Date(2026, 12, 14), Date(2026, 12, 14)},  // Monday
        {Date(2027, 1, 1), Date(2026, 12, 28)},    // Friday, across the year
        {Date(1, 1, 1), Date(1, 1, 1)},            // the first day is a Monday
    };
    for (auto [date, monday] : cases)
        EXPECT_EQ(WeekPublishState::MondayOf(date), monday) << date.ToIsoString();
}

TEST(WeekPublishStateTest, MakeIdIsFixedForEveryWeekAndModule) {
    // These identifiers are stored and synchronised: they must never change.
    const Date monday(2026, 12, 14);
    const std::vector<std::pair<ScheduleModule, std::string>> cases{
        {ScheduleModule::Midweek, "4373b251-a862-b55e-b4b0-50c1f5eccde0"},
        {ScheduleModule::Weekend, "abe38b4d-3d09-0752-9a14-372ab8c98b35"},
        {ScheduleModule::TaskAreaOne, "1003d789-b32a-4d5e-8394-8e64fb439dee"},
        {ScheduleModule::TaskAreaTwo, "5fe979b1-137e-e554-afd4-292d9d14c11a"},
        {ScheduleModule::Cleaning, "70a89901-afda-4853-8a81-ac0310f65a4d"},
        {ScheduleModule::ModuleFive, "8d605fa9-2f7e-c95a-b114-47b017899b44"},
    };
    // Collects the ids of one Monday, so that two modules sharing an id would leave the set
    // smaller than the table.
    std::set<Guid> seen;
    for (const auto& [module, text] : cases) {
        Guid id = WeekPublishState::MakeId(monday, module);
        EXPECT_EQ(id.ToString(), text) << static_cast<int>(module);
        // A second call has to give the same id, which rules out a random part.
        EXPECT_EQ(id, WeekPublishState::MakeId(monday, module));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), cases.size());
}

TEST(WeekPublishStateTest, MakeIdUsesTheWeekStartAsGiven) {
    // The date is not moved back to its Monday: the 15th and the 14th lie in one week yet give
    // different ids. A caller that wants the week's id must pass the Monday itself.
    Guid tuesday = WeekPublishState::MakeId(Date(2026, 12, 15), ScheduleModule::Midweek);
    EXPECT_EQ(tuesday.ToString(), "240ff5a9-bf21-4f57-bc55-f418c23152d2");
    EXPECT_NE(tuesday, WeekPublishState::MakeId(Date(2026, 12, 14), ScheduleModule::Midweek));
}

// Returns the names in catalogue order, which the position-by-position table of the next test
// depends on.
std::vector<std::string> MeetingTaskNames() {
    std::vector<std::string> names;
    for (const auto& duty : StandardDutyCatalog::Items())
        if (duty.Section == DutySection::MeetingTasks) names.push_back(duty.Name);
    return names;
}

TEST(WeekPublishStateTest, TaskAreaForDutyKnowsFiveOfTheSixMeetingTasks) {
    auto names = MeetingTaskNames();
    // Stops the test on a different count, since the loop below would otherwise index past the end
    // of the expected values.
    ASSERT_EQ(names.size(), 6u);
    // Matched by position: the first and fifth tasks belong to area one, the second to fourth to
    // area two, and the sixth to neither.
    const std::vector<Optional<ScheduleModule>> expected{
        ScheduleModule::TaskAreaOne, ScheduleModule::TaskAreaTwo, ScheduleModule::TaskAreaTwo,
        ScheduleModule::TaskAreaTwo, ScheduleModule::TaskAreaOne, std::nullopt};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(WeekPublishState::TaskAreaForDuty(names[i]), expected[i]) << names[i];
}

TEST(WeekPublishStateTest, TaskAreaForDutyComparesExactly) {
    std::string first = MeetingTaskNames().front();
    std::string upper = first;
    // The cast to unsigned char is required, because toupper has undefined behaviour for a
    // negative char other than EOF.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Without a lower-case letter in the name the two texts would be equal and the next check
    // would prove nothing about case.
    ASSERT_NE(upper, first);
    EXPECT_EQ(WeekPublishState::TaskAreaForDuty(upper), std::nullopt);
    EXPECT_EQ(WeekPublishState::TaskAreaForDuty(" " + first), std::nullopt);
    EXPECT_EQ(WeekPublishState::TaskAreaForDuty(std::nullopt), std::nullopt);
    EXPECT_EQ(WeekPublishState::TaskAreaForDuty(std::string()), std::nullopt);
    // A duty of another section is no meeting task.
    EXPECT_EQ(WeekPublishState::TaskAreaForDuty(StandardDutyCatalog::Items().front().Name), std::nullopt);
}

TEST(WeekPublishStateTest, LabelFallsBackToTheCode) {
    // Six distinct entries show that no two modules share a label.
    std::set<std::string> labels;
    for (auto module : WeekPublishState::Modules) {
        std::string label = WeekPublishState::Label(module);
        EXPECT_FALSE(label.empty());
        labels.insert(label);
    }
    EXPECT_EQ(labels.size(), 6u);
    EXPECT_EQ(WeekPublishState::Label(ScheduleModule::Cleaning), kCleaningTitle);
    EXPECT_EQ(WeekPublishState::Label(static_cast<ScheduleModule>(7)), "7");
    EXPECT_EQ(WeekPublishState::Label(static_cast<ScheduleModule>(-1)), "-1");
}

TEST(RostersTest, ConstructorsSetOnlyTheirListedDefaults) {
    SlotTemplate slotTemplate;
    EXPECT_TRUE(slotTemplate.IsActive);
    EXPECT_FALSE(slotTemplate.Cadence.has_value());
    ScheduleEvent event;
    EXPECT_TRUE(event.Slots.empty());
    // A new event holds an empty list, which is a different state from a null one.
    EXPECT_FALSE(event.Slots.IsNull());
    EXPECT_EQ(SwapRequest().Status, SwapRequestStatus::Pending);
    EXPECT_EQ(AssignmentSlot().Status, AssignmentSlotStatus::Unpublished);
}

}  // namespace
}  // namespace tavrel::core::entities

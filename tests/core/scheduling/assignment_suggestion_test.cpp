// Candidate ranking for one roster slot over a real encrypted repository.
#include "core/scheduling/assignment_suggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "roster_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace entities;
using test::IdN;

const Date kMonday(2024, 3, 11);
constexpr int kDuty = 50, kOtherDuty = 51;

class AssignmentSuggestionTest : public test::RosterFixture {
protected:
    // Reduces the suggested people to their numbers so that a ranking can be compared as a plain
    // list. It skips the first seven characters of the display name and so depends on how the
    // fixture names people. The window for earlier services is the year 2024.
    std::vector<int> Suggest(const ScheduleEvent& e, const Guid& slot) {
        std::vector<int> numbers;
        for (const Person& p : service.SuggestCandidates(e, slot, Date(2024, 1, 1), Date(2024, 12, 31)))
            numbers.push_back(std::stoi(p.DisplayName->substr(7)));
        return numbers;
    }
    // Bound to the repository of the base fixture, which is constructed before this member.
    AssignmentSuggestionService service{repo};
};

TEST_F(AssignmentSuggestionTest, RanksAvailablePeopleByLastServiceAndUnavailablePeopleLast) {
    EligibilityRule menOnly;
    menOnly.AllowedGenders = {Gender::Male};
    SaveDuty(kDuty, DutyCategory::Program, menOnly);
    for (int n = 1; n <= 10; ++n) {
        Person p = SavePerson(n, n == 4 ? PersonStatus::Idle : PersonStatus::Active);
        p.Gender = n == 10 ? Gender::Female : Gender::Male;
        repo.People().SavePerson(p);
    }
    // The event being filled: its slot held by 1, another of its slots by 9.
    const ScheduleEvent event = SaveEvent(1, kMonday, {{kDuty, 1}, {kOtherDuty, 9}});
    SaveEvent(2, kMonday.AddDays(-1), {{kDuty, 2}});      // the Sunday before: another week
    SaveEvent(3, kMonday.AddDays(6), {{kOtherDuty, 3}});  // the Sunday of the same week, any duty
    SaveEvent(4, Date(2024, 1, 1), {{kDuty, 7}});
    SaveEvent(5, Date(2024, 6, 3), {{kDuty, 8}});    // after the event: still the last service
    SaveEvent(6, Date(2023, 12, 31), {{kDuty, 6}});  // outside the window: does not count
    Away(5, Date(2024, 3, 1), kMonday);              // ends on the event's date
    Away(6, Date(2024, 3, 1), kMonday.AddDays(-1));  // ends the day before

    // Persons 1 and 6 have no service that counts: 1 holds only the slot being filled, and 6
    // served outside the window. Then come 7 (January 1), 2 (March 10) and 8 (June 3), with the
    // longest wait first. Person 5 is away on the day and goes last. Person 3 already serves that
    // week, 4 is idle, 9 has another slot of this event and 10 fails the gender rule, so they are
    // left out.
    EXPECT_EQ(Suggest(event, event.Slots[0].Id), (std::vector<int>{1, 6, 7, 2, 8, 5}));
}

TEST_F(AssignmentSuggestionTest, EveryoneUnavailableIsStillRankedByLastService) {
    SaveDuty(kDuty, DutyCategory::Program);
    for (int n = 1; n <= 3; ++n) {
        SavePerson(n);
        Away(n, kMonday, kMonday);
    }
    const ScheduleEvent event = SaveEvent(1, kMonday, {{kDuty, 0}});
    SaveEvent(2, Date(2024, 2, 5), {{kDuty, 1}});
    // Absence lowers the rank but never removes a person. Within the absent group, 2 and 3 have
    // not served and so come before 1, who served in February.
    EXPECT_EQ(Suggest(event, event.Slots[0].Id), (std::vector<int>{2, 3, 1}));
}

TEST_F(AssignmentSuggestionTest, AnUnknownSlotOrAMissingDutyTypeIsRefused) {
    const ScheduleEvent event = SaveEvent(1, kMonday, {{kDuty, 0}});
    EXPECT_THROW(service.SuggestCandidates(event, IdN(5), kMonday, kMonday), ArgumentError);
    try {
        // No duty type is saved in this test, so the slot is found but its duty is not, which is a
        // different error from an unknown slot.
        service.SuggestCandidates(event, event.Slots[0].Id, kMonday, kMonday);
        FAIL();
    } catch (const InvalidOperationError& e) {
        const std::string message = e.what();
        // If the slot's id were missing, find would return npos, the largest possible value, and
        // the comparison would fail.
        EXPECT_LT(message.find(event.Slots[0].Id.ToString()), message.find(IdN(kDuty).ToString()));
    }
}

TEST(DoubleBookingCheckTest, WeeksRunFromMondayToSunday) {
    struct Case {
        Date A, B;
        bool Same;
    };
    const Date sunday(2024, 3, 17);
    // The order of the two dates does not matter, and one day is enough to change the week when it
    // leads from Sunday to Monday.
    for (const Case& c : std::vector<Case>{{kMonday, kMonday.AddDays(-1), false},
                                           {kMonday, sunday, true},
                                           {sunday, kMonday, true},
                                           {sunday, sunday.AddDays(1), false}})
        EXPECT_EQ(DoubleBookingCheck::AreInTheSameWeek(c.A, c.B), c.Same)
            << c.A.ToIsoString() << c.B.ToIsoString();
    EXPECT_EQ(DoubleBookingCheck::StartOfWeek(sunday), kMonday);
    // The smallest date is the start of its own week, so the calculation must not step back beyond
    // the valid range.
    EXPECT_EQ(DoubleBookingCheck::StartOfWeek(Date::MinValue()), Date::MinValue());
    // With no other dates there is nothing to collide with.
    EXPECT_FALSE(DoubleBookingCheck::WouldDoubleBook(kMonday, {}));
}

}  // namespace
}  // namespace tavrel::core::scheduling

/*
 * Follows a circuit overseer's visit from the typed form to the stored event and back to display
 * text. TryBuildSlot and TryBuildOutreach turn one row into a slot or an error text, and ApplyForm
 * writes a whole form into a visit, stops at the first fault and sets the time of change only on
 * success. Days travel as positions in a list that differs by row: 5 is Saturday in a meeting row,
 * while 2 is Friday in an outreach row. The remaining tests cover new visits, the sorted list with
 * its labels, and the people on offer.
 */
#include "core/events/visit_plan_editing.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/common/time_entry.h"

namespace tavrel::core::events {
namespace {

using namespace entities;
using E = VisitPlanEditing;

TEST(VisitPlanEditingTest, TheHostChooserAsksForTheMeetingItIsFor) {
    const std::pair<VisitMeeting, std::string_view> cases[] = {
        {VisitMeeting::FieldService, "Who hosts the meeting for field service?"},
        {VisitMeeting::Pioneers, "Who hosts the meeting with the pioneers?"},
        {VisitMeeting::Elders, "Who hosts the meeting with the elders?"},
    };
    for (const auto& [meeting, question] : cases) EXPECT_EQ(HostQuestion(meeting), question);
}

TEST(VisitPlanEditingTest, QuotesTheTimeAsTypedAndChecksItBeforeTheHost) {
    // The first row lacks both a readable time and a host, and the error names the time, which
    // shows the order of the checks. The text is quoted with its blanks, just as typed. An empty
    // time gives the prefix and suffix with nothing quoted between them, and the host is asked for
    // only once the time is good.
    struct Case {
        SlotInput row;
        std::string error;
    } cases[] = {
        {{0, " 9.3x ", std::nullopt, false}, InvalidTimeText(" 9.3x ", kMeetingTimeSuffix)},
        {{0, "", std::nullopt, false}, std::string(kInvalidTimePrefix) + std::string(kMeetingTimeSuffix)},
        {{0, "09:00", std::nullopt, false}, std::string(E::kHostRequiredText)},
    };
    for (const auto& c : cases) {
        CoFieldServiceSlot slot;
        std::string error;
        EXPECT_FALSE(E::TryBuildSlot(c.row, slot, error));
        EXPECT_EQ(error, c.error);
    }
    CoFieldServiceSlot slot;
    std::string error;
    // Position 5 counts from Monday at 0, and a point is accepted between hours and minutes. The
    // last value says that the Kingdom Hall hosts, which makes a host person unnecessary.
    ASSERT_TRUE(E::TryBuildSlot({5, "09.30", std::nullopt, true}, slot, error));
    EXPECT_EQ(slot, CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 30), std::nullopt, true));
    // An out-of-range day position counts as the first entry.
    ASSERT_TRUE(E::TryBuildSlot({-1, "18:00", Guid::NewGuid(), false}, slot, error));
    EXPECT_EQ(slot.Day, DayOfWeek::Monday);
}

TEST(VisitPlanEditingTest, ForcesTheOutreachTypeWithTheSpouseAndDropsAHiddenTarget) {
    Guid companion = Guid::NewGuid(), target = Guid::NewGuid();
    // Position 0 of the first choice is the overseer and 1 the spouse; 0 of the second is targeted
    // and 1 untargeted. The third row asks for a targeted outreach with the spouse and is saved as
    // untargeted.
    struct Case {
        int with, type;
        CoOutreachWith savedWith;
        CoOutreachType savedType;
        bool keepsTarget;
    } cases[] = {
        {0, 0, CoOutreachWith::Overseer, CoOutreachType::Targeted, true},
        {0, 1, CoOutreachWith::Overseer, CoOutreachType::Untargeted, false},
        {1, 0, CoOutreachWith::Spouse, CoOutreachType::Untargeted, false},
        {1, 1, CoOutreachWith::Spouse, CoOutreachType::Untargeted, false},
        {7, -3, CoOutreachWith::Spouse, CoOutreachType::Targeted, false},  // clamped: with 1 forces type 1
    };
    for (const auto& c : cases) {
        CoOutreachSlot slot;
        std::string error;
        // A target is passed in for each row, so an empty target in the result means it was
        // dropped and not merely missing.
        ASSERT_TRUE(E::TryBuildOutreach({2, "14.00", c.with, c.type, companion, target}, slot, error));
        EXPECT_EQ(slot.With, c.savedWith) << c.with << "," << c.type;
        // In the clamped row -3 becomes 0, which alone would mean targeted, but 7 becomes 1, the
        // spouse, and that decides the type.
        if (c.with == 7) EXPECT_EQ(slot.Type, CoOutreachType::Untargeted);
        else EXPECT_EQ(slot.Type, c.savedType);
        // The target stays only with a targeted outreach, while the companion is kept in each of
        // the cases.
        EXPECT_EQ(slot.TargetId, c.keepsTarget ? Optional<Guid>(target) : std::nullopt);
        EXPECT_EQ(slot.CompanionId, companion);
        // Outreach days start on Wednesday, so position 2 is Friday.
        EXPECT_EQ(slot.Day, DayOfWeek::Friday);
        EXPECT_EQ(slot.Time, TimeOfDay(14, 0));
    }
    CoOutreachSlot slot;
    std::string error;
    // A comma between hours and minutes is refused, although a point is accepted above.
    EXPECT_FALSE(E::TryBuildOutreach({0, "14,00", 0, 0, {}, {}}, slot, error));
    EXPECT_EQ(error, InvalidTimeText("14,00", kOutreachTimeSuffix));
    // Monday is no outreach day and so falls back to the first position.
    EXPECT_EQ(E::DayPosition(E::OutreachDays(), DayOfWeek::Monday), 0);
    // Here 5 becomes 0, whereas the outreach row above turned 7 into 1: the two do not treat
    // numbers out of range alike.
    EXPECT_EQ(E::ChoicePosition(5), 0);
}

TEST(VisitPlanEditingTest, ShowsFiveLunchDaysAndKeepsTheFirstLunchOfADay) {
    Guid a = Guid::NewGuid(), b = Guid::NewGuid(), c = Guid::NewGuid();
    RidedorudureEvent visit;
    // Monday lies outside the five lunch days, so its lunch does not show up in the rows. Thursday
    // is stored twice, and the lookup gives the person of the first entry.
    visit.LunchPlan = {CoLunchSlot(DayOfWeek::Monday, a), CoLunchSlot(DayOfWeek::Thursday, b),
                       CoLunchSlot(DayOfWeek::Thursday, c)};
    struct Case {
        DayOfWeek day;
        Optional<Guid> person;
    } cases[] = {{DayOfWeek::Wednesday, std::nullopt}, {DayOfWeek::Thursday, b}, {DayOfWeek::Friday, std::nullopt},
                 {DayOfWeek::Saturday, std::nullopt}, {DayOfWeek::Sunday, std::nullopt}};
    ASSERT_EQ(E::LunchDays().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(E::LunchDays()[i].Day, cases[i].day);
        EXPECT_EQ(E::LunchPersonFor(visit, cases[i].day), cases[i].person);
    }
    // A day without a person yields no slot, so three rows become two lunches.
    std::vector<std::pair<DayOfWeek, Optional<Guid>>> rows = {
        {DayOfWeek::Wednesday, a}, {DayOfWeek::Thursday, std::nullopt}, {DayOfWeek::Friday, c}};
    EXPECT_EQ(E::LunchPlanOf(rows),
              (std::vector<CoLunchSlot>{CoLunchSlot(DayOfWeek::Wednesday, a), CoLunchSlot(DayOfWeek::Friday, c)}));
}

// Provides a stored visit and a form that differ in their plans, so a test can tell a kept value
// from a written one. Tests copy the stored visit before applying the form and compare the result
// with the original. The form succeeds as it stands; a test that needs a failure spoils a copy of
// it.
class ApplyFormTest : public ::testing::Test {
protected:
    ApplyFormTest() {
        stored.Type = RidedorudureEventType::CircuitOverseerVisit;
        stored.StartDate = Date(2026, 3, 10);
        stored.EndDate = Date(2026, 3, 15);
        stored.LunchPlan = {CoLunchSlot(DayOfWeek::Monday, host), CoLunchSlot(DayOfWeek::Friday, host)};
        stored.OutreachPlan = {CoOutreachSlot(DayOfWeek::Saturday, TimeOfDay(10, 0), CoOutreachWith::Spouse,
                                              CoOutreachType::Targeted, std::nullopt, host)};
        stored.PioneerMeeting = CoPioneerMeetingSlot(DayOfWeek::Thursday, TimeOfDay(18, 0), host, false);
        form.FirstDay = Date(2026, 3, 10);
        form.LastDay = Date(2026, 3, 15);
        // The blanks around this name are trimmed off, and the spouse's name, which is only
        // blanks, is stored as no name at all.
        form.OverseerName = "  Jon Vale ";
        form.SpouseName = "   ";
        form.Slots = {{5, "09.30", std::nullopt, true}};
        form.Lunches = {{DayOfWeek::Wednesday, host}};
        form.Outreach = {{0, "10:00", 0, 0, std::nullopt, host}};
        form.PioneerMeeting = SlotInput{3, "19:00", std::nullopt, false};  // no host: no meeting
        form.EldersMeeting = SlotInput{5, "17:30", std::nullopt, true};
    }
    // Members are initialised before the constructor's body runs, so this id already exists when
    // the plans there refer to it.
    Guid host = Guid::NewGuid();
    RidedorudureEvent stored;
    VisitForm form;
    Instant now = Instant(Date(2026, 3, 1), TimeOfDay(8, 0));
    std::string error;
};

TEST_F(ApplyFormTest, KeepsTheHiddenPlansExactlyWhenTheFullProgrammeIsOff) {
    // Works on a copy, because the original is needed for the comparisons below.
    RidedorudureEvent visit = stored;
    form.Outreach = {{0, "not a time", 0, 0, std::nullopt, std::nullopt}};  // hidden: never read
    ASSERT_TRUE(E::ApplyForm(visit, form, false, now, error)) << error;
    EXPECT_EQ(visit.LunchPlan, stored.LunchPlan);
    EXPECT_EQ(visit.OutreachPlan, stored.OutreachPlan);
    EXPECT_EQ(visit.PioneerMeeting, stored.PioneerMeeting);
    EXPECT_EQ(visit.EldersMeeting, stored.EldersMeeting);
    // The names, the field service plan and the time of change are written even with the full
    // programme off.
    EXPECT_EQ(visit.CircuitOverseerName, Text("Jon Vale"));
    EXPECT_EQ(visit.CircuitOverseerSpouseName, std::nullopt);
    EXPECT_EQ(visit.FieldServicePlan.size(), 1u);
    EXPECT_EQ(visit.UpdatedAt, now);
}

TEST_F(ApplyFormTest, WritesEveryPlanWithTheFullProgrammeOn) {
    RidedorudureEvent visit = stored;
    ASSERT_TRUE(E::ApplyForm(visit, form, true, now, error)) << error;
    // The form's lunches replace the stored ones and are not merged with them: Monday and Friday
    // are gone, and only Wednesday is left.
    EXPECT_EQ(visit.LunchPlan, (List<CoLunchSlot>{CoLunchSlot(DayOfWeek::Wednesday, host)}));
    EXPECT_EQ(visit.OutreachPlan, (List<CoOutreachSlot>{CoOutreachSlot(
                                      DayOfWeek::Wednesday, TimeOfDay(10, 0), CoOutreachWith::Overseer,
                                      CoOutreachType::Targeted, std::nullopt, host)}));
    // The form's row has neither a host nor the hall, which stands for no meeting, so the stored
    // Thursday meeting is removed.
    EXPECT_EQ(visit.PioneerMeeting, std::nullopt);
    EXPECT_EQ(visit.EldersMeeting, CoEldersMeetingSlot(DayOfWeek::Saturday, TimeOfDay(17, 30), std::nullopt, true));
}

TEST_F(ApplyFormTest, StopsAtTheFirstFailureInItsFixedOrder) {
    using Input = VisitFormFault::Input;
    // Position the extra slot will have once it is appended, here 1, since the form starts with
    // one slot.
    const int added = static_cast<int>(form.Slots.size());
    // Two cases hold two faults each and show the order: the dates are checked before the slots,
    // and the outreach before the elders' meeting. The pioneer case turns the hall on first,
    // because without a host or hall the row would stand for no meeting. Both meeting errors carry
    // a prefix that tells which meeting is meant.
    struct Case {
        std::function<void(VisitForm&)> spoil;
        std::string error;
        // True for faults in the dates and the field service slots. False means only that the test
        // makes no promise about the visit, so a caller should not keep a visit after a failed
        // call.
        bool visitUnchanged;
        VisitFormFault fault;  // where the form must change
    } cases[] = {
        {[](VisitForm& f) { f.LastDay = f.FirstDay.AddDays(-1); f.Slots[0].TimeText = "x"; },
         std::string(E::kEndBeforeStartText), true, {Input::LastDay, 0}},
        {[](VisitForm& f) { f.Slots.push_back({0, "10:00", std::nullopt, false}); }, std::string(E::kHostRequiredText),
         true, {Input::SlotHost, added}},
        {[](VisitForm& f) { f.Slots[0].TimeText = "x"; }, InvalidTimeText("x", kMeetingTimeSuffix), true,
         {Input::SlotTime, 0}},
        {[](VisitForm& f) { f.Outreach[0].TimeText = "1O:00"; f.EldersMeeting->TimeText = "x"; },
         InvalidTimeText("1O:00", kOutreachTimeSuffix), false, {Input::OutreachTime, 0}},
        {[](VisitForm& f) { f.PioneerMeeting->HostIsKingdomHall = true; f.PioneerMeeting->TimeText = "7pm"; },
         std::string(E::kPioneerMeetingPrefix) + InvalidTimeText("7pm", kMeetingTimeSuffix), false,
         {Input::PioneerTime, 0}},
        {[](VisitForm& f) { f.EldersMeeting->TimeText = ""; },
         std::string(E::kEldersMeetingPrefix) + InvalidTimeText("", kMeetingTimeSuffix), false,
         {Input::EldersTime, 0}},
    };
    for (const auto& c : cases) {
        // Each case spoils its own copy, so one fault cannot carry over into the next case.
        VisitForm spoiled = form;
        c.spoil(spoiled);
        RidedorudureEvent visit = stored;
        // Starts at index -1, which no case expects, so a call that left the fault unset would be
        // noticed.
        VisitFormFault fault{Input::SlotTime, -1};
        EXPECT_FALSE(E::ApplyForm(visit, spoiled, true, now, error, &fault));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fault, c.fault) << c.error;
        // Holds for the later faults too: a failed call does not mark the visit as changed.
        EXPECT_EQ(visit.UpdatedAt, stored.UpdatedAt);
        if (c.visitUnchanged) {
            // The stored visit has no overseer name while the form has one, so this would fail if
            // the names were written before the slots were checked.
            EXPECT_EQ(visit.CircuitOverseerName, stored.CircuitOverseerName) << c.error;
        }
    }
}

TEST_F(ApplyFormTest, StoresASingleDayWithItsEndDateSet) {
    RidedorudureEvent visit = stored;
    // The stored visit ends on 15 March; the form now ends on the 10th, the day it starts.
    form.LastDay = form.FirstDay;
    ASSERT_TRUE(E::ApplyForm(visit, form, false, now, error));
    EXPECT_TRUE(visit.SingleDay);
    // The end is set to the start and not cleared, even though the visit is marked as a single
    // day.
    EXPECT_EQ(visit.EndDate, form.FirstDay);
}

TEST(VisitPlanEditingTest, StartsANewVisitOnTheComingTuesday) {
    // A Tuesday counts as its own coming Tuesday. From Wednesday 16 December the next one is six
    // days off, on the 22nd.
    struct Case {
        Date today, first;
    } cases[] = {{Date(2026, 12, 15), Date(2026, 12, 15)},   // Tuesday
                 {Date(2026, 12, 16), Date(2026, 12, 22)},   // Wednesday
                 {Date(2026, 12, 14), Date(2026, 12, 15)},   // Monday
                 {Date(2026, 12, 20), Date(2026, 12, 22)}};  // Sunday
    for (const auto& c : cases) {
        RidedorudureEvent v = E::NewVisit(c.today, Instant());
        EXPECT_EQ(v.StartDate, c.first);
        // Five days after a Tuesday is the Sunday of the same week.
        EXPECT_EQ(v.EndDate, c.first.AddDays(5));
        EXPECT_FALSE(v.SingleDay);
        EXPECT_EQ(v.Type, RidedorudureEventType::CircuitOverseerVisit);
        EXPECT_TRUE(v.FieldServicePlan.empty());
    }
}

TEST(VisitPlanEditingTest, ListsVisitsNewestFirstWithTheirRanges) {
    auto make = [](RidedorudureEventType type, Date start, Optional<Date> end, const char* name) {
        RidedorudureEvent e;
        e.Type = type;
        e.StartDate = start;
        e.EndDate = end;
        e.Name = name;
        return e;
    };
    auto visit = RidedorudureEventType::CircuitOverseerVisit;
    // The convention is left out although it is the latest event. The visits named b and c start
    // on the same day and keep the order they came in, and the January visit goes last.
    auto visits = E::VisitsNewestFirst({make(visit, Date(2026, 1, 6), Date(2026, 1, 11), "a"),
                                        make(RidedorudureEventType::ConventionA, Date(2026, 9, 1), {}, "x"),
                                        make(visit, Date(2026, 5, 5), std::nullopt, "b"),
                                        make(visit, Date(2026, 5, 5), Date(2026, 5, 5), "c")});
    // Stops the test here on a wrong count, because the lines below index the list directly.
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].Name, Text("b"));
    EXPECT_EQ(visits[1].Name, Text("c"));
    // A missing end and an end equal to the start both give a single date; only a later end brings
    // in the separator.
    EXPECT_EQ(E::RangeLabel(visits[0]), "05.05.2026");
    EXPECT_EQ(E::RangeLabel(visits[1]), "05.05.2026");
    EXPECT_EQ(E::RangeLabel(visits[2]), std::string("06.01.2026") + std::string(E::kRangeSeparator) + "11.01.2026");
}

// Builds a visit whose single-day flag agrees with its dates. The overseer is left without a name
// unless one is given.
RidedorudureEvent VisitOf(Date start, Date end, Text overseer = std::nullopt) {
    RidedorudureEvent v;
    v.Type = RidedorudureEventType::CircuitOverseerVisit;
    v.StartDate = start;
    v.EndDate = end;
    v.SingleDay = start == end;
    v.CircuitOverseerName = std::move(overseer);
    return v;
}

TEST(VisitPlanEditingTest, AVisitIsSpokenByItsDatesItsOverseerAndWhetherItHoldsTheFullProgramme) {
    const std::string range = std::string("09.02.2027") + std::string(E::kRangeSeparator) + "14.02.2027";
    RidedorudureEvent visit = VisitOf(Date(2027, 2, 9), Date(2027, 2, 14), "Mark Stone");
    EXPECT_EQ(E::SpokenVisit(visit), range + ", Mark Stone");
    // A missing overseer is spoken as words, so the phrase has a second part either way.
    EXPECT_EQ(E::SpokenVisit(VisitOf(Date(2027, 2, 9), Date(2027, 2, 9))), "09.02.2027, no name");
    // Each entry fills one of the four plans that belong to the full programme; one of them is
    // enough for the phrase to mention it.
    std::vector<std::function<void(RidedorudureEvent&)>> parts{
        [](RidedorudureEvent& v) { v.LunchPlan.emplace_back(DayOfWeek::Wednesday, Guid::NewGuid()); },
        [](RidedorudureEvent& v) { v.OutreachPlan.emplace_back(); },
        [](RidedorudureEvent& v) { v.PioneerMeeting.emplace(); },
        [](RidedorudureEvent& v) { v.EldersMeeting.emplace(); },
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A fresh copy for each part, so that it is tested alone and not on top of the parts
        // before it.
        RidedorudureEvent full = visit;
        parts[i](full);
        EXPECT_EQ(E::SpokenVisit(full), range + ", Mark Stone, full programme") << i;
    }
}

TEST(VisitPlanEditingTest, TheListOpensOnTheVisitUnderWayElseTheNextElseTheLatest) {
    // Listed newest first, and the result is a position in this list: 0 is September 2027, 1 is
    // March 2027 and 2 is October 2026.
    const std::vector<RidedorudureEvent> visits{VisitOf(Date(2027, 9, 7), Date(2027, 9, 12)),
                                                VisitOf(Date(2027, 3, 2), Date(2027, 3, 7)),
                                                VisitOf(Date(2026, 10, 6), Date(2026, 10, 11))};
    struct Case {
        Date today;
        int current;
    };
    // On 7 March 2027, its last day, the March visit is still under way; a day later the next one
    // is September. On 1 January 2027 both 2027 visits lie ahead and the nearer wins, although it
    // stands later in the list. In 2026 the nearest is October, and in 2028 all are past, so the
    // latest is taken.
    for (const Case& c : std::vector<Case>{{Date(2027, 3, 7), 1},
                                           {Date(2027, 3, 2), 1},
                                           {Date(2027, 3, 8), 0},
                                           {Date(2027, 1, 1), 1},
                                           {Date(2026, 1, 1), 2},
                                           {Date(2028, 1, 1), 0}})
        EXPECT_EQ(E::CurrentVisit(visits, c.today), c.current) << c.today.Year() << "-" << c.today.Month() << "-"
                                                               << c.today.Day();
    // An empty list has no position to give, so a caller must test for -1 before indexing.
    EXPECT_EQ(E::CurrentVisit({}, Date(2027, 1, 1)), -1);
}

TEST(VisitPlanEditingTest, KeepsOnlyActivePeopleAndTheirHostsAndAppointedMen) {
    // The privilege is passed as a plain number and cast, so the table below depends on the
    // numeric values of the enum.
    auto person = [](const char* name, PersonStatus status, bool host, int privilege) {
        Person p;
        p.Id = Guid::NewGuid();
        p.DisplayName = name;
        p.Status = status;
        p.CanHostFieldService = host;
        p.Privilege = static_cast<RidedorudurePrivilege>(privilege);
        return p;
    };
    // Bob is missing from all three lists because he is not active, although he can host and has
    // the same privilege number as Cai. Amy is active but neither hosts nor has a high enough
    // number: 2 is left out of the companions, while 3 and 4 are taken.
    auto lists = VisitPeople::From({person("Zed", PersonStatus::Active, true, 4),
                                    person("Amy", PersonStatus::Active, false, 2),
                                    person("Bob", PersonStatus::Idle, true, 3),
                                    person("Cai", PersonStatus::Active, true, 3)});
    auto names = [](const std::vector<Person>& ps) {
        std::vector<std::string> n;
        // The name is optional and is read here without a check, which is fine only because the
        // helper above gives each person one.
        for (const auto& p : ps) n.push_back(*p.DisplayName);
        return n;
    };
    // Zed goes in first and comes out last: the lists are sorted by name and do not keep the order
    // of the input.
    EXPECT_EQ(names(lists.People), (std::vector<std::string>{"Amy", "Cai", "Zed"}));
    EXPECT_EQ(names(lists.Hosts), (std::vector<std::string>{"Cai", "Zed"}));
    EXPECT_EQ(names(lists.Companions), (std::vector<std::string>{"Cai", "Zed"}));
}

}  // namespace
}  // namespace tavrel::core::events

/*
 * Checks the start state of an event, the value semantics of the visit plan slots, and the labels
 * for event and outreach codes. The slots behave as records: equality, hash and text form follow
 * from the members, while slots of different kinds stay apart even when their members match. The
 * label tests feed codes outside the known range and expect a fallback text instead of a failure.
 */
#include <gtest/gtest.h>

#include <concepts>
#include <set>
#include <unordered_set>

#include "core/entities/events.h"

namespace tavrel::core::entities {
namespace {

const Guid kHost = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");

// Checked at compile time: slots of different kinds with the same members must not be comparable,
// or one could be mistaken for the other.
static_assert(!std::equality_comparable_with<CoPioneerMeetingSlot, CoEldersMeetingSlot>);
static_assert(!std::equality_comparable_with<CoFieldServiceSlot, CoPioneerMeetingSlot>);

TEST(RidedorudureEventTest, ANewEventIsOneDayWithEmptyPlans) {
    RidedorudureEvent e;
    EXPECT_TRUE(e.SingleDay);
    EXPECT_EQ(e.Type, RidedorudureEventType::Other);
    EXPECT_FALSE(e.EndDate.has_value());
    // The plans start as empty lists, which is distinct from null. The two meetings further down
    // start absent instead.
    EXPECT_TRUE(e.FieldServicePlan.empty() && !e.FieldServicePlan.IsNull());
    EXPECT_TRUE(e.LunchPlan.empty() && !e.LunchPlan.IsNull());
    EXPECT_TRUE(e.OutreachPlan.empty() && !e.OutreachPlan.IsNull());
    EXPECT_FALSE(e.PioneerMeeting.has_value());
    EXPECT_FALSE(e.EldersMeeting.has_value());
}

TEST(VisitPlanRecordTest, EqualMembersGiveEqualRecordsAndHashes) {
    CoFieldServiceSlot a(DayOfWeek::Saturday, TimeOfDay(9, 0), std::nullopt, true);
    CoFieldServiceSlot b(DayOfWeek::Saturday, TimeOfDay(9, 0), std::nullopt, true);
    EXPECT_EQ(a, b);
    // Unordered containers rely on this: equal values with different hashes would be stored twice.
    EXPECT_EQ(std::hash<CoFieldServiceSlot>()(a), std::hash<CoFieldServiceSlot>()(b));
    // From here on each slot differs from a in a single member, and one tick in the time is
    // enough.
    EXPECT_NE(a, CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay::FromTicks(TimeOfDay(9, 0).Ticks() + 1), std::nullopt, true));
    EXPECT_NE(a, CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 0), kHost, true));
    EXPECT_NE(a, CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 0), std::nullopt, false));
    EXPECT_NE(a, CoFieldServiceSlot(DayOfWeek::Friday, TimeOfDay(9, 0), std::nullopt, true));
}

// All three slots get the same arguments, so different hashes mean that the kind of slot goes into
// the hash along with the members.
TEST(VisitPlanRecordTest, TheThreeHostedMeetingTypesStayApartInHashes) {
    CoFieldServiceSlot f(DayOfWeek::Tuesday, TimeOfDay(10, 0), kHost, false);
    CoPioneerMeetingSlot p(DayOfWeek::Tuesday, TimeOfDay(10, 0), kHost, false);
    CoEldersMeetingSlot e(DayOfWeek::Tuesday, TimeOfDay(10, 0), kHost, false);
    std::set<std::size_t> hashes = {std::hash<CoFieldServiceSlot>()(f), std::hash<CoPioneerMeetingSlot>()(p),
                                    std::hash<CoEldersMeetingSlot>()(e)};
    EXPECT_EQ(hashes.size(), 3u);
    // The text gives the type name and then each member by name, with the flag written as a
    // capitalised word.
    EXPECT_EQ(p.ToString(), "CoPioneerMeetingSlot { Day = Tuesday, Time = 10:00:00, HostId = "
                            "0f8fad5b-d9cb-469f-a165-70867728950e, HostIsKingdomHall = False }");
}

TEST(VisitPlanRecordTest, LunchSlotsDifferByPerson) {
    CoLunchSlot none(DayOfWeek::Friday, std::nullopt);
    CoLunchSlot someone(DayOfWeek::Friday, kHost);
    EXPECT_NE(none, someone);
    // Three entries go in and the last equals the second, so two remain. That takes both the hash
    // and the equality of the slot.
    std::unordered_set<CoLunchSlot> set = {none, someone, CoLunchSlot(DayOfWeek::Friday, kHost)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(VisitPlanRecordTest, ACopyComparesByItsMembers) {
    Guid target = Guid::NewGuid();
    CoOutreachSlot call(DayOfWeek::Wednesday, TimeOfDay(14, 30), CoOutreachWith::Overseer, CoOutreachType::Targeted,
                        kHost, target);
    // The copy is independent: changing it leaves call as it was. Setting the member back further
    // down makes the two equal again, as equality looks at current values alone.
    CoOutreachSlot spouse = call;
    spouse.With = CoOutreachWith::Spouse;
    EXPECT_EQ(call.With, CoOutreachWith::Overseer);
    // The record does not couple the codes: a spouse's call keeps its type and target.
    EXPECT_EQ(spouse.Type, CoOutreachType::Targeted);
    EXPECT_EQ(spouse.TargetId, target);
    EXPECT_NE(call, spouse);
    spouse.With = CoOutreachWith::Overseer;
    EXPECT_EQ(spouse, call);
}

TEST(RidedorudureEventTypesTest, AllListsTheGeneralKindLastWithDistinctLabels) {
    const auto& all = RidedorudureEventTypes::All();
    std::vector<int> codes;
    std::set<std::string> labels;
    for (const auto& e : all) {
        codes.push_back(static_cast<int>(e.Code));
        labels.insert(e.Label);
    }
    // The order of the list is part of the contract: code 0 comes last although it is the
    // smallest.
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(labels.size(), 7u);
}

TEST(RidedorudureEventTypesTest, UnlistedCodesGetTheGeneralLabel) {
    const std::string& other = RidedorudureEventTypes::Label(RidedorudureEventType::Other);
    // The listed codes run from 0 to 6, so 7 and -1 lie just outside on either side.
    EXPECT_EQ(RidedorudureEventTypes::Label(static_cast<RidedorudureEventType>(7)), other);
    EXPECT_EQ(RidedorudureEventTypes::Label(static_cast<RidedorudureEventType>(-1)), other);
    EXPECT_NE(RidedorudureEventTypes::Label(RidedorudureEventType::CircuitOverseerVisit), other);
    EXPECT_EQ(RidedorudureEventTypes::Label(RidedorudureEventType::CircuitOverseerVisit), "Circuit Overseer Visit");
}

TEST(CoOutreachLabelsTest, UnlistedCodesGetTheLabelOfCodeZero) {
    using W = CoOutreachWith;
    using T = CoOutreachType;
    EXPECT_EQ(CoOutreachLabels::With(static_cast<W>(2)), CoOutreachLabels::With(W::Overseer));
    EXPECT_EQ(CoOutreachLabels::With(static_cast<W>(-1)), CoOutreachLabels::With(W::Overseer));
    EXPECT_NE(CoOutreachLabels::With(W::Spouse), CoOutreachLabels::With(W::Overseer));
    EXPECT_EQ(CoOutreachLabels::Type(static_cast<T>(2)), CoOutreachLabels::Type(T::Targeted));
    EXPECT_NE(CoOutreachLabels::Type(T::Untargeted), CoOutreachLabels::Type(T::Targeted));
    std::set<std::string> four = {CoOutreachLabels::With(W::Overseer), CoOutreachLabels::With(W::Spouse),
                                  CoOutreachLabels::Type(T::Targeted), CoOutreachLabels::Type(T::Untargeted)};
    // A set drops repeats, so a size of four proves that no two labels are alike.
    EXPECT_EQ(four.size(), 4u);
}

}  // namespace
}  // namespace tavrel::core::entities

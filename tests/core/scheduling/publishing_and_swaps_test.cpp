// Publishing slots, published weeks, brothers-only roles and swap requests over a real encrypted repository.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/scheduling/schedule_publishing.h"
#include "core/scheduling/swap_request_service.h"
#include "roster_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace entities;
using test::IdN;
using Status = AssignmentSlotStatus;

// This has to be a real Monday, because the gate test counts on kMonday.AddDays(6) being the last
// day of the same week and AddDays(7) opening the next.
const Date kMonday(2024, 3, 11);
// SetUp saves duty types 50 and 51 only. 52 stays unsaved on purpose, so a slot that points to it
// has a duty type that cannot be found.
constexpr int kProgramDuty = 50, kCleaningDuty = 51, kMissingDuty = 52;
constexpr int kHolder = 1, kOther = 2, kApprover = 3;
// The same value is passed to Resolve and compared with the stored request, so it has to survive
// the trip through the database unchanged.
const Instant kResolvedAt(Date(2024, 3, 1), TimeOfDay(10, 30), 120);

class PublishingTest : public test::RosterFixture {
protected:
    void SetUp() override {
        SaveDuty(kProgramDuty, DutyCategory::Program);
        SaveDuty(kCleaningDuty, DutyCategory::Cleaning);
    }
    // Reads the event again on every call, so it shows what reached the database and not what the
    // service wrote into e. The event must have been saved and i must be in range, since neither
    // is checked here.
    Status Stored(const ScheduleEvent& e, std::size_t i) {
        return repo.ScheduleEvents().FindScheduleEvent(e.Id)->Slots[i].Status;
    }
    // Built from the repo of the base fixture, which C++ constructs before this member.
    SchedulePublishingService publishing{repo};
};

// A slot is published only if it is Unpublished and the person holds the publish right for its
// duty's category. The approver has that right for Program only, while the approve right for
// Cleaning does not count as one.
TEST_F(PublishingTest, PublishesTheUnpublishedSlotsOfTheCategoriesThePersonMayPublish) {
    Grant(kApprover, DutyCategory::Program, true, false);
    Grant(kApprover, DutyCategory::Cleaning, false, true);
    // The third slot has an unknown duty type but is not Unpublished, so it must be passed over
    // before its duty is looked up; otherwise Publish would throw. That leaves slots 0 and 3,
    // returned in slot order.
    ScheduleEvent e = SaveEvent(1, kMonday,
                                {{kProgramDuty, 0, Status::Unpublished},
                                 {kCleaningDuty, 0, Status::Unpublished},
                                 {kMissingDuty, 0, Status::SwapRequested},
                                 {kProgramDuty, 0, Status::Unpublished}});
    const auto published = publishing.Publish(e, IdN(kApprover));
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].Id, e.Slots[0].Id);
    EXPECT_EQ(published[1].Id, e.Slots[3].Id);
    EXPECT_EQ(e.Slots[0].Status, Status::Published);
    EXPECT_EQ(e.Slots[1].Status, Status::Unpublished);
    EXPECT_EQ(Stored(e, 0), Status::Published);
    EXPECT_EQ(Stored(e, 1), Status::Unpublished);
    // A repeat finds nothing to do: slots 0 and 3 are already Published, and slot 1 still lacks
    // the right.
    EXPECT_TRUE(publishing.Publish(e, IdN(kApprover)).empty());
}

TEST_F(PublishingTest, AMissingDutyTypeStopsThePublishAfterTheSlotsBeforeIt) {
    ScheduleEvent e = SaveEvent(1, kMonday,
                                {{kProgramDuty, 0, Status::Unpublished},
                                 {kMissingDuty, 0, Status::Unpublished},
                                 {kProgramDuty, 0, Status::Unpublished}});
    // Without any right the look-up still comes first.
    EXPECT_THROW(publishing.Publish(e, IdN(kOther)), InvalidOperationError);
    Grant(kApprover, DutyCategory::Program, true, false);
    // Slots are handled one after another and stored as they go. Slot 0 is saved, the look-up for
    // slot 1 throws, and slot 2 is never reached; the failure does not roll slot 0 back.
    EXPECT_THROW(publishing.Publish(e, IdN(kApprover)), InvalidOperationError);
    EXPECT_EQ(Stored(e, 0), Status::Published);
    EXPECT_EQ(Stored(e, 2), Status::Unpublished);
}

TEST_F(PublishingTest, TheGateFindsAWeekByItsMondayAndModule) {
    auto save = [&](int n, Date weekStart, ScheduleModule module, bool published) {
        WeekPublishState s;
        s.Id = IdN(n);
        s.WeekStart = weekStart;
        s.Module = module;
        s.Published = published;
        repo.WeekPublishStates().SaveWeekPublishState(s);
    };
    save(1, kMonday, ScheduleModule::TaskAreaOne, true);
    save(2, kMonday, ScheduleModule::Weekend, false);
    // The 20th belongs to the week of Monday the 18th. The gate looks for the 18th, so a state
    // stored under the 20th is not found even when the 20th itself is asked for.
    save(3, kMonday.AddDays(9), ScheduleModule::Midweek, true);  // a Wednesday: never matches
    const auto weeks = PublishGate::LoadPublished(repo);
    // Three states are saved but the Weekend one is not published, so it is already left out while
    // loading. The Wednesday state is loaded and only fails to match later.
    EXPECT_EQ(weeks.size(), 2u);
    struct Case {
        Date Day;
        ScheduleModule Module;
        bool Published;
    };
    // With the week of 11 March published for TaskAreaOne, Sunday the 17th is covered and Monday
    // the 18th is not. A published week counts for its own module alone, so TaskAreaTwo stays
    // closed on the same day.
    for (const Case& c : std::vector<Case>{{kMonday, ScheduleModule::TaskAreaOne, true},
                                           {kMonday.AddDays(6), ScheduleModule::TaskAreaOne, true},
                                           {kMonday.AddDays(7), ScheduleModule::TaskAreaOne, false},
                                           {kMonday, ScheduleModule::TaskAreaTwo, false},
                                           {kMonday, ScheduleModule::Weekend, false},
                                           {kMonday.AddDays(9), ScheduleModule::Midweek, false}})
        EXPECT_EQ(PublishGate::IsPublished(weeks, c.Day, c.Module), c.Published) << c.Day.ToIsoString();
}

// An absent name gets the same answer as an empty one, false, so callers may pass an optional name
// without checking it first.
TEST(RoleRulesTest, BrothersOnlyNamesIgnoreCaseAndSurroundingSpaces) {
    struct Case {
        Text Name;
        bool Expected;
    };
    for (const Case& c : std::vector<Case>{{"  bible reading ", true},
                                           {"MICROPHONES", true},
                                           {"Opening Prayer", true},
                                           {"Technician", true},
                                           {"Auxiliary Classroom Counselor", false},
                                           {"Public Talk Speaker", false},
                                           {"Grounds Care", false},
                                           {"", false},
                                           {std::nullopt, false}})
        EXPECT_EQ(RoleRules::IsBrothersOnly(c.Name), c.Expected) << c.Name.value_or("(absent)");
}

class SwapRequestTest : public PublishingTest {
protected:
    void SetUp() override {
        // The base version has to be called explicitly, because this override replaces it and the
        // slots below need the Program duty type.
        PublishingTest::SetUp();
        Grant(kApprover, DutyCategory::Program, false, true);
        // One slot for each starting position: 0 is published and held, 1 is held but unpublished,
        // 2 is published with nobody on it. Their ids are IdN(101) to IdN(103).
        event = SaveEvent(1, kMonday,
                          {{kProgramDuty, kHolder, Status::Published},
                           {kProgramDuty, kHolder, Status::Unpublished},
                           {kProgramDuty, 0, Status::Published}});
    }
    AssignmentSlot StoredSlot(std::size_t i) {
        return repo.ScheduleEvents().FindScheduleEvent(event.Id)->Slots[i];
    }
    // Returns the first request stored for the slot, which is enough while a test makes only one.
    // With none stored, at(0) throws instead of reading past the end.
    SwapRequest StoredRequest(const SwapRequest& r) {
        return repo.SwapRequests().GetSwapRequestsForSlot(r.AssignmentSlotId).at(0);
    }

    ScheduleEvent event;
    SwapRequestService swaps{repo};
};

TEST_F(SwapRequestTest, TheHolderSubmitsOnceAndTheSlotWaitsForTheAnswer) {
    const SwapRequest r = swaps.Submit(event, event.Slots[0].Id, IdN(kHolder), std::nullopt);
    EXPECT_EQ(StoredRequest(r).Status, SwapRequestStatus::Pending);
    EXPECT_FALSE(StoredRequest(r).ProposedReplacementPersonId);
    // Submitting changes the status but not the holder, who keeps the duty until someone resolves
    // the request. The caller's event is updated along with the stored slot.
    EXPECT_EQ(StoredSlot(0).Status, Status::SwapRequested);
    EXPECT_EQ(StoredSlot(0).AssignedPersonId, IdN(kHolder));
    EXPECT_EQ(event.Slots[0].Status, Status::SwapRequested);
    // While the first request is pending, a second is refused even from the holder and even with a
    // replacement named.
    EXPECT_THROW(swaps.Submit(event, event.Slots[0].Id, IdN(kHolder), IdN(kOther)), InvalidOperationError);
}

TEST_F(SwapRequestTest, RefusedSubmissionsStoreNothing) {
    struct Case {
        std::size_t Slot;
        int Requester;
    };
    for (const Case& c : std::vector<Case>{{1, kHolder},  // unpublished
                                           {0, kOther},   // not the holder
                                           {2, kOther}})  // nobody holds it
        EXPECT_THROW(swaps.Submit(event, event.Slots[c.Slot].Id, IdN(c.Requester), std::nullopt),
                     InvalidOperationError);
    // An id that matches no slot of the event is a wrong argument, reported by a different error
    // type than a request the rules turn down.
    EXPECT_THROW(swaps.Submit(event, IdN(5), IdN(kHolder), std::nullopt), ArgumentError);
    // The count covers the whole table, so it shows that none of the four refused calls left a
    // request behind.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "SwapRequest")"), 0);
}

TEST_F(SwapRequestTest, AStaleCopyOfTheEventCannotSubmitForASlotThatChangedHands) {
    ScheduleEvent stale = event;
    AssignmentSlot moved = event.Slots[0];
    moved.AssignedPersonId = IdN(kOther);
    // Only the database learns of the new holder; stale and event still name the old one.
    repo.ScheduleEvents().SaveAssignmentSlot(moved);
    EXPECT_THROW(swaps.Submit(stale, stale.Slots[0].Id, IdN(kHolder), std::nullopt), InvalidOperationError);
    // The stored holder decides, so the same outdated copy that failed for kHolder works for
    // kOther. Submit also brings the copy up to date, as the last check shows.
    const SwapRequest r = swaps.Submit(stale, stale.Slots[0].Id, IdN(kOther), std::nullopt);
    EXPECT_EQ(r.RequestedByPersonId, IdN(kOther));
    EXPECT_EQ(stale.Slots[0].AssignedPersonId, IdN(kOther));
}

TEST_F(SwapRequestTest, ResolutionsSettleWhoHoldsTheSlot) {
    struct Case {
        bool Approve;
        Optional<Guid> Replacement;
        SwapRequestStatus Request;
        Optional<Guid> Holder;
        Status Slot;
    };
    // Approval with a replacement hands the slot over and settles it. Approval without one leaves
    // it empty and Published. A decline keeps the holder and settles the slot, and the named
    // replacement is ignored.
    for (const Case& c : std::vector<Case>{
             {true, IdN(kOther), SwapRequestStatus::Approved, IdN(kOther), Status::Settled},
             {true, std::nullopt, SwapRequestStatus::Approved, std::nullopt, Status::Published},
             {false, IdN(kOther), SwapRequestStatus::Declined, IdN(kHolder), Status::Settled}}) {
        // Each round leaves the slot with another status or holder, so it is put back both in the
        // database and in event; otherwise the next Submit would be refused.
        AssignmentSlot reset = event.Slots[0];
        reset.AssignedPersonId = IdN(kHolder);
        reset.Status = Status::Published;
        repo.ScheduleEvents().SaveAssignmentSlot(reset);
        event.Slots[0] = reset;

        SwapRequest r = swaps.Submit(event, event.Slots[0].Id, IdN(kHolder), c.Replacement);
        swaps.Resolve(event, r, IdN(kApprover), c.Approve, kResolvedAt);
        // Requests of earlier rounds stay in the table, so the newest is taken from the end and
        // its id is checked before anything else.
        const SwapRequest stored = repo.SwapRequests().GetSwapRequestsForSlot(event.Slots[0].Id).back();
        EXPECT_EQ(stored.Id, r.Id);
        EXPECT_EQ(stored.Status, c.Request);
        EXPECT_EQ(stored.ResolvedByPersonId, IdN(kApprover));
        EXPECT_EQ(stored.ResolvedAt, kResolvedAt);
        EXPECT_EQ(StoredSlot(0).AssignedPersonId, c.Holder);
        EXPECT_EQ(StoredSlot(0).Status, c.Slot);
        EXPECT_EQ(event.Slots[0].Status, c.Slot);
        EXPECT_EQ(r.Status, c.Request);
    }
}

TEST_F(SwapRequestTest, AStaleResolvedCopyIsRefusedBeforeTheSlotIsLookedUp) {
    SwapRequest first = swaps.Submit(event, event.Slots[0].Id, IdN(kHolder), IdN(kOther));
    // The copy is taken while the request is still pending and keeps saying so after first is
    // resolved. Refusing it therefore depends on the stored status.
    SwapRequest copy = first;
    swaps.Resolve(event, first, IdN(kApprover), true, kResolvedAt);
    ScheduleEvent empty = event;
    // Without slots a look-up could not succeed, so the expected error has to come from the
    // request's own state.
    empty.Slots.clear();
    EXPECT_THROW(swaps.Resolve(empty, copy, IdN(kApprover), false, kResolvedAt), InvalidOperationError);
    EXPECT_EQ(StoredRequest(first).Status, SwapRequestStatus::Approved);
    EXPECT_EQ(StoredSlot(0).AssignedPersonId, IdN(kOther));
}

TEST_F(SwapRequestTest, AResolverWithoutTheRightOfTheCategoryIsRefused) {
    // Both rights are granted, but for Cleaning, while the slot's duty is in Program. Being the
    // proposed replacement does not help either, and the request stays pending.
    Grant(kOther, DutyCategory::Cleaning, true, true);
    SwapRequest r = swaps.Submit(event, event.Slots[0].Id, IdN(kHolder), IdN(kOther));
    EXPECT_THROW(swaps.Resolve(event, r, IdN(kOther), true, kResolvedAt), InvalidOperationError);
    EXPECT_EQ(StoredRequest(r).Status, SwapRequestStatus::Pending);
    EXPECT_EQ(StoredSlot(0).AssignedPersonId, IdN(kHolder));
}

}  // namespace
}  // namespace tavrel::core::scheduling

/*
 * Loads who may conduct, serve as technician or do public witnessing from the links between
 * persons and duty types, and changes those permissions. Load reads the links into an object that
 * answers from memory. The setters write to the store and update that object, but a failed write
 * must leave its answer as it was. The in-memory store records stamps and tombstones and can be
 * told to fail, which lets the tests see both sides.
 */
#include "core/scheduling/field_service_eligibility.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/deterministic_guid.h"
#include "support/in_memory_field_service_store.h"

namespace tavrel::core::scheduling {
namespace {

using core::entities::PersonDutyTypeAssignment;
using E = FieldServiceEligibility;

// Writes straight to the store, so an eligibility object sees the link only if it is loaded
// afterwards.
void Link(tavrel::test::InMemoryFieldServiceStore& store, const Guid& person, const Guid& duty) {
    PersonDutyTypeAssignment link;
    link.PersonId = person;
    link.DutyTypeId = duty;
    store.SavePersonDutyTypeAssignment(link, {});
}

// The ids are derived from these texts, so changing a single character yields another id, and
// links saved under the former one would no longer count.
TEST(FieldServiceEligibilityTest, TheDutyIdsAreThoseOfTheStandardFieldServiceDuties) {
    namespace DeterministicGuid = tavrel::DeterministicGuid;
    EXPECT_EQ(E::ConductorDutyId(), DeterministicGuid::Create("DutyType:4|Field Service Conductor"));
    EXPECT_EQ(E::TechnicianDutyId(), DeterministicGuid::Create("DutyType:4|Technician"));
    EXPECT_EQ(E::PublicWitnessingDutyId(), DeterministicGuid::Create("DutyType:4|Public Witnessing"));
}

TEST(FieldServiceEligibilityTest, LoadsTheThreeSetsAndPassesOverOtherDuties) {
    tavrel::test::InMemoryFieldServiceStore store;
    // A store without links is valid input: Load succeeds and the person asked about is no
    // conductor.
    EXPECT_FALSE(E::Load(store).IsConductor(Guid::NewGuid()));

    const Guid all = Guid::NewGuid(), technician = Guid::NewGuid(), other = Guid::NewGuid();
    Link(store, all, E::ConductorDutyId());
    Link(store, all, E::TechnicianDutyId());
    Link(store, all, E::PublicWitnessingDutyId());
    Link(store, technician, E::TechnicianDutyId());
    // Random duty ids stand for duties outside the three; their links must neither fail the load
    // nor grant anything.
    for (int i = 0; i < 3; ++i) Link(store, other, Guid::NewGuid());
    auto e = E::Load(store);
    EXPECT_TRUE(e.IsConductor(all) && e.IsTechnician(all) && e.IsPublicWitnessingApproved(all));
    EXPECT_TRUE(e.IsTechnician(technician));
    EXPECT_FALSE(e.IsConductor(technician) || e.IsPublicWitnessingApproved(technician));
    EXPECT_FALSE(e.IsConductor(other) || e.IsTechnician(other) || e.IsPublicWitnessingApproved(other));
}

TEST(FieldServiceEligibilityTest, SettingAlwaysWritesAndChangesOnlyItsOwnSet) {
    tavrel::test::InMemoryFieldServiceStore store;
    const Guid p = Guid::NewGuid();
    auto e = E::Load(store);

    e.SetConductor(store, p, true);
    e.SetConductor(store, p, true);  // already set: saved and stamped again, still one link
    EXPECT_TRUE(e.IsConductor(p));
    EXPECT_FALSE(e.IsTechnician(p));
    // Saving the same person and duty twice replaces the link, while each save leaves its own
    // stamp.
    EXPECT_EQ(store.GetAllPersonDutyTypeAssignments({}).size(), 1u);
    EXPECT_EQ(store.Stamps().size(), 2u);

    e.SetTechnician(store, p, false);  // not set: the delete still runs and writes its tombstone
    EXPECT_EQ(store.Tombstones(), std::vector<std::string>{PersonDutyTypeAssignment::KeyText(p, E::TechnicianDutyId())});
    EXPECT_TRUE(e.IsConductor(p));

    e.SetPublicWitnessing(store, p, true);
    e.SetConductor(store, p, false);
    EXPECT_FALSE(e.IsConductor(p));
    EXPECT_TRUE(e.IsPublicWitnessingApproved(p));
    // The second object knows only what the store holds, so it proves that both changes were
    // written and not just remembered by the first.
    auto reloaded = E::Load(store);
    EXPECT_FALSE(reloaded.IsConductor(p));
    EXPECT_TRUE(reloaded.IsPublicWitnessingApproved(p));
}

TEST(FieldServiceEligibilityTest, AFailedStoreCallLeavesTheAnswer) {
    tavrel::test::InMemoryFieldServiceStore store;
    const Guid p = Guid::NewGuid();
    auto e = E::Load(store);
    // Makes the next save throw once; the same call a few lines down then goes through.
    store.FailAt("SavePersonDutyTypeAssignment", 1);
    EXPECT_THROW(e.SetTechnician(store, p, true), DatabaseError);
    EXPECT_FALSE(e.IsTechnician(p));
    e.SetTechnician(store, p, true);
    store.FailAt("DeletePersonDutyTypeAssignment", 1);
    EXPECT_THROW(e.SetTechnician(store, p, false), DatabaseError);
    // The link is still stored after the failed delete, so the answer has to stay true.
    EXPECT_TRUE(e.IsTechnician(p));

    // Load passes the error on; an empty result would look as if nobody were eligible.
    store.FailAt("GetAllPersonDutyTypeAssignments", 1);
    EXPECT_THROW(E::Load(store), DatabaseError);
}

}  // namespace
}  // namespace tavrel::core::scheduling

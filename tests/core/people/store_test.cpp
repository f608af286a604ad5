/*
 * Applies the edits to a repository and reads the records back, because the stored state matters
 * more than the objects a test holds. Each test first saves its people, groups and meeting times
 * through the fixture, then calls one or more edits with the fixture's clock, and finally queries
 * the repository again. The clock stands still unless a test sets it, so timestamps and the
 * removal window are predictable.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/people/groups.h"
#include "core/people/people_edits.h"
#include "support/repository_fixture.h"

namespace tavrel::core::people {
namespace {

using entities::FieldServiceAssignment;
using entities::FieldServiceMeetingTime;
using entities::Person;
using entities::PersonDutyTypeAssignment;
using entities::ServiceGroup;
using entities::UnavailabilityEntry;
using scheduling::FieldServiceEligibility;

class PeopleEditsTest : public test::RepositoryFixture {
protected:
    // Returns a copy of what was saved; a later change to it reaches the repository only through
    // another SavePerson.
    Person Add(const char* name, std::optional<Guid> group = std::nullopt) {
        Person p = MakeNewPerson({name, std::nullopt, group}, clock);
        repo.People().SavePerson(p);
        return p;
    }
    ServiceGroup AddGroup(const char* name) {
        return SaveGroupName(repo, std::nullopt, name, clock);
    }
    FieldServiceAssignment Assignment(Date d, std::optional<Guid> conductor, std::optional<Guid> host,
                                      std::optional<Guid> technician) {
        FieldServiceAssignment a;
        a.Date = d;
        a.StartTime = TimeOfDay(9, 30);
        a.ConductorId = conductor;
        a.HostId = host;
        a.TechnicianId = technician;
        // The flag and the note are set so that a removal can be seen to leave them alone.
        a.HostIsKingdomHall = true;
        a.Note = "keep";
        repo.FieldService().SaveFieldServiceAssignment(a);
        return a;
    }
    FixedClock clock{Instant(Date(2026, 6, 10), TimeOfDay(10, 0))};
};

TEST_F(PeopleEditsTest, RemovingAPersonClearsTheWindowsAssignmentsAndDeletesEverythingOfTheirs) {
    Person ann = Add("Ann"), bob = Add("Bob");
    const Date today = clock.Today();
    Assignment(today, ann.Id, bob.Id, ann.Id);                        // two roles: cleared once
    Assignment(today.AddDays(7), std::nullopt, ann.Id, std::nullopt);  // only role: stays stored, empty
    Assignment(today.AddYears(3), ann.Id, std::nullopt, std::nullopt); // outside the window: untouched
    repo.Absences().SaveUnavailabilityEntry({Guid::NewGuid(), ann.Id, today, today.AddDays(3), "away"});
    repo.Absences().SaveUnavailabilityEntry({Guid::NewGuid(), bob.Id, today, today, std::nullopt});
    // SetConductor and SetTechnician store their choice as duty type links, which are counted at
    // the end: Ann's has to go and Bob's has to stay.
    FieldServiceEligibility eligibility;
    eligibility.SetConductor(repo.Schedule(), ann.Id, true);
    eligibility.SetTechnician(repo.Schedule(), bob.Id, true);

    EXPECT_EQ(AssignmentsOfPerson(repo, ann.Id, today).size(), 2u);
    // The result counts assignments and not roles: Ann holds three roles inside the window, spread
    // over two assignments.
    EXPECT_EQ(RemovePerson(repo, ann.Id, clock), 2);

    EXPECT_FALSE(repo.People().FindPerson(ann.Id));
    EXPECT_TRUE(repo.People().FindPerson(bob.Id));
    // Five years each way reaches past the removal window, so the assignment three years ahead is
    // read as well. All three must still exist, since a removal empties roles and deletes no
    // assignment.
    auto kept = repo.FieldService().GetFieldServiceAssignmentsInRange(today.AddYears(-5), today.AddYears(5));
    ASSERT_EQ(kept.size(), 3u);
    for (const auto& a : kept) {
        if (a.Date == today.AddYears(3)) {
            // Outside the window the id stays, although it no longer leads to a stored person.
            EXPECT_EQ(a.ConductorId, ann.Id);
            continue;
        }
        EXPECT_FALSE(NamesPerson(a, ann.Id)) << a.Date.ToIsoString();
        EXPECT_TRUE(a.HostIsKingdomHall);
        EXPECT_EQ(a.Note, "keep");
    }
    auto entries = repo.Absences().GetAllUnavailability();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].PersonId, bob.Id);
    auto links = repo.GroupsAndLinks().GetAllPersonDutyTypeAssignments();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].PersonId, bob.Id);
}

TEST_F(PeopleEditsTest, DeletingAGroupTakesItFromMembersAndEveryOccurrenceInMeetingTimes) {
    ServiceGroup east = AddGroup("East"), west = AddGroup("West");
    Person ann = Add("Ann", east.Id);
    Person gone = Add("Gus", east.Id);
    gone.Status = entities::PersonStatus::Moved;
    // Add stored him as active, so the new status has to be saved before the group is deleted.
    repo.People().SavePerson(gone);
    // East stands on both sides of West, so taking out only the first occurrence would leave one
    // behind.
    FieldServiceMeetingTime twice{Guid::NewGuid(), DayOfWeek::Saturday, TimeOfDay(9, 30), "Hall",
                                  List<Guid>{east.Id, west.Id, east.Id}, clock.UtcNow(), Guid()};
    FieldServiceMeetingTime only{Guid::NewGuid(), DayOfWeek::Monday, TimeOfDay(18, 0), std::nullopt,
                                 List<Guid>{east.Id}, clock.UtcNow(), Guid()};
    // Its old UpdatedAt differs from the clock's time, so a needless save that stamps the record
    // would show below.
    FieldServiceMeetingTime other{Guid::NewGuid(), DayOfWeek::Friday, TimeOfDay(10, 0), std::nullopt,
                                  List<Guid>{west.Id}, Instant(Date(2020, 1, 1), TimeOfDay(0, 0)), Guid()};
    for (const auto& t : {twice, only, other}) repo.FieldService().SaveFieldServiceMeetingTime(t);

    DeleteGroup(repo, east.Id, clock);

    auto groups = repo.GroupsAndLinks().GetAllServiceGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Id, west.Id);
    EXPECT_EQ(repo.People().FindPerson(ann.Id)->ServiceGroupId, std::nullopt);
    EXPECT_EQ(repo.People().FindPerson(gone.Id)->ServiceGroupId, east.Id);  // removed people keep it
    for (const auto& t : repo.FieldService().GetAllFieldServiceMeetingTimes()) {
        if (t.Id == twice.Id) {
            EXPECT_EQ(static_cast<const std::vector<Guid>&>(t.GroupIds), std::vector<Guid>{west.Id});
        } else if (t.Id == only.Id) {
            EXPECT_TRUE(t.GroupIds.empty());
        } else {
            EXPECT_EQ(t.UpdatedAt, other.UpdatedAt);  // not listed: not saved
        }
    }
}

TEST_F(PeopleEditsTest, ASettingSaveWritesOnlyItsOwnField) {
    ServiceGroup east = AddGroup("East");
    Person ann = Add("Ann");
    FieldServiceEligibility eligibility;
    // Each call passes a value for its own field only. The group save comes second and must keep
    // the hosting flag just stored, which writing back the older copy in ann would lose.
    ASSERT_TRUE(SavePersonSetting(repo, eligibility, ann.Id, PersonField::CanHost, true, std::nullopt, clock));
    ASSERT_TRUE(SavePersonSetting(repo, eligibility, ann.Id, PersonField::Group, true, east.Id, clock));
    Person stored = *repo.People().FindPerson(ann.Id);
    EXPECT_TRUE(stored.CanHostFieldService);
    EXPECT_EQ(stored.ServiceGroupId, east.Id);
    EXPECT_EQ(stored.CreatedAt, ann.CreatedAt);

    // This setting lives in the duty type links and not in the person. It has to reach both the
    // eligibility object passed in and the repository, which the fresh Load confirms.
    ASSERT_TRUE(SavePersonSetting(repo, eligibility, ann.Id, PersonField::Conductor, true, std::nullopt, clock));
    EXPECT_TRUE(eligibility.IsConductor(ann.Id));
    EXPECT_TRUE(FieldServiceEligibility::Load(repo.Schedule()).IsConductor(ann.Id));

    // A group deleted meanwhile is refused; a person deleted meanwhile saves nothing.
    DeleteGroup(repo, east.Id, clock);
    // The refusal must leave the person as DeleteGroup left her, without a group; storing the id
    // would point to a group that no longer exists.
    EXPECT_THROW(SavePersonSetting(repo, eligibility, ann.Id, PersonField::Group, true, east.Id, clock),
                 InvalidOperationError);
    EXPECT_EQ(repo.People().FindPerson(ann.Id)->ServiceGroupId, std::nullopt);
    repo.People().DeletePerson(ann.Id);
    // False reports that there was nobody to save, and the save must not bring the deleted person
    // back.
    EXPECT_FALSE(SavePersonSetting(repo, eligibility, ann.Id, PersonField::CanHost, false, std::nullopt, clock));
    EXPECT_FALSE(repo.People().FindPerson(ann.Id));
}

TEST_F(PeopleEditsTest, SavingAGroupNameKeepsItsIdAndCreationOrMakesANewOne) {
    ServiceGroup east = AddGroup("East");
    // Moving the clock on makes the creation time differ from the time of the renaming, so the
    // checks can tell which was kept.
    clock.Set(Instant(Date(2026, 7, 1), TimeOfDay(8, 0)));
    ServiceGroup renamed = SaveGroupName(repo, east.Id, "North", clock);
    EXPECT_EQ(renamed.Id, east.Id);
    EXPECT_EQ(renamed.CreatedAt, east.CreatedAt);
    EXPECT_EQ(renamed.UpdatedAt, clock.UtcNow());
    // An id with no stored group leads to a new group under a new id, not to one under the old id.
    // North and South then make two.
    const Guid gone = Guid::NewGuid();
    ServiceGroup fresh = SaveGroupName(repo, gone, "South", clock);
    EXPECT_NE(fresh.Id, gone);
    EXPECT_EQ(repo.GroupsAndLinks().GetAllServiceGroups().size(), 2u);
}

}  // namespace
}  // namespace tavrel::core::people

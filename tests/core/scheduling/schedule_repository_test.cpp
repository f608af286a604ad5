// The schedule over the encrypted repository: a slot saved through the schedule is stored, stamped and
// read back by the next load; clearing it deletes the stored assignment and leaves its tombstone.
#include <gtest/gtest.h>

#include "core/scheduling/field_service_schedule.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/repository_fixture.h"

namespace tavrel::core::scheduling {
namespace {

using namespace core::entities;

// Stores one person and one meeting time in the fixture's repository, then saves, reloads and
// clears a slot. GoogleTest builds a new fixture object for each test, so the ids are fresh and
// nothing is carried over between tests.
class ScheduleRepositoryTest : public test::RepositoryFixture {
protected:
    ScheduleRepositoryTest() {
        core::storage::StandardDutyTypeSeeder::Ensure(repo);
        person.Id = Guid::NewGuid();
        person.DisplayName = "Anna";
        person.FullName = "Anna Berg";
        person.CanHostFieldService = true;
        repo.People().SavePerson(person);
        time.Id = Guid::NewGuid();
        time.DayOfWeek = DayOfWeek::Saturday;
        time.StartTime = TimeOfDay(9, 30);
        repo.FieldService().SaveFieldServiceMeetingTime(time);
    }

    Person person;
    FieldServiceMeetingTime time;
    // The clock stands at 2 March 2026, 08:00, so the Saturday used below lies five days ahead and
    // falls inside the range of days that Load reads.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Instant(Date(2026, 3, 2), TimeOfDay(8, 0)));
};

TEST_F(ScheduleRepositoryTest, SaveAndClearASlotThroughTheStore) {
    const Date saturday(2026, 3, 7);
    FieldServiceSchedule schedule(clock);
    schedule.Load(repo.Schedule());
    schedule.Save(repo.Schedule(), saturday, time.StartTime, Occurrence(std::nullopt, person.Id, false, std::nullopt, "Bring maps", false));

    // A second schedule starts with an empty map, so whatever it finds must have come from the
    // database and not from the first schedule's memory.
    FieldServiceSchedule reloaded(clock);
    reloaded.Load(repo.Schedule());
    auto stored = reloaded.Assignments().find({saturday, time.StartTime});
    // Must stop the test on failure, because the next lines dereference the iterator.
    ASSERT_NE(stored, reloaded.Assignments().end());
    EXPECT_EQ(stored->second.HostId, person.Id);
    EXPECT_EQ(stored->second.Note, "Bring maps");
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE EntityType = 'FieldServiceAssignment'"), 1);

    // A default Occurrence counts as empty, so Save takes the delete path instead of writing a
    // blank row.
    reloaded.Save(repo.Schedule(), saturday, time.StartTime, Occurrence());
    EXPECT_EQ(Count("SELECT count(*) FROM FieldServiceAssignment"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityType = 'FieldServiceAssignment'"), 1);
}

}  // namespace
}  // namespace tavrel::core::scheduling

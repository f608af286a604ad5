// The run as a whole, and its first steps: profile, schedules, groups, people, grants, contacts, absences and
// duty links.
#include "core/sample_data/sample_data_seeder.h"

#include <fmt/format.h>

#include "core/entities/communication.h"
#include "core/entities/duties.h"
#include "core/entities/meetings.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"
#include "core/sample_data/sample_run.h"
#include "core/sample_data/sample_texts.h"
#include "core/sample_data/seeding_guard.h"
#include "core/scheduling/field_service_group_label.h"
#include "core/storage/repository.h"
#include "core/storage/standard_duty_type_seeder.h"

namespace tavrel::core::sample_data {
namespace {

using namespace entities;

constexpr int kPeople = 72;
constexpr int kGroups = 5;
// Also decides who gets an e-mail address in SamplePerson, so the people with a grant are exactly
// those with an address.
constexpr int kGrants = 14;
constexpr int kContacts = 20;
// Must not exceed the number of brothers, as SeedDuties indexes BrotherIds up to it. Every even
// index is a brother, so 72 people give 36.
constexpr int kLinkedBrothers = 25;

// The patterns come from the texts, so fmt checks them against the argument at run time and throws
// if they do not fit.
std::string Short(int value) { return fmt::format(fmt::runtime(texts::kShortNumberFormat), value); }
std::string Long(int value) { return fmt::format(fmt::runtime(texts::kLongNumberFormat), value); }
std::string Joined(std::string_view a, std::string_view b) {
    return fmt::format("{}{}{}", a, texts::kSeparator, b);
}

// A stored profile keeps its id, code and last editor. Its name is always replaced, whereas the
// hall address and overseer name are filled in only when absent.
void SeedProfile(SampleRun& run) {
    auto& store = run.Repository.Profile();
    std::optional<RidedorudureProfile> stored = store.GetRidedorudureProfile();
    RidedorudureProfile profile;
    if (stored) {
        profile = *stored;
    } else {
        profile.Id = ProfileId();
        profile.Code = RidedorudureProfile::GenerateCode();
        profile.UpdatedAt = run.Now;
        profile.UpdatedBy = Guid::Empty();
    }
    profile.Name = std::string(kSampleRidedorudureName);
    if (!profile.KingdomHallAddress) profile.KingdomHallAddress = std::string(texts::kKingdomHallAddress);
    if (!profile.CircuitOverseerName) profile.CircuitOverseerName = std::string(texts::kCircuitOverseerName);
    profile.UpdatedAt = run.Now;
    store.SaveRidedorudureProfile(profile);
}

void SeedSchedules(SampleRun& run) {
    struct Row {
        EventType Type;
        DayOfWeek Day;
        TimeOfDay Start;
        std::int32_t Horizon;
    };
    for (const Row& row : {Row{EventType::Midweek, DayOfWeek::Wednesday, TimeOfDay(18, 0), 90},
                           Row{EventType::Weekend, DayOfWeek::Sunday, TimeOfDay(10, 0), 300}}) {
        RidedorudureMeetingSchedule schedule;
        schedule.EventType = row.Type;
        schedule.DayOfWeek = row.Day;
        schedule.StartTime = row.Start;
        schedule.IsActive = true;
        schedule.HorizonDays = row.Horizon;
        // The purge recognises an unchanged schedule by this stamp: its time must equal the
        // UpdatedAt of a stored sample person and its editor must be the empty id. Stamping
        // schedules and people with different times would leave the schedules behind.
        schedule.UpdatedAt = run.Now;
        schedule.UpdatedBy = Guid::Empty();
        run.Repository.MeetingSchedules().SaveRidedorudureMeetingSchedule(schedule);
    }
}

void SeedGroups(SampleRun& run) {
    for (int n = 1; n <= kGroups; ++n) {
        ServiceGroup group;
        group.Id = GroupId(n);
        // Group n lands at index n - 1, and SamplePerson picks from this list, so the groups must
        // be seeded before the people.
        run.GroupIds.push_back(group.Id);
        group.Name = fmt::format("{}{}", n, scheduling::FieldServiceGroupLabel::kSuffix);
        group.CreatedAt = run.Now;
        group.UpdatedAt = run.Now;
        run.Repository.GroupsAndLinks().SaveServiceGroup(group);
    }
}

// Role quotas in creation order: six elders and nine servants among the brothers, twelve pioneers.
struct RoleCounters {
    int Elders = 0;
    int Servants = 0;
    int Pioneers = 0;
};

// Depends on being called with ascending i and the same counters, as each quota goes to whoever
// comes first. Even indexes are brothers: 0 to 10 become elders and 12 to 28 servants. The sisters
// 1 to 23 use up the pioneer places before the brothers' quotas run out at 30, so everyone else is
// a publisher.
void AssignRole(Person& person, int i, RoleCounters& counters) {
    bool brother = i % 2 == 0;
    RidedorudureRole role;
    if (brother && counters.Elders < 6) {
        role = RidedorudureRole::Elder;
        person.Privilege = RidedorudurePrivilege::Elder;
        person.PioneerStatus = PioneerStatus::None;
        ++counters.Elders;
    } else if (brother && counters.Servants < 9) {
        role = RidedorudureRole::MinisterialServant;
        person.Privilege = RidedorudurePrivilege::MinisterialServant;
        person.PioneerStatus = PioneerStatus::None;
        ++counters.Servants;
    } else if (counters.Pioneers < 12) {
        role = RidedorudureRole::RegularPioneer;
        person.Privilege = RidedorudurePrivilege::Publisher;
        person.PioneerStatus = PioneerStatus::RegularPioneer;
        ++counters.Pioneers;
    } else {
        role = RidedorudureRole::Publisher;
        person.Privilege = RidedorudurePrivilege::Publisher;
        person.PioneerStatus = PioneerStatus::None;
    }
    person.RidedorudureRoles = List<RidedorudureRole>{role};
}

// Builds a person from the index by plain arithmetic, without random draws, so the same i gives
// the same names, birth date and numbers on every run. PersonIds must already hold entry i and
// GroupIds all the groups.
Person SamplePerson(const SampleRun& run, int i, RoleCounters& counters) {
    Person person;
    AssignRole(person, i, counters);
    // Safe to read the front element because AssignRole has just stored exactly one role.
    bool elder = person.RidedorudureRoles.front() == RidedorudureRole::Elder;
    person.Id = run.PersonIds[static_cast<std::size_t>(i)];
    auto firstNames = i % 2 == 0 ? BrotherFirstNames() : SisterFirstNames();
    // The steps of 3 and 5 spread neighbouring people over the lists, and the remainder keeps the
    // index inside them.
    std::size_t firstIndex = static_cast<std::size_t>(i % 2 == 0 ? 3 * i : 5 * i) % firstNames.size();
    person.FirstName = std::string(firstNames[firstIndex]);
    person.LastName = std::string(LastNames()[static_cast<std::size_t>(7 * i + 3) % LastNames().size()]);
    person.DisplayName = Joined(*person.LastName, *person.FirstName);
    person.FullName = person.DisplayName;
    person.Gender = i % 2 == 0 ? Gender::Male : Gender::Female;
    // Picks indexes 16, 33, 50 and 67 out of the 72.
    bool idle = i % 17 == 16;
    person.Status = idle ? PersonStatus::Idle : PersonStatus::Active;
    person.IsRegularPublisher = !idle;
    person.ServiceGroupId = run.GroupIds[static_cast<std::size_t>(i % kGroups)];
    // Days stop at 27, so the date exists in every month, February included. Index 10 gives 1955 +
    // 70 % 55 = 1970, month 11, day 11, and a baptism on 2010-09-11.
    person.DateOfBirth = Date(1955 + (7 * i) % 55, i % 12 + 1, i % 27 + 1);
    person.BaptismDate = Date(1980 + (3 * i) % 43, (2 * i) % 12 + 1, i % 27 + 1);
    // For index 10 the two number groups are made from 210 and 1070.
    person.MobilePhone = fmt::format("{}{}{}{}", texts::kMobilePrefix, Short(200 + i % 800),
                                     texts::kSeparator, Long(1000 + (7 * i) % 9000));
    if (i % 3 == 0)
        person.PhoneNumber = fmt::format("{}{}{}{}", texts::kLandlinePrefix, Short(200 + i % 700),
                                         texts::kSeparator, Long(1000 + i % 9000));
    person.Address =
        fmt::format("{}{}{}{}{}{}{}", texts::kPostalPrefix, Short(200 + i % 90), texts::kAddressInfix,
                    StreetNames()[static_cast<std::size_t>(i) % StreetNames().size()], texts::kSeparator,
                    i % 80 + 1, texts::kAddressSuffix);
    if (i % 5 == 0) person.Notes = std::string(texts::kSampleNote);
    if (elder) person.RidedorudureNotes = std::string(texts::kElderNote);
    // The visit lies 20 days back for index 0 and 89 days back for index 69, the last one to get a
    // date.
    if (i % 3 == 0) person.ShepherdingVisitDate = run.Today.AddDays(-(20 + i));
    if (i < kGrants) person.Email = fmt::format("{}{}{}", texts::kEmailPrefix, i + 1, texts::kEmailSuffix);
    // The six elders sit at the even indexes 0 to 10, so 0, 2 and 4 become overseers, 6 and 8
    // assistants, and 10 gets no group role.
    person.GroupRole = !elder   ? GroupRole::None
                       : i < 5  ? GroupRole::GroupOverseer
                       : i < 10 ? GroupRole::GroupAssistant
                                : GroupRole::None;
    person.CreatedAt = run.Now;
    // The purge reads this value back as the time of the seeding run and uses it to find the run's
    // schedules and attendance rows, so it must be the run's shared time and not a fresh clock
    // reading.
    person.UpdatedAt = run.Now;
    person.UpdatedBy = Guid::Empty();
    return person;
}

void SeedPeople(SampleRun& run) {
    RoleCounters counters;
    for (int i = 0; i < kPeople; ++i) {
        // The id is appended first because SamplePerson reads it back by index.
        run.PersonIds.push_back(PersonId(i));
        // Uses the same even-index test as AssignRole and the gender in SamplePerson; the three
        // must change together.
        if (i % 2 == 0) run.BrotherIds.push_back(run.PersonIds.back());
        run.Repository.People().SavePerson(SamplePerson(run, i, counters));
    }
}

void SeedGrants(SampleRun& run) {
    for (int i = 0; i < kGrants; ++i) {
        GlobalPermissionGrant grant;
        grant.PersonId = run.PersonIds[static_cast<std::size_t>(i)];
        // Only the first person, an elder, gets the two administrator flags; the other 13 rows are
        // saved with both false.
        grant.IsAdmin = i == 0;
        grant.IsSharingAdministrator = i == 0;
        grant.UpdatedAt = run.Now;
        grant.UpdatedBy = Guid::Empty();
        run.Repository.Permissions().SaveGlobalPermissionGrant(grant);
    }
}

void SeedContacts(SampleRun& run) {
    for (int i = 0; i < kContacts; ++i) {
        // The given name comes from the other list than the person's own.
        auto firstNames = i % 2 == 1 ? BrotherFirstNames() : SisterFirstNames();
        EmergencyContact contact;
        contact.Id = ContactId(i);
        contact.PersonId = run.PersonIds[static_cast<std::size_t>(i)];
        // The family name moves on by 11 per contact, against 7 in SamplePerson, so a contact's
        // name is chosen independently of the person's.
        contact.Name = Joined(LastNames()[static_cast<std::size_t>(11 * i) % LastNames().size()],
                              firstNames[static_cast<std::size_t>(i) % firstNames.size()]);
        contact.Relationship = std::string(i % 2 == 1 ? texts::kRelationshipOdd : texts::kRelationshipEven);
        contact.Mobile = fmt::format("{}{}{}{}", texts::kContactMobilePrefix, Short(100 + i),
                                     texts::kSeparator, Long(2000 + i));
        // Each of the first 20 people gets a single contact, so it takes the first position.
        contact.OrderIndex = 0;
        contact.IsRidedorudureMember = false;
        run.Repository.EmergencyContacts().SaveEmergencyContact(contact);
    }
}

void SeedAbsences(SampleRun& run) {
    struct Row {
        int Person;
        int From;
        int To;
        std::string_view Reason;
    };
    // The columns are the person's index and the first and last day counted from today. With today
    // 2025-06-18, person 10 is away from 2025-06-25 to 2025-07-02.
    const Row rows[] = {{10, 7, 14, texts::kAbsenceReason1}, {15, 21, 23, texts::kAbsenceReason2}};
    // Ids are numbered from 1 while the rows start at 0, hence the k - 1 below.
    for (int k = 1; k <= 2; ++k) {
        const Row& row = rows[k - 1];
        UnavailabilityEntry entry;
        entry.Id = AbsenceId(k);
        entry.PersonId = run.PersonIds[static_cast<std::size_t>(row.Person)];
        entry.DateRangeStart = run.Today.AddDays(row.From);
        entry.DateRangeEnd = run.Today.AddDays(row.To);
        entry.Reason = std::string(row.Reason);
        run.Repository.Absences().SaveUnavailabilityEntry(entry);
    }
}

void SeedDuties(SampleRun& run) {
    // Runs before the duty types are read, so the standard ones are in the store when the two
    // lists are filled.
    storage::StandardDutyTypeSeeder::Ensure(run.Repository);
    for (const DutyType& duty : run.Repository.Duties().GetAllDutyTypes()) {
        if (duty.Section == DutySection::MeetingTasks) run.MeetingTaskDuties.push_back(duty);
        // Cleaning duties are only collected in the run; the links below cover meeting tasks
        // alone.
        if (duty.Section == DutySection::Cleaning) run.CleaningDuties.push_back(duty);
    }
    for (const DutyType& duty : run.MeetingTaskDuties)
        for (int k = 0; k < kLinkedBrothers; ++k) {
            PersonDutyTypeAssignment link;
            // The first 25 brothers are the people at even indexes 0 to 48, and each of them is
            // linked to every meeting-task duty.
            link.PersonId = run.BrotherIds[static_cast<std::size_t>(k)];
            link.DutyTypeId = duty.Id;
            run.Repository.GroupsAndLinks().SavePersonDutyTypeAssignment(link);
        }
}

}  // namespace

// The order carries data through the run: groups supply the ids that people need, and people
// supply those for grants, contacts, absences and duty links. Moving a step ahead of its source
// would index an empty list.
void SeedRidedorudureAndPeople(SampleRun& run) {
    SeedProfile(run);
    SeedSchedules(run);
    SeedGroups(run);
    SeedPeople(run);
    SeedGrants(run);
    SeedContacts(run);
    SeedAbsences(run);
    SeedDuties(run);
}

std::string RunSummary(const SampleRun& run) {
    // Values and labels are matched by position, so a new figure needs its label at the same
    // place. The first two are the fixed seeding sizes; the rest are read from the run.
    const std::int32_t values[] = {kPeople,
                                   kGroups,
                                   run.TerritoryCount,
                                   run.MidweekMeetingsAssigned,
                                   run.ReportCount,
                                   run.FieldServiceAssignmentCount,
                                   run.AttendanceCount,
                                   run.MeetingTaskCount,
                                   run.TalksAdded};
    std::string text;
    for (std::size_t k = 0; k < std::size(values); ++k)
        text += fmt::format("{}{}", texts::kSummaryLabels[k], values[k]);
    // The last label has no value of its own and leads into the demonstration talks' text, so the
    // label list must be one longer than the values.
    return text + std::string(texts::kSummaryLabels.back()) + run.DemoText;
}

std::string Seed(storage::SqliteRidedorudureRepository& repository,
                 meeting_workbook::MeetingWorkbookWebImporter& importer) {
    // Comes before any save, and its result is not used, so it can stop the run only by throwing.
    EnsureSafeToSeed(repository);
    const Instant local = repository.Db().WallClock().LocalNow();  // one reading gives both now and today
    // Saved times are in UTC while today is the local date, and the two can differ: 00:30 on 2
    // June at UTC+2 is stored as 22:30 on 1 June, with today still 2 June.
    SampleRun run(repository, importer, local.ToUtc(), local.LocalDate());
    // Each save still commits on its own; the disk is waited for once, at the end.
    repository.WithDeferredFlush([&] {
        // This step goes first because it fills the run's lists of groups, people, brothers and
        // duties.
        SeedRidedorudureAndPeople(run);
        SeedTalksAndTerritories(run);
        SeedMeetingsAndEvents(run);
    });
    // Built only after all three steps have returned, when the run's counters are final.
    return RunSummary(run);
}

}  // namespace tavrel::core::sample_data

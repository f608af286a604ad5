/*
 * Builds deterministic backup data: field values follow from a record's index, mostly through
 * small moduli, so equal arguments give equal data. Ids are computed from a kind and an index,
 * which lets people, groups, meeting times, assignments and visits refer to one another without a
 * lookup. The same unit wraps a database replacement in the process-wide connection gate, and
 * reads names back from a database to show which data it holds.
 */
#include "support/backup_sample.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/storage/database/connection_gate.h"
#include "core/storage/repository.h"
#include "support/repository_fixture.h"

namespace tavrel::test {

using namespace core::entities;

namespace {

// Ids that differ per kind and index, so that a test failure names a readable id.
Guid Id(int kind, int index) {
    // Both numbers are written in hexadecimal: kind 3, index 10 gives
    // 00000003-0000-4000-8000-00000000000a. The same pair gives the same id again, and the
    // references below rely on that.
    return Guid::Parse(fmt::format("{:08x}-0000-4000-8000-{:012x}", kind, index));
}

}  // namespace

// With `years` 0 there are no assignments or visits. The visit plans name people 0 to 4 whatever
// `people` is, so those references all resolve only with five people or more.
core::backup::BackupData SampleBackup(int people, int years, Date firstDay) {
    core::backup::BackupData data;
    // A fixed instant instead of the clock keeps two calls with the same arguments equal field by
    // field.
    const Instant stamp(Date(2026, 3, 14), TimeOfDay(9, 26, 53, 5'000'000), 60);
    const Guid actor = Id(99, 1);
    data.CreatedAt = stamp;

    RidedorudureProfile profile;
    profile.Id = Id(1, 1);
    profile.Code = "042-907-310";
    profile.Name = "Nord & Süd";
    profile.Language = "hu";
    profile.Latitude = "47.4979";
    profile.MeetingLink = "https://example.org/m?a=1&b=2";
    profile.RequireAssignmentConfirmations = true;
    profile.UpdatedAt = stamp;
    profile.UpdatedBy = actor;
    data.RidedorudureName = profile.Name;
    data.Profile = profile;

    // At least one group, because `i % groups` and `n % groups` below divide by it and `groups -
    // 1` must be a valid index. 25 people give 2 groups, 9 give 1.
    const int groups = std::max(1, people / 10);
    for (int g = 0; g < groups; ++g)
        data.Groups.push_back({Id(2, g), fmt::format("Group {}", g + 1), stamp, stamp});

    // The different moduli mix set and unset fields from person to person. Person 0 meets every
    // `== 0` condition, so even a set of one person fills each conditional field at least once.
    for (int i = 0; i < people; ++i) {
        Person p;
        p.Id = Id(3, i);
        p.FirstName = fmt::format("Éva{}", i);
        p.LastName = i % 7 == 0 ? Text("O'Brien \"Jr\"") : Text(fmt::format("Kovács{}", i));
        // Both names are dereferenced here, so they have to be assigned first.
        p.DisplayName = *p.FirstName + " " + *p.LastName;
        p.FullName = *p.LastName + ", " + *p.FirstName;
        p.Gender = i % 2 ? Gender::Female : Gender::Male;
        if (i % 3 == 0) p.RidedorudureRoles = {RidedorudureRole::Elder, RidedorudureRole::RegularPioneer};
        // The day stays within 1 to 28, which is valid in every month. Person 40 is born on
        // 1990-05-13.
        if (i % 4 == 0) p.DateOfBirth = Date(1950 + i % 50, 1 + i % 12, 1 + i % 28);
        if (i % 5 == 0) p.PhoneNumber = "+36 1 234 5678";
        if (i % 6 == 0) {
            p.Latitude = 47.4979 + i * 1e-4;
            p.Longitude = -19.0402 - i * 1e-5;
        }
        p.Notes = i % 8 == 0 ? Text("line one\nline two\t<tab> 😀") : Text();
        p.IsElderly = i % 9 == 0;
        // The casts go through the numeric values 0 to 4, 0 to 3 and 0 to 2, so these enums must
        // keep a meaning for each of them.
        p.Privilege = static_cast<RidedorudurePrivilege>(i % 5);
        p.PioneerStatus = static_cast<PioneerStatus>(i % 4);
        p.ServiceGroupId = Id(2, i % groups);
        p.GroupRole = i % 10 == 0 ? GroupRole::GroupOverseer : GroupRole::None;
        if (i % 11 == 0) p.PublicTalkIntervalWeeks = 6;
        p.Status = static_cast<PersonStatus>(i % 3);
        p.CreatedAt = stamp;
        p.UpdatedAt = Instant(Date(2026, 4, 1), TimeOfDay(8, 0), 120);
        p.UpdatedBy = actor;
        if (i % 12 == 0) {
            p.Email = fmt::format("p{}@example.org", i);
            p.EmailVerifiedAt = Instant(Date(2026, 2, 1), TimeOfDay(10, 0), 0);
        }
        // `p` is moved from here, so the rows below compute the person's id again from `i`.
        data.People.push_back(std::move(p));
        if (i % 2 == 0) data.DutyAssignments.push_back({Id(3, i), Id(4, i % 13)});
        // Person 15 is away from day 15 to day 29 after `firstDay`, without a text; persons 0, 30,
        // 60 and so on carry one.
        if (i % 15 == 0)
            data.Unavailability.push_back({Id(5, i), Id(3, i), firstDay.AddDays(i), firstDay.AddDays(i + 14),
                                           i % 30 ? Text() : Text("holiday")});
    }

    // Meeting times and assignments both read this table, so an assignment's start time equals
    // that of its weekday's meeting to the last fraction of a second.
    const std::array<std::pair<DayOfWeek, TimeOfDay>, 3> weekly = {
        std::pair{DayOfWeek::Wednesday, TimeOfDay(9, 30)}, std::pair{DayOfWeek::Saturday, TimeOfDay(9, 0)},
        std::pair{DayOfWeek::Sunday, TimeOfDay(14, 15, 30, 5'000'000)}};
    for (std::size_t m = 0; m < weekly.size(); ++m) {
        FieldServiceMeetingTime t;
        t.Id = Id(6, static_cast<int>(m));
        t.DayOfWeek = weekly[m].first;
        t.StartTime = weekly[m].second;
        if (m == 0) t.Location = "Kingdom Hall";
        // With a single group both entries name that group.
        if (m == 1) t.GroupIds = {Id(2, 0), Id(2, groups - 1)};
        t.UpdatedAt = stamp;
        t.UpdatedBy = actor;
        data.MeetingTimes.push_back(t);
    }

    // The end day is exclusive: one year from 2026-01-01 runs through 2026-12-31 and gives 156
    // assignments.
    const Date lastDay = firstDay.AddYears(years);
    // Counts assignments, not days, so the patterns below advance by one with each meeting held.
    int n = 0;
    for (Date d = firstDay; d < lastDay; d = d.AddDays(1)) {
        for (const auto& [day, time] : weekly) {
            if (d.GetDayOfWeek() != day) continue;
            FieldServiceAssignment a;
            a.Date = d;
            a.StartTime = time;
            // The conductor rotates through the people and the host is the next one: with 25
            // people, assignment 3 has conductor 3 and host 4. The `max` avoids a division by zero
            // when there are no people.
            a.ConductorId = Id(3, n % std::max(1, people));
            if (n % 3 == 0) a.HostId = Id(3, (n + 1) % std::max(1, people));
            // True exactly when no host was set above.
            a.HostIsKingdomHall = n % 3 != 0;
            if (n % 17 == 0) a.Note = "bring maps";
            if (n % 5 == 0) a.GroupId = Id(2, n % groups);
            a.Combined = n % 7 == 0;
            a.Published = true;
            a.UpdatedAt = stamp;
            a.UpdatedBy = actor;
            data.Assignments.push_back(a);
            ++n;
        }
    }

    // Two visits a year, 182 days apart, so every start falls before `lastDay`: two years give
    // days 0, 182, 364 and 546.
    for (int v = 0; v < years * 2; ++v) {
        RidedorudureEvent e;
        e.Id = Id(7, v);
        e.Type = RidedorudureEventType::CircuitOverseerVisit;
        e.Name = "Circuit overseer visit";
        e.StartDate = firstDay.AddDays(v * 182);
        e.SingleDay = false;
        e.EndDate = e.StartDate.AddDays(5);
        e.StartTime = TimeOfDay(19, 0);
        e.CircuitOverseerName = "Nagy Péter";
        e.ServiceTalkTitle = "Keep on the watch";
        // The plans mix slots that name a person with slots that leave the person empty, so both
        // forms occur in each visit.
        e.FieldServicePlan = {CoFieldServiceSlot(DayOfWeek::Wednesday, TimeOfDay(9, 30), Id(3, 1), false),
                              CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 0), std::nullopt, true)};
        e.LunchPlan = {CoLunchSlot(DayOfWeek::Thursday, Id(3, 2)), CoLunchSlot(DayOfWeek::Friday, std::nullopt)};
        e.OutreachPlan = {CoOutreachSlot(DayOfWeek::Tuesday, TimeOfDay(15, 0), CoOutreachWith::Spouse,
                                         CoOutreachType::Targeted, Id(3, 3), Id(3, 4))};
        e.PioneerMeeting = CoPioneerMeetingSlot(DayOfWeek::Saturday, TimeOfDay(11, 0), std::nullopt, true);
        e.EldersMeeting = CoEldersMeetingSlot(DayOfWeek::Tuesday, TimeOfDay(19, 0), Id(3, 0), false);
        e.UpdatedAt = stamp;
        e.UpdatedBy = actor;
        data.CircuitOverseerVisits.push_back(std::move(e));
    }
    return data;
}

core::backup::DatabaseOwner ReservingOwner(const std::filesystem::path& path,
                                           core::backup::DatabaseOwner::OpenNew openNew) {
    core::backup::DatabaseOwner owner;
    owner.DatabasePath = path;
    // Nothing is reserved until `Replace` is called. The closure owns `openNew` and only hands it
    // to `work`, which decides when to open the new database.
    owner.Replace = [openNew = std::move(openNew)](
                        const std::function<void(const core::backup::DatabaseOwner::OpenNew&)>& work) {
        auto& gate = core::storage::ConnectionGate::Process();
        // Reserved before the pools are cleared, so that no other thread can open and keep a new
        // handle between the two steps.
        gate.Reserve();
        core::storage::SqliteRidedorudureRepository::ClearAllPools();
        try {
            work(openNew);
        } catch (...) {
            // An exception from the work must release the gate too, or it would stay reserved
            // after a failed replacement; the caller still receives the exception.
            gate.Unreserve();
            throw;
        }
        gate.Unreserve();
    };
    return owner;
}

std::vector<std::string> StoredPeopleNames(const std::filesystem::path& path) {
    core::storage::SqliteRidedorudureRepository repo(path, RepositoryKey(), true);
    repo.Initialize();
    std::vector<std::string> names;
    // Every stored person needs a display name, as it is dereferenced here; `SampleBackup` gives
    // each one.
    for (const auto& p : repo.People().GetAllPeople()) names.push_back(*p.DisplayName);
    core::storage::SqliteRidedorudureRepository::ClearAllPools();
    return names;
}

}  // namespace tavrel::test

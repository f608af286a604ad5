/*
 * Builds the printout inputs in memory, with no store or clock, so equal arguments give equal
 * data. Both builders make the groups first, since people take their group ids from them, and hand
 * out ids from separate number ranges so that kinds of rows do not collide. The smaller input then
 * derives its assignments from the meeting times, while the larger one gives the same people to
 * two printouts.
 */
#include "support/print_fixtures.h"

#include "core/entities/standard_duty_catalog.h"
#include "support/numbered_ids.h"

#include <cstdio>
#include <string>

namespace tavrel::test {

Guid FixtureId(int n) {
    // The text is 36 characters and a terminator; a padded int never needs more than the 12
    // places.
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return Guid::Parse(text);
}

core::printing::FieldServiceScheduleInput ScheduleFixture(Date firstMonday, int weeks) {
    using namespace core::entities;
    core::printing::FieldServiceScheduleInput in;
    for (int g = 0; g < 3; ++g) {
        ServiceGroup group;
        group.Id = FixtureId(900 + g);
        group.Name = std::to_string(g + 1) + (g == 0 ? " North" : g == 1 ? " South" : " East");
        in.Groups.push_back(group);
    }
    for (int i = 1; i <= 30; ++i) {
        Person p;
        p.Id = FixtureId(i);
        p.FirstName = "First" + std::to_string(i);
        p.LastName = "Last" + std::to_string(i);
        p.DisplayName = "First" + std::to_string(i) + " Last" + std::to_string(i);
        p.Address = std::to_string(i) + " Long Street, Town";
        // Person 1 lands in "2 South" and person 3 in "1 North", ten people to a group.
        p.ServiceGroupId = in.Groups[static_cast<std::size_t>(i % 3)].Id;
        p.FullName = p.DisplayName;
        // Runs after the plain values are set, because it overwrites them; the id and group stay.
        if (i == 1) {
            p.DisplayName = kHostileDisplayName;
            p.FullName = kHostileDisplayName;
            p.LastName = kHostileLastName;
            p.FirstName = kHostileFirstName;
            p.Address = "<img src=x> & \"Main\" Road";
        }
        in.People.push_back(p);
    }
    RidedorudureProfile profile;
    profile.Id = FixtureId(700);
    profile.Code = "RIV";
    profile.Name = "Riverside & <East>";
    profile.KingdomHallAddress = "  1 Hall Road  ";
    in.Profile = profile;
    int m = 0;
    auto addTime = [&](DayOfWeek day, TimeOfDay time, std::vector<Guid> groups) {
        FieldServiceMeetingTime t;
        t.Id = FixtureId(800 + m++);
        t.DayOfWeek = day;
        t.StartTime = time;
        t.GroupIds = groups;
        in.MeetingTimes.push_back(t);
    };
    // Monday (1) goes to "2 South", Wednesday (3) to "1 North".
    for (int d = 1; d <= 6; ++d) addTime(static_cast<DayOfWeek>(d), TimeOfDay(9, 30), {in.Groups[static_cast<std::size_t>(d % 3)].Id});
    addTime(DayOfWeek::Wednesday, TimeOfDay(18, 0), {in.Groups[0].Id, in.Groups[1].Id});
    // A meeting time with an empty group list.
    addTime(DayOfWeek::Saturday, TimeOfDay(10, 30), {});
    int n = 0;
    for (int w = 0; w < weeks; ++w)
        for (int i = 0; i < 7; ++i) {
            Date d = firstMonday.AddDays(w * 7 + i);
            for (const auto& t : in.MeetingTimes) {
                // Seven days in a row meet each weekday once, so every week yields eight
                // assignments.
                if (t.DayOfWeek != d.GetDayOfWeek()) continue;
                FieldServiceAssignment a;
                a.Date = d;
                a.StartTime = t.StartTime;
                // The conductor cycles through people 2 to 30, never person 1. For n = 0 the
                // conductor is 2, the host 1 and the technician 8; for n = 23 the technician wraps
                // round to person 1.
                a.ConductorId = FixtureId(2 + n % 29);
                a.HostId = FixtureId(1 + n % 30);
                a.TechnicianId = FixtureId(1 + (n + 7) % 30);
                // True for n = 4, 9, 14 and so on; HostId is filled in even then.
                a.HostIsKingdomHall = n % 5 == 4;
                in.Assignments.push_back(a);
                ++n;
            }
        }
    return in;
}

LargePrintouts LargePrintoutInputs(int count) {
    using namespace core::entities;
    static const char* first[] = {"Łukasz", "Zoë", "Ágnes", "Jürgen", "Renée", "Søren", "Dóra", "Ðorđe"};
    static const char* last[] = {"Ó Súilleabháin", "Żółkiewska", "Ærøskøbing",
                                 "Niño-Peña",      "Gülşen",     "Čapková"};
    constexpr int kGroups = 200;
    LargePrintouts in;
    for (int g = 0; g < kGroups; ++g) {
        ServiceGroup group;
        group.Id = IdN(1000 + g);
        group.Name = std::to_string(g + 1) + " Gruppe Süd-Öst";
        in.Sheet.Groups.push_back(group);
    }
    DutyType duty;
    duty.Id = IdN(9000);
    duty.Name = std::string(standard_duty_names::kPublicWitnessing);
    duty.Section = DutySection::FieldService;
    in.Approved.DutyTypes.push_back(duty);
    // The count must not be negative, as the cast would make it a huge size.
    in.Approved.People.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Person p;
        p.Id = IdN(100000 + i);
        p.FirstName = first[i % 8];
        // The names repeat after 48 people, so the number keeps each one distinct: i = 9 gives
        // "Zoë Żółkiewska 10009".
        p.LastName = std::string(last[(i / 8) % 6]) + " " + std::to_string(10000 + i);
        p.DisplayName = p.FirstName.value() + " " + p.LastName.value();
        p.FullName = p.DisplayName;
        p.ServiceGroupId = in.Sheet.Groups[static_cast<std::size_t>(i % kGroups)].Id;
        // As 200 is a multiple of 5, everyone in one group has the same privilege.
        p.Privilege = static_cast<RidedorudurePrivilege>(i % 5);
        in.Approved.People.push_back(p);
        PersonDutyTypeAssignment link;
        link.PersonId = p.Id;
        link.DutyTypeId = duty.Id;
        in.Approved.Links.push_back(link);
    }
    // Copied only once the loop has filled the list.
    in.Sheet.People = in.Approved.People;
    return in;
}

}  // namespace tavrel::test

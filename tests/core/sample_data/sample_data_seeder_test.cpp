// The sample seeding run on a fresh encrypted database, with a fixed clock and a workbook feed that fails.
#include "core/sample_data/sample_data_seeder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/meeting_workbook/workbook_test_support.h"
#include "core/sample_data/sample_data_purge.h"
#include "core/sample_data/sample_ids.h"
#include "core/sample_data/sample_texts.h"
#include "core/storage/repository.h"
#include "sample_data_fixture.h"
#include "support/loopback_server.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;
using namespace tavrel::core::entities;
using tavrel::core::sample_data::PersonId;

// Runs the sample seeder against a real database and compares the stored rows with fixed numbers.
// The constructor fixes the clock at noon of a chosen day and starts a local feed that answers
// every request with status 500. Run() then seeds through an importer pointed at that feed, and
// the tests read the result back through the repository or by plain SQL. Rows a test needs
// beforehand must be saved before its first Run(), and a second Run() or a purge works on the same
// database. The clock, preferences, sleeper and database are shared by all runs within one test.
class SampleSeedTest : public sample_data::test::SampleDataFixture {
protected:
    // The parameter hides the member of the same name, so the base class and the member both take
    // the argument. The base comes first because it turns the day into the clock's instant.
    explicit SampleSeedTest(Date today = Date(2026, 12, 17))
        : SampleDataFixture(Instant(today, TimeOfDay(12, 0))), today(today) {
        // Every request of the feed fails, so the forced import fails after its retries.
        server.Server().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        // Started only after the handler is registered, so no request can arrive while the route
        // table is still being changed.
        server.Start();
    }

    // Builds a new importer on each call but hands it the same preferences, clock and sleeper, so
    // a second call meets whatever the first one left there and in the database. The return value
    // is the seeder's summary text, which tests search line by line.
    std::string Run() {
        meeting_workbook::MeetingWorkbookWebImporter importer(
            prefs, {server.Base() + "/feed/", true, clock, sleeper});
        return sample_data::Seed(repo, importer);
    }
    // The row count of every table of the database.
    std::map<std::string, std::int64_t> RowCounts() {
        // Table names come from the schema itself, so a table added later is counted without a
        // change here. The sync_ tables are included, which means equal maps before and after a
        // run also rule out extra bookkeeping rows. Changed values in existing rows do not show
        // up.
        std::map<std::string, std::int64_t> counts;
        std::istringstream tables(Rows("SELECT name FROM sqlite_master WHERE type = 'table'"));
        // Rows() ends each row with a newline, so a one-column query gives one table name per
        // line.
        for (std::string table; std::getline(tables, table);)
            counts[table] = Count("SELECT count(*) FROM \"" + table + "\"");
        return counts;
    }
    // Uses EXPECT because an ASSERT macro returns without a value and cannot be used in a function
    // that returns a Person. A missing person is reported with its index and replaced by a default
    // one, so the caller carries on without reading an empty optional.
    Person StoredPerson(int i) {
        auto person = repo.People().FindPerson(PersonId(i));
        EXPECT_TRUE(person) << i;
        return person.value_or(Person{});
    }

    Date today;
    // Built from the fixture's directory, which exists by then because base classes are
    // constructed before members.
    tavrel::test::LoopbackServer server{dir / "www"};
    std::shared_ptr<tavrel::test::MemoryPreferences> prefs =
        std::make_shared<tavrel::test::MemoryPreferences>();
    std::shared_ptr<tavrel::test::RecordingSleeper> sleeper =
        std::make_shared<tavrel::test::RecordingSleeper>();
};

// The counts that follow from the weekday of the run.
struct WeekdayCase {
    // Becomes the suffix of the test name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* Name;
    Date Today;
    int Attendance;
    // One row for each duty on each meeting day: with the six standard duties, 150 is 25 days and
    // 144 is 24 days.
    int MeetingTasks;
    int FieldService;
    int Cleaning;
    // Talks dated from the day of the run to 180 days later, both ends included. The table may
    // hold talks outside that window, so this is not its total.
    int Talks;
};

// WithParamInterface is used rather than TestWithParam because the fixture already derives from
// testing::Test, and a second copy of that base would be ambiguous.
class SampleSeedWeekdayTest : public SampleSeedTest, public ::testing::WithParamInterface<WeekdayCase> {
protected:
    // The day is needed before the fixture is built, since the clock is set there. Calling
    // GetParam() this early works because it is static and GoogleTest sets the parameter before it
    // constructs the test object.
    SampleSeedWeekdayTest() : SampleSeedTest(GetParam().Today) {}
};

// Checks the summary, then the tables behind it, then repeats the run on the filled database. The
// summary alone could be right while the rows are wrong, so both are compared with the same case.
TEST_P(SampleSeedWeekdayTest, CountsFollowTheWeekdayAndASecondRunAddsNoRow) {
    const WeekdayCase& c = GetParam();
    std::string summary = Run();

    // Stops after the last label because the number that follows it is not pinned here. The
    // midweek count is 0 since the feed delivers no meetings and none were stored beforehand.
    const std::string expected = fmt::format(
        "Sample data is ready.\n"
        "People: 72\n"
        "Service groups: 5\n"
        "Territories: 12\n"
        "Midweek meetings assigned: 0\n"
        "Field service reports: 432\n"
        "Field service assignments: {}\n"
        "Meeting attendance: {}\n"
        "Meeting tasks: {}\n"
        "Public talks added: {}\n"
        "Demonstration talks: ",
        c.FieldService, c.Attendance, c.MeetingTasks, c.Talks);
    // Strictly greater, so something must follow the last label. It also ends the test early on a
    // short or empty summary.
    ASSERT_GT(summary.size(), expected.size());
    EXPECT_EQ(summary.substr(0, expected.size()), expected);

    // ISO dates sort as text in calendar order, which is what lets the SQL below compare them with
    // >= and <=.
    const std::string first = c.Today.ToIsoString();
    const std::string last = c.Today.AddDays(180).ToIsoString();
    EXPECT_EQ(Count("SELECT count(*) FROM MeetingAttendance"), c.Attendance);
    EXPECT_EQ(Count("SELECT count(*) FROM MeetingTaskAssignment"), c.MeetingTasks);
    EXPECT_EQ(Count("SELECT count(*) FROM FieldServiceAssignment"), c.FieldService);
    EXPECT_EQ(Count("SELECT count(*) FROM CleaningAssignment"), c.Cleaning);
    EXPECT_EQ(Count(fmt::format("SELECT count(*) FROM PublicTalkMeeting WHERE Date >= '{}' AND Date <= '{}'",
                                first, last)),
              c.Talks);
    EXPECT_EQ(Count("SELECT count(*) FROM Person"), 72);
    EXPECT_EQ(Count("SELECT count(*) FROM ServiceGroup"), 5);
    // 72 people with six monthly reports each, from the month of the run back to five months
    // earlier.
    EXPECT_EQ(Count("SELECT count(*) FROM FieldServiceReport"), 432);
    EXPECT_EQ(Count("SELECT count(*) FROM PersonDutyTypeAssignment"), 150);
    EXPECT_EQ(Count("SELECT count(*) FROM GlobalPermissionGrant"), 14);
    EXPECT_EQ(Count("SELECT count(*) FROM EmergencyContact"), 20);
    EXPECT_EQ(Count("SELECT count(*) FROM Territory"), 12);
    // Five addresses for each of the 12 territories.
    EXPECT_EQ(Count("SELECT count(*) FROM TerritoryAddress"), 60);
    EXPECT_EQ(Count("SELECT count(*) FROM TerritoryAssignment"), 6);
    EXPECT_EQ(Count("SELECT count(*) FROM TerritoryImage"), 3);
    EXPECT_EQ(Count("SELECT count(*) FROM FieldServiceMeetingTime"), 3);
    EXPECT_EQ(Count("SELECT count(*) FROM RidedorudureEvent"), 3);
    EXPECT_EQ(Count("SELECT count(*) FROM NoticeBoardItem"), 4);
    EXPECT_EQ(Count("SELECT count(*) FROM LocalNeedsTopic"), 2);
    // The forced import went to the feed and its failure did not end the run.
    EXPECT_FALSE(server.Paths().empty());

    // Taken after the first run, so the comparison shows what the second one adds. The seeder has
    // to recognise its own profile and rows here instead of refusing or duplicating them.
    auto before = RowCounts();
    std::string second = Run();
    EXPECT_EQ(RowCounts(), before);
    // The newlines on both sides pin the whole line, so a longer label or number cannot match by
    // accident.
    EXPECT_NE(second.find("\nPublic talks added: 0\n"), std::string::npos) << second;
}

// The talk counts are the Sundays in the window. From Sunday the offsets run 0, 7, up to 175,
// which is 26. From Monday they run 6 to 174, which is 25. From Tuesday they run 5 to 180, and the
// last one still counts because the end is inclusive, giving 26 again.
INSTANTIATE_TEST_SUITE_P(Weekdays, SampleSeedWeekdayTest,
                         ::testing::Values(WeekdayCase{"Sunday", Date(2026, 12, 20), 52, 150, 63, 12, 26},
                                           WeekdayCase{"Monday", Date(2026, 12, 21), 52, 144, 64, 13, 25},
                                           WeekdayCase{"Tuesday", Date(2026, 12, 22), 51, 144, 64, 12, 26}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The people whose fields show the quota and modulus rules.
struct PersonCase {
    // Zero-based, while the sample e-mail addresses count from one: person 0 has sample1.
    int Index;
    RidedorudureRole Role;
    RidedorudurePrivilege Privilege;
    PioneerStatus Pioneer;
    GroupRole Group;
    PersonStatus Status;
    // The expected dates fit a year of 1955 plus 7 times the index modulo 55, and a month of the
    // index modulo 12 plus one. Person 16 gives 112 mod 55 = 2, so 1957, and 16 mod 12 + 1 = 5, so
    // May.
    Date Birth;
    Date Baptism;
    bool Landline;
    bool Notes;
    bool ElderNote;
    // Empty means the person must have no address at all, as for people 16 and 25.
    Text Email;
};

TEST_F(SampleSeedTest, PeopleFollowTheQuotasAndTheModulusRules) {
    Run();
    // Filled by position, so the values must stay in the order of the PersonCase fields. Adding or
    // moving a field there means editing every row here.
    const PersonCase cases[] = {
        {0, RidedorudureRole::Elder, RidedorudurePrivilege::Elder, PioneerStatus::None,
         GroupRole::GroupOverseer, PersonStatus::Active, Date(1955, 1, 1), Date(1980, 1, 1), true, true, true,
         "sample1@example.com"},
        {1, RidedorudureRole::RegularPioneer, RidedorudurePrivilege::Publisher, PioneerStatus::RegularPioneer,
         GroupRole::None, PersonStatus::Active, Date(1962, 2, 2), Date(1983, 3, 2), false, false, false,
         "sample2@example.com"},
        {7, RidedorudureRole::RegularPioneer, RidedorudurePrivilege::Publisher, PioneerStatus::RegularPioneer,
         GroupRole::None, PersonStatus::Active, Date(2004, 8, 8), Date(2001, 3, 8), false, false, false,
         "sample8@example.com"},
        {10, RidedorudureRole::Elder, RidedorudurePrivilege::Elder, PioneerStatus::None, GroupRole::None,
         PersonStatus::Active, Date(1970, 11, 11), Date(2010, 9, 11), false, true, true,
         "sample11@example.com"},
        {16, RidedorudureRole::MinisterialServant, RidedorudurePrivilege::MinisterialServant,
         PioneerStatus::None, GroupRole::None, PersonStatus::Idle, Date(1957, 5, 17), Date(1985, 9, 17),
         false, false, false, std::nullopt},
        {25, RidedorudureRole::Publisher, RidedorudurePrivilege::Publisher, PioneerStatus::None,
         GroupRole::None, PersonStatus::Active, Date(1965, 2, 26), Date(2012, 3, 26), false, true, false,
         std::nullopt},
    };
    for (const PersonCase& c : cases) {
        SCOPED_TRACE(c.Index);
        Person p = StoredPerson(c.Index);
        // Fatal, because front() on an empty list is undefined. It also stops a person without
        // roles before the name fields are dereferenced further down.
        ASSERT_EQ(p.RidedorudureRoles.size(), 1u);
        EXPECT_EQ(p.RidedorudureRoles.front(), c.Role);
        EXPECT_EQ(p.Privilege, c.Privilege);
        EXPECT_EQ(p.PioneerStatus, c.Pioneer);
        EXPECT_EQ(p.GroupRole, c.Group);
        EXPECT_EQ(p.Status, c.Status);
        // Follows from the status: idle person 16 must not count as a regular publisher.
        EXPECT_EQ(p.IsRegularPublisher, c.Status == PersonStatus::Active);
        EXPECT_EQ(p.Gender, c.Index % 2 == 0 ? Gender::Male : Gender::Female);
        // Group numbers start at one and repeat every five people: person 7 gives 7 mod 5 + 1 = 3.
        EXPECT_EQ(p.ServiceGroupId, sample_data::GroupId(c.Index % 5 + 1));
        EXPECT_EQ(p.DateOfBirth, c.Birth);
        EXPECT_EQ(p.BaptismDate, c.Baptism);
        EXPECT_EQ(p.PhoneNumber.has_value(), c.Landline);
        EXPECT_EQ(p.Notes.has_value(), c.Notes);
        EXPECT_EQ(p.RidedorudureNotes.has_value(), c.ElderNote);
        EXPECT_EQ(p.Email, c.Email);
        EXPECT_EQ(p.DisplayName, *p.LastName + " " + *p.FirstName);
        EXPECT_EQ(p.FullName, p.DisplayName);
        // Exact equality holds because the clock stands still during the run.
        EXPECT_EQ(p.CreatedAt, clock->UtcNow());
    }
    Person first = StoredPerson(0);
    EXPECT_EQ(first.ShepherdingVisitDate, today.AddDays(-20));
    EXPECT_EQ(first.MobilePhone, "+36 30 200 1000");
    EXPECT_EQ(first.PhoneNumber, "+36 76 200 1000");
    EXPECT_EQ(first.Address, "6200 Mintaváros, " + std::string(sample_data::StreetNames()[0]) + " 1.");
    // The middle block is 200 plus the index and the last block 1000 plus seven times the index:
    // 200 + 25 = 225 and 1000 + 175 = 1175.
    EXPECT_EQ(StoredPerson(25).MobilePhone, "+36 30 225 1175");
    // Person i and person i + 40 carry the same full name.
    EXPECT_EQ(StoredPerson(2).FullName, StoredPerson(42).FullName);

    // Checks both ends of the 14 grants: person 0 has full rights, person 13 has a grant row with
    // neither flag set, and person 14 has no row.
    auto grant = repo.Permissions().FindGlobalPermissionGrant(PersonId(0));
    ASSERT_TRUE(grant);
    EXPECT_TRUE(grant->IsAdmin && grant->IsSharingAdministrator);
    grant = repo.Permissions().FindGlobalPermissionGrant(PersonId(13));
    ASSERT_TRUE(grant);
    EXPECT_FALSE(grant->IsAdmin || grant->IsSharingAdministrator);
    EXPECT_FALSE(repo.Permissions().FindGlobalPermissionGrant(PersonId(14)));

    // Offsets are counted from the day of the run: person 10 is away from 24 to 31 December 2026,
    // and the absence of person 15 ends on 9 January 2027.
    auto absences = repo.Absences().GetUnavailabilityForPerson(PersonId(10));
    ASSERT_EQ(absences.size(), 1u);
    EXPECT_EQ(absences[0].Id, sample_data::AbsenceId(1));
    EXPECT_EQ(absences[0].DateRangeStart, today.AddDays(7));
    EXPECT_EQ(absences[0].DateRangeEnd, today.AddDays(14));
    absences = repo.Absences().GetUnavailabilityForPerson(PersonId(15));
    ASSERT_EQ(absences.size(), 1u);
    EXPECT_EQ(absences[0].DateRangeEnd, today.AddDays(23));

    auto profile = repo.Profile().GetRidedorudureProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Id, sample_data::ProfileId());
    EXPECT_EQ(profile->Name, std::string(sample_data::kSampleRidedorudureName));
    EXPECT_EQ(profile->KingdomHallAddress, std::string(sample_data::texts::kKingdomHallAddress));
    EXPECT_EQ(profile->CircuitOverseerName, std::string(sample_data::texts::kCircuitOverseerName));
    EXPECT_TRUE(profile->Code && !profile->Code->empty());
}

// One generator from the first weekend talk to the last field-service occurrence: a draw added, lost or moved
// anywhere changes the values after it, so the same day gives the same rows on every installation.
TEST_F(SampleSeedTest, TheRunsDrawsFollowOneAnotherInStepOrder) {
    Run();  // Thursday 17 December 2026; the feed fails, so no midweek meeting takes a draw
    const auto id = [](int i) { return PersonId(i).ToString(); };
    // Collected in the order the repository returns them, because the cases below use the first
    // and last entry. A change in that order makes them look up another duty and fail although the
    // draws are the same.
    std::vector<Guid> tasks;
    for (const DutyType& duty : repo.Duties().GetAllDutyTypes())
        if (duty.Section == DutySection::MeetingTasks) tasks.push_back(duty.Id);
    // Fatal, since front() and back() need a filled list, and another number of duties would shift
    // the draws anyway.
    ASSERT_EQ(tasks.size(), 6u);
    const auto task = [](const std::string& date, const Guid& duty) {
        return "SELECT PersonId FROM MeetingTaskAssignment WHERE Date = '" + date + "' AND DutyTypeId = '" +
               duty.ToString() + "' AND Position = 1";
    };
    // The time column holds text with seven decimals, so "09:00" has to be completed to
    // "09:00:00.0000000" to match.
    const auto occurrence = [](const std::string& date, const std::string& start) {
        return "SELECT ConductorId, HostId, TechnicianId FROM FieldServiceAssignment WHERE Date = '" + date +
               "' AND StartTime = '" + start + ":00.0000000'";
    };
    struct Case {
        std::string sql;
        std::string row;
    };
    // Samples taken from the successive steps of the run, so the first case that fails narrows
    // down where the sequence of draws began to differ. A deliberate change to the draws means
    // renewing the values from that step on.
    const Case cases[] = {
        // The first talk: speaker, outline, then these four.
        {"SELECT SongNumber, ChairmanId, ReaderId, HostId FROM PublicTalkMeeting WHERE Date = '2026-12-20'",
         "102 | " + id(16) + " | " + id(34) + " | " + id(69)},
        // The first and the last hours of the reports (people 0 and 66, this month and five months back).
        {"SELECT Hours FROM FieldServiceReport WHERE PersonId = '" + id(0) +
             "' AND Year = 2026 AND Month = 12",
         "64"},
        {"SELECT Hours FROM FieldServiceReport WHERE PersonId = '" + id(66) +
             "' AND Year = 2026 AND Month = 7",
         "60"},
        // The oldest Wednesday comes first, the newest Sunday last.
        {"SELECT InPerson, Online FROM MeetingAttendance WHERE Date = '2026-06-24'", "80 | 10"},
        {"SELECT InPerson, Online FROM MeetingAttendance WHERE Date = '2026-12-13'", "103 | 4"},
        {task("2026-11-11", tasks.front()), id(52)},
        {task("2027-01-24", tasks.back()), id(6)},
        {occurrence("2026-11-24", "09:00"), id(22) + " | " + id(32) + " | " + id(62)},
        {occurrence("2027-04-10", "09:30"), id(22) + " | " + id(45) + " | " + id(66)},
    };
    // Rows() joins columns with " | " and ends the row with a newline. Comparing the whole text
    // also fails when the query finds no row or more than one.
    for (const Case& c : cases) EXPECT_EQ(Rows(c.sql), c.row + "\n") << c.sql;
}

// Rows whose fields follow the person, the slot or the event by fixed rules.
TEST_F(SampleSeedTest, ReportsAssignmentsMeetingTimesAndEventsFollowTheirRules) {
    Run();  // Thursday 17 December 2026
    const auto id = [](const Guid& guid) { return guid.ToString(); };
    // The last column is a test for NULL, so 1 means that no hours were stored, not that one hour
    // was.
    const auto report = [&](int person) {
        return "SELECT Participated, BibleStudies, AuxiliaryPioneer, Hours IS NULL FROM FieldServiceReport "
               "WHERE PersonId = '" +
               id(PersonId(person)) + "' AND Year = 2026 AND Month = 9";
    };
    // The index counts from zero, while territories count from one. The two cases fit territory i
    // + 1, person 3i and a date out 15 + 7i days before the run: for i = 5 that is territory 6,
    // person 15 and 50 days, so 28 October 2026.
    const auto assignment = [&](int i) {
        return "SELECT TerritoryId, PersonId, DateOut, DateReturned FROM TerritoryAssignment WHERE Id = '" +
               id(sample_data::TerritoryAssignmentId(i)) + "'";
    };
    const auto meetingTime = [&](int k) {
        return "SELECT DayOfWeek, StartTime, Location, GroupIds FROM FieldServiceMeetingTime WHERE Id = '" +
               id(sample_data::MeetingTimeId(k)) + "'";
    };
    // The start dates lie 30, 60 and 20 days after the run. An event on a single day has a NULL
    // end date, and of the three the first one alone names a circuit overseer.
    const auto event = [&](int k) {
        return "SELECT Type, StartDate, SingleDay, EndDate, CircuitOverseerName IS NOT NULL FROM "
               "RidedorudureEvent WHERE Id = '" +
               id(sample_data::EventId(k)) + "'";
    };
    struct Case {
        std::string sql;
        std::string row;
    };
    const Case cases[] = {
        // Participated, studies, auxiliary pioneer, no hours.
        {report(0), "1 | 1 | 1 | 0"},
        {report(8), "1 | 3 | 0 | 1"},
        {report(10), "0 | NULL | 0 | 1"},
        {report(65), "0 | NULL | 1 | 1"},
        {assignment(0), id(sample_data::TerritoryId(1)) + " | " + id(PersonId(0)) + " | 2026-12-02 | NULL"},
        {assignment(5),
         id(sample_data::TerritoryId(6)) + " | " + id(PersonId(15)) + " | 2026-10-28 | 2026-12-14"},
        {meetingTime(1), "2 | 09:00:00.0000000 | Kingdom Hall | " + id(sample_data::GroupId(1))},
        {meetingTime(3), "6 | 09:30:00.0000000 | Kingdom Hall | " + id(sample_data::GroupId(3))},
        {event(1), "4 | 2027-01-16 | 0 | 2027-01-19 | 1"},
        {event(2), "1 | 2027-02-15 | 1 | NULL | 0"},
        {event(3), "3 | 2027-01-06 | 1 | NULL | 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rows(c.sql), c.row + "\n") << c.sql;
}

TEST_F(SampleSeedTest, TerritoriesLieOnTheGridInsideTheBoundary) {
    Run();
    auto boundaries = repo.Territories().GetAllTerritoryBoundaries();
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_EQ(boundaries[0].Id, TerritoryBoundary::RidedorudureBoundaryId());
    EXPECT_EQ(boundaries[0].Name, std::string(sample_data::kSampleRidedorudureName));
    // Compared as exact text, including the floating-point tail of 19.175500000000003. Reordering
    // the arithmetic behind the corners can change the last digits and break this, even if the
    // area stays the same.
    EXPECT_EQ(boundaries[0].PointsText,
              "47.19825,19.12825;47.19825,19.175500000000003;47.232,19.175500000000003;47.232,19.12825");

    // Keyed by id so that the checks do not depend on the order of the list. A missing address
    // makes at() throw, which fails the test.
    std::map<Guid, TerritoryAddress> addresses;
    for (auto& a : repo.Territories().GetAllTerritoryAddresses()) addresses[a.Id] = a;
    const auto& first = addresses.at(sample_data::TerritoryAddressId(1, 1));
    // The house number is ten times the territory number plus the address number: 11 for address 1
    // of territory 1, and 125 for address 5 of territory 12.
    EXPECT_EQ(first.Address, std::string(sample_data::StreetNames()[2]) + " 11.");
    EXPECT_EQ(first.Status, TerritoryAddressStatus::Marked);
    const auto& last = addresses.at(sample_data::TerritoryAddressId(12, 5));
    EXPECT_EQ(last.Address, std::string(sample_data::StreetNames()[17]) + " 125.");
    EXPECT_EQ(last.Status, TerritoryAddressStatus::Default);

    // Every corner of every territory lies inside the boundary, within 0.35 half-sizes of its grid corner.
    for (const Territory& t : repo.Territories().GetAllTerritories()) {
        SCOPED_TRACE(*t.Number);
        ASSERT_TRUE(t.PointsText);
        std::vector<double> values;
        std::string text = *t.PointsText;
        // With both separators turned into spaces, the stream reads the corners as one flat list
        // in which the two coordinates alternate.
        for (char& ch : text)
            if (ch == ';' || ch == ',') ch = ' ';
        std::istringstream in(text);
        for (double v; in >> v;) values.push_back(v);
        // Six corners of two coordinates. Reading stops at the first text that is not a number, so
        // a malformed list also ends here, before the pairs are indexed.
        ASSERT_EQ(values.size(), 12u);
        for (std::size_t k = 0; k < values.size(); k += 2) {
            EXPECT_GT(values[k], 47.19825);
            EXPECT_LT(values[k], 47.232);
            EXPECT_GT(values[k + 1], 19.12825);
            EXPECT_LT(values[k + 1], 19.1755);
        }
        if (*t.Number == "1") {
            // The grid corner is the centre minus a half-size of 0.0045, and the largest shift is
            // 0.35 x 0.0045 = 0.001575. The tolerance is a hair wider to absorb rounding. Even the
            // lowest value, 47.2005 - 0.001575 = 47.198925, stays above the boundary's 47.19825.
            EXPECT_NEAR(values[0], 47.205 - 0.0045, 0.0015751);
            EXPECT_NEAR(values[1], 19.135 - 0.0045, 0.0015751);
        }
    }
}

TEST_F(SampleSeedTest, StoredMidweekMeetingsOfTheWindowGetAssignees) {
    // Builds a draft with one part in each section and no chairman, prayers or assignees, so
    // whatever is found there later was put in by the run.
    auto meetingOf = [](Date week) {
        LifeAndMinistryMeeting meeting;
        meeting.WeekStart = week;
        meeting.IsDraft = true;
        int ordinal = 0;
        for (auto section :
             {entities::MeetingSection::Treasures, entities::MeetingSection::Ministry,
              entities::MeetingSection::Living}) {
            LifeAndMinistryPart part;
            part.Id = Guid::NewGuid();
            part.WeekStart = week;
            part.Ordinal = ordinal++;
            part.Section = section;
            part.Title = "Part";
            // A random id that belongs to no sample person. It shows that the run replaces the
            // assistant of a ministry part and clears the one of any other part, rather than
            // leaving old values.
            part.AssistantId = Guid::NewGuid();
            meeting.Parts.push_back(part);
        }
        return meeting;
    };
    // 50 days back is 28 October 2026, whose week starts on 26 October. 70 days back gives the
    // week of 5 October. The start of the window lies between the two.
    const Date inside = MondayOf(today.AddDays(-50));
    const Date outside = MondayOf(today.AddDays(-70));
    // Stored before the run because the failing feed brings in no meetings, so these two are all
    // the run can find.
    repo.MidweekMeetings().SaveLifeAndMinistryMeeting(meetingOf(inside));
    repo.MidweekMeetings().SaveLifeAndMinistryMeeting(meetingOf(outside));

    std::string summary = Run();
    EXPECT_NE(summary.find("\nMidweek meetings assigned: 1\n"), std::string::npos) << summary;

    std::vector<Guid> people, brothers;
    for (int i = 0; i < 72; ++i) people.push_back(PersonId(i));
    // Even indexes are the men, the same parity rule that decides the gender of a sample person.
    for (int i = 0; i < 72; i += 2) brothers.push_back(PersonId(i));
    // False for an empty id as well, so one check covers both that somebody was assigned and that
    // the person is from the right group.
    auto in = [](const std::vector<Guid>& ids, const Optional<Guid>& id) {
        return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
    };
    auto assigned = repo.MidweekMeetings().FindLifeAndMinistryMeeting(inside);
    ASSERT_TRUE(assigned);
    EXPECT_FALSE(assigned->IsDraft);
    EXPECT_TRUE(in(brothers, assigned->ChairmanId));
    EXPECT_TRUE(in(brothers, assigned->OpeningPrayerId));
    EXPECT_TRUE(in(brothers, assigned->ClosingPrayerId));
    ASSERT_EQ(assigned->Parts.size(), 3u);
    for (const auto& part : assigned->Parts) {
        SCOPED_TRACE(static_cast<int>(part.Section));
        if (part.Section == entities::MeetingSection::Ministry) {
            EXPECT_TRUE(in(people, part.AssigneeId));
            EXPECT_TRUE(in(people, part.AssistantId));
        } else {
            EXPECT_TRUE(in(brothers, part.AssigneeId));
            EXPECT_FALSE(part.AssistantId);
        }
    }
    // Outside the window the meeting must stay as saved: still a draft and without a chairman.
    auto untouched = repo.MidweekMeetings().FindLifeAndMinistryMeeting(outside);
    ASSERT_TRUE(untouched);
    EXPECT_TRUE(untouched->IsDraft);
    EXPECT_FALSE(untouched->ChairmanId);
}

TEST_F(SampleSeedTest, AProfileWithoutANameKeepsItsOwnFieldsAndAnOwnMeetingTaskDutyJoinsTheRota) {
    // Name and circuit overseer are left unset and must be filled with the sample texts. The id,
    // code and address are set and must survive the run unchanged.
    RidedorudureProfile own;
    own.Id = Guid::NewGuid();
    own.Code = "111-222-333";
    own.KingdomHallAddress = "";
    repo.Profile().SaveRidedorudureProfile(own);
    DutyType duty;
    duty.Id = Guid::NewGuid();
    duty.Name = "Car park attendant";
    duty.Category = DutyCategory::MeetingTasks;
    // The section is what places the duty among the meeting tasks, as in the filter of the
    // draw-order test.
    duty.Section = DutySection::MeetingTasks;
    duty.EligibilityRule = EligibilityRule{};
    repo.Duties().SaveDutyType(duty);

    Run();
    // Six standard duties and the own one, 25 brothers each; 24 meeting days of tasks for each duty.
    EXPECT_EQ(Count("SELECT count(*) FROM PersonDutyTypeAssignment"), 7 * 25);
    EXPECT_EQ(Count("SELECT count(*) FROM PersonDutyTypeAssignment WHERE DutyTypeId = '" +
                    duty.Id.ToString() + "'"),
              25);
    EXPECT_EQ(Count("SELECT count(*) FROM MeetingTaskAssignment"), 7 * 24);
    auto profile = repo.Profile().GetRidedorudureProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Id, own.Id);
    EXPECT_EQ(profile->Code, "111-222-333");
    EXPECT_EQ(profile->KingdomHallAddress, "");
    EXPECT_EQ(profile->Name, std::string(sample_data::kSampleRidedorudureName));
    EXPECT_EQ(profile->CircuitOverseerName, std::string(sample_data::texts::kCircuitOverseerName));
}

// A profile that already has a name of its own makes the run throw. The row counts show that
// nothing was added, and the empty request list shows that the check comes before the import.
TEST_F(SampleSeedTest, ARealProfileStopsTheRunBeforeAnyWrite) {
    RidedorudureProfile own;
    own.Id = Guid::NewGuid();
    own.Code = "111-222-333";
    own.Name = "Északi";
    repo.Profile().SaveRidedorudureProfile(own);
    // Taken after the profile is saved, so that row and its sync entries are part of the baseline.
    auto before = RowCounts();

    EXPECT_THROW(Run(), InvalidOperationError);
    EXPECT_EQ(RowCounts(), before);
    EXPECT_TRUE(server.Paths().empty());
}

TEST_F(SampleSeedTest, APurgeAfterTheRunLeavesNoSampleRowAndQueuesOnlyTheFixedDeletes) {
    Run();
    // 238 rows of sample ids, 64 occurrences, 12 cleaning weeks, 234 weekend talks.
    EXPECT_EQ(sample_data::PurgeSampleData(repo), 548);

    // What stays is the standard duties: the attendance and the schedules the run wrote go too.
    std::map<std::string, std::int64_t> left;
    // Leaves out empty tables and the sync_ bookkeeping, which is checked separately below. rfind
    // with position 0 matches only at the start of the name.
    for (const auto& [table, count] : RowCounts())
        if (count && table.rfind("sync_", 0) != 0) left[table] = count;
    EXPECT_EQ(left, (std::map<std::string, std::int64_t>{{"DutyType", 39}}));

    // The removed occurrences and talks are tombstoned, but only the fixed-id deletes are queued.
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityType = 'FieldServiceAssignment'"), 64);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityType = 'PublicTalkMeeting'"), 234);
    // Ordered by timestamp, so the deletes must be queued in the same order as the fixed list, not
    // merely be the same set.
    EXPECT_EQ(
        Rows("SELECT EntityType, EntityId FROM sync_outbox WHERE Operation = 'Delete' ORDER BY HlcTimestamp"),
        sample_data::test::FixedTombstones());
    // Upserts queued by the run for rows that are now gone must have left the outbox too,
    // otherwise other devices would receive sample rows that no longer exist here.
    EXPECT_EQ(Rows("SELECT DISTINCT EntityType FROM sync_outbox WHERE Operation = 'Upsert' ORDER BY 1"),
              "DutyType\n");
    EXPECT_EQ(Rows("SELECT DISTINCT EntityType FROM sync_state ORDER BY 1"), "DutyType\n");
}

// The date-keyed rows of the run are known by their save time: one changed since stays, with its change.
TEST_F(SampleSeedTest, APurgeKeepsTheAttendanceAndSchedulesChangedAfterTheRun) {
    Run();
    auto attendance = repo.MeetingAttendance().GetMeetingAttendanceInRange(Date(2026, 1, 1), Date(2026, 12, 31));
    ASSERT_FALSE(attendance.empty());
    entities::MeetingAttendance edited = attendance.front();
    edited.InPerson = 99;
    // The morning after the run, so the row no longer carries the save time of the run, noon on 17
    // December.
    edited.UpdatedAt = Instant(Date(2026, 12, 18), TimeOfDay(8, 0));
    repo.MeetingAttendance().SaveMeetingAttendance(edited);
    auto schedule = repo.MeetingSchedules().FindRidedorudureMeetingSchedule(entities::EventType::Weekend);
    ASSERT_TRUE(schedule);
    // No new save time is set here; the different editor is the change made to the schedule.
    schedule->UpdatedBy = Guid::Parse("aaaaaaaa-0000-4000-8000-000000000001");
    repo.MeetingSchedules().SaveRidedorudureMeetingSchedule(*schedule);

    sample_data::PurgeSampleData(repo);
    // The query has no filter, so it proves both that the edited row stayed with its 99 and that
    // every other attendance row was removed.
    EXPECT_EQ(Rows("SELECT Date, InPerson FROM MeetingAttendance"), edited.Date.ToIsoString() + " | 99\n");
    EXPECT_EQ(Rows("SELECT EventType FROM RidedorudureMeetingSchedule"),
              std::to_string(static_cast<int>(entities::EventType::Weekend)) + "\n");
    // The rows that stay must keep their queued changes, while the entries of the removed
    // attendance and the other schedules must be gone.
    EXPECT_EQ(Rows("SELECT EntityType, EntityId FROM sync_outbox WHERE EntityType IN "
                   "('MeetingAttendance', 'RidedorudureMeetingSchedule') ORDER BY 1"),
              "MeetingAttendance | " + edited.Date.ToIsoString() + "\nRidedorudureMeetingSchedule | " +
                  std::to_string(static_cast<int>(entities::EventType::Weekend)) + "\n");
}

}  // namespace

/*
 * Checks how meeting times, assignments, activities and reports are saved, read, filtered and
 * deleted in a SQLite repository, and which sync records those writes leave. Small builders supply
 * valid entities, and a test changes only the fields it is about. Reads are compared with what was
 * saved, or with rows that raw SQL has altered to hold values the builders do not produce. The
 * delete tests run entity types with a single Guid key through one shared table of save and delete
 * functions, while assignments, keyed by date and start time, are handled on their own. Every test
 * has its own fresh database, so exact counts are meaningful.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "field_service_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::FieldServiceActivity;
using entities::FieldServiceAssignment;
using entities::FieldServiceMeetingTime;
using entities::FieldServiceReport;
using test::FieldServiceStoreTest;
using test::kEmptyGuidText;

const Guid kEditor = Guid::Parse("5b1e2d3c-4f5a-4b6c-8d7e-9f0a1b2c3d4e");
// StoredMeetingTimesReadWhatTheyCan writes this same Guid in capitals inside a SQL value, so the
// two have to change together.
const Guid kGroupA = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
const Guid kGroupB = Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// Takes the day as a plain int and casts it unchecked, so a test can ask for a day outside the
// week, such as 9. Without groups the list is empty but not null, a difference the save depends
// on.
FieldServiceMeetingTime MeetingTime(int day, TimeOfDay start, List<Guid> groups = {}) {
    FieldServiceMeetingTime m;
    m.Id = Guid::NewGuid();
    m.DayOfWeek = static_cast<DayOfWeek>(day);
    m.StartTime = start;
    m.GroupIds = std::move(groups);
    m.UpdatedAt = Instant(Date(2026, 1, 5), TimeOfDay(10, 0), 60);
    m.UpdatedBy = kEditor;
    return m;
}

// Sets no Id, because date and start time together identify an assignment: two calls with the same
// pair describe the same row. UpdatedBy is left at its default, so tests that look at the actor
// set it themselves.
FieldServiceAssignment Assignment(Date date, TimeOfDay start) {
    FieldServiceAssignment a;
    a.Date = date;
    a.StartTime = start;
    a.UpdatedAt = Instant(Date(2026, 1, 5), TimeOfDay(10, 0));
    return a;
}

// The Id is made from person, year and month, so reports for different months of one person get
// rows of their own. The month is not checked, which lets tests pass 13.
FieldServiceReport Report(const Guid& person, int year, int month) {
    FieldServiceReport r;
    r.Id = FieldServiceReport::MakeId(person, year, month);
    r.PersonId = person;
    r.Year = year;
    r.Month = month;
    r.UpdatedBy = kEditor;
    return r;
}

// ---- Meeting times ----

TEST_F(FieldServiceStoreTest, MeetingTimesRoundTripWithTheirGroups) {
    // The later weekday is saved first, so the order expected below has to come from the read and
    // not from the order of the saves. The empty Location must stay distinct from an absent one.
    FieldServiceMeetingTime none = MeetingTime(6, TimeOfDay(9, 30));
    none.Location = "";
    // Group B is listed twice and ahead of A. The comparison below expects the list back exactly
    // so, neither sorted nor stripped of duplicates.
    FieldServiceMeetingTime both = MeetingTime(2, TimeOfDay(18, 0), {kGroupB, kGroupA, kGroupB});
    both.Location = "Kingdom Hall";
    repo.FieldService().SaveFieldServiceMeetingTime(none, {});
    repo.FieldService().SaveFieldServiceMeetingTime(both, {});

    // No groups are stored as NULL, not as empty text, and are still read back as an empty list.
    EXPECT_EQ(Scalar(R"(SELECT "GroupIds" FROM "FieldServiceMeetingTime" WHERE "Id" = @Id)",
                     {{"@Id", none.Id.ToString()}}),
              db::Value(db::Null));
    auto read = repo.FieldService().GetAllFieldServiceMeetingTimes({});
    ASSERT_EQ(read.size(), 2u);  // in weekday order
    EXPECT_EQ(Fields(read[0]), Fields(both));
    EXPECT_EQ(Fields(read[1]), Fields(none));
    EXPECT_EQ(RecordsOf("FieldServiceMeetingTime", both.Id.ToString()).Actor, kEditor.ToString());

    // The shorter list and the absent location have to replace the old values; nothing is merged,
    // and the row count stays at 2.
    both.GroupIds = {kGroupA};
    both.Location = std::nullopt;
    repo.FieldService().SaveFieldServiceMeetingTime(both, {});
    read = repo.FieldService().GetAllFieldServiceMeetingTimes({});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(Fields(read[0]), Fields(both));
}

// A null list is not the same as an empty one: empty means no groups and is saved, null is refused
// with ArgumentError before a row or an outbox entry remains.
TEST_F(FieldServiceStoreTest, MeetingTimeWithoutAGroupListIsNotSaved) {
    FieldServiceMeetingTime m = MeetingTime(1, TimeOfDay(9, 0));
    m.GroupIds = List<Guid>::Null();
    EXPECT_THROW(repo.FieldService().SaveFieldServiceMeetingTime(m, {}), ArgumentError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "FieldServiceMeetingTime")"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox"), 0);
}

// The start time decides whether a row is returned at all, while unreadable group parts are merely
// skipped. Three rows are saved and two come back.
TEST_F(FieldServiceStoreTest, StoredMeetingTimesReadWhatTheyCan) {
    FieldServiceMeetingTime ok = MeetingTime(1, TimeOfDay(9, 0));
    FieldServiceMeetingTime lenient = MeetingTime(2, TimeOfDay(9, 0));
    FieldServiceMeetingTime broken = MeetingTime(3, TimeOfDay(9, 0));
    for (const auto* m : {&ok, &lenient, &broken}) repo.FieldService().SaveFieldServiceMeetingTime(*m, {});
    const char* set = R"(UPDATE "FieldServiceMeetingTime" SET "StartTime" = @T, "GroupIds" = @G WHERE "Id" = @Id)";
    // "7:45 PM" is accepted as 19:45. Of the comma-separated parts, the blank ones and "nobody"
    // are dropped, and the Guid is recognized despite its capitals and the spaces around it.
    Exec(set, {{"@T", "7:45 PM"}, {"@G", " , 0F8FAD5B-D9CB-469F-A165-70867728950E ,nobody,"}, {"@Id", lenient.Id.ToString()}});
    // The row is lost because of "evening", not because of the NULL groups: the untouched row has
    // NULL groups too and is returned.
    Exec(set, {{"@T", "evening"}, {"@G", db::Null}, {"@Id", broken.Id.ToString()}});

    auto read = repo.FieldService().GetAllFieldServiceMeetingTimes({});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Id, ok.Id);
    EXPECT_EQ(read[1].Id, lenient.Id);
    EXPECT_EQ(read[1].StartTime, TimeOfDay(19, 45));
    EXPECT_EQ(read[1].GroupIds, List<Guid>({kGroupA}));
}

TEST_F(FieldServiceStoreTest, WeekdayOutsideTheWeekIsKeptWithoutFailing) {
    // It can arrive by sync or restore; nothing checks it on the way in or out.
    FieldServiceMeetingTime m = MeetingTime(9, TimeOfDay(9, 0));
    // Day 9 goes through the normal save, while -2 is inserted directly. The read returns -2
    // before 9, so days are ordered by their number even outside the week.
    repo.FieldService().SaveFieldServiceMeetingTime(m, {});
    Exec(R"(INSERT INTO "FieldServiceMeetingTime" ("Id", "DayOfWeek", "StartTime", "UpdatedAt", "UpdatedBy") )"
         R"(VALUES (@Id, -2, '10:00:00.0000000', '2026-01-01T00:00:00.0000000+00:00', @By))",
         {{"@Id", Guid::NewGuid().ToString()}, {"@By", std::string(kEmptyGuidText)}});
    auto read = repo.FieldService().GetAllFieldServiceMeetingTimes({});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(static_cast<int>(read[0].DayOfWeek), -2);
    EXPECT_EQ(static_cast<int>(read[1].DayOfWeek), 9);
    EXPECT_EQ(Fields(read[1]), Fields(m));
}

// ---- Assignments ----

TEST_F(FieldServiceStoreTest, RangeReadIncludesBothBounds) {
    const TimeOfDay nine(9, 0);
    // Days 9 and 15 lie just outside the first range, and 11 and 13 are gaps. The extra evening
    // entry on the 12th shows that one date can hold several assignments.
    for (int day : {9, 10, 12, 14, 15}) repo.FieldService().SaveFieldServiceAssignment(Assignment(Date(2026, 3, day), nine), {});
    repo.FieldService().SaveFieldServiceAssignment(Assignment(Date(2026, 3, 12), TimeOfDay(18, 30)), {});

    struct Case {
        Date From, To;
        std::vector<std::string> Expected;  // date text and start hour
    };
    // The range 10 to 14 takes both its end days and both entries of the 12th, but not the 9th or
    // the 15th. A range whose start lies after its end is empty and raises no error. The last two
    // cases use far-off dates as open ends. The lists are compared in order, so they also fix the
    // sorting by date and then start time.
    const std::vector<Case> cases = {
        {Date(2026, 3, 10), Date(2026, 3, 14), {"2026-03-10 9", "2026-03-12 9", "2026-03-12 18", "2026-03-14 9"}},
        {Date(2026, 3, 12), Date(2026, 3, 12), {"2026-03-12 9", "2026-03-12 18"}},
        {Date(2026, 3, 14), Date(2026, 3, 10), {}},
        {Date(2026, 3, 11), Date(2026, 3, 11), {}},
        {Date(2026, 3, 15), Date(9999, 12, 31), {"2026-03-15 9"}},
        {Date(1, 1, 1), Date(2026, 3, 9), {"2026-03-09 9"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& a : repo.FieldService().GetFieldServiceAssignmentsInRange(c.From, c.To, {}))
            got.push_back(a.Date.ToIsoString() + " " + std::to_string(a.StartTime.Hour()));
        EXPECT_EQ(got, c.Expected) << c.From.ToIsoString() << ".." << c.To.ToIsoString();
    }
}

TEST_F(FieldServiceStoreTest, AssignmentsRoundTripByDateAndStartTime) {
    // This one keeps its optional fields unset and the next fills them, so absent and present
    // values are both covered. Their start times alone keep them apart on the same date.
    FieldServiceAssignment empty = Assignment(Date(2026, 3, 14), TimeOfDay(9, 30));
    FieldServiceAssignment full = Assignment(Date(2026, 3, 14), TimeOfDay(18, 0));
    full.ConductorId = Guid::NewGuid();
    full.HostId = Guid();  // a present empty Guid is stored as its text
    full.HostIsKingdomHall = true;
    full.TechnicianId = Guid::NewGuid();
    full.Note = "";
    full.GroupId = kGroupA;
    full.Combined = true;
    full.Published = true;
    full.UpdatedBy = kEditor;
    repo.FieldService().SaveFieldServiceAssignment(empty, {});
    repo.FieldService().SaveFieldServiceAssignment(full, {});

    auto read = repo.FieldService().GetFieldServiceAssignmentsInRange(Date(2026, 3, 14), Date(2026, 3, 14), {});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(Fields(read[0]), Fields(empty));
    EXPECT_EQ(Fields(read[1]), Fields(full));

    // The same date and time replace the row; the change key is the two stored texts.
    full.Note = "Bring maps";
    full.Published = false;
    repo.FieldService().SaveFieldServiceAssignment(full, {});
    read = repo.FieldService().GetFieldServiceAssignmentsInRange(Date(2026, 3, 14), Date(2026, 3, 14), {});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(Fields(read[1]), Fields(full));
    // Three saves touched two assignments. The join finds 2 matches, so each row has a single sync
    // state entry and the repeated save added none.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "FieldServiceAssignment" a JOIN sync_state s )"
                    R"(ON s.EntityId = a."Date" || '|' || a."StartTime" WHERE s.EntityType = 'FieldServiceAssignment')"),
              2);
    EXPECT_EQ(RecordsOf("FieldServiceAssignment", "2026-03-14|18:00:00.0000000").Actor, kEditor.ToString());
}

// An assignment whose start time cannot be read is skipped and the others are still returned, in
// contrast to a time that is only written in another form.
TEST_F(FieldServiceStoreTest, AssignmentRowsWithoutAReadableStartTimeAreLeftOut) {
    for (int hour : {8, 9, 10}) repo.FieldService().SaveFieldServiceAssignment(Assignment(Date(2026, 3, 14), TimeOfDay(hour, 0)), {});
    // The pattern fits the stored form 08:00:00.0000000, so just the 8 o'clock row becomes
    // unreadable.
    Exec(R"(UPDATE "FieldServiceAssignment" SET "StartTime" = 'morning' WHERE "StartTime" LIKE '08%')");
    Exec(R"(UPDATE "FieldServiceAssignment" SET "StartTime" = '9:15' WHERE "StartTime" LIKE '09%')");
    auto read = repo.FieldService().GetFieldServiceAssignmentsInRange(Date(2026, 3, 14), Date(2026, 3, 14), {});
    ASSERT_EQ(read.size(), 2u);
    // 10:00 comes before 9:15 because the order follows the stored text: "10:00:00.0000000" sorts
    // before "9:15", as the character 1 is lower than 9. Times stored with two hour digits do not
    // show this effect.
    EXPECT_EQ(read[0].StartTime, TimeOfDay(10, 0));
    EXPECT_EQ(read[1].StartTime, TimeOfDay(9, 15));
}

// Save and delete have to build the identical key text from date and start time. If they differed,
// the delete would leave the sync state entry standing and put its tombstone under another key.
TEST_F(FieldServiceStoreTest, AssignmentDeleteAndSaveShareOneChangeKey) {
    const Date date(2026, 3, 14);
    const TimeOfDay start(9, 30);
    const std::string key = "2026-03-14|09:30:00.0000000";
    FieldServiceAssignment a = Assignment(date, start);
    a.UpdatedBy = kEditor;
    repo.FieldService().SaveFieldServiceAssignment(a, {});
    repo.FieldService().DeleteFieldServiceAssignment(date, start, {});
    EXPECT_TRUE(repo.FieldService().GetFieldServiceAssignmentsInRange(date, date, {}).empty());
    auto deleted = RecordsOf("FieldServiceAssignment", key);
    EXPECT_EQ(deleted.State, 0);
    EXPECT_EQ(deleted.Tombstone, 1);
    EXPECT_EQ(deleted.Outbox, "Delete");
    EXPECT_EQ(deleted.Actor, kEmptyGuidText);

    // Saving again after a delete takes the tombstone away, so a key is not marked as deleted
    // while its row exists.
    repo.FieldService().SaveFieldServiceAssignment(a, {});
    auto saved = RecordsOf("FieldServiceAssignment", key);
    EXPECT_EQ(saved.Tombstone, 0);
    EXPECT_EQ(saved.Outbox, "Upsert");
}

// ---- Activities and reports ----

TEST_F(FieldServiceStoreTest, ActivitiesAreReadPerPerson) {
    const Guid person = Guid::NewGuid(), other = Guid::NewGuid();
    FieldServiceActivity a;
    a.Id = FieldServiceActivity::MakeId(person, Date(2026, 3, 2));
    a.PersonId = person;
    a.Date = Date(2026, 3, 2);
    // Negative minutes are saved and read back as they are; the store does not restrict the range.
    a.Minutes = -15;
    a.CreditMinutes = 90;
    a.Note = "";
    a.UpdatedBy = kEditor;
    // The copy shares the date, so only the person can separate the two reads. It needs its own
    // Id, or the second save would address the first row. Its note is absent where the first one
    // is empty, and both forms must survive.
    FieldServiceActivity b = a;
    b.Id = FieldServiceActivity::MakeId(other, a.Date);
    b.PersonId = other;
    b.Note = std::nullopt;
    repo.FieldService().SaveFieldServiceActivity(a, {});
    repo.FieldService().SaveFieldServiceActivity(b, {});

    auto read = repo.FieldService().GetFieldServiceActivitiesForPerson(person, {});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Fields(read[0]), Fields(a));
    read = repo.FieldService().GetFieldServiceActivitiesForPerson(other, {});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Fields(read[0]), Fields(b));
    EXPECT_TRUE(repo.FieldService().GetFieldServiceActivitiesForPerson(Guid::NewGuid(), {}).empty());
}

// The three reports belong to one person: two share the month in different years and two share the
// year, so a month filter that ignored either part would return too many.
TEST_F(FieldServiceStoreTest, ReportsAreReadAllOrByMonth) {
    const Guid person = Guid::NewGuid();
    FieldServiceReport march = Report(person, 2026, 3);
    march.Participated = true;
    // Zero studies is a reported value and must not turn into an absent one; this is checked again
    // at the end, next to the hours that are cleared.
    march.BibleStudies = 0;
    march.Hours = 12;
    march.Note = "";
    FieldServiceReport lastYear = Report(person, 2025, 3);
    lastYear.ReportedLate = true;
    FieldServiceReport odd = Report(person, 2026, 13);
    for (const auto* r : {&march, &lastYear, &odd}) repo.FieldService().SaveFieldServiceReport(*r, {});

    EXPECT_EQ(repo.FieldService().GetAllFieldServiceReports({}).size(), 3u);
    auto read = repo.FieldService().GetFieldServiceReportsForMonth(2026, 3, {});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Fields(read[0]), Fields(march));
    read = repo.FieldService().GetFieldServiceReportsForMonth(2025, 3, {});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Fields(read[0]), Fields(lastYear));
    EXPECT_EQ(repo.FieldService().GetFieldServiceReportsForMonth(2026, 13, {}).size(), 1u);
    EXPECT_TRUE(repo.FieldService().GetFieldServiceReportsForMonth(2026, 4, {}).empty());

    // Clearing the hours has to overwrite the stored 12. The raw update must follow this save,
    // since the save writes the flags from the entity and would undo it.
    march.Hours = std::nullopt;
    repo.FieldService().SaveFieldServiceReport(march, {});
    Exec(R"(UPDATE "FieldServiceReport" SET "AuxiliaryPioneer" = 2, "ReportedLate" = -1 WHERE "Id" = @Id)",
         {{"@Id", march.Id.ToString()}});
    read = repo.FieldService().GetFieldServiceReportsForMonth(2026, 3, {});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Hours, std::nullopt);
    EXPECT_EQ(read[0].BibleStudies, 0);
    // Stored flags of 2 and -1 both read as true, so any test for exactly 1 would fail here.
    EXPECT_TRUE(read[0].AuxiliaryPioneer);
    EXPECT_TRUE(read[0].ReportedLate);
}

// Both bounds belong to the range, the pair compares year first, and an odd stored month keeps its place.
TEST_F(FieldServiceStoreTest, AReportRangeHoldsBothBounds) {
    const Guid person = Guid::NewGuid();
    // The month 13 tests the comparison of pairs: it belongs after 2025-09 and before 2026-01.
    const std::vector<std::pair<int, int>> stored{{2024, 12}, {2025, 1},  {2025, 8},
                                                  {2025, 9},  {2025, 13}, {2026, 1}};
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)  // saved out of order
        repo.FieldService().SaveFieldServiceReport(Report(person, it->first, it->second), {});
    // From 2024-09 to 2025-08 the report of 2024-12 belongs to the result although 12 is greater
    // than 8, because the year is compared first. From 2025-09 to 2026-01 the pair 2025-13 is
    // included for the same reason. The fourth range falls into a gap, and the last one runs
    // backwards; both give nothing.
    const struct {
        int firstYear, firstMonth, lastYear, lastMonth;
        std::vector<std::pair<int, int>> months;
    } cases[] = {
        {2024, 9, 2025, 8, {{2024, 12}, {2025, 1}, {2025, 8}}},
        {2025, 8, 2025, 9, {{2025, 8}, {2025, 9}}},
        {2025, 9, 2026, 1, {{2025, 9}, {2025, 13}, {2026, 1}}},
        {2025, 2, 2025, 7, {}},
        {2026, 1, 2025, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.firstYear << "-" << c.firstMonth << " " << c.lastYear << "-" << c.lastMonth);
        std::vector<std::pair<int, int>> months;
        for (const auto& r : repo.FieldService().GetFieldServiceReportMonthsInRange(
                 c.firstYear, c.firstMonth, c.lastYear, c.lastMonth, {})) {
            EXPECT_EQ(r.PersonId, person);
            months.emplace_back(r.Year, r.Month);
        }
        // Sorting makes the comparison independent of the row order, so this test sets no rule
        // about the order in which months are returned.
        std::sort(months.begin(), months.end());
        EXPECT_EQ(months, c.months);
    }
}

// A report's month carries what decides whether it counts, as saved.
TEST_F(FieldServiceStoreTest, AReportMonthCarriesItsParticipationAndHours) {
    const Guid person = Guid::NewGuid();
    // The pairs separate absent hours from zero hours, and participation from hours: neither value
    // may be derived from the other.
    const std::vector<std::pair<bool, Optional<std::int32_t>>> saved{
        {false, std::nullopt}, {true, std::nullopt}, {false, 0}, {true, 40}};
    // Entry i is saved as month i + 1, so the first is January and the fourth, with 40 hours, is
    // April. The checks below rely on the same shift.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        auto r = Report(person, 2025, static_cast<int>(i) + 1);
        r.Participated = saved[i].first;
        r.Hours = saved[i].second;
        r.Note = "kept apart";
        repo.FieldService().SaveFieldServiceReport(r, {});
    }
    auto months = repo.FieldService().GetFieldServiceReportMonthsInRange(2025, 1, 2025, 12, {});
    // Puts the months back in line with the indexes of saved, since no row order is assumed. The
    // size check that follows must stay fatal, because the loop after it indexes both lists.
    std::sort(months.begin(), months.end(), [](const auto& a, const auto& b) { return a.Month < b.Month; });
    ASSERT_EQ(months.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(months[i].Month, static_cast<int>(i) + 1);
        EXPECT_EQ(months[i].Participated, saved[i].first);
        EXPECT_EQ(months[i].Hours, saved[i].second);
    }
}

// ---- Deletes ----

struct DeleteCase {
    // Serves both as the table name and as the type in the sync records, so it has to match both
    // exactly. Save must store its entity under the Id it is given, or the checks on that Id find
    // nothing.
    const char* EntityType;
    std::function<void(SqliteRidedorudureRepository&, const Guid&)> Save;
    std::function<void(SqliteRidedorudureRepository&, const Guid&)> Delete;
};

// The order is part of the contract: two tests below pick entry 0, the meeting time, and entry 2,
// the report, by index. Append new cases at the end. The functions take the repository as a
// parameter because they are built outside the fixture.
std::vector<DeleteCase> DeleteCases() {
    return {
        {"FieldServiceMeetingTime",
         [](auto& repo, const Guid& id) {
             FieldServiceMeetingTime m = MeetingTime(1, TimeOfDay(9, 0));
             m.Id = id;
             repo.FieldService().SaveFieldServiceMeetingTime(m, {});
         },
         [](auto& repo, const Guid& id) { repo.FieldService().DeleteFieldServiceMeetingTime(id, {}); }},
        {"FieldServiceActivity",
         [](auto& repo, const Guid& id) {
             FieldServiceActivity a;
             a.Id = id;
             a.UpdatedBy = kEditor;
             repo.FieldService().SaveFieldServiceActivity(a, {});
         },
         [](auto& repo, const Guid& id) { repo.FieldService().DeleteFieldServiceActivity(id, {}); }},
        {"FieldServiceReport",
         [](auto& repo, const Guid& id) {
             FieldServiceReport r = Report(Guid::NewGuid(), 2026, 3);
             // Replaces the Id derived from person and month, so the test can find and delete the
             // report by the Id it chose.
             r.Id = id;
             repo.FieldService().SaveFieldServiceReport(r, {});
         },
         [](auto& repo, const Guid& id) { repo.FieldService().DeleteFieldServiceReport(id, {}); }},
    };
}

// Each type saves two rows and deletes one, which shows that the delete hits its own key and
// leaves the neighbour alone. The types share one repository, but each has its own table, so the
// count of 1 holds in every round.
TEST_F(FieldServiceStoreTest, DeletesRemoveTheRowAndTombstoneItsKey) {
    for (const DeleteCase& c : DeleteCases()) {
        const Guid id = Guid::NewGuid(), kept = Guid::NewGuid();
        c.Save(repo, id);
        c.Save(repo, kept);
        c.Delete(repo, id);
        const std::string table = std::string("\"") + c.EntityType + "\"";
        EXPECT_EQ(Count("SELECT count(*) FROM " + table + R"( WHERE "Id" = @Id)", {{"@Id", id.ToString()}}), 0)
            << c.EntityType;
        EXPECT_EQ(Count("SELECT count(*) FROM " + table), 1) << c.EntityType;
        // Taken before the repeated delete, because its clock value is what the next stamp has to
        // exceed.
        auto r = RecordsOf(c.EntityType, id.ToString());
        EXPECT_EQ(r.State, 0) << c.EntityType;
        EXPECT_EQ(r.Tombstone, 1) << c.EntityType;
        EXPECT_EQ(r.Outbox, "Delete") << c.EntityType;
        EXPECT_EQ(r.Actor, kEmptyGuidText) << c.EntityType;
        // The surviving row still has its save on record, so the delete did not touch the outbox
        // entry of another key.
        EXPECT_EQ(RecordsOf(c.EntityType, kept.ToString()).Outbox, "Upsert") << c.EntityType;

        // A missing id, the empty one included, is stamped all the same, each time with a fresh clock value.
        c.Delete(repo, id);
        EXPECT_GT(RecordsOf(c.EntityType, id.ToString()).Hlc, r.Hlc) << c.EntityType;
        c.Delete(repo, Guid());
        EXPECT_EQ(RecordsOf(c.EntityType, std::string(kEmptyGuidText)).Tombstone, 1) << c.EntityType;
    }
}

// Suppression affects only the change records: the rows are deleted as usual, but neither a
// tombstone nor an outbox entry appears.
TEST_F(FieldServiceStoreTest, DeletesWhileStampingIsSuppressedRecordNothing) {
    const Guid id = Guid::NewGuid();
    DeleteCases()[0].Save(repo, id);
    const Date date(2026, 3, 14);
    repo.FieldService().SaveFieldServiceAssignment(Assignment(date, TimeOfDay(9, 0)), {});
    // Read after the two saves, which are stamped normally, so the later comparison covers the
    // deletes alone.
    const auto outbox = Count("SELECT count(*) FROM sync_outbox");
    {
        // The named variable keeps the suppression in force until the block closes, so both
        // deletes have to stay inside the braces.
        auto suppression = repo.Changes().SuppressSyncStamping();
        repo.FieldService().DeleteFieldServiceMeetingTime(id, {});
        repo.FieldService().DeleteFieldServiceAssignment(date, TimeOfDay(9, 0), {});
    }
    EXPECT_TRUE(repo.FieldService().GetAllFieldServiceMeetingTimes({}).empty());
    EXPECT_TRUE(repo.FieldService().GetFieldServiceAssignmentsInRange(date, date, {}).empty());
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox"), outbox);
}

// The stop is requested before the call, so the delete finds its token already cancelled. It has
// to throw and leave both the report and the record of its save as they were.
TEST_F(FieldServiceStoreTest, CancelledDeleteChangesNothing) {
    const Guid id = Guid::NewGuid();
    DeleteCases()[2].Save(repo, id);
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(repo.FieldService().DeleteFieldServiceReport(id, source.get_token()), OperationCanceledError);
    EXPECT_EQ(repo.FieldService().GetAllFieldServiceReports({}).size(), 1u);
    EXPECT_EQ(RecordsOf("FieldServiceReport", id.ToString()).Outbox, "Upsert");
}

}  // namespace
}  // namespace tavrel::core::storage

// Weekly meeting times, their dated assignments, and the members' daily activities and monthly reports.
#include "core/storage/guid_list_text.h"
#include "core/storage/repository.h"
#include "core/storage/row_reader.h"
#include "core/storage/value_text.h"
#include "core/sync/change_keys.h"

namespace tavrel::core::storage {
namespace {

using entities::FieldServiceActivity;
using entities::FieldServiceAssignment;
using entities::FieldServiceMeetingTime;
using entities::FieldServiceReport;

// These names go to the saves and deletes only. The SELECT texts below spell the table names out
// themselves, so a renamed table has to be changed in both places.
constexpr std::string_view kMeetingTimeTable = "FieldServiceMeetingTime";
constexpr std::string_view kAssignmentTable = "FieldServiceAssignment";
constexpr std::string_view kActivityTable = "FieldServiceActivity";
constexpr std::string_view kReportTable = "FieldServiceReport";

// In weekday and time order: the schedule lists a day's meetings in the order of this read.
constexpr std::string_view kSelectMeetingTimes =
    R"(SELECT "Id", "DayOfWeek", "StartTime", "Location", "GroupIds", "UpdatedAt", "UpdatedBy" )"
    R"(FROM "FieldServiceMeetingTime" ORDER BY "DayOfWeek", "StartTime")";

// Date texts sort as their dates, so the inclusive range is a text comparison.
constexpr std::string_view kSelectAssignmentsInRange =
    R"(SELECT "Date", "StartTime", "ConductorId", "HostId", "TechnicianId", "Note", "Published", "UpdatedAt", )"
    R"("UpdatedBy", "GroupId", "Combined", "HostIsKingdomHall" FROM "FieldServiceAssignment" )"
    R"(WHERE "Date" >= @From AND "Date" <= @To ORDER BY "Date", "StartTime")";

// The column order is a contract with MapActivity, which reads by position: a column added in the
// middle shifts every ordinal after it.
constexpr std::string_view kSelectActivitiesForPerson =
    R"(SELECT "Id", "PersonId", "Date", "Minutes", "BibleStudies", "CreditMinutes", "Note", "UpdatedAt", )"
    R"("UpdatedBy" FROM "FieldServiceActivity" WHERE "PersonId" = @PersonId ORDER BY "Date")";

// Reports of the same year and month have no fixed order among themselves, as nothing after Month
// breaks the tie.
constexpr std::string_view kSelectReports =
    R"(SELECT "Id", "PersonId", "Year", "Month", "Participated", "BibleStudies", "AuxiliaryPioneer", "Hours", )"
    R"("CreditHours", "ReportedLate", "Note", "UpdatedAt", "UpdatedBy" FROM "FieldServiceReport" )"
    R"(ORDER BY "Year", "Month")";
// Lists the same columns in the same order as kSelectReports because MapReport reads the rows of
// both; change the two together. Without an ORDER BY the row order is left to the engine.
constexpr std::string_view kSelectReportsForMonth =
    R"(SELECT "Id", "PersonId", "Year", "Month", "Participated", "BibleStudies", "AuxiliaryPioneer", "Hours", )"
    R"("CreditHours", "ReportedLate", "Note", "UpdatedAt", "UpdatedBy" FROM "FieldServiceReport" )"
    R"(WHERE "Year" = @Year AND "Month" = @Month)";

// A flag column that may be NULL in rows written before it existed.
bool OptionalFlag(const db::Reader& r, int ordinal) {
    // The column count is tested first, so the && stops before an ordinal the result does not
    // have: with ten columns, ordinal 10 gives false without being read. NULL and 0 give false
    // too, and any other number gives true.
    return r.ColumnCount() > ordinal && !r.IsNull(ordinal) && r.GetInt64(ordinal) != 0;
}

// Ordinals follow kSelectMeetingTimes. Ordinal 2, the start time, is skipped here because
// ReadTimedRows has already read it and hands it in.
FieldServiceMeetingTime MapMeetingTime(const db::Reader& r, TimeOfDay startTime) {
    FieldServiceMeetingTime m;
    m.Id = ReadGuid(r, 0);
    m.DayOfWeek = static_cast<DayOfWeek>(r.GetInt32(1));  // no range test: any number is kept
    m.StartTime = startTime;
    m.Location = ReadNullableString(r, 3);
    m.GroupIds = DecodeGuidList(ReadNullableString(r, 4));
    m.UpdatedAt = ReadDateTimeOffset(r, 5);
    m.UpdatedBy = ReadGuid(r, 6);
    return m;
}

// Ordinals follow kSelectAssignmentsInRange, where GroupId and the two late flags come after the
// stamp columns at 7 and 8. The start time at ordinal 1 arrives as an argument.
FieldServiceAssignment MapAssignment(const db::Reader& r, TimeOfDay startTime) {
    FieldServiceAssignment a;
    a.Date = ReadDateOnly(r, 0);
    a.StartTime = startTime;
    // The three people and the group may each be unset: a NULL column reads as an absent id, the
    // counterpart of the ToDbValue(ToText(...)) binds in the save.
    a.ConductorId = ReadNullableGuid(r, 2);
    a.HostId = ReadNullableGuid(r, 3);
    a.TechnicianId = ReadNullableGuid(r, 4);
    a.Note = ReadNullableString(r, 5);
    a.Published = ReadFlag(r, 6);
    a.UpdatedAt = ReadDateTimeOffset(r, 7);
    a.UpdatedBy = ReadGuid(r, 8);
    a.GroupId = ReadNullableGuid(r, 9);
    a.Combined = OptionalFlag(r, 10);
    a.HostIsKingdomHall = OptionalFlag(r, 11);
    return a;
}

// The rows whose start time reads, mapped; a row without a readable start time is left out.
template <class Map>
auto ReadTimedRows(db::Connection& c, std::string_view sql, const db::Params& params, int timeOrdinal, Map map,
                   std::stop_token st) {
    // The element type is whatever the map returns, so one frame serves both meeting times and
    // assignments.
    std::vector<std::invoke_result_t<Map&, const db::Reader&, TimeOfDay>> rows;
    // Runs its own loop instead of ReadRows, which adds an element for each row and gives the map
    // no way to leave one out.
    db::Reader reader = c.Query(sql, params, st);
    while (reader.Next(st)) {
        // The time is read before the map runs, so a row that is left out has none of its other
        // columns read, and a bad value in them cannot fail the list. In a row that is kept, an
        // error thrown by the map still ends the whole read.
        Optional<TimeOfDay> time = ReadNullableTimeOnly(reader, timeOrdinal);
        if (time) rows.push_back(map(std::as_const(reader), *time));
    }
    return rows;
}

FieldServiceActivity MapActivity(const db::Reader& r) {
    FieldServiceActivity a;
    a.Id = ReadGuid(r, 0);
    a.PersonId = ReadGuid(r, 1);
    a.Date = ReadDateOnly(r, 2);
    // The three numbers are read as plain integers with no absent state, unlike the optional
    // counts of a report.
    a.Minutes = r.GetInt32(3);
    a.BibleStudies = r.GetInt32(4);
    a.CreditMinutes = r.GetInt32(5);
    a.Note = ReadNullableString(r, 6);
    a.UpdatedAt = ReadDateTimeOffset(r, 7);
    a.UpdatedBy = ReadGuid(r, 8);
    return a;
}

// Serves both report queries, so its ordinals must fit kSelectReports and kSelectReportsForMonth
// alike.
FieldServiceReport MapReport(const db::Reader& r) {
    FieldServiceReport p;
    p.Id = ReadGuid(r, 0);
    p.PersonId = ReadGuid(r, 1);
    p.Year = r.GetInt32(2);
    p.Month = r.GetInt32(3);
    p.Participated = ReadFlag(r, 4);
    // An absent count stays distinct from zero: NULL reads as no value, while a stored 0 reads as
    // 0. The same holds for Hours and CreditHours.
    p.BibleStudies = ReadNullableInt(r, 5);
    p.AuxiliaryPioneer = ReadFlag(r, 6);
    p.Hours = ReadNullableInt(r, 7);
    p.CreditHours = ReadNullableInt(r, 8);
    p.ReportedLate = ReadFlag(r, 9);
    p.Note = ReadNullableString(r, 10);
    p.UpdatedAt = ReadDateTimeOffset(r, 11);
    p.UpdatedBy = ReadGuid(r, 12);
    return p;
}

}  // namespace

// ---- Meeting times ----

std::vector<FieldServiceMeetingTime> SqliteRidedorudureRepository::GetAllFieldServiceMeetingTimes(std::stop_token st) {
    auto c = Open(st);
    // The 2 is the position of StartTime in kSelectMeetingTimes and has to move with it. The rows
    // are returned as values, complete before the connection handle c goes out of scope.
    return ReadTimedRows(*c, kSelectMeetingTimes, {}, 2, MapMeetingTime, st);
}

void SqliteRidedorudureRepository::SaveFieldServiceMeetingTime(const FieldServiceMeetingTime& m, std::stop_token st) {
    Text groups = EncodeGuidList(m.GroupIds);  // refuses a null list before anything is written
    // Parameters are matched by name, @ and the column, so their order here need not follow the
    // SELECT.
    SaveStamped(kMeetingTimeTable,
                {{"@Id", ToText(m.Id)},
                 {"@DayOfWeek", m.DayOfWeek},
                 {"@StartTime", FormatTime(m.StartTime)},
                 {"@Location", ToDbValue(m.Location)},
                 {"@GroupIds", ToDbValue(groups)},
                 {"@UpdatedAt", ToText(m.UpdatedAt)},
                 {"@UpdatedBy", ToText(m.UpdatedBy)}},
                m, st);
}

void SqliteRidedorudureRepository::DeleteFieldServiceMeetingTime(const Guid& id, std::stop_token st) {
    // The id text is passed twice: once to match the row and once as the key under which the
    // deletion is recorded.
    DeleteStamped(kMeetingTimeTable, {{"@Id", ToText(id)}}, ToText(id), st);
}

// ---- Assignments ----

std::vector<FieldServiceAssignment> SqliteRidedorudureRepository::GetFieldServiceAssignmentsInRange(
    Date firstDay, Date lastDay, std::stop_token st) {
    auto c = Open(st);
    // Both ends are included: equal days give that one day, and a first day after the last gives
    // an empty list. StartTime is at ordinal 1 here, not 2 as for meeting times.
    return ReadTimedRows(*c, kSelectAssignmentsInRange, {{"@From", ToText(firstDay)}, {"@To", ToText(lastDay)}}, 1,
                         MapAssignment, st);
}

void SqliteRidedorudureRepository::SaveFieldServiceAssignment(const FieldServiceAssignment& a, std::stop_token st) {
    // An unset person or group is bound as NULL. StartTime is written with FormatTime, the form
    // the delete below matches against.
    SaveStamped(kAssignmentTable,
                {{"@Date", ToText(a.Date)},
                 {"@StartTime", FormatTime(a.StartTime)},
                 {"@ConductorId", ToDbValue(ToText(a.ConductorId))},
                 {"@HostId", ToDbValue(ToText(a.HostId))},
                 {"@TechnicianId", ToDbValue(ToText(a.TechnicianId))},
                 {"@Note", ToDbValue(a.Note)},
                 {"@Published", a.Published},
                 {"@GroupId", ToDbValue(ToText(a.GroupId))},
                 {"@Combined", a.Combined},
                 {"@HostIsKingdomHall", a.HostIsKingdomHall},
                 {"@UpdatedAt", ToText(a.UpdatedAt)},
                 {"@UpdatedBy", ToText(a.UpdatedBy)}},
                a, st);
}

void SqliteRidedorudureRepository::DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token st) {
    // An assignment has no id of its own, so the date and start time together pick the row, and
    // the recorded key is built from the same pair. Both texts must be formed exactly as in the
    // save, or the delete would match nothing.
    DeleteStamped(kAssignmentTable, {{"@Date", ToText(date)}, {"@StartTime", FormatTime(startTime)}},
                  sync::MakeKey(date, startTime), st);
}

// ---- Activities ----

std::vector<FieldServiceActivity> SqliteRidedorudureRepository::GetFieldServiceActivitiesForPerson(
    const Guid& personId, std::stop_token st) {
    auto c = Open(st);
    // A person without activities gives an empty list. Unlike the timed reads, no row is skipped:
    // one that fails to map fails the whole call.
    return ReadRows(*c, kSelectActivitiesForPerson, {{"@PersonId", ToText(personId)}}, MapActivity, st);
}

void SqliteRidedorudureRepository::SaveFieldServiceActivity(const FieldServiceActivity& a, std::stop_token st) {
    SaveStamped(kActivityTable,
                {{"@Id", ToText(a.Id)},
                 {"@PersonId", ToText(a.PersonId)},
                 {"@Date", ToText(a.Date)},
                 {"@Minutes", a.Minutes},
                 {"@BibleStudies", a.BibleStudies},
                 {"@CreditMinutes", a.CreditMinutes},
                 {"@Note", ToDbValue(a.Note)},
                 {"@UpdatedAt", ToText(a.UpdatedAt)},
                 {"@UpdatedBy", ToText(a.UpdatedBy)}},
                a, st);
}

void SqliteRidedorudureRepository::DeleteFieldServiceActivity(const Guid& id, std::stop_token st) {
    DeleteStamped(kActivityTable, {{"@Id", ToText(id)}}, ToText(id), st);
}

// ---- Reports ----

std::vector<FieldServiceReport> SqliteRidedorudureRepository::GetAllFieldServiceReports(std::stop_token st) {
    auto c = Open(st);
    return ReadRows(*c, kSelectReports, {}, MapReport, st);
}

std::vector<FieldServiceReport> SqliteRidedorudureRepository::GetFieldServiceReportsForMonth(std::int32_t year,
                                                                                            std::int32_t month,
                                                                                            std::stop_token st) {
    auto c = Open(st);
    // The numbers are compared as given, so month 13 is no error and simply finds the rows stored
    // with 13, if there are any.
    return ReadRows(*c, kSelectReportsForMonth, {{"@Year", year}, {"@Month", month}}, MapReport, st);
}

void SqliteRidedorudureRepository::SaveFieldServiceReport(const FieldServiceReport& p, std::stop_token st) {
    // Participated, AuxiliaryPioneer and ReportedLate always carry a value, while BibleStudies,
    // Hours and CreditHours go through ToDbValue so that an absent one is stored as NULL and not
    // as 0.
    SaveStamped(kReportTable,
                {{"@Id", ToText(p.Id)},
                 {"@PersonId", ToText(p.PersonId)},
                 {"@Year", p.Year},
                 {"@Month", p.Month},
                 {"@Participated", p.Participated},
                 {"@BibleStudies", ToDbValue(p.BibleStudies)},
                 {"@AuxiliaryPioneer", p.AuxiliaryPioneer},
                 {"@Hours", ToDbValue(p.Hours)},
                 {"@CreditHours", ToDbValue(p.CreditHours)},
                 {"@ReportedLate", p.ReportedLate},
                 {"@Note", ToDbValue(p.Note)},
                 {"@UpdatedAt", ToText(p.UpdatedAt)},
                 {"@UpdatedBy", ToText(p.UpdatedBy)}},
                p, st);
}

void SqliteRidedorudureRepository::DeleteFieldServiceReport(const Guid& id, std::stop_token st) {
    // Matches on the report's own id; person, year and month play no part in choosing the row.
    DeleteStamped(kReportTable, {{"@Id", ToText(id)}}, ToText(id), st);
}

}  // namespace tavrel::core::storage

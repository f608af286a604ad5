// Weekly meeting times, their dated assignments, and the members' daily activities and monthly reports.
#include "core/storage/stores/field_service_store.h"

#include "core/storage/text/guid_list_text.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::FieldServiceActivity;
using entities::FieldServiceAssignment;
using entities::FieldServiceMeetingTime;
using entities::FieldServiceReport;

// StartTime stands at position 2, counted from 0, and GetAllFieldServiceMeetingTimes passes that
// number on. Putting a column before it means changing the number there too.
const ColumnTable<FieldServiceMeetingTime>& MeetingTimeColumns() {
    using M = FieldServiceMeetingTime;
    // All of a meeting time's group ids share one text column. EncodeGuidList writes it and
    // DecodeGuidList reads it, so the two have to agree on the form.
    static const ColumnTable<M> table(
        "FieldServiceMeetingTime",
        {Col<&M::Id>("Id"), Col<&M::DayOfWeek>("DayOfWeek"), Col<&M::StartTime>("StartTime"),
         Col<&M::Location>("Location"),
         Column<M>{
             "GroupIds", [](const M& m) { return ToDbValue(EncodeGuidList(m.GroupIds)); },
             [](M& m, const db::Reader& r, int i) { m.GroupIds = DecodeGuidList(ReadNullableString(r, i)); }},
         Col<&M::UpdatedAt>("UpdatedAt"), Col<&M::UpdatedBy>("UpdatedBy")});
    return table;
}

// A flag that may be NULL in rows written before its column existed: NULL reads as false.
template <bool FieldServiceAssignment::*Member>
Column<FieldServiceAssignment> LateFlag(std::string_view name) {
    return {name, [](const FieldServiceAssignment& a) { return db::Value(a.*Member); },
            [](FieldServiceAssignment& a, const db::Reader& r, int i) {
                // NULL is tested first, so GetInt64 runs only on a stored value. NULL and 0 give
                // false, 1 or another non-zero number gives true.
                a.*Member = !r.IsNull(i) && r.GetInt64(i) != 0;
            }};
}

// An assignment has no Id column; its date and start time together identify it, and the delete
// below uses the same pair. StartTime stands at position 1, which
// GetFieldServiceAssignmentsInRange relies on.
const ColumnTable<FieldServiceAssignment>& AssignmentColumns() {
    using A = FieldServiceAssignment;
    static const ColumnTable<A> table(
        "FieldServiceAssignment",
        {Col<&A::Date>("Date"), Col<&A::StartTime>("StartTime"), Col<&A::ConductorId>("ConductorId"),
         Col<&A::HostId>("HostId"), Col<&A::TechnicianId>("TechnicianId"), Col<&A::Note>("Note"),
         Col<&A::Published>("Published"), Col<&A::UpdatedAt>("UpdatedAt"), Col<&A::UpdatedBy>("UpdatedBy"),
         Col<&A::GroupId>("GroupId"), LateFlag<&A::Combined>("Combined"),
         LateFlag<&A::HostIsKingdomHall>("HostIsKingdomHall")});
    return table;
}

const ColumnTable<FieldServiceActivity>& ActivityColumns() {
    using A = FieldServiceActivity;
    static const ColumnTable<A> table(
        "FieldServiceActivity",
        {Col<&A::Id>("Id"), Col<&A::PersonId>("PersonId"), Col<&A::Date>("Date"), Col<&A::Minutes>("Minutes"),
         Col<&A::BibleStudies>("BibleStudies"), Col<&A::CreditMinutes>("CreditMinutes"),
         Col<&A::Note>("Note"), Col<&A::UpdatedAt>("UpdatedAt"), Col<&A::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<FieldServiceReport>& ReportColumns() {
    using P = FieldServiceReport;
    static const ColumnTable<P> table(
        "FieldServiceReport",
        {Col<&P::Id>("Id"), Col<&P::PersonId>("PersonId"), Col<&P::Year>("Year"), Col<&P::Month>("Month"),
         Col<&P::Participated>("Participated"), Col<&P::BibleStudies>("BibleStudies"),
         Col<&P::AuxiliaryPioneer>("AuxiliaryPioneer"), Col<&P::Hours>("Hours"),
         Col<&P::CreditHours>("CreditHours"), Col<&P::ReportedLate>("ReportedLate"), Col<&P::Note>("Note"),
         Col<&P::UpdatedAt>("UpdatedAt"), Col<&P::UpdatedBy>("UpdatedBy")});
    return table;
}

// The schedule lists a day's meetings in the order of this read.
const std::string& MeetingTimesSql() {
    static const std::string sql = MeetingTimeColumns().Select() + R"( ORDER BY "DayOfWeek", "StartTime")";
    return sql;
}
// Date texts sort as their dates, so the inclusive range is a text comparison.
const std::string& AssignmentsInRangeSql() {
    // Both ends count, so equal bounds select a single day, and a first day after the last day
    // selects nothing.
    static const std::string sql = AssignmentColumns().Select() +
                                   R"( WHERE "Date" >= @From AND "Date" <= @To ORDER BY "Date", "StartTime")";
    return sql;
}
const std::string& ActivitiesOfPersonSql() {
    // Only the date is sorted, so several activities of one day come in no set order.
    static const std::string sql =
        ActivityColumns().Select() + R"( WHERE "PersonId" = @PersonId ORDER BY "Date")";
    return sql;
}
const std::string& ReportsSql() {
    // Years sort before months, so 2023/12 comes ahead of 2024/1. Reports of different people for
    // the same month come in no set order.
    static const std::string sql = ReportColumns().Select() + R"( ORDER BY "Year", "Month")";
    return sql;
}
const std::string& ReportsOfMonthSql() {
    static const std::string sql = ReportColumns().Select() + R"( WHERE "Year" = @Year AND "Month" = @Month)";
    return sql;
}
const std::string& ReportMonthsInRangeSql() {
    // Row values compare the year first and the month only when the years are equal. For 2023/9
    // through 2024/2, the report of 2024/1 is kept: 2024 is above 2023, and at the upper end the
    // years tie and 1 is at most 2. Comparing the months on their own would lose it, since 1 is
    // below 9.
    static const std::string sql =
        R"(SELECT "PersonId", "Year", "Month", "Participated", "Hours" FROM "FieldServiceReport")"
        R"( WHERE ("Year", "Month") >= (@FirstYear, @FirstMonth))"
        R"( AND ("Year", "Month") <= (@LastYear, @LastMonth))";
    return sql;
}

// The rows whose start time reads; a row without a readable start time is left out.
template <class E>
std::vector<E> ReadTimedRows(db::Connection& c, std::string_view sql, const db::Params& params,
                             const ColumnTable<E>& table, int timeOrdinal, std::stop_token st) {
    std::vector<E> rows;
    // The token is given here and again to each Next, so a long read can be cancelled between
    // rows.
    CachedStatement reader(c, sql, params, st);
    // The time is tested before the row is mapped, so a row that is left out never reaches
    // table.Read. Of three rows whose second has an unreadable time, the first and third are
    // returned, still in query order.
    while (reader->Next(st))
        if (ReadNullableTimeOnly(*reader, timeOrdinal)) rows.push_back(table.Read(*reader));
    return rows;
}

}  // namespace

// ---- Meeting times ----

std::vector<FieldServiceMeetingTime> FieldServiceStore::GetAllFieldServiceMeetingTimes(std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        // The 2 is the position of StartTime in MeetingTimeColumns: Id is 0, DayOfWeek is 1. A
        // wrong number would make ReadTimedRows judge the rows by another column.
        return ReadTimedRows(c, MeetingTimesSql(), {}, MeetingTimeColumns(), 2, st);
    });
}

void FieldServiceStore::SaveFieldServiceMeetingTime(const FieldServiceMeetingTime& m, std::stop_token st) {
    // The result is dropped on purpose; the GroupIds column encodes the list again when the row is
    // written.
    EncodeGuidList(m.GroupIds);  // refuses a null list before anything is opened
    SaveStamped(MeetingTimeColumns(), m, st);
}

void FieldServiceStore::DeleteFieldServiceMeetingTime(const Guid& id, std::stop_token st) {
    DeleteStamped(MeetingTimeColumns().Table(), {{"@Id", ToText(id)}}, ToText(id), st);
}

// ---- Assignments ----

std::vector<FieldServiceAssignment> FieldServiceStore::GetFieldServiceAssignmentsInRange(Date firstDay,
                                                                                         Date lastDay,
                                                                                         std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        // The 1 is the position of StartTime in AssignmentColumns, right after Date. The bounds
        // are bound as text because the query compares texts.
        return ReadTimedRows(c, AssignmentsInRangeSql(),
                             {{"@From", ToText(firstDay)}, {"@To", ToText(lastDay)}}, AssignmentColumns(), 1,
                             st);
    });
}

void FieldServiceStore::SaveFieldServiceAssignment(const FieldServiceAssignment& a, std::stop_token st) {
    SaveStamped(AssignmentColumns(), a, st);
}

void FieldServiceStore::DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token st) {
    // The key is given twice: as two parameters that find the row, and as one combined key for the
    // tombstone. Both must come from the same date and time, and the parameter texts must match
    // the stored form, or the row stays while its tombstone is written.
    DeleteStamped(AssignmentColumns().Table(),
                  {{"@Date", ToText(date)}, {"@StartTime", FormatTime(startTime)}},
                  changes::MakeKey(date, startTime), st);
}

// ---- Activities ----

std::vector<FieldServiceActivity> FieldServiceStore::GetFieldServiceActivitiesForPerson(const Guid& personId,
                                                                                        std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        // The parameter name must match the one in ActivitiesOfPersonSql. A person without
        // activities gives an empty list.
        return ReadRows(c, ActivitiesOfPersonSql(), {{"@PersonId", ToText(personId)}},
                        ActivityColumns().Reader(), st);
    });
}

void FieldServiceStore::SaveFieldServiceActivity(const FieldServiceActivity& a, std::stop_token st) {
    SaveStamped(ActivityColumns(), a, st);
}

void FieldServiceStore::DeleteFieldServiceActivity(const Guid& id, std::stop_token st) {
    DeleteStamped(ActivityColumns().Table(), {{"@Id", ToText(id)}}, ToText(id), st);
}

// ---- Reports ----

std::vector<FieldServiceReport> FieldServiceStore::GetAllFieldServiceReports(std::stop_token st) {
    return Read(
        st, [&](db::Connection& c) { return ReadRows(c, ReportsSql(), {}, ReportColumns().Reader(), st); });
}

std::vector<FieldServiceReport> FieldServiceStore::GetFieldServiceReportsForMonth(std::int32_t year,
                                                                                  std::int32_t month,
                                                                                  std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        // Year and month are bound as integers and compared for equality, so a month of 13 is not
        // refused but simply looked up.
        return ReadRows(c, ReportsOfMonthSql(), {{"@Year", year}, {"@Month", month}},
                        ReportColumns().Reader(), st);
    });
}

std::vector<entities::FieldServiceReportMonth> FieldServiceStore::GetFieldServiceReportMonthsInRange(
    std::int32_t firstYear, std::int32_t firstMonth, std::int32_t lastYear, std::int32_t lastMonth,
    std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        // This read maps its rows by hand, as it selects five of the thirteen report columns and
        // the reader of ReportColumns expects the full set.
        return ReadRows(c, ReportMonthsInRangeSql(),
                        {{"@FirstYear", firstYear},
                         {"@FirstMonth", firstMonth},
                         {"@LastYear", lastYear},
                         {"@LastMonth", lastMonth}},
                        [](const db::Reader& r) {
                            // The positions 0 to 4 follow the SELECT list of
                            // ReportMonthsInRangeSql, so a change to the order there has to be
                            // repeated here. Hours is read as nullable, which keeps a report
                            // without hours apart from one with zero hours.
                            return entities::FieldServiceReportMonth{ReadGuid(r, 0), r.GetInt32(1), r.GetInt32(2),
                                                                     ReadFlag(r, 3), ReadNullableInt(r, 4)};
                        },
                        st);
    });
}

void FieldServiceStore::SaveFieldServiceReport(const FieldServiceReport& p, std::stop_token st) {
    SaveStamped(ReportColumns(), p, st);
}

void FieldServiceStore::DeleteFieldServiceReport(const Guid& id, std::stop_token st) {
    // A report is deleted by its Id alone; person, year and month play no part in finding it.
    DeleteStamped(ReportColumns().Table(), {{"@Id", ToText(id)}}, ToText(id), st);
}

}  // namespace tavrel::core::storage

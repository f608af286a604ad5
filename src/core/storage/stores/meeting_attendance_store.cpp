/*
 * Keeps attendance figures by date, with one range read and one stamped save, both working from
 * the same column table.
 */
#include "core/storage/stores/meeting_attendance_store.h"

namespace tavrel::core::storage {
namespace {

using entities::MeetingAttendance;

// There is no Id column; a row is told apart by its date.
const ColumnTable<MeetingAttendance>& AttendanceColumns() {
    using A = MeetingAttendance;
    static const ColumnTable<A> table(
        "MeetingAttendance", {Col<&A::Date>("Date"), Col<&A::InPerson>("InPerson"), Col<&A::Online>("Online"),
                              Col<&A::UpdatedAt>("UpdatedAt"), Col<&A::UpdatedBy>("UpdatedBy")});
    return table;
}

const std::string& SelectRangeSql() {
    // Both bounds are included, so equal dates read one day and a reversed range gives an empty
    // list. The dates are bound as text, so the comparison relies on texts that sort as their
    // dates.
    static const std::string sql =
        AttendanceColumns().Select() + R"( WHERE "Date" >= @From AND "Date" <= @To ORDER BY "Date")";
    return sql;
}

}  // namespace

std::vector<MeetingAttendance> MeetingAttendanceStore::GetMeetingAttendanceInRange(Date from, Date to,
                                                                                  std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, SelectRangeSql(), {{"@From", ToText(from)}, {"@To", ToText(to)}},
                        AttendanceColumns().Reader(), stop);
    });
}

void MeetingAttendanceStore::SaveMeetingAttendance(const MeetingAttendance& attendance, std::stop_token stop) {
    SaveStamped(AttendanceColumns(), attendance, stop);
}

}  // namespace tavrel::core::storage

#include "core/storage/stores/meeting_task_store.h"

namespace tavrel::core::storage {
namespace {

using entities::MeetingTaskAssignment;

constexpr std::string_view kTable = "MeetingTaskAssignment";

const ColumnTable<MeetingTaskAssignment>& TaskColumns() {
    using T = MeetingTaskAssignment;
    static const ColumnTable<T> table(
        kTable, {Col<&T::Date>("Date"), Col<&T::DutyTypeId>("DutyTypeId"), Col<&T::Position>("Position"),
                 Col<&T::PersonId>("PersonId"), Col<&T::UpdatedAt>("UpdatedAt"), Col<&T::UpdatedBy>("UpdatedBy")});
    return table;
}

const std::string& SelectRangeSql() {
    static const std::string sql = TaskColumns().Select() +
                                   R"( WHERE "Date" >= @From AND "Date" <= @To ORDER BY "Date", "DutyTypeId", "Position")";
    return sql;
}

}  // namespace

std::vector<MeetingTaskAssignment> MeetingTaskStore::GetMeetingTaskAssignmentsInRange(Date from, Date to,
                                                                                      std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, SelectRangeSql(), {{"@From", ToText(from)}, {"@To", ToText(to)}}, TaskColumns().Reader(),
                        stop);
    });
}

void MeetingTaskStore::SaveMeetingTaskAssignment(const MeetingTaskAssignment& assignment, std::stop_token stop) {
    SaveStamped(TaskColumns(), assignment, stop);
}

void MeetingTaskStore::DeleteMeetingTaskAssignment(Date date, const Guid& dutyTypeId, std::int32_t position,
                                                   std::stop_token stop) {
    DeleteStamped(kTable, {{"@Date", ToText(date)}, {"@DutyTypeId", ToText(dutyTypeId)}, {"@Position", position}},
                  changes::MakeKey(date, dutyTypeId, position), stop);
}

}  // namespace tavrel::core::storage

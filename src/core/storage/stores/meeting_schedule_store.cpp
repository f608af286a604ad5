#include "core/storage/stores/meeting_schedule_store.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureMeetingSchedule;

constexpr std::string_view kTable = "RidedorudureMeetingSchedule";

const ColumnTable<RidedorudureMeetingSchedule>& ScheduleColumns() {
    using S = RidedorudureMeetingSchedule;
    static const ColumnTable<S> table(
        kTable, {Col<&S::EventType>("EventType"), Col<&S::DayOfWeek>("DayOfWeek"), Col<&S::StartTime>("StartTime"),
                 Col<&S::IsActive>("IsActive"), Col<&S::HorizonDays>("HorizonDays"),
                 Col<&S::UpdatedAt>("UpdatedAt"), Col<&S::UpdatedBy>("UpdatedBy")});
    return table;
}

const std::string& SelectOneSql() {
    static const std::string sql = ScheduleColumns().Select() + R"( WHERE "EventType" = @EventType)";
    return sql;
}
const std::string& SelectAllSql() {
    static const std::string sql = ScheduleColumns().Select() + R"( ORDER BY "EventType")";
    return sql;
}

db::Params EventTypeParam(entities::EventType eventType) { return {{"@EventType", eventType}}; }

}  // namespace

RidedorudureMeetingSchedule MeetingScheduleStore::MapRidedorudureMeetingSchedule(const db::Reader& row) {
    return ScheduleColumns().Read(row);
}

std::optional<RidedorudureMeetingSchedule> MeetingScheduleStore::FindRidedorudureMeetingSchedule(
    entities::EventType eventType, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadFirst(c, SelectOneSql(), EventTypeParam(eventType), &MapRidedorudureMeetingSchedule, stop);
    });
}

std::vector<RidedorudureMeetingSchedule> MeetingScheduleStore::GetAllRidedorudureMeetingSchedules(
    std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, SelectAllSql(), {}, &MapRidedorudureMeetingSchedule, stop);
    });
}

void MeetingScheduleStore::SaveRidedorudureMeetingSchedule(const RidedorudureMeetingSchedule& schedule,
                                                           std::stop_token stop) {
    SaveStamped(ScheduleColumns(), schedule, stop);
}

void MeetingScheduleStore::DeleteRidedorudureMeetingSchedule(entities::EventType eventType, std::stop_token stop) {
    DeleteStamped(kTable, EventTypeParam(eventType), changes::MakeKey(eventType), stop);
}

}  // namespace tavrel::core::storage

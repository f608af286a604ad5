#include "core/storage/stores/cleaning_store.h"

#include <algorithm>

namespace tavrel::core::storage {
namespace {

using entities::CleaningAssignment;

constexpr std::string_view kTable = "CleaningAssignment";

const ColumnTable<CleaningAssignment>& CleaningColumns() {
    using C = CleaningAssignment;
    static const ColumnTable<C> table(
        kTable, {Col<&C::WeekStart>("WeekStart"), Col<&C::DutyTypeId>("DutyTypeId"),
                 Col<&C::ServiceGroupId>("ServiceGroupId"), Col<&C::UpdatedAt>("UpdatedAt"),
                 Col<&C::UpdatedBy>("UpdatedBy")});
    return table;
}

const std::string& SelectRangeSql() {
    static const std::string sql =
        CleaningColumns().Select() +
        R"( WHERE "WeekStart" >= @From AND "WeekStart" <= @To ORDER BY "WeekStart", "DutyTypeId", rowid)";
    return sql;
}
constexpr std::string_view kSelectGroups =
    R"(SELECT "ServiceGroupId" FROM "CleaningAssignment" WHERE "WeekStart" = @WeekStart AND "DutyTypeId" = @DutyTypeId )"
    R"(ORDER BY rowid)";

db::Params WeekDutyParams(Date weekStart, const Guid& dutyTypeId) {
    return {{"@WeekStart", ToText(weekStart)}, {"@DutyTypeId", ToText(dutyTypeId)}};
}

}  // namespace

std::vector<CleaningAssignment> CleaningStore::GetCleaningAssignmentsInRange(Date from, Date to,
                                                                            std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, SelectRangeSql(), {{"@From", ToText(from)}, {"@To", ToText(to)}},
                        CleaningColumns().Reader(), stop);
    });
}

void CleaningStore::SetCleaningGroups(Date weekStart, const Guid& dutyTypeId, std::span<const Guid> serviceGroupIds,
                                      const Instant& updatedAt, const Guid& updatedBy, std::stop_token stop) {
    Write(stop, [&](db::Connection& c) {
        const db::Params weekDuty = WeekDutyParams(weekStart, dutyTypeId);
        const std::vector<Guid> old =
            ReadRows(c, kSelectGroups, weekDuty, [](const db::Reader& r) { return ReadGuid(r, 0); }, stop);
        DeleteRows(c, kTable, weekDuty, stop);

        std::vector<CleaningAssignment> rows;
        for (const Guid& group : serviceGroupIds) {
            if (std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.ServiceGroupId == group; }))
                continue;
            rows.push_back({weekStart, dutyTypeId, group, updatedAt, updatedBy});
        }
        for (const CleaningAssignment& row : rows) UpsertRow(c, kTable, CleaningColumns().Params(row), stop);

        // Every tombstone takes an earlier clock value than every upsert stamp of the call.
        for (const Guid& group : old)
            if (std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.ServiceGroupId == group; }))
                StampDelete(c, kTable, changes::MakeKey(weekStart, dutyTypeId, group), updatedBy, stop);
        for (const CleaningAssignment& row : rows) StampSaved(c, row, stop);
    });
}

void CleaningStore::UpsertCleaningAssignment(const CleaningAssignment& row, std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    UpsertRow(*c, kTable, CleaningColumns().Params(row), stop);
}

void CleaningStore::DeleteCleaningAssignment(Date weekStart, const Guid& dutyTypeId, const Guid& serviceGroupId,
                                             std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    db::Params key = WeekDutyParams(weekStart, dutyTypeId);
    key.emplace_back("@ServiceGroupId", ToText(serviceGroupId));
    DeleteRows(*c, kTable, key, stop);
}

}  // namespace tavrel::core::storage

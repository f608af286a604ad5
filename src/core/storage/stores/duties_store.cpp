// The duty-type family. Section comes last, after the rule's lists and the pattern: the order of the stored
// layout, not of the entity.
#include "core/storage/stores/duties_store.h"

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyType;

entities::EligibilityRule& RuleOf(DutyType& d) {
    if (!d.EligibilityRule) d.EligibilityRule.emplace();
    return *d.EligibilityRule;
}

const ColumnTable<DutyType>& DutyTypeColumns() {
    static const ColumnTable<DutyType> table(
        "DutyType",
        {Col<&DutyType::Id>("Id"), Col<&DutyType::Name>("Name"), Col<&DutyType::Category>("Category"),
         Column<DutyType>{
             "AllowedRoles",
             [](const DutyType& d) { return db::Value(EncodeEnumList(d.EligibilityRule->AllowedRoles)); },
             [](DutyType& d, const db::Reader& r, int i) {
                 RuleOf(d).AllowedRoles = DecodeEnumList<entities::RidedorudureRole>(r.GetString(i));
             }},
         Column<DutyType>{
             "AllowedGenders",
             [](const DutyType& d) { return db::Value(EncodeEnumList(d.EligibilityRule->AllowedGenders)); },
             [](DutyType& d, const db::Reader& r, int i) {
                 RuleOf(d).AllowedGenders = DecodeEnumList<entities::Gender>(r.GetString(i));
             }},
         Col<&DutyType::RecurrencePattern>("RecurrencePattern"), Col<&DutyType::Section>("Section")});
    return table;
}

const std::string& FindSql() {
    static const std::string sql = DutyTypeColumns().Select() + " WHERE \"Id\" = @Id";
    return sql;
}
// Rows in the order they were first stored; the seeder's merge takes the fields of a group's first row.
const std::string& AllSql() {
    static const std::string sql = DutyTypeColumns().Select() + " ORDER BY rowid";
    return sql;
}

}  // namespace

std::optional<DutyType> DutiesStore::FindDutyType(const Guid& id, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadFirst(c, FindSql(), {{"@Id", ToText(id)}}, DutyTypeColumns().Reader(), stop);
    });
}

std::vector<DutyType> DutiesStore::GetAllDutyTypes(std::stop_token stop) {
    return Read(
        stop, [&](db::Connection& c) { return ReadRows(c, AllSql(), {}, DutyTypeColumns().Reader(), stop); });
}

void DutiesStore::SaveDutyType(const DutyType& dutyType, std::stop_token stop) {
    if (!dutyType.Name) throw ArgumentError("A duty type needs a name.");
    if (!dutyType.EligibilityRule) throw ArgumentError("A duty type needs an eligibility rule.");
    SaveStamped(DutyTypeColumns(), dutyType, stop);
}

void DutiesStore::DeleteDutyType(const Guid& id, std::stop_token stop) {
    const std::string key = ToText(id);
    DeleteStamped("DutyType", {{"@Id", key}}, key, stop);
}

}  // namespace tavrel::core::storage

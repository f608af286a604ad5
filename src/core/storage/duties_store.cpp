// The duty-type family: one row per duty type, the eligibility rule held as its two enumeration-set texts.
#include "core/common/errors.h"
#include "core/storage/enum_list.h"
#include "core/storage/repository.h"
#include "core/storage/row_reader.h"
#include "core/storage/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyType;

constexpr std::string_view kTable = "DutyType";

// Section comes last, after the rule's lists and the pattern: the order of the stored layout, not of the
// entity.
constexpr std::string_view kFind =
    R"(SELECT "Id", "Name", "Category", "AllowedRoles", "AllowedGenders", "RecurrencePattern", "Section" )"
    R"(FROM "DutyType" WHERE "Id" = @Id)";
// Rows in the order they were first stored; the seeder's merge takes the fields of a group's first row.
constexpr std::string_view kAll =
    R"(SELECT "Id", "Name", "Category", "AllowedRoles", "AllowedGenders", "RecurrencePattern", "Section" )"
    R"(FROM "DutyType" ORDER BY rowid)";

}  // namespace

DutyType SqliteRidedorudureRepository::MapDutyType(const db::Reader& row) {
    DutyType d;
    d.Id = ReadGuid(row, 0);
    d.Name = row.GetString(1);
    d.Category = static_cast<entities::DutyCategory>(row.GetInt32(2));
    entities::EligibilityRule rule;
    rule.AllowedRoles = DecodeEnumList<entities::RidedorudureRole>(row.GetString(3));
    rule.AllowedGenders = DecodeEnumList<entities::Gender>(row.GetString(4));
    d.EligibilityRule = std::move(rule);
    d.RecurrencePattern = ReadNullableString(row, 5);
    d.Section = static_cast<entities::DutySection>(row.GetInt32(6));
    return d;
}

std::optional<DutyType> SqliteRidedorudureRepository::FindDutyType(const Guid& id, std::stop_token stop) {
    auto c = Open(stop);
    return ReadFirst(*c, kFind, {{"@Id", ToText(id)}}, &MapDutyType, stop);
}

std::vector<DutyType> SqliteRidedorudureRepository::GetAllDutyTypes(std::stop_token stop) {
    auto c = Open(stop);
    return ReadRows(*c, kAll, {}, &MapDutyType, stop);
}

void SqliteRidedorudureRepository::SaveDutyType(const DutyType& dutyType, std::stop_token stop) {
    if (!dutyType.Name) throw ArgumentError("A duty type needs a name.");
    if (!dutyType.EligibilityRule) throw ArgumentError("A duty type needs an eligibility rule.");
    const db::Params row{
        {"@Id", ToText(dutyType.Id)},
        {"@Name", *dutyType.Name},
        {"@Category", dutyType.Category},
        {"@AllowedRoles", EncodeEnumList(dutyType.EligibilityRule->AllowedRoles)},
        {"@AllowedGenders", EncodeEnumList(dutyType.EligibilityRule->AllowedGenders)},
        {"@RecurrencePattern", ToDbValue(dutyType.RecurrencePattern)},
        {"@Section", dutyType.Section},
    };
    SaveStamped(kTable, row, dutyType, stop);
}

void SqliteRidedorudureRepository::DeleteDutyType(const Guid& id, std::stop_token stop) {
    const std::string key = ToText(id);
    DeleteStamped(kTable, {{"@Id", key}}, key, stop);
}

}  // namespace tavrel::core::storage

// The role-assignment family: who holds each ridedorudure role, one row per role key. It has no delete.
#include "core/common/errors.h"
#include "core/storage/repository.h"
#include "core/storage/row_reader.h"
#include "core/storage/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureRoleAssignment;

// Loads the role assignments with one fixed query and saves one assignment at a time. A read opens
// a connection and has ReadRows turn the rows into entities through MapRoleAssignment. A save goes
// the other way: it spells the entity out as named parameters and passes them to SaveStamped
// together with the entity itself.
constexpr std::string_view kTable = "RidedorudureRoleAssignment";
constexpr std::string_view kAll =
    R"(SELECT "RoleKey", "CustomTitle", "PersonId", "Helper1Id", "Helper2Id", "UpdatedAt", "UpdatedBy" )"
    R"(FROM "RidedorudureRoleAssignment")";

// The indexes follow the column order of kAll: 0 is RoleKey, 6 is UpdatedBy. A column added or
// moved in the query needs the same change here, or values land in the wrong fields.
RidedorudureRoleAssignment MapRoleAssignment(const db::Reader& row) {
    RidedorudureRoleAssignment a;
    a.RoleKey = row.GetString(0);
    a.CustomTitle = ReadNullableString(row, 1);
    a.PersonId = ReadNullableGuid(row, 2);
    a.Helper1Id = ReadNullableGuid(row, 3);
    a.Helper2Id = ReadNullableGuid(row, 4);
    a.UpdatedAt = ReadDateTimeOffset(row, 5);
    a.UpdatedBy = ReadGuid(row, 6);
    return a;
}

}  // namespace

std::vector<RidedorudureRoleAssignment> SqliteRidedorudureRepository::GetAllRidedorudureRoleAssignments(
    std::stop_token stop) {
    auto c = Open(stop);
    return ReadRows(*c, kAll, {}, &MapRoleAssignment, stop);
}

void SqliteRidedorudureRepository::SaveRidedorudureRoleAssignment(
    const RidedorudureRoleAssignment& assignment, std::stop_token stop) {
    // RoleKey is optional in the entity and is dereferenced just below, so an unset key has to
    // stop here.
    if (!assignment.RoleKey) throw ArgumentError("A role assignment needs a role key.");
    const db::Params row{
        {"@RoleKey", *assignment.RoleKey},
        {"@CustomTitle", ToDbValue(assignment.CustomTitle)},
        {"@PersonId", ToDbValue(ToText(assignment.PersonId))},
        {"@Helper1Id", ToDbValue(ToText(assignment.Helper1Id))},
        {"@Helper2Id", ToDbValue(ToText(assignment.Helper2Id))},
        {"@UpdatedAt", ToText(assignment.UpdatedAt)},
        {"@UpdatedBy", ToText(assignment.UpdatedBy)},
    };
    // The role key is the change key verbatim.
    SaveStamped(kTable, row, assignment, stop);
}

}  // namespace tavrel::core::storage

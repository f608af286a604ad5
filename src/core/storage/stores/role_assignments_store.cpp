// Role assignments; the role key is the change key verbatim.
#include "core/storage/stores/role_assignments_store.h"

#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureRoleAssignment;

// RoleKey leads the list and identifies the row; the person and the two helpers are held only as
// ids, so resolving them to people is left to the caller.
const ColumnTable<RidedorudureRoleAssignment>& RoleAssignmentColumns() {
    using R = RidedorudureRoleAssignment;
    static const ColumnTable<R> table(
        "RidedorudureRoleAssignment",
        {Col<&R::RoleKey>("RoleKey"), Col<&R::CustomTitle>("CustomTitle"), Col<&R::PersonId>("PersonId"),
         Col<&R::Helper1Id>("Helper1Id"), Col<&R::Helper2Id>("Helper2Id"), Col<&R::UpdatedAt>("UpdatedAt"),
         Col<&R::UpdatedBy>("UpdatedBy")});
    return table;
}

}  // namespace

std::vector<RidedorudureRoleAssignment> RoleAssignmentsStore::GetAllRidedorudureRoleAssignments(
    std::stop_token stop) {
    // No ORDER BY is given, so callers that need a fixed order must sort the result themselves.
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, RoleAssignmentColumns().Select(), {}, RoleAssignmentColumns().Reader(), stop);
    });
}

void RoleAssignmentsStore::SaveRidedorudureRoleAssignment(const RidedorudureRoleAssignment& assignment,
                                                          std::stop_token stop) {
    // The key names both the row and its change record, so a missing one is refused before
    // SaveStamped begins. This is an ArgumentError, not the InvalidOperationError that the profile
    // save throws for a missing code.
    if (!assignment.RoleKey) throw ArgumentError("A role assignment needs a role key.");
    SaveStamped(RoleAssignmentColumns(), assignment, stop);
}

}  // namespace tavrel::core::storage

// The permission records. Flags are stored as 1 or 0 and read as true for any other integer than 0; codes are
// kept unchecked.
#include "core/storage/stores/permissions_store.h"

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyCategoryPermission;
using entities::GlobalPermissionGrant;
using entities::MenuPermission;

// The one description of this table's columns, used by the person query, its reader and the save,
// so that the three cannot drift apart. It is built on the first call and kept for the rest of the
// run.
const ColumnTable<DutyCategoryPermission>& CategoryColumns() {
    using P = DutyCategoryPermission;
    // PersonId and DutyCategory together identify a row, so one person can have several.
    static const ColumnTable<P> table(
        "DutyCategoryPermission",
        {Col<&P::PersonId>("PersonId"), Col<&P::DutyCategory>("DutyCategory"), Col<&P::CanView>("CanView"),
         Col<&P::CanEditSchedule>("CanEditSchedule"), Col<&P::CanPublish>("CanPublish"),
         Col<&P::CanApproveSwaps>("CanApproveSwaps"), Col<&P::UpdatedAt>("UpdatedAt"),
         Col<&P::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<GlobalPermissionGrant>& GrantColumns() {
    using G = GlobalPermissionGrant;
    // PersonId alone identifies a grant. That is why the lookup takes a single row and the
    // tombstone key is the bare person id.
    static const ColumnTable<G> table("GlobalPermissionGrant",
                                      {Col<&G::PersonId>("PersonId"), Col<&G::IsAdmin>("IsAdmin"),
                                       Col<&G::IsSharingAdministrator>("IsSharingAdministrator"),
                                       Col<&G::UpdatedAt>("UpdatedAt"), Col<&G::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<MenuPermission>& MenuColumns() {
    using M = MenuPermission;
    static const ColumnTable<M> table(
        "MenuPermission",
        {Col<&M::PersonId>("PersonId"), Col<&M::MenuKey>("MenuKey"), Col<&M::Level>("Level"),
         Col<&M::UpdatedAt>("UpdatedAt"), Col<&M::UpdatedBy>("UpdatedBy")});
    return table;
}

// The rows of one person in a table whose columns come from `table`.
template <class E>
const std::string& OfPersonSql(const ColumnTable<E>& table) {
    // A static in a function template exists once per E, so the first table passed for an entity
    // type fixes the text for later calls. This holds as long as each entity type has a single
    // column table, as it does here.
    static const std::string sql = table.Select() + " WHERE \"PersonId\" = @PersonId";
    return sql;
}

// The name has to stay the same as the placeholder in OfPersonSql.
db::Params PersonParam(const Guid& personId) { return {{"@PersonId", ToText(personId)}}; }

}  // namespace

// ---- Duty-category permissions ----

std::vector<DutyCategoryPermission> PermissionsStore::GetDutyCategoryPermissionsForPerson(
    const Guid& personId, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        // The query has no ORDER BY, so callers cannot count on any order of the categories.
        return ReadRows(c, OfPersonSql(CategoryColumns()), PersonParam(personId), CategoryColumns().Reader(),
                        stop);
    });
}

void PermissionsStore::SaveDutyCategoryPermission(const DutyCategoryPermission& p, std::stop_token stop) {
    SaveStamped(CategoryColumns(), p, stop);
}

void PermissionsStore::DeleteDutyCategoryPermission(const Guid& personId, entities::DutyCategory category,
                                                    std::stop_token stop) {
    // The key parts go person first, then category, as DeletePerson joins them when it removes the
    // same row: a stored category of 3 gives the person id, '|' and 3. A different order would
    // make the two deletes name different rows to peers.
    DeleteStamped("DutyCategoryPermission", {{"@PersonId", ToText(personId)}, {"@DutyCategory", category}},
                  changes::MakeKey(personId, category), stop);
}

// ---- Global permission grants ----

std::optional<GlobalPermissionGrant> PermissionsStore::FindGlobalPermissionGrant(const Guid& personId,
                                                                                 std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadFirst(c, OfPersonSql(GrantColumns()), PersonParam(personId), GrantColumns().Reader(),
                         stop);
    });
}

void PermissionsStore::SaveGlobalPermissionGrant(const GlobalPermissionGrant& g, std::stop_token stop) {
    SaveStamped(GrantColumns(), g, stop);
}

void PermissionsStore::DeleteGlobalPermissionGrant(const Guid& personId, std::stop_token stop) {
    // One text serves as row filter and as tombstone key, and DeletePerson stamps a grant's
    // removal under the same bare id.
    const std::string key = ToText(personId);
    DeleteStamped("GlobalPermissionGrant", {{"@PersonId", key}}, key, stop);
}

// ---- Menu permissions ----

std::vector<MenuPermission> PermissionsStore::GetMenuPermissionsForPerson(const Guid& personId,
                                                                          std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, OfPersonSql(MenuColumns()), PersonParam(personId), MenuColumns().Reader(), stop);
    });
}

void PermissionsStore::SaveMenuPermission(const MenuPermission& m, std::stop_token stop) {
    // The menu key is part of the row's identity and of its change key, so a missing one is
    // refused before SaveStamped starts. An empty key is not missing and passes.
    if (!m.MenuKey) throw ArgumentError("A menu permission needs a menu key.");
    SaveStamped(MenuColumns(), m, stop);
}

void PermissionsStore::DeleteMenuPermission(const Guid& personId, std::string_view menuKey,
                                            std::stop_token stop) {
    // The row filter and the tombstone key are both made from the caller's menuKey, so a spelling
    // that differs from the stored one leaves that row in place.
    DeleteStamped("MenuPermission", {{"@PersonId", ToText(personId)}, {"@MenuKey", menuKey}},
                  changes::MakeKey(personId, menuKey), stop);
}

}  // namespace tavrel::core::storage

// The permission-record families: a person's rights per duty category, program-wide grant and explicit menu
// levels. Flags are stored as 1 or 0 and read as true for any other integer than 0; codes are kept unchecked.
#include "core/common/errors.h"
#include "core/storage/repository.h"
#include "core/storage/row_reader.h"
#include "core/storage/value_text.h"
#include "core/sync/change_keys.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyCategoryPermission;
using entities::GlobalPermissionGrant;
using entities::MenuPermission;

// These names go to SaveStamped and DeleteStamped, while the queries below spell the table out
// again; a renamed table has to change in both places.
constexpr std::string_view kCategoryTable = "DutyCategoryPermission";
constexpr std::string_view kGrantTable = "GlobalPermissionGrant";
constexpr std::string_view kMenuTable = "MenuPermission";

// The column order fixes the ordinals 0 to 7 in MapDutyCategoryPermission. Adjacent literals are
// joined without a gap, so the comma and space ending the first piece are needed.
constexpr std::string_view kCategoryRows =
    R"(SELECT "PersonId", "DutyCategory", "CanView", "CanEditSchedule", "CanPublish", "CanApproveSwaps", )"
    R"("UpdatedAt", "UpdatedBy" FROM "DutyCategoryPermission" WHERE "PersonId" = @PersonId)";
// Five columns, read as ordinals 0 to 4 by MapGlobalPermissionGrant. The space at the end of the
// first piece keeps "UpdatedBy" and FROM apart.
constexpr std::string_view kGrant =
    R"(SELECT "PersonId", "IsAdmin", "IsSharingAdministrator", "UpdatedAt", "UpdatedBy" )"
    R"(FROM "GlobalPermissionGrant" WHERE "PersonId" = @PersonId)";
// One row per menu key, so a person can have several; the ordinals are those of MapMenuPermission.
constexpr std::string_view kMenuRows = R"(SELECT "PersonId", "MenuKey", "Level", "UpdatedAt", "UpdatedBy" )"
                                       R"(FROM "MenuPermission" WHERE "PersonId" = @PersonId)";

// Shared by the three reads. The id must take the same text form as in the saves, or the WHERE
// clause finds nothing.
db::Params PersonParam(const Guid& personId) { return {{"@PersonId", ToText(personId)}}; }

}  // namespace

// ---- Duty-category permissions ----

DutyCategoryPermission SqliteRidedorudureRepository::MapDutyCategoryPermission(const db::Reader& row) {
    DutyCategoryPermission p;
    p.PersonId = ReadGuid(row, 0);
    // A plain cast without a range check: a stored number that no enumerator names still ends up
    // in the field, so code that branches on it has to expect that.
    p.DutyCategory = static_cast<entities::DutyCategory>(row.GetInt32(1));
    p.CanView = ReadFlag(row, 2);
    p.CanEditSchedule = ReadFlag(row, 3);
    p.CanPublish = ReadFlag(row, 4);
    p.CanApproveSwaps = ReadFlag(row, 5);
    p.UpdatedAt = ReadDateTimeOffset(row, 6);
    p.UpdatedBy = ReadGuid(row, 7);
    return p;
}

// Gives one entry per stored category; a category without a row is simply missing from the list,
// not returned with its flags off.
std::vector<DutyCategoryPermission> SqliteRidedorudureRepository::GetDutyCategoryPermissionsForPerson(
    const Guid& personId, std::stop_token stop) {
    auto c = Open(stop);
    return ReadRows(*c, kCategoryRows, PersonParam(personId), &MapDutyCategoryPermission, stop);
}

// The person and category together identify the row, so saving the same pair again replaces its
// flags and leaves the person's other categories alone.
void SqliteRidedorudureRepository::SaveDutyCategoryPermission(const DutyCategoryPermission& p,
                                                              std::stop_token stop) {
    const db::Params row{
        {"@PersonId", ToText(p.PersonId)},
        {"@DutyCategory", p.DutyCategory},
        {"@CanView", p.CanView},
        {"@CanEditSchedule", p.CanEditSchedule},
        {"@CanPublish", p.CanPublish},
        {"@CanApproveSwaps", p.CanApproveSwaps},
        {"@UpdatedAt", ToText(p.UpdatedAt)},
        {"@UpdatedBy", ToText(p.UpdatedBy)},
    };
    // No connection is opened here, unlike in the reads. The record goes along beside its row
    // values because the save is also stamped.
    SaveStamped(kCategoryTable, row, p, stop);
}

void SqliteRidedorudureRepository::DeleteDutyCategoryPermission(const Guid& personId,
                                                                entities::DutyCategory category,
                                                                std::stop_token stop) {
    // Both values are needed to pick the row; the person alone would cover every category. The
    // tombstone key is built from the same two parts, person first, and must match the key a save
    // is stamped with.
    DeleteStamped(kCategoryTable, {{"@PersonId", ToText(personId)}, {"@DutyCategory", category}},
                  sync::MakeKey(personId, category), stop);
}

// ---- Global permission grants ----

GlobalPermissionGrant SqliteRidedorudureRepository::MapGlobalPermissionGrant(const db::Reader& row) {
    GlobalPermissionGrant g;
    g.PersonId = ReadGuid(row, 0);
    g.IsAdmin = ReadFlag(row, 1);
    g.IsSharingAdministrator = ReadFlag(row, 2);
    g.UpdatedAt = ReadDateTimeOffset(row, 3);
    g.UpdatedBy = ReadGuid(row, 4);
    return g;
}

// An empty result means no grant is stored, which differs from a stored grant with both flags
// false.
std::optional<GlobalPermissionGrant> SqliteRidedorudureRepository::FindGlobalPermissionGrant(
    const Guid& personId, std::stop_token stop) {
    auto c = Open(stop);
    return ReadFirst(*c, kGrant, PersonParam(personId), &MapGlobalPermissionGrant, stop);
}

// The row is identified by the person alone, so a second save replaces the first instead of adding
// a grant.
void SqliteRidedorudureRepository::SaveGlobalPermissionGrant(const GlobalPermissionGrant& g,
                                                             std::stop_token stop) {
    const db::Params row{
        {"@PersonId", ToText(g.PersonId)},
        {"@IsAdmin", g.IsAdmin},
        {"@IsSharingAdministrator", g.IsSharingAdministrator},
        {"@UpdatedAt", ToText(g.UpdatedAt)},
        {"@UpdatedBy", ToText(g.UpdatedBy)},
    };
    SaveStamped(kGrantTable, row, g, stop);
}

void SqliteRidedorudureRepository::DeleteGlobalPermissionGrant(const Guid& personId, std::stop_token stop) {
    // With a single-part key, the person's text is both the value matched in the row and the
    // change key, so no MakeKey is needed.
    const std::string key = ToText(personId);
    DeleteStamped(kGrantTable, {{"@PersonId", key}}, key, stop);
}

// ---- Menu permissions ----

MenuPermission SqliteRidedorudureRepository::MapMenuPermission(const db::Reader& row) {
    MenuPermission m;
    m.PersonId = ReadGuid(row, 0);
    m.MenuKey = row.GetString(1);
    // Cast without a range check, like the duty category above.
    m.Level = static_cast<entities::MenuAccessLevel>(row.GetInt32(2));
    m.UpdatedAt = ReadDateTimeOffset(row, 3);
    m.UpdatedBy = ReadGuid(row, 4);
    return m;
}

// Returns only what is stored for the person; a menu without an explicit row does not appear.
std::vector<MenuPermission> SqliteRidedorudureRepository::GetMenuPermissionsForPerson(const Guid& personId,
                                                                                      std::stop_token stop) {
    auto c = Open(stop);
    return ReadRows(*c, kMenuRows, PersonParam(personId), &MapMenuPermission, stop);
}

void SqliteRidedorudureRepository::SaveMenuPermission(const MenuPermission& m, std::stop_token stop) {
    // Refuses only an absent key, an empty string passes, and it has to run before the dereference
    // below.
    if (!m.MenuKey) throw ArgumentError("A menu permission needs a menu key.");
    const db::Params row{
        {"@PersonId", ToText(m.PersonId)},
        {"@MenuKey", *m.MenuKey},
        {"@Level", m.Level},
        {"@UpdatedAt", ToText(m.UpdatedAt)},
        {"@UpdatedBy", ToText(m.UpdatedBy)},
    };
    SaveStamped(kMenuTable, row, m, stop);
}

void SqliteRidedorudureRepository::DeleteMenuPermission(const Guid& personId, std::string_view menuKey,
                                                        std::stop_token stop) {
    // The key text given here serves both the row match and the tombstone, so a key spelled
    // differently from the saved one leaves that row in place and still records a tombstone under
    // the other spelling.
    DeleteStamped(kMenuTable, {{"@PersonId", ToText(personId)}, {"@MenuKey", menuKey}},
                  sync::MakeKey(personId, menuKey), stop);
}

}  // namespace tavrel::core::storage

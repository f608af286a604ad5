/*
 * Loads, saves and deletes user activity records by handing one column table to the StoreBase
 * helpers. That table supplies the SELECT text, the row reader and the columns of a save, so a new
 * field is added there and nowhere else in these methods.
 */
#include "core/storage/stores/user_activity_store.h"

namespace tavrel::core::storage {
namespace {

using entities::UserActivity;

// Built on the first call and shared afterwards; C++ initialises a local static once even when
// threads race to it.
const ColumnTable<UserActivity>& Columns() {
    static const ColumnTable<UserActivity> table(
        "UserActivity", {Col<&UserActivity::PersonId>("PersonId"), Col<&UserActivity::LastSeenUtc>("LastSeenUtc"),
                         Col<&UserActivity::Platform>("Platform"), Col<&UserActivity::UpdatedAt>("UpdatedAt"),
                         Col<&UserActivity::UpdatedBy>("UpdatedBy")});
    return table;
}

}  // namespace

UserActivity UserActivityStore::MapUserActivity(const db::Reader& row) { return Columns().Read(row); }

// Sorting by rowid fixes the order, which SQLite otherwise leaves open.
std::vector<UserActivity> UserActivityStore::GetAllUserActivity(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, Columns().Select() + " ORDER BY rowid", {}, Columns().Reader(), stop);
    });
}

void UserActivityStore::SaveUserActivity(const UserActivity& activity, std::stop_token stop) {
    SaveStamped(Columns(), activity, stop);
}

// The person's id text is passed twice: as the key parameter and as the id of the deleted entity.
void UserActivityStore::DeleteUserActivity(const Guid& personId, std::stop_token stop) {
    DeleteStamped(Columns().Table(), {{"@PersonId", ToText(personId)}}, ToText(personId), stop);
}

}  // namespace tavrel::core::storage

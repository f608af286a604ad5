/*
 * Reads, saves and deletes notification rows through one column table, which supplies the SELECT
 * text and the row reader and is handed to the save. The reads differ in their WHERE clause, share
 * the rowid order and run inside Read with the caller's stop token. A save checks the title before
 * SaveStamped writes, and a delete passes the id both as row filter and as change key.
 */
#include "core/storage/stores/notifications_store.h"

#include <string>

#include "core/storage/frames/required_text.h"

namespace tavrel::core::storage {
namespace {

using entities::Notification;
using entities::NotificationKind;

// Rows written before the last four columns existed hold NULL there: no batch reads as the empty Guid.
Column<Notification> BatchIdColumn() {
    // Writing has no NULL branch: a row read with NULL here and saved again holds the text of the
    // empty Guid afterwards.
    return {"BatchId", [](const Notification& n) { return db::Value(ToText(n.BatchId)); },
            [](Notification& n, const db::Reader& r, int i) { n.BatchId = r.IsNull(i) ? Guid() : ReadGuid(r, i); }};
}

const ColumnTable<Notification>& Columns() {
    // The order is the one MapNotification documents for its rows, so a column added or moved here
    // has to change there too.
    static const ColumnTable<Notification> table(
        "Notification",
        {Col<&Notification::Id>("Id"), Col<&Notification::RecipientPersonId>("RecipientPersonId"),
         Col<&Notification::Kind>("Kind"), RequiredTextCol<&Notification::Title>("Title"),
         Col<&Notification::Body>("Body"), Col<&Notification::Link>("Link"),
         Col<&Notification::RequiresResponse>("RequiresResponse"), Col<&Notification::Response>("Response"),
         Col<&Notification::CreatedAt>("CreatedAt"), Col<&Notification::CreatedBy>("CreatedBy"),
         Col<&Notification::ReadAt>("ReadAt"), Col<&Notification::RespondedAt>("RespondedAt"),
         Col<&Notification::UpdatedAt>("UpdatedAt"), Col<&Notification::UpdatedBy>("UpdatedBy"),
         Col<&Notification::ResponseOptions>("ResponseOptions"),
         Col<&Notification::ResponseChoice>("ResponseChoice"),
         Col<&Notification::ResponseDeadline>("ResponseDeadline"), BatchIdColumn()});
    return table;
}

const std::string& SelectAll() {
    // SQLite promises no row order without ORDER BY; rowid keeps repeated reads of an unchanged
    // table in the same order.
    static const std::string sql = Columns().Select() + R"( ORDER BY rowid)";
    return sql;
}
const std::string& SelectByKind() {
    static const std::string sql = Columns().Select() + R"( WHERE "Kind" = @Kind ORDER BY rowid)";
    return sql;
}
// The key is bound as it is and compared as a leading substring, so '%' and '_' are plain characters.
const std::string& SelectByKindAndKeyPrefix() {
    // With the key "ab_", the first three characters of "ab_7" match and those of "abX7" do not,
    // though LIKE would accept both. The result of substr carries no column collation, so case
    // counts.
    static const std::string sql =
        Columns().Select() +
        R"( WHERE "Kind" = @Kind AND "Link" IS NOT NULL AND substr("Link", 1, length(@Key)) = @Key ORDER BY rowid)";
    return sql;
}
const std::string& SelectForPerson() {
    static const std::string sql = Columns().Select() + R"( WHERE "RecipientPersonId" = @PersonId ORDER BY rowid)";
    return sql;
}

}  // namespace

Notification NotificationsStore::MapNotification(const db::Reader& row) { return Columns().Read(row); }

std::vector<Notification> NotificationsStore::GetAllNotifications(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) { return ReadRows(c, SelectAll(), {}, Columns().Reader(), stop); });
}

std::vector<Notification> NotificationsStore::GetAssignmentNotifications(const Text& keyPrefix,
                                                                         std::stop_token stop) {
    const db::Value kind(NotificationKind::AssignmentConfirmation);
    return Read(stop, [&](db::Connection& c) {
        // This asks whether a key was given, not whether it is empty: an empty key goes on to the
        // prefix query, which leaves out rows whose Link is NULL.
        if (!keyPrefix) return ReadRows(c, SelectByKind(), {{"@Kind", kind}}, Columns().Reader(), stop);
        return ReadRows(c, SelectByKindAndKeyPrefix(), {{"@Kind", kind}, {"@Key", *keyPrefix}}, Columns().Reader(),
                        stop);
    });
}

std::vector<Notification> NotificationsStore::GetNotificationsForPerson(const Guid& personId, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, SelectForPerson(), {{"@PersonId", ToText(personId)}}, Columns().Reader(), stop);
    });
}

void NotificationsStore::SaveNotification(const Notification& notification, std::stop_token stop) {
    // Runs ahead of SaveStamped, so a refused notification leaves neither row nor stamp.
    RequireText(notification.Title, "A notification needs a title.");
    SaveStamped(Columns(), notification, stop);
}

void NotificationsStore::DeleteNotification(const Guid& id, std::stop_token stop) {
    DeleteStamped(Columns().Table(), {{"@Id", ToText(id)}}, ToText(id), stop);
}

}  // namespace tavrel::core::storage

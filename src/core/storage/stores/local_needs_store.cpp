/*
 * Stores local-needs topics through one column table that serves both the select and the save. A
 * save checks the title before it hands the topic on to be written and stamped, and a delete needs
 * only the id.
 */
#include "core/storage/stores/local_needs_store.h"

#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

using entities::LocalNeedsTopic;

// Shared by the column table and the delete, so both name the same table.
constexpr std::string_view kTable = "LocalNeedsTopic";

const ColumnTable<LocalNeedsTopic>& TopicColumns() {
    using T = LocalNeedsTopic;
    static const ColumnTable<T> table(
        kTable, {Col<&T::Id>("Id"),
                 // The title is required: a NULL fails the read.
                 Column<T>{"Title", [](const T& t) { return ToDbValue(t.Title); },
                           [](T& t, const db::Reader& r, int i) { t.Title = r.GetString(i); }},
                 Col<&T::Description>("Description"), Col<&T::UpdatedAt>("UpdatedAt"),
                 Col<&T::UpdatedBy>("UpdatedBy")});
    return table;
}

const std::string& SelectAllSql() {
    // Sorts by SQLite's built-in row number, so neither the title nor UpdatedAt affects the order.
    static const std::string sql = TopicColumns().Select() + " ORDER BY rowid";
    return sql;
}

}  // namespace

std::vector<LocalNeedsTopic> LocalNeedsStore::GetAllLocalNeedsTopics(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) { return ReadRows(c, SelectAllSql(), {}, TopicColumns().Reader(), stop); });
}

void LocalNeedsStore::SaveLocalNeedsTopic(const LocalNeedsTopic& topic, std::stop_token stop) {
    // Stops a topic that could not be read back, since the Title column refuses NULL on reading.
    if (!topic.Title) throw InvalidOperationError("A local-needs topic needs a title.");
    SaveStamped(TopicColumns(), topic, stop);
}

void LocalNeedsStore::DeleteLocalNeedsTopic(const Guid& id, std::stop_token stop) {
    DeleteStamped(kTable, {{"@Id", ToText(id)}}, ToText(id), stop);
}

}  // namespace tavrel::core::storage

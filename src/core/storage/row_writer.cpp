/*
 * Turns a list of named parameters into the text of an update, insert or delete and runs it. Both
 * entry points look the table up in the schema and pass the parameter names through ColumnOf, so a
 * wrong name fails before any statement runs. Only names go into the text; the values stay bound,
 * and the same list is bound to each statement built from it.
 */
#include "core/storage/row_writer.h"

#include <fmt/format.h>

#include <optional>

#include "core/common/errors.h"
#include "core/storage/schema.h"
#include "core/storage/statement_cache.h"

namespace tavrel::core::storage {
namespace {

// The column a parameter name stands for, checked against the table.
std::string_view ColumnOf(const TableDef& table, const db::Param& p) {
    // "@Name" gives "Name"; a lone "@" is refused by the length test. The result is a view into
    // the parameter's own name, so it must not outlive the parameter list.
    std::string_view name = p.first;
    if (name.size() < 2 || name[0] != '@')
        throw ArgumentError(fmt::format("The parameter name '{}' must be @ and a column name.", name));
    name.remove_prefix(1);
    if (!table.FindColumn(name))
        throw ArgumentError(fmt::format("The table {} has no column {}.", table.Name, name));
    return name;
}

}  // namespace

void UpsertRow(db::Connection& connection, std::string_view tableName, const db::Params& values,
               std::stop_token stop) {
    const TableDef& table = SchemaTable(tableName);
    std::string set, where, columns, placeholders;
    // One pass builds all four fragments. With key Id and the parameters @Id and @Name, where
    // becomes Id = @Id, set becomes Name = @Name, and both names go into columns and placeholders
    // in the same order, which the insert relies on.
    for (const db::Param& p : values) {
        std::string_view column = ColumnOf(table, p);
        std::string assignment = db::QuoteIdentifier(column) + " = " + p.first;
        if (table.IsKey(column)) {
            where += (where.empty() ? "" : " AND ") + assignment;
        } else {
            set += (set.empty() ? "" : ", ") + assignment;
        }
        columns += (columns.empty() ? "" : ", ") + db::QuoteIdentifier(column);
        placeholders += (placeholders.empty() ? "" : ", ") + p.first;
    }
    // A composite key given only in part would make the update match other rows too, so each key
    // column must be present. The substr(1) is in range because ColumnOf has already checked the
    // names.
    for (std::string_view key : table.Key) {
        bool given = false;
        for (const db::Param& p : values) given = given || std::string_view(p.first).substr(1) == key;
        if (!given)
            throw ArgumentError(fmt::format("The save of {} lacks its key column {}.", table.Name, key));
    }
    std::string quoted = db::QuoteIdentifier(table.Name);
    // The update and the insert that follows it are one change: inside the caller's transaction, or in one
    // of their own.
    std::optional<db::Transaction> tx;
    if (!connection.InTransaction()) tx.emplace(connection, stop);
    auto run = [&](const std::string& sql) {
        return CachedStatement(connection, sql, values, stop)->Execute(stop);
    };
    if (set.empty()) {
        // Only key columns: the row either exists or is added; nothing to update.
        run(fmt::format("INSERT OR IGNORE INTO {} ({}) VALUES ({})", quoted, columns, placeholders));
    } else if (run(fmt::format("UPDATE {} SET {} WHERE {}", quoted, set, where)) == 0) {
        // Zero means that no row has this key. SQLite counts matched rows even when the values
        // stay the same, so saving an unchanged row does not lead to an insert.
        run(fmt::format("INSERT INTO {} ({}) VALUES ({})", quoted, columns, placeholders));
    }
    // Inside a caller's transaction tx is empty, and the commit is left to the caller.
    if (tx) tx->Commit(stop);
}

int DeleteRows(db::Connection& connection, std::string_view tableName, const db::Params& match,
               std::stop_token stop) {
    const TableDef& table = SchemaTable(tableName);
    // Without a column the WHERE clause would have no condition.
    if (match.empty()) throw ArgumentError("A delete needs at least one column to match.");
    std::string where;
    // The conditions are joined with AND. A parameter bound to NULL matches no row, because = is
    // never true for NULL in SQL.
    for (const db::Param& p : match)
        where += (where.empty() ? "" : " AND ") + db::QuoteIdentifier(ColumnOf(table, p)) + " = " + p.first;
    return CachedStatement(connection,
                           fmt::format("DELETE FROM {} WHERE {}", db::QuoteIdentifier(table.Name), where),
                           match, stop)
        ->Execute(stop);
}

}  // namespace tavrel::core::storage

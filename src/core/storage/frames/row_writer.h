#pragma once
// The save and delete frames every store family uses. Parameter names are "@" + the column name; table and
// column names are checked against the schema, so only the schema's own names ever reach the statement text.
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "core/storage/database/statement_cache.h"
#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

// The save of one table's rows by a fixed list of columns: its UPDATE and INSERT texts are built once, their
// parameters numbered in the list's order, and their statements are kept with the handle by slot.
class RowUpsert {
public:
    // ArgumentError for an unknown table or column, or a list without every key column of the table.
    RowUpsert(std::string_view table, std::span<const std::string_view> columns);

    // Saves one row as UpsertRow does; `values` holds one value per column, in the list's order.
    void Run(db::Connection& connection, std::span<const db::Value> values, std::stop_token stop = {}) const;

private:
    explicit RowUpsert(std::pair<std::string, std::string> texts);

    std::optional<SlottedSql> update_;  // none when every column is a key column
    SlottedSql insert_;
};

// Saves one row: an UPDATE of the given non-key columns by the row's key, then an INSERT when no row matched,
// both in one transaction (the caller's when it has one). Unlike INSERT OR REPLACE it never deletes the
// stored row first. `values` must hold every key column of the table. ArgumentError for an unknown column.
void UpsertRow(db::Connection& connection, std::string_view table, const db::Params& values,
               std::stop_token stop = {});

// Deletes the rows whose columns equal all the given values; returns how many went.
int DeleteRows(db::Connection& connection, std::string_view table, const db::Params& match,
               std::stop_token stop = {});

}  // namespace tavrel::core::storage

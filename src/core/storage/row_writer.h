#pragma once
// The save and delete frames every store family uses. Parameter names are "@" + the column name; table and
// column names are checked against the schema, so only the schema's own names ever reach the statement text.
#include <stop_token>
#include <string_view>

#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

// Saves one row: an UPDATE of the given non-key columns by the row's key, then an INSERT when no row matched,
// both in one transaction (the caller's when it has one). Unlike INSERT OR REPLACE it never deletes the
// stored row first. `values` must hold every key column of the table. ArgumentError for an unknown column.
void UpsertRow(db::Connection& connection, std::string_view table, const db::Params& values,
               std::stop_token stop = {});

// Deletes the rows whose columns equal all the given values; returns how many went.
int DeleteRows(db::Connection& connection, std::string_view table, const db::Params& match,
               std::stop_token stop = {});

}  // namespace tavrel::core::storage

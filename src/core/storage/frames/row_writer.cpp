#include "core/storage/frames/row_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/db/connection.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

// The column a parameter name stands for, checked against the table.
std::string_view ColumnOf(const TableDef& table, const db::Param& p) {
    std::string_view name = p.first;
    if (name.size() < 2 || name[0] != '@')
        throw ArgumentError(fmt::format("The parameter name '{}' must be @ and a column name.", name));
    name.remove_prefix(1);
    if (!table.FindColumn(name))
        throw ArgumentError(fmt::format("The table {} has no column {}.", table.Name, name));
    return name;
}

// The UPDATE text (empty when every column is a key column) and the INSERT text of the columns, each
// column's value numbered by its place in the list. The update is OR FAIL: it changes one row, by its key,
// whose checks all run before it is written, so the engine need not keep a copy of each page it changes
// to undo the statement (a plain update inside a transaction does, encrypted).
std::pair<std::string, std::string> UpsertTexts(const TableDef& table,
                                                std::span<const std::string_view> columns) {
    std::string set, where, names, numbers;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::string_view column = columns[i];
        if (!table.FindColumn(column))
            throw ArgumentError(fmt::format("The table {} has no column {}.", table.Name, column));
        const std::string number = fmt::format("?{}", i + 1);
        std::string assignment = db::QuoteIdentifier(column) + " = " + number;
        if (table.IsKey(column))
            where += (where.empty() ? "" : " AND ") + assignment;
        else
            set += (set.empty() ? "" : ", ") + assignment;
        names += (names.empty() ? "" : ", ") + db::QuoteIdentifier(column);
        numbers += (numbers.empty() ? "" : ", ") + number;
    }
    for (std::string_view key : table.Key)
        if (std::find(columns.begin(), columns.end(), key) == columns.end())
            throw ArgumentError(fmt::format("The save of {} lacks its key column {}.", table.Name, key));
    const std::string quoted = db::QuoteIdentifier(table.Name);
    // Only key columns: the row either exists or is added; nothing to update.
    if (set.empty())
        return {"", fmt::format("INSERT OR IGNORE INTO {} ({}) VALUES ({})", quoted, names, numbers)};
    return {fmt::format("UPDATE OR FAIL {} SET {} WHERE {}", quoted, set, where),
            fmt::format("INSERT INTO {} ({}) VALUES ({})", quoted, names, numbers)};
}

// The update, then the insert when no row matched (only the insert without an update), as one change: inside
// the caller's transaction, or in one of their own.
template <class Text>
void RunUpsert(db::Connection& connection, const Text* update, const Text& insert,
               std::span<const db::Value> values, std::stop_token stop) {
    std::optional<db::Transaction> tx;
    if (!connection.InTransaction()) tx.emplace(connection, stop);
    auto run = [&](const Text& sql) {
        CachedStatement statement(connection, sql, {}, stop);
        for (std::size_t i = 0; i < values.size(); ++i) statement->Bind(static_cast<int>(i + 1), values[i]);
        return statement->Execute(stop);
    };
    if (!update || run(*update) == 0) run(insert);
    if (tx) tx->Commit(stop);
}

}  // namespace

RowUpsert::RowUpsert(std::string_view table, std::span<const std::string_view> columns)
    : RowUpsert(UpsertTexts(SchemaTable(table), columns)) {}

RowUpsert::RowUpsert(std::pair<std::string, std::string> texts) : insert_(std::move(texts.second)) {
    if (!texts.first.empty()) update_.emplace(std::move(texts.first));
}

void RowUpsert::Run(db::Connection& connection, std::span<const db::Value> values,
                    std::stop_token stop) const {
    RunUpsert(connection, update_ ? &*update_ : nullptr, insert_, values, stop);
}

void UpsertRow(db::Connection& connection, std::string_view tableName, const db::Params& values,
               std::stop_token stop) {
    const TableDef& table = SchemaTable(tableName);
    std::vector<std::string_view> columns;
    std::vector<db::Value> bound;
    columns.reserve(values.size());
    bound.reserve(values.size());
    for (const db::Param& p : values) {
        columns.push_back(ColumnOf(table, p));
        bound.push_back(p.second);
    }
    const auto [update, insert] = UpsertTexts(table, columns);
    RunUpsert(connection, update.empty() ? nullptr : &update, insert, bound, stop);
}

int DeleteRows(db::Connection& connection, std::string_view tableName, const db::Params& match,
               std::stop_token stop) {
    const TableDef& table = SchemaTable(tableName);
    if (match.empty()) throw ArgumentError("A delete needs at least one column to match.");
    std::string where;
    for (const db::Param& p : match)
        where += (where.empty() ? "" : " AND ") + db::QuoteIdentifier(ColumnOf(table, p)) + " = " + p.first;
    return CachedStatement(connection,
                           fmt::format("DELETE FROM {} WHERE {}", db::QuoteIdentifier(table.Name), where),
                           match, stop)
        ->Execute(stop);
}

}  // namespace tavrel::core::storage

#pragma once
// The read frames every store family uses: run one query with its named parameters and map its rows by
// column ordinal (with the readers of value_text.h). The statement (kept with the handle, statement_cache.h)
// is reset before they return.
#include <optional>
#include <stop_token>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/storage/database/statement_cache.h"
#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

// Every row, mapped in the order the statement returns them. A failing map fails the whole read.
template <class Map>
auto ReadRows(db::Connection& connection, std::string_view sql, const db::Params& params, Map&& map,
              std::stop_token stop = {}) {
    using Row = std::invoke_result_t<Map&, const db::Reader&>;
    std::vector<Row> rows;
    CachedStatement reader(connection, sql, params, stop);
    while (reader->Next(stop)) rows.push_back(map(std::as_const(*reader)));
    return rows;
}

// The first row mapped, or none; later rows are not read.
template <class Map>
auto ReadFirst(db::Connection& connection, std::string_view sql, const db::Params& params, Map&& map,
               std::stop_token stop = {}) {
    using Row = std::invoke_result_t<Map&, const db::Reader&>;
    CachedStatement reader(connection, sql, params, stop);
    if (!reader->Next(stop)) return std::optional<Row>();
    return std::optional<Row>(map(std::as_const(*reader)));
}

}  // namespace tavrel::core::storage

#pragma once
// Reading one table of a plain SQLite file that comes from outside (an imported publication): opened
// read-only and immutable, without a key and without extensions, the table checked to be a plain table, and
// the query run under an authorizer that allows only reading that table and under a budget of engine steps.
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/common/types.h"

namespace tavrel::core::storage::db {

struct UntrustedRead {
    std::string_view Table;  // the only table the query may read
    std::string_view Query;  // a fixed SELECT on it
    std::int64_t ProgressBudget = 1'000'000;  // progress callbacks (of 1,000 engine steps each) before it stops
};

// The first column of every row of the query, a NULL as absent. DatabaseError when the file cannot be read,
// the table is missing or not a plain table, the query needs anything else, or the budget runs out.
std::vector<Text> ReadUntrustedColumn(const std::filesystem::path& path, const UntrustedRead& read,
                                      std::stop_token stop = {});

}  // namespace tavrel::core::storage::db

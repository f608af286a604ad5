/*
 * Pulls one column out of a file while narrowing in stages what the engine may do with it.
 * ReadUntrustedColumn opens the file, lowers the connection's limits, installs the progress
 * callback, looks the table up in the schema and only then turns on the authorizer and compiles
 * the caller's query. Both callbacks share one Guard on its stack. A failing engine call ends in
 * Fail, which throws, and the small owning structs release the handles on the way out.
 */
#include "core/storage/db/untrusted_table.h"

#include <fmt/format.h>

#include <cctype>
#include <string>

#include "core/common/errors.h"
#include "core/storage/db/sqlite_internal.h"

namespace tavrel::core::storage::db {
namespace {

struct Guard {
    std::string_view table;
    std::int64_t stepsLeft = 0;
    const std::stop_token* stop = nullptr;
};

// Whatever is not listed is denied, SQL functions included, so a query using lower() fails to
// compile. For SQLITE_READ the first argument is the table name.
int Authorize(void* context, int action, const char* a, const char*, const char*, const char*) {
    const auto* guard = static_cast<const Guard*>(context);
    if (action == SQLITE_SELECT) return SQLITE_OK;
    if (action == SQLITE_READ && a && guard->table == a) return SQLITE_OK;
    return SQLITE_DENY;
}

// A nonzero return interrupts the running statement. With a budget of 2, two calls pass (2 to 1, 1
// to 0) and the third stops it at -1.
int Progress(void* context) {
    auto* guard = static_cast<Guard*>(context);
    if (guard->stop->stop_requested()) return 1;
    return --guard->stepsLeft < 0 ? 1 : 0;
}

// file: URI of a path, with the characters that a URI gives meaning escaped.
std::string ImmutableUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        // Tested as unsigned, so each byte of a UTF-8 character is escaped: "a b#1.db" becomes
        // "file:a%20b%231.db".
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F)
            uri += fmt::format("%{:02X}", c);
        else
            uri += static_cast<char>(c);
    }
    return uri + "?immutable=1";
}

struct Db {
    sqlite3* handle = nullptr;
    ~Db() {
        if (handle) sqlite3_close_v2(handle);
    }
};
struct Stmt {
    sqlite3_stmt* handle = nullptr;
    ~Stmt() {
        if (handle) sqlite3_finalize(handle);
    }
};

// An interrupt looks the same whether the token or the budget caused it, so the token is asked
// first. The handle can be null when opening failed, hence the text from the bare code.
[[noreturn]] void Fail(sqlite3* db, int rc, const std::stop_token& stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    throw DatabaseError(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), db ? sqlite3_extended_errcode(db) : rc);
}

Stmt Prepare(sqlite3* db, std::string_view sql, const std::stop_token& stop) {
    Stmt s;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s.handle, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc, stop);
    return s;
}

}  // namespace

std::vector<Text> ReadUntrustedColumn(const std::filesystem::path& path, const UntrustedRead& read,
                                      std::stop_token stop) {
    sqlite3_initialize();
    Db db;
    int rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) Fail(db.handle, rc, stop);
    sqlite3_extended_result_codes(db.handle, 1);
    sqlite3_enable_load_extension(db.handle, 0);
    sqlite3_limit(db.handle, SQLITE_LIMIT_LENGTH, 1'000'000);
    sqlite3_limit(db.handle, SQLITE_LIMIT_COLUMN, 100);
    sqlite3_limit(db.handle, SQLITE_LIMIT_ATTACHED, 0);
    Guard guard{read.Table, read.ProgressBudget, &stop};
    sqlite3_progress_handler(db.handle, 1000, &Progress, &guard);
    {
        Stmt pragma = Prepare(db.handle, "PRAGMA cell_size_check = ON", stop);
        rc = sqlite3_step(pragma.handle);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(db.handle, rc, stop);
    }
    {
        // Only a plain table: a view or a virtual table would run SQL or code of the file's choosing.
        Stmt kind = Prepare(db.handle, "SELECT type, sql FROM sqlite_master WHERE name = ?1", stop);
        sqlite3_bind_text(kind.handle, 1, read.Table.data(), static_cast<int>(read.Table.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(kind.handle);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(db.handle, rc, stop);
        const char* type = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(kind.handle, 0)) : nullptr;
        const char* sql = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(kind.handle, 1)) : nullptr;
        std::string definition = sql ? sql : "";
        for (char& c : definition) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The schema lists virtual tables as "table" too, so only the definition tells them apart.
        // The word anywhere in it, even within a column name, rejects the table.
        bool virtualTable = definition.find("VIRTUAL") != std::string::npos;
        if (!type || std::string_view(type) != "table" || virtualTable)
            throw DatabaseError(fmt::format("The file holds no plain table {}.", read.Table), SQLITE_ERROR);
    }
    // Set after the lookup, whose read of sqlite_master it would deny, and before Prepare, because
    // the engine asks it while compiling.
    sqlite3_set_authorizer(db.handle, &Authorize, &guard);
    Stmt query = Prepare(db.handle, read.Query, stop);
    std::vector<Text> values;
    while ((rc = sqlite3_step(query.handle)) == SQLITE_ROW) {
        if (sqlite3_column_type(query.handle, 0) == SQLITE_NULL) {
            values.emplace_back();
        } else {
            const unsigned char* t = sqlite3_column_text(query.handle, 0);
            // Asked after the text, since fetching that may convert the value and change its byte
            // count.
            int n = sqlite3_column_bytes(query.handle, 0);
            values.emplace_back(std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)));
        }
    }
    // An error midway discards the rows already gathered.
    if (rc != SQLITE_DONE) Fail(db.handle, rc, stop);
    return values;
}

}  // namespace tavrel::core::storage::db

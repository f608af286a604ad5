#pragma once
// A fresh initialised repository over an encrypted database in a temporary folder, and raw reads of its
// tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace tavrel::test {

inline std::array<std::uint8_t, 32> RepositoryKey() {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 11 + 3);
    return key;
}

struct TempRepository {
    TempRepository() : repo(dir / "store.db", RepositoryKey(), true) { repo.Initialize(); }

    TempDir dir;
    core::storage::SqliteRidedorudureRepository repo;
};

class RepositoryFixture : public ::testing::Test {
protected:
    static std::array<std::uint8_t, 32> DatabaseKey() { return RepositoryKey(); }
    std::filesystem::path DatabasePath() const { return dir / "ridedorudure.db"; }

    RepositoryFixture() : RepositoryFixture(nullptr) {}
    // Change records (and whatever reads the repository's clock) take their instants from `clock`.
    explicit RepositoryFixture(std::shared_ptr<const IClock> clock)
        : repo(DatabasePath(), DatabaseKey(), true, std::move(clock)) {
        repo.Initialize();
    }

    // The first cell of the first row as an integer.
    std::int64_t Count(std::string_view sql) {
        auto c = repo.Open();
        return c->Scalar(sql).AsInteger();
    }
    // Every row of the query, cells as text ("NULL" for the database null) joined by " | ", rows by "\n".
    std::string Rows(std::string_view sql) {
        auto c = repo.Open();
        auto reader = c->Query(sql);
        std::string out;
        while (reader.Next()) {
            for (int i = 0; i < reader.ColumnCount(); ++i) {
                out += i ? " | " : "";
                out += reader.IsNull(i) ? "NULL" : reader.GetString(i);
            }
            out += "\n";
        }
        return out;
    }
    void Exec(std::string_view sql) {
        auto c = repo.Open();
        c->ExecuteScript(sql);
    }

    TempDir dir;
    core::storage::SqliteRidedorudureRepository repo;
};

}  // namespace tavrel::test

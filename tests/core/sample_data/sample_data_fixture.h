#pragma once
// A fresh encrypted repository whose change records and seeders read one fixed clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/clock.h"
#include "core/storage/repository.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"

namespace tavrel::core::sample_data::test {

class SampleDataFixture : public ::testing::Test {
protected:
    // Thursday 17 December 2026, 09:30 UTC.
    static Instant DefaultNow() { return Instant(Date(2026, 12, 17), TimeOfDay(9, 30)); }

    explicit SampleDataFixture(Instant now = DefaultNow())
        : clock(std::make_shared<FixedClock>(now)),
          repo(dir / "ridedorudure.db", tavrel::test::RepositoryKey(), true, clock) {
        repo.Initialize();
    }

    std::int64_t Count(std::string_view sql) { return repo.Open()->Scalar(sql).AsInteger(); }
    // Every row, cells as text ("NULL" for the database null) joined by " | ", rows by "\n".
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
    void Exec(std::string_view sql) { repo.Open()->ExecuteScript(sql); }

    tavrel::test::TempDir dir;
    std::shared_ptr<FixedClock> clock;
    storage::SqliteRidedorudureRepository repo;
};

}  // namespace tavrel::core::sample_data::test

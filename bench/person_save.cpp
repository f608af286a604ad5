// 1,000 single person saves through the people store (the row and its change records, one transaction each)
// against 1,000 autocommit raw inserts of the same rows on the same encrypted WAL database, interleaved in
// one run. Goal: the store's saves cost at most 2 times the raw inserts (medians of wall time).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "bench_support.h"
#include "core/storage/database_key.h"
#include "core/storage/repository.h"
#include "core/storage/value_text.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;
using namespace tavrel::core::storage;

constexpr int kSaves = 1000;

entities::Person MakePerson(int batch, int i) {
    entities::Person p;
    std::array<std::uint8_t, 16> b{};
    b[0] = static_cast<std::uint8_t>(i);
    b[1] = static_cast<std::uint8_t>(i >> 8);
    b[2] = static_cast<std::uint8_t>(batch);
    b[3] = static_cast<std::uint8_t>(batch >> 8);
    b[15] = 3;
    p.Id = Guid::FromBytes(b);
    p.DisplayName = "Person " + std::to_string(i);
    p.FullName = "Full Person " + std::to_string(i);
    p.Email = "person" + std::to_string(i) + "@example.org";
    p.Notes = "Saved by the benchmark";
    return p;
}

struct Fixture {
    Fixture() {
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 17 + 1);
        repository = std::make_unique<SqliteRidedorudureRepository>(dir / "save.db", key, true);
        repository->Initialize();
        KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key)};
        raw = db::Connection::OpenEncrypted(repository->Db().Path(), passphrase.View());
        std::string columns, values;
        for (const auto& c : PersonColumns().Columns()) {
            columns += (columns.empty() ? "" : ", ") + db::QuoteIdentifier(c.Name);
            values += (values.empty() ? "@" : ", @") + std::string(c.Name);
        }
        rawInsert.emplace(raw.Prepare("INSERT INTO \"Person\" (" + columns + ") VALUES (" + values + ")"));
    }
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    test::TempDir dir;
    std::array<std::uint8_t, 32> key{};
    std::unique_ptr<SqliteRidedorudureRepository> repository;
    db::Connection raw;
    std::optional<db::Statement> rawInsert;
    int batch = 0;  // every batch writes new rows, on either side
};

void StoreSaves(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        for (int i = 0; i < kSaves; ++i) f.repository->People().SavePerson(MakePerson(batch, i));
    }
}

void RawInserts(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        for (int i = 0; i < kSaves; ++i) {
            f.rawInsert->Reset();
            f.rawInsert->Bind(PersonColumns().Params(MakePerson(batch, i)));
            f.rawInsert->Execute();
        }
    }
}

BENCHMARK(StoreSaves)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(RawInserts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double store = r.Median("StoreSaves/iterations:1/repeats:5/real_time");
        const double raw = r.Median("RawInserts/iterations:1/repeats:5/real_time");
        if (store <= 0 || raw <= 0) return;
        std::printf(
            "%d person saves (median wall): store %.1f ms, raw autocommit inserts %.1f ms, ratio %.2f "
            "(goal <= 2)\n",
            kSaves, store, raw, store / raw);
    });
}

// Keyed single-person reads through the people store (gate, kept handle, kept statement, the column table's
// reader) against the same read on one raw prepared statement mapped by the same column table, interleaved in
// one run. Goal: the store's read costs at most 1.5 times the raw read (medians of wall time).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "bench_support.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/repository.h"
#include "core/storage/text/value_text.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;
using namespace tavrel::core::storage;

constexpr int kReads = 2000;
constexpr int kPeople = 100;

Guid PersonId(int i) {
    std::array<std::uint8_t, 16> b{};
    b[0] = static_cast<std::uint8_t>(i);
    b[15] = 9;
    return Guid::FromBytes(b);
}

struct Fixture {
    Fixture() {
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
        repository = std::make_unique<SqliteRidedorudureRepository>(dir / "bench.db", key, true);
        repository->Initialize();
        for (int i = 0; i < kPeople; ++i) {
            entities::Person p;
            p.Id = PersonId(i);
            p.DisplayName = "Person " + std::to_string(i);
            p.FullName = p.DisplayName;
            p.Notes = "A note";
            repository->People().SavePerson(p);
        }
        // The raw side's own handle, open beside the repository's kept one for the whole run.
        KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key)};
        raw = db::Connection::OpenEncrypted(repository->Db().Path(), passphrase.View());
        rawRead.emplace(raw.Prepare(PersonColumns().Select() + " WHERE \"Id\" = @Id"));
    }
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    test::TempDir dir;
    std::array<std::uint8_t, 32> key{};
    std::unique_ptr<SqliteRidedorudureRepository> repository;
    db::Connection raw;
    std::optional<db::Statement> rawRead;
};

void StoreRead(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state)
        for (int i = 0; i < kReads; ++i) {
            auto p = f.repository->People().FindPerson(PersonId(i % kPeople));
            if (!p) state.SkipWithError("row missing");
            benchmark::DoNotOptimize(p);
        }
}

void RawPreparedRead(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state)
        for (int i = 0; i < kReads; ++i) {
            f.rawRead->Reset();
            f.rawRead->Bind("@Id", ToText(PersonId(i % kPeople)));
            if (!f.rawRead->Step()) state.SkipWithError("row missing");
            auto p = PersonColumns().Read(*f.rawRead);
            benchmark::DoNotOptimize(p);
        }
}

BENCHMARK(StoreRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(RawPreparedRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double store = r.Median("StoreRead/repeats:9/real_time");
        const double raw = r.Median("RawPreparedRead/repeats:9/real_time");
        if (store <= 0 || raw <= 0) return;
        std::printf(
            "%d person reads (median wall): store %.2f ms, raw prepared %.2f ms, ratio %.2f (goal <= 1.5)\n",
            kReads, store, raw, store / raw);
    });
}

// 10,000 keyed single-row reads through the repository's open-and-gate path, against the same reads on one raw
// prepared statement, and the ratio of the two. Goal: the repository path costs at most 10 times the raw read.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/storage/database_key.h"
#include "core/storage/repository.h"
#include "core/storage/row_writer.h"
#include "core/storage/value_text.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel::core::storage;

constexpr const char* kQuery =
    R"(SELECT "Id", "Name", "CreatedAt", "UpdatedAt" FROM "ServiceGroup" WHERE "Id" = @Id)";
constexpr int kReads = 10000;

struct Fixture {
    Fixture() {
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
        repository = std::make_unique<SqliteRidedorudureRepository>(dir / "bench.db", key, true);
        repository->Initialize();
        auto c = repository->Open();
        for (int i = 0; i < 100; ++i) {
            std::string id = "group-" + std::to_string(i);
            UpsertRow(*c, "ServiceGroup",
                      {{"@Id", id},
                       {"@Name", "Group " + std::to_string(i)},
                       {"@CreatedAt", ToText(tavrel::Instant())},
                       {"@UpdatedAt", ToText(tavrel::Instant())}});
        }
    }
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    tavrel::test::TempDir dir;
    std::array<std::uint8_t, 32> key{};
    std::unique_ptr<SqliteRidedorudureRepository> repository;
};

void RepositoryRead(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    int i = 0;
    for (auto _ : state) {
        auto c = f.repository->Open();
        auto row = c->Query(kQuery, {{"@Id", "group-" + std::to_string(i++ % 100)}});
        if (!row.Step()) state.SkipWithError("row missing");
        benchmark::DoNotOptimize(row.GetString(1));
    }
}

void RawPreparedRead(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    SqliteRidedorudureRepository::ClearAllPools();  // this connection is the only one open meanwhile
    KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(f.key)};
    db::Connection c = db::Connection::OpenEncrypted(f.repository->Db().Path(), passphrase.View());
    db::Statement row = c.Prepare(kQuery);
    int i = 0;
    for (auto _ : state) {
        row.Reset();
        row.Bind("@Id", "group-" + std::to_string(i++ % 100));
        if (!row.Step()) state.SkipWithError("row missing");
        benchmark::DoNotOptimize(row.GetString(1));
    }
}

BENCHMARK(RepositoryRead)->Iterations(kReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawPreparedRead)->Iterations(kReads)->Unit(benchmark::kMicrosecond);

// Prints the results as usual and keeps the time per read of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) perRead[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> perRead;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto repo = reporter.perRead.find("RepositoryRead/iterations:10000");
    auto raw = reporter.perRead.find("RawPreparedRead/iterations:10000");
    if (repo != reporter.perRead.end() && raw != reporter.perRead.end() && raw->second > 0) {
        double ratio = repo->second / raw->second;
        std::printf("repository read %.2f us, raw prepared read %.2f us, ratio %.1f (goal: at most 10)\n",
                    repo->second, raw->second, ratio);
    }
    benchmark::Shutdown();
    return 0;
}

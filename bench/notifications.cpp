// Reading the assignment-confirmation requests: 5,000 and 10,000 kind-1 notifications, every one of them
// (no key) and those under a key prefix (half of them), and how the time grows with the table.
// Goal: twice the rows cost at most 2.2 times as long, for both reads.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/storage/repository.h"
#include "core/storage/text/value_text.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel::core::storage;

// Fills an encrypted database per table size and times GetAssignmentNotifications on it through
// the two thin benchmarks, which differ only in the key they hand to Read. Tables are built on
// first use and shared by both benchmarks, so the fill stays outside the timed loops. The reporter
// collects the time per read while the benchmarks run, and main turns those times into ratios
// afterwards.
constexpr const char* kInsert =
    R"(INSERT INTO "Notification" ("Id", "RecipientPersonId", "Kind", "Title", "Body", "Link", "RequiresResponse",
         "Response", "CreatedAt", "CreatedBy", "ReadAt", "RespondedAt", "UpdatedAt", "UpdatedBy", "ResponseOptions",
         "ResponseChoice", "ResponseDeadline", "BatchId")
       VALUES (@Id, @Person, 1, 'Please confirm your assignment', 'You are on the roster.', @Link, 1, 0, @At,
         @Guid, NULL, NULL, @At, @Guid, 'yes;no', NULL, @At, @Guid))";

// One database per table size, filled once.
struct Table {
    explicit Table(int rows) {
        std::array<std::uint8_t, 32> key{};
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + rows);
        repository = std::make_unique<SqliteRidedorudureRepository>(dir / "bench.db", key, true);
        repository->Initialize();
        auto c = repository->Open();
        // One transaction spans all the inserts, so the fill pays for a single commit instead of
        // one per row.
        db::Transaction tx(*c);
        auto insert = c->Prepare(kInsert);
        const std::string at = ToText(tavrel::Instant(tavrel::Date(2024, 3, 9), tavrel::TimeOfDay(19, 5), 60));
        for (int i = 0; i < rows; ++i) {
            char id[37];
            std::snprintf(id, sizeof id, "0b0b0b0b-0000-4000-8000-%012d", i);
            // The prepared statement is reused for each row, and SQLite takes new bindings only
            // after a reset.
            insert.Reset();
            // Even rows get a "roster:" link and odd ones "duty:", which makes the prefix match
            // half the table: row 0 has "roster:2024-W0|slot-0", row 1 "duty:2024-W1|slot-1".
            insert.Bind({{"@Id", std::string(id)},
                         {"@Person", ToText(tavrel::Guid::NewGuid())},
                         {"@Link", std::string(i % 2 ? "duty:" : "roster:") + "2024-W" + std::to_string(i % 52) +
                                       "|slot-" + std::to_string(i)},
                         {"@At", at},
                         {"@Guid", ToText(tavrel::Guid())}});
            insert.Execute();
        }
        tx.Commit();
    }
    static Table& Of(int rows) {
        static std::map<int, std::unique_ptr<Table>> tables;
        // A size seen for the first time yields a null entry, filled on the next line. If the
        // constructor throws, the entry stays null and a later call tries again.
        auto& t = tables[rows];
        if (!t) t = std::make_unique<Table>(rows);
        return *t;
    }

    // Declared before the repository, so it is destroyed after it and the database file's
    // directory outlives the repository.
    tavrel::test::TempDir dir;
    std::unique_ptr<SqliteRidedorudureRepository> repository;
};

void Read(benchmark::State& state, const tavrel::Text& key) {
    const int rows = static_cast<int>(state.range(0));
    Table& t = Table::Of(rows);
    // The half is exact only for an even row count, as both registered sizes are; with 5 rows, 3
    // would match the prefix but 2 be expected.
    const std::size_t expected = key ? static_cast<std::size_t>(rows / 2) : static_cast<std::size_t>(rows);
    for (auto _ : state) {
        auto found = t.repository->Notifications().GetAssignmentNotifications(key);
        if (found.size() != expected) state.SkipWithError("wrong number of rows");
        benchmark::DoNotOptimize(found.data());
    }
}
void Unfiltered(benchmark::State& state) { Read(state, std::nullopt); }
void Prefix(benchmark::State& state) { Read(state, std::string("roster:")); }

BENCHMARK(Unfiltered)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Prefix)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keys each time by the full run name, such as "Prefix/5000", in the benchmark's unit of
    // milliseconds. A later run of the same name replaces the earlier one.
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
    auto ratio = [&](const std::string& name, double& small, double& large) {
        auto s = reporter.perRead.find(name + "/5000");
        auto l = reporter.perRead.find(name + "/10000");
        // A run left out by a filter, or one without a positive time, gives -1, which the check
        // before the printing rejects. Otherwise 4 ms and 8.4 ms give 2.1.
        if (s == reporter.perRead.end() || l == reporter.perRead.end() || s->second <= 0) return -1.0;
        small = s->second;
        large = l->second;
        return large / small;
    };
    double us = 0, ul = 0, ps = 0, pl = 0;
    double unfiltered = ratio("Unfiltered", us, ul);
    double prefix = ratio("Prefix", ps, pl);
    // The line needs both ratios, so running only one of the two benchmarks prints no summary.
    if (unfiltered > 0 && prefix > 0)
        std::printf("unfiltered read %.2f ms / %.2f ms, ratio %.2f; prefix read %.2f ms / %.2f ms, ratio %.2f "
                    "(5,000 / 10,000 rows; goal: at most 2.2)\n",
                    us, ul, unfiltered, ps, pl, prefix);
    benchmark::Shutdown();
    return 0;
}

// 10,000 service-group changes pushed by one replica and pulled and applied by another (two encrypted
// databases, the relay in memory), the push and the pull timed apart, beside the same durable work done raw:
// one transaction writing 10,000 like group rows with their sync states into a third database of the same
// schema, through statements prepared once. And a pull cancelled 200 ms in while another connection holds the
// write lock, timed from the stop to its return. And a user's person saves beside the pull of those 10,000
// changes, each timed from the call to its return, against the same saves with nothing beside them; each
// save waits for the disk, beside the pull as alone. Interleaved in one run, medians of wall time.
// Goal: push and pull together under 1 s, the pull at least 15,000 changes/s, the cancelled pull back within
// 200 ms of the stop, a save beside the pull at most 5 ms slower than alone at the median and back within
// 50 ms at the 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/common/errors.h"
#include "core/entities/people.h"
#include "core/storage/database/database.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/text/value_text.h"
#include "support/sync_replicas.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;
using namespace tavrel::core::sync;
using namespace tavrel::core::sync::testing;
using tavrel::core::storage::KeyPassphrase;

constexpr int kChanges = 10'000;

struct Pair {
    Pair() {
        relay.PageSize = 500;
        from.repo.Db().RunSaves([&] {
            for (int i = 0; i < kChanges; ++i)
                from.repo.GroupsAndLinks().SaveServiceGroup(Group(i, "Group of the benchmark"));
        });
    }
    MemoryRelay relay;
    Replica from{relay, SyncEntityRegistry::Default(), kStart};
    Replica to{relay, SyncEntityRegistry::Default(), kStart + 1000};
};

std::vector<double> pushTimes, pullTimes;  // milliseconds, per repetition

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void PushAndPull(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto pair = std::make_unique<Pair>();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        pair->from.engine.Push();
        pushTimes.push_back(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        const int applied = pair->to.engine.Pull();
        pullTimes.push_back(MillisecondsSince(start));
        state.PauseTiming();
        if (applied != kChanges || !pair->from.repo.Changes().GetSyncOutbox().empty())
            state.SkipWithError("not every change went across");
        pair.reset();
        state.ResumeTiming();
    }
}

std::vector<double> stopToReturn;  // milliseconds, per repetition

void CancelledPullWhileLocked(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        MemoryRelay relay;
        Replica local{relay, SyncEntityRegistry::Default(), kStart};
        relay.Append(SealedRecord("ServiceGroup", Group(1).Id.ToString(), HlcAt(5000), Guid(), Group(1)));
        const std::vector<std::uint8_t> key = Replica::DatabaseKey();
        KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key.data(), 32)};
        auto other = storage::db::Connection::OpenEncrypted(local.repo.Db().Path(), passphrase.View());
        other.Execute("BEGIN IMMEDIATE");
        state.ResumeTiming();

        auto ms = tavrel::bench::StopToReturn<OperationCanceledError>(
            std::chrono::milliseconds(200), [&](std::stop_token stop) { local.engine.Pull(stop); });

        state.PauseTiming();
        if (ms)
            stopToReturn.push_back(*ms);
        else
            state.SkipWithError("the pull was not cancelled");
        other.Execute("ROLLBACK");
        other.Close();
        state.ResumeTiming();
    }
}

std::vector<double> savesBeside, savesAlone;  // milliseconds, per save

entities::Person BenchPerson(int n) {
    entities::Person p;
    p.Id = Guid::Parse(fmt::format("9e000000-0000-0000-0000-{:012}", n));
    p.DisplayName = fmt::format("Person {}", n);
    p.FullName = p.DisplayName;
    return p;
}

// A user's saves, each timed, until `running` goes false. The pauses between them are drawn (0 to 8 ms), so
// that the saves fall anywhere in the pull's pages rather than in step with them.
void SaveWhile(Replica& replica, const std::atomic<bool>& running, std::vector<double>& times) {
    static int next = 0;
    static std::mt19937 random(42);
    std::uniform_int_distribution<int> pause(0, 8000);
    while (running.load()) {
        const auto start = std::chrono::steady_clock::now();
        replica.repo.People().SavePerson(BenchPerson(++next));
        times.push_back(MillisecondsSince(start));
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
}

// The pull of the pushed changes with a user saving beside it, or the same saves for half a second with
// nothing beside them.
void SaveBesidePull(benchmark::State& state) {
    const bool pulling = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pair = std::make_unique<Pair>();
        pair->from.engine.Push();
        std::atomic<bool> running = true;
        std::vector<double> times;
        state.ResumeTiming();
        std::thread user([&] { SaveWhile(pair->to, running, times); });
        int applied = kChanges;
        if (pulling)
            applied = pair->to.engine.Pull();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        running = false;
        user.join();
        state.PauseTiming();
        if (applied != kChanges) state.SkipWithError("not every change went across");
        std::vector<double>& all = pulling ? savesBeside : savesAlone;
        all.insert(all.end(), times.begin(), times.end());
        pair.reset();
        state.ResumeTiming();
    }
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The raw side: each repetition writes 10,000 new rows and states in one transaction.
struct RawSide {
    RawSide() : repo(dir / "raw.db", Replica::DatabaseKey(), true) {
        repo.Initialize();
        const std::vector<std::uint8_t> key = Replica::DatabaseKey();
        KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key.data(), 32)};
        raw = storage::db::Connection::OpenEncrypted(repo.Db().Path(), passphrase.View());
        raw.ExecuteScript(std::string(storage::Database::kOpenTimeText) +
                          std::string(storage::Database::kOpenTimeOptionText));
        row.emplace(raw.Prepare(
            R"(INSERT INTO "ServiceGroup" ("Id", "Name", "CreatedAt", "UpdatedAt") VALUES (?1, ?2, ?3, ?4))"));
        record.emplace(raw.Prepare(
            R"(INSERT INTO "sync_state" ("EntityType", "EntityId", "HlcTimestamp", "UpdatedBy") )"
            R"(VALUES ('ServiceGroup', ?1, ?2, ?3))"));
    }
    tavrel::test::TempDir dir;
    storage::SqliteRidedorudureRepository repo;
    storage::db::Connection raw;
    std::optional<storage::db::Statement> row, record;
    int batch = 0;
};

void RawTransaction(benchmark::State& state) {
    static RawSide side;
    for (auto _ : state) {
        const int batch = ++side.batch;
        side.raw.Execute("BEGIN IMMEDIATE");
        for (int i = 0; i < kChanges; ++i) {
            const entities::ServiceGroup g = Group(batch * kChanges + i, "Group of the benchmark");
            const std::string id = storage::ToText(g.Id);
            side.row->Bind(1, id);
            side.row->Bind(2, *g.Name);
            side.row->Bind(3, storage::ToText(g.CreatedAt));
            side.row->Bind(4, storage::ToText(g.UpdatedAt));
            side.row->Execute();
            side.row->Reset();
            side.record->Bind(1, id);
            side.record->Bind(2, static_cast<long long>(HlcAt(i)));
            side.record->Bind(3, storage::ToText(Guid()));
            side.record->Execute();
            side.record->Reset();
        }
        side.raw.Execute("COMMIT");
    }
}

BENCHMARK(PushAndPull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(CancelledPullWhileLocked)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(SaveBesidePull)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(RawTransaction)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        if (!stopToReturn.empty())
            std::printf("a pull cancelled while another connection holds the write lock returned %.0f ms after "
                        "the stop (median; goal <= 200 ms)\n",
                        tavrel::bench::Median(stopToReturn));
        if (!savesBeside.empty() && !savesAlone.empty())
            std::printf(
                "a person save beside the pull of %d changes took %.1f ms at the median, %.1f ms at the 99th "
                "percentile (%zu saves); alone %.1f ms, %.1f ms (%zu saves) (goal: median beside the pull "
                "<= 5 ms over alone, 99th percentile beside the pull <= 50 ms)\n",
                kChanges, Percentile(savesBeside, 0.5), Percentile(savesBeside, 0.99), savesBeside.size(),
                Percentile(savesAlone, 0.5), Percentile(savesAlone, 0.99), savesAlone.size());
        const double raw = r.Median("RawTransaction/iterations:1/repeats:5/real_time");
        if (pushTimes.empty() || pullTimes.empty() || raw <= 0) return;
        const double push = tavrel::bench::Median(pushTimes), pull = tavrel::bench::Median(pullTimes);
        std::printf(
            "%d changes (medians of wall): push %.0f ms, pull %.0f ms (%.0f changes/s), in all %.0f ms; raw "
            "transaction of the rows and states %.0f ms; ratio %.1f (goal: in all under 1000 ms, pull >= 15000 "
            "changes/s)\n",
            kChanges, push, pull, kChanges / (pull / 1000), push + pull, raw, (push + pull) / raw);
    });
}

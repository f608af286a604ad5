// 10,000 service-group changes pushed by one replica and pulled and applied by another (two encrypted
// databases, the relay in memory), beside the raw AES-256-GCM sealing and opening of the same payloads.
// Goal: the push and pull of the 10,000 changes take under 5 s (median of wall time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "support/sync_replicas.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;
using namespace tavrel::core::sync;
using namespace tavrel::core::sync::testing;

constexpr int kChanges = 10'000;

struct Pair {
    Pair() {
        relay.PageSize = 500;
        for (int i = 0; i < kChanges; ++i)
            from.repo.GroupsAndLinks().SaveServiceGroup(Group(i, "Group of the benchmark"));
    }
    MemoryRelay relay;
    Replica from{relay, SyncEntityRegistry::Default(), kStart};
    Replica to{relay, SyncEntityRegistry::Default(), kStart + 1000};
};

void PushAndPull(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto pair = std::make_unique<Pair>();
        state.ResumeTiming();
        pair->from.engine.Push();
        const int applied = pair->to.engine.Pull();
        state.PauseTiming();
        if (applied != kChanges || !pair->from.repo.Changes().GetSyncOutbox().empty())
            state.SkipWithError("not every change went across");
        pair.reset();
        state.ResumeTiming();
    }
}

void RawAesGcm(benchmark::State& state) {
    const std::vector<std::uint8_t> payload = changes::SyncJson::Serialize(Group(1, "Group of the benchmark"));
    const std::vector<std::uint8_t> key = SyncKey();
    const std::vector<std::uint8_t> aad =
        SyncEngine::BuildAssociatedData(2, "ServiceGroup", Group(1).Id.ToString(), HlcAt(0), Guid());
    crypto::AesGcmCipher cipher;
    for (auto _ : state) {
        for (int i = 0; i < kChanges; ++i) {
            const crypto::AeadEnvelope sealed = cipher.Encrypt(key, payload, aad);
            benchmark::DoNotOptimize(cipher.Decrypt(key, sealed, aad));
        }
    }
    state.counters["payload_bytes"] = static_cast<double>(payload.size());
}

BENCHMARK(PushAndPull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(RawAesGcm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double sync = r.Median("PushAndPull/iterations:1/repeats:3/real_time");
        const double aead = r.Median("RawAesGcm/iterations:1/repeats:3/real_time");
        if (sync <= 0 || aead <= 0) return;
        std::printf(
            "%d changes pushed and pulled (median wall): %.0f ms, %.0f changes/s; raw AES-256-GCM seal and "
            "open %.1f ms, %.0f changes/s; ratio %.1f (goal: push and pull under 5000 ms)\n",
            kChanges, sync, kChanges / (sync / 1000), aead, kChanges / (aead / 1000), sync / aead);
    });
}

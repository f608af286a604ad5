// The people-list printout of 1,000 people and of 45,000, interleaved in one run beside the read of the same
// people alone: the printout's work beyond the read is the same per person, so its cost per person at 45,000
// is set beside its cost at 1,000, the baseline. Goal: at most 1.15 times (medians of wall time).
#include "core/printing/people_list_printer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/storage/repository.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using core::storage::SqliteRidedorudureRepository;

constexpr int kSmall = 1000;
constexpr int kLarge = 45000;
constexpr double kGoalRatio = 1.15;

// People with names as a list holds them: last names of a few syllables with accents, shared by many.
struct People {
    explicit People(int count) {
        repository =
            std::make_unique<SqliteRidedorudureRepository>(dir / "store.db", test::RepositoryKey(), true);
        repository->Initialize();
        const char* const syllables[] = {"Ber", "gé", "Mül", "ler", "Sch", "mid", "Kó",  "vács", "an", "ö",
                                         "Nie", "ls", "Ørs", "ted", "Żu",  "kow", "ska", "Lé",   "ón", "ma"};
        const char* const first[] = {"Anna",  "Ben", "Émile", "Jörg", "Karl",
                                     "Łucja", "Mia", "Noé",   "Olga", "Sven"};
        std::mt19937 random(7);
        std::vector<core::storage::PersonSave> saves(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::string last;
            for (int n = 2 + static_cast<int>(random() % 3); n > 0; --n) last += syllables[random() % 20];
            core::entities::Person& p = saves[static_cast<std::size_t>(i)].Person;
            p.Id = Guid::NewGuid();
            p.DisplayName = fmt::format("{}, {}", last, first[random() % 10]);
            p.FullName = p.DisplayName;
            p.PhoneNumber = fmt::format("030 {}", i);
        }
        repository->People().SavePeople(saves);
    }
    static People& Of(int count) {
        static std::map<int, std::unique_ptr<People>> made;
        auto& p = made[count];
        if (!p) p = std::make_unique<People>(count);
        return *p;
    }

    test::TempDir dir;
    std::unique_ptr<SqliteRidedorudureRepository> repository;
};

void PeopleList(benchmark::State& state) {
    People& p = People::Of(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::printing::PeopleListPrinter::BuildHtml(*p.repository, false, true));
}

// The read of the same people and groups, which the printout begins with.
void ReadOnly(benchmark::State& state) {
    People& p = People::Of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.repository->People().GetAllPeople());
        benchmark::DoNotOptimize(p.repository->GroupsAndLinks().GetAllServiceGroups());
    }
}

BENCHMARK(PeopleList)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(ReadOnly)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    People::Of(kSmall);
    People::Of(kLarge);
    return bench::RunInterleaved(argc, argv, [](const bench::MedianReporter& r) {
        auto median = [&](const char* name, int people) {
            return r.Median(fmt::format("{}/{}/repeats:11/real_time", name, people));
        };
        const double small = median("PeopleList", kSmall), large = median("PeopleList", kLarge);
        const double readSmall = median("ReadOnly", kSmall), readLarge = median("ReadOnly", kLarge);
        if (small <= 0 || large <= 0 || readSmall <= 0 || readLarge <= 0) return;
        // The printout's own work per person, beyond the read.
        const double perSmall = (small - readSmall) * 1000 / kSmall,
                     perLarge = (large - readLarge) * 1000 / kLarge;
        std::printf(
            "people list %.1f ms at %d people, %.1f ms at %d; the read alone %.1f ms and %.1f ms; the "
            "printout "
            "beyond it %.2f us per person at %d, %.2f us at %d; ratio %.2f (goal: ratio <= %.2f)\n",
            small, kSmall, large, kLarge, readSmall, readLarge, perSmall, kSmall, perLarge, kLarge,
            perLarge / perSmall, kGoalRatio);
    });
}

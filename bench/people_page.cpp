// Showing the people page after an import of 100, 300, 1,000 and 3,000 people, from the page's first
// appearing to the first paint of its list (the database already open), beside the people load alone that the
// page runs first, on the same database. The difference of the medians is what the page adds from a finished
// load to its first paint. Prints that for 3,000 people last, with the goal: under 1 s.
#include "app/people/people_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/dialogs/dialogs.h"
#include "app/widgets/elided_label.h"
#include "bench_support.h"
#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/people/people_edits.h"
#include "core/storage/repository_provider.h"
#include "paint_watch.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;

using bench::PaintWatch;

// A database holding the people of one import: ten groups, an address each.
struct Fixture {
    test::TempDir dir;
    test::FakeKeyStore keys;
    core::storage::FieldServiceRepositoryProvider provider;

    explicit Fixture(int count) : provider(keys, dir / "tavrel.db") {
        std::string csv = "Name,Address,Group\n";
        for (int i = 0; i < count; ++i)
            csv += "Person " + std::to_string(10000 + i) + ",Street " + std::to_string(i % 97 + 1) + " No " +
                   std::to_string(i) + ",Group " + std::to_string(i % 10 + 1) + "\n";
        core::interchange::PeopleImport::Apply(*provider.GetRepository(), csv, *SystemClock::Shared());
    }
};

std::map<int, std::unique_ptr<Fixture>> gFixtures;  // end before the application

Fixture& FixtureOf(int count) {
    auto& f = gFixtures[count];
    if (!f) f = std::make_unique<Fixture>(count);
    return *f;
}

void BM_PeopleLoad(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto load = core::people::LoadPeople(*f.provider.GetRepository());
        benchmark::DoNotOptimize(load);
    }
}

void BM_PeoplePageShowToPaint(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        app::people::PeoplePage page(f.provider, app::dialogs::Dialogs::Instance());
        page.resize(1100, 640);
        PaintWatch watch;
        QElapsedTimer timer;
        timer.start();
        page.show();
        if (!QTest::qWaitFor([&] { return page.IsIdle() && !page.Rows().empty(); }, 600000))
            state.SkipWithError("no load");
        // The first row's name: the list's own background is covered by its rows.
        QWidget* first = page.Views().front().Name;
        first->installEventFilter(&watch);
        first->update();
        if (!QTest::qWaitFor([&] { return watch.painted; }, 600000)) state.SkipWithError("no paint");
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

constexpr int kCounts[] = {100, 300, 1000, 3000};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int n : kCounts) FixtureOf(n);  // made before timing starts
    for (int n : kCounts) {
        benchmark::RegisterBenchmark("BM_PeopleLoad", BM_PeopleLoad)
            ->Arg(n)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("BM_PeoplePageShowToPaint", BM_PeoplePageShowToPaint)
            ->Arg(n)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    const int rc = tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        double last = 0;
        for (int n : kCounts) {
            const double page = r.Median("BM_PeoplePageShowToPaint/" + std::to_string(n) +
                                         "/iterations:1/repeats:5/manual_time");
            const double load =
                r.Median("BM_PeopleLoad/" + std::to_string(n) + "/iterations:1/repeats:5/real_time");
            last = page - load;
            std::printf(
                "people page, %d people: shown to painted %.1f ms, the load alone %.1f ms, load to painted "
                "%.1f ms (medians)\n",
                n, page, load, last);
        }
        std::printf(
            "people page, 3000 people, load to painted: %.1f ms (median of 5); ratio to goal %.2f; goal: "
            "under 1000 ms\n",
            last, last / 1000.0);
    });
    gFixtures.clear();
    return rc;
}

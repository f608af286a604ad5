// Showing the people page after an import of 100, 300, 1,000, 3,000 and 20,000 people, from the page's first
// appearing to the first paint of its list (the database already open), beside a plain QTableView over a
// QStandardItemModel that does the same durable work: the same people load, then the same rows and columns
// (name, address, group, four ticks, the remove glyph) built and painted at the same size. Then a search over
// 3,000 people and its clearing, each from the typed text to the list painted again, and the page's end with
// 20,000 people listed, and the name column's measure at 20,000 beside measuring every name. Prints the
// ratios at 100, 3,000, 20,000 and 45,000 (names all of one width) last, with the goals: at most 3x, the cost
// growing no faster than the rows, the names at 45,000 measured within 10 ms, a search within 50 ms and the end
// within 1 s.
#include "app/people/people_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/dialogs/dialogs.h"
#include "app/people/people_delegates.h"
#include "app/people/people_layout.h"
#include "app/people/people_list.h"
#include "bench_support.h"
#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/people/people_edits.h"
#include "core/people/people_texts.h"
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

// The same load, then a plain table of the same rows and columns, shown and painted.
void BM_PlainTable(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto load = core::people::LoadPeople(*f.provider.GetRepository());
        QStandardItemModel model(static_cast<int>(load.Rows.size()), 8);
        for (int r = 0; r < static_cast<int>(load.Rows.size()); ++r) {
            const auto& row = load.Rows[static_cast<std::size_t>(r)];
            model.setItem(r, 0, new QStandardItem(QString::fromStdString(row.NameLabel())));
            model.setItem(r, 1, new QStandardItem(QString::fromStdString(row.Address)));
            model.setItem(r, 2,
                          new QStandardItem(QString::fromStdString(
                              load.Groups.Names()[static_cast<std::size_t>(row.GroupIndex)])));
            const bool ticks[] = {row.CanHost, row.IsTechnician, row.IsConductor, row.IsPublicWitnessing};
            for (int t = 0; t < 4; ++t) {
                auto* item = new QStandardItem();
                item->setCheckable(true);
                item->setCheckState(ticks[t] ? Qt::Checked : Qt::Unchecked);
                model.setItem(r, 3 + t, item);
            }
            model.setItem(r, 7, new QStandardItem(QStringLiteral("\u2715")));
        }
        QTableView view;
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(app::people::kRowHeight);
        view.setModel(&model);
        const int widths[] = {300, 250, 158, 98, 98, 98, 98, 58};
        for (int c = 0; c < 8; ++c) view.setColumnWidth(c, widths[c]);
        view.resize(1100, 640);
        PaintWatch watch;
        view.viewport()->installEventFilter(&watch);
        view.show();
        if (!bench::WaitFor([&] { return watch.painted; })) state.SkipWithError("no paint");
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// Waits for the list's next paint after `change`, which happens after the timer starts.
template <class Change>
double ToPainted(app::people::PeoplePage& page, Change change, benchmark::State& state) {
    PaintWatch watch;
    page.List()->viewport()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    change();
    if (!bench::WaitFor([&] { return watch.painted; })) state.SkipWithError("no paint");
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    page.List()->viewport()->removeEventFilter(&watch);
    return seconds;
}

bool WaitLoaded(app::people::PeoplePage& page) {
    return bench::WaitFor([&] { return page.IsIdle() && !page.Rows().empty(); });
}

void BM_PeoplePageShowToPaint(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        app::people::PeoplePage page(f.provider, app::dialogs::Dialogs::Instance());
        page.resize(1100, 640);
        PaintWatch watch;
        page.List()->viewport()->installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        page.show();
        if (!WaitLoaded(page)) state.SkipWithError("no load");
        // A paint of the rows: the one that the load's rows asked for, or the next.
        watch.painted = false;
        page.List()->viewport()->update();
        if (!bench::WaitFor([&] { return watch.painted; })) state.SkipWithError("no paint");
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// Typing a search that shows 10 of the people, and clearing it, each to the list painted again.
void BM_PeopleSearch(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    const bool clearing = state.range(1) != 0;
    app::people::PeoplePage page(f.provider, app::dialogs::Dialogs::Instance());
    page.resize(1100, 640);
    page.show();
    if (!WaitLoaded(page)) state.SkipWithError("no load");
    for (auto _ : state) {
        if (clearing) {
            page.SearchEntry()->setText(QStringLiteral("Person 1100"));
            QCoreApplication::processEvents();
        }
        const QString text = clearing ? QString() : QStringLiteral("Person 1100");
        state.SetIterationTime(ToPainted(
            page, [&] { page.SearchEntry()->setText(text); }, state));
        if (!clearing) page.SearchEntry()->clear();
        QCoreApplication::processEvents();
    }
}

// The page's end (as the window closes at quit) with every person listed.
void BM_PeoplePageEnd(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto page = std::make_unique<app::people::PeoplePage>(f.provider, app::dialogs::Dialogs::Instance());
        page->resize(1100, 640);
        page->show();
        if (!WaitLoaded(*page)) state.SkipWithError("no load");
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        page->close();
        page.reset();
        QCoreApplication::processEvents();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// The name column's measure over 20,000 listed people (as each new list takes it), beside measuring every
// name's width in the same font, which the measure replaced.
void BM_NameMeasure(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    const bool everyName = state.range(1) != 0;
    app::people::PeoplePage page(f.provider, app::dialogs::Dialogs::Instance());
    page.resize(1100, 640);
    page.show();
    if (!WaitLoaded(page)) state.SkipWithError("no load");
    const QFontMetrics metrics(app::people::PeopleDelegate::NameFont(page.List()->font()));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (everyName) {
            int widest = 0;
            for (const auto& row : page.Rows())
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(row.NameLabel())));
            benchmark::DoNotOptimize(widest);
        } else {
            page.List()->MeasureNames();
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

constexpr int kCounts[] = {100, 300, 1000, 3000, 20000};
// The most a database holds after two imports; its names, numbered, are all of one width.
constexpr int kLargeCount = 45000;
constexpr int kSearchCount = 3000;
constexpr int kEndCount = 20000;

void Register(const char* name, void (*fn)(benchmark::State&), std::vector<std::int64_t> args) {
    bench::RegisterTimedByHand(name, fn, args, 5);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int n : kCounts) FixtureOf(n);  // made before timing starts
    FixtureOf(kEndCount);
    FixtureOf(kLargeCount);
    for (int n : kCounts) {
        benchmark::RegisterBenchmark("BM_PeopleLoad", BM_PeopleLoad)
            ->Arg(n)
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        Register("BM_PlainTable", BM_PlainTable, {n});
        Register("BM_PeoplePageShowToPaint", BM_PeoplePageShowToPaint, {n});
    }
    Register("BM_PeopleSearch", BM_PeopleSearch, {kSearchCount, 0});
    Register("BM_PeopleSearch", BM_PeopleSearch, {kSearchCount, 1});
    Register("BM_PeoplePageEnd", BM_PeoplePageEnd, {kEndCount});
    Register("BM_NameMeasure", BM_NameMeasure, {kEndCount, 0});
    Register("BM_NameMeasure", BM_NameMeasure, {kEndCount, 1});
    Register("BM_PlainTable", BM_PlainTable, {kLargeCount});
    Register("BM_PeoplePageShowToPaint", BM_PeoplePageShowToPaint, {kLargeCount});
    Register("BM_NameMeasure", BM_NameMeasure, {kLargeCount, 0});
    const int rc = tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const std::string suffix = "/iterations:1/repeats:5/manual_time";
        std::map<int, double> ratio;
        std::map<int, double> pageAt;
        for (int n : kCounts) {
            const double page = r.Median("BM_PeoplePageShowToPaint/" + std::to_string(n) + suffix);
            const double plain = r.Median("BM_PlainTable/" + std::to_string(n) + suffix);
            const double load =
                r.Median("BM_PeopleLoad/" + std::to_string(n) + "/iterations:1/repeats:5/real_time");
            ratio[n] = page / plain;
            pageAt[n] = page;
            std::printf(
                "people page, %d people: shown to painted %.1f ms, plain table %.1f ms (ratio %.2f), the "
                "load "
                "alone %.1f ms (medians)\n",
                n, page, plain, ratio[n], load);
        }
        const std::string searchName = "BM_PeopleSearch/" + std::to_string(kSearchCount);
        const double search = r.Median(searchName + "/0" + suffix);
        const double clear = r.Median(searchName + "/1" + suffix);
        const double end = r.Median("BM_PeoplePageEnd/" + std::to_string(kEndCount) + suffix);
        const double growth = pageAt[3000] / pageAt[100];
        std::printf(
            "people page, %d people: search to painted %.1f ms, cleared to painted %.1f ms (medians)\n",
            kSearchCount, search, clear);
        std::printf("people page, %d people listed: its end %.1f ms (median)\n", kEndCount, end);
        const std::string measureName = "BM_NameMeasure/" + std::to_string(kEndCount);
        std::printf(
            "people page, %d people listed: the name column measured in %.1f ms, every name's width %.1f ms "
            "(medians)\n",
            kEndCount, r.Median(measureName + "/0" + suffix), r.Median(measureName + "/1" + suffix));
        const std::string large = std::to_string(kLargeCount) + suffix;
        const double largePage = r.Median("BM_PeoplePageShowToPaint/" + large);
        const double largePlain = r.Median("BM_PlainTable/" + large);
        const double largeMeasure = r.Median("BM_NameMeasure/" + std::to_string(kLargeCount) + "/0" + suffix);
        ratio[kLargeCount] = largePlain > 0 ? largePage / largePlain : 0;
        std::printf(
            "people page, %d people of one name width: shown to painted %.1f ms, plain table %.1f ms (ratio "
            "%.2f), the name column measured in %.1f ms (medians)\n",
            kLargeCount, largePage, largePlain, ratio[kLargeCount], largeMeasure);
        std::printf(
            "people page against the plain table: ratio %.2f at 100, %.2f at 3000 and %.2f at 20000 people, "
            "cost "
            "x%.1f for 30x the rows; %.2f at 45000 of one width, its names measured in %.1f ms; search %.1f "
            "ms, clear %.1f ms, end with 20000 %.1f ms; ratio to goal %.2f; "
            "goal: at most 3x at 100, 3000, 20000 and 45000, growth at most 30x, the names at 45000 within "
            "10 ms, search and clear within 50 ms, end within 1000 ms\n",
            ratio[100], ratio[3000], ratio[20000], growth, ratio[kLargeCount], largeMeasure, search, clear,
            end,
            std::max({ratio[100] / 3, ratio[3000] / 3, ratio[20000] / 3, ratio[kLargeCount] / 3, growth / 30,
                      largeMeasure / 10, search / 50, clear / 50, end / 1000}));
    });
    gFixtures.clear();
    return rc;
}

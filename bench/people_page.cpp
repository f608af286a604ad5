// Showing the people page after an import of 100, 300, 1,000, 3,000 and 20,000 people, from the page's first
// appearing to the first paint of its list (the database already open), beside a plain QTableView over a
// QStandardItemModel that does the same durable work: the same people load, then the same rows and columns
// (name, address, group, four ticks, the remove glyph) built and painted at the same size. Then a search over
// 3,000 people and its clearing, each from the typed key to the list painted again, and the page's end with
// 20,000 people listed, and the name column's measure at 20,000 beside measuring every name. At 45,000 and
// 55,000 people of varied accented names, the page beside the plain table given the rows in memory, and a key
// of an accented and of a common search. Prints the ratios last, with the goals: at most 3x (2x the table
// given the rows in memory with varied names), the cost growing no faster than the rows, the names at 45,000
// measured within 10 ms, a key of a search within 50 ms and the end within 1 s.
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
#include "people_fixture.h"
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

// Names of many widths and letters, most with an accent, as a ridedorudure's list holds them.
std::string VariedName(int i) {
    static const char* const kFirst[] = {"Zo\u00EB", "Jos\u00E9", "Ana\u00EFs", "J\u00FCrgen", "\u00C5sa",
                                         "Bj\u00F6rn", "Fran\u00E7oise", "Ingrid", "\u0141ucja", "Tom\u00E1\u0161",
                                         "S\u00F8ren", "Chlo\u00E9", "Ren\u00E9e", "Mar\u00EDa Jos\u00E9", "Ali"};
    static const char* const kLast[] = {"Kov\u00E1cs", "M\u00FCller", "\u00D8rsted", "Nu\u00F1ez",
                                        "Dvo\u0159\u00E1k", "\u00C7elik", "Johansson", "\u0141ukasiewicz",
                                        "\u00C6r\u00F8", "Gonz\u00E1lez-Iba\u00F1ez", "Lef\u00E8vre", "Stra\u00DFer",
                                        "Andersson", "Wi\u015Bniewska", "N\u00E9meth", "O'Brien"};
    return std::string(kLast[i % 16]) + " " + kFirst[(i / 16) % 15] + " " + std::to_string(i / 240 + 1);
}

enum class Names { OneWidth, Varied };

// A database holding the people of one import: ten groups, an address each; names numbered all of one width,
// or varied and accented.
struct Fixture {
    test::TempDir dir;
    test::FakeKeyStore keys;
    core::storage::FieldServiceRepositoryProvider provider;

    Fixture(int count, Names names) : provider(keys, dir / "tavrel.db") {
        // Imports of at most 40,000 people each, as a file holds at most 50,000 lines.
        bench::ImportPeople(*provider.GetRepository(), count, [names](int i) {
            return names == Names::Varied ? VariedName(i) : "Person " + std::to_string(10000 + i);
        });
    }
};

std::map<std::pair<int, Names>, std::unique_ptr<Fixture>> gFixtures;  // end before the application

Fixture& FixtureOf(int count, Names names) {
    auto& f = gFixtures[{count, names}];
    if (!f) f = std::make_unique<Fixture>(count, names);
    return *f;
}

// Every benchmark takes the count and the names as its first two arguments.
Fixture& FixtureOf(const benchmark::State& state) {
    return FixtureOf(static_cast<int>(state.range(0)), state.range(1) != 0 ? Names::Varied : Names::OneWidth);
}

void BM_PeopleLoad(benchmark::State& state) {
    Fixture& f = FixtureOf(state);
    for (auto _ : state) {
        auto load = core::people::LoadPeople(*f.provider.GetRepository());
        benchmark::DoNotOptimize(load);
    }
}

void ShowPlainTable(const core::people::PeopleLoad& load, benchmark::State& state);

// The same load, then a plain table of the same rows and columns, shown and painted.
void BM_PlainTable(benchmark::State& state) {
    Fixture& f = FixtureOf(state);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto load = core::people::LoadPeople(*f.provider.GetRepository());
        ShowPlainTable(load, state);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// The plain table given the rows already in memory: what any list of them costs at the least.
void BM_PlainTableInMemory(benchmark::State& state) {
    Fixture& f = FixtureOf(state);
    const auto load = core::people::LoadPeople(*f.provider.GetRepository());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ShowPlainTable(load, state);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

void ShowPlainTable(const core::people::PeopleLoad& load, benchmark::State& state) {
    {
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
    Fixture& f = FixtureOf(state);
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

// What the search benchmark types: a text that shows 10 of the numbered people, an accented surname, and a
// part that many names hold.
const QString kQueries[] = {QStringLiteral("Person 1100"), QStringLiteral("Kov\u00E1cs"), QStringLiteral("son")};

// Typing a search (the third argument picks it from kQueries) key by key, each key to the list painted again
// (the median key), or clearing it (the fourth argument) to the list painted again.
void BM_PeopleSearch(benchmark::State& state) {
    Fixture& f = FixtureOf(state);
    const QString query = kQueries[state.range(2)];
    const bool clearing = state.range(3) != 0;
    app::people::PeoplePage page(f.provider, app::dialogs::Dialogs::Instance());
    page.resize(1100, 640);
    page.show();
    if (!WaitLoaded(page)) state.SkipWithError("no load");
    for (auto _ : state) {
        if (clearing) {
            page.SearchEntry()->setText(query);
            QCoreApplication::processEvents();
            state.SetIterationTime(ToPainted(page, [&] { page.SearchEntry()->clear(); }, state));
            continue;
        }
        std::vector<double> keys;
        for (qsizetype n = 1; n <= query.size(); ++n)
            keys.push_back(ToPainted(page, [&] { page.SearchEntry()->setText(query.left(n)); }, state));
        state.SetIterationTime(bench::Median(keys));
        page.SearchEntry()->clear();
        QCoreApplication::processEvents();
    }
}

// The page's end (as the window closes at quit) with every person listed.
void BM_PeoplePageEnd(benchmark::State& state) {
    Fixture& f = FixtureOf(state);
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
    Fixture& f = FixtureOf(state);
    const bool everyName = state.range(2) != 0;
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
// The most a database holds after two imports: numbered names all of one width, and varied accented ones.
constexpr int kLargeCount = 45000;
constexpr int kLargestCount = 55000;
constexpr int kSearchCount = 3000;
constexpr int kEndCount = 20000;
constexpr std::int64_t kOneWidth = 0, kVaried = 1;

void Register(const char* name, void (*fn)(benchmark::State&), std::vector<std::int64_t> args) {
    bench::RegisterTimedByHand(name, fn, args, 5);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int n : kCounts) FixtureOf(n, Names::OneWidth);  // made before timing starts
    FixtureOf(kEndCount, Names::OneWidth);
    FixtureOf(kLargeCount, Names::OneWidth);
    FixtureOf(kLargeCount, Names::Varied);
    FixtureOf(kLargestCount, Names::Varied);
    for (int n : kCounts) {
        benchmark::RegisterBenchmark("BM_PeopleLoad", BM_PeopleLoad)
            ->Args({n, kOneWidth})
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        Register("BM_PlainTable", BM_PlainTable, {n, kOneWidth});
        Register("BM_PeoplePageShowToPaint", BM_PeoplePageShowToPaint, {n, kOneWidth});
    }
    Register("BM_PeopleSearch", BM_PeopleSearch, {kSearchCount, kOneWidth, 0, 0});
    Register("BM_PeopleSearch", BM_PeopleSearch, {kSearchCount, kOneWidth, 0, 1});
    Register("BM_PeoplePageEnd", BM_PeoplePageEnd, {kEndCount, kOneWidth});
    Register("BM_NameMeasure", BM_NameMeasure, {kEndCount, kOneWidth, 0});
    Register("BM_NameMeasure", BM_NameMeasure, {kEndCount, kOneWidth, 1});
    Register("BM_PlainTable", BM_PlainTable, {kLargeCount, kOneWidth});
    Register("BM_PeoplePageShowToPaint", BM_PeoplePageShowToPaint, {kLargeCount, kOneWidth});
    Register("BM_NameMeasure", BM_NameMeasure, {kLargeCount, kOneWidth, 0});
    for (int n : {kLargeCount, kLargestCount}) {
        Register("BM_PlainTable", BM_PlainTable, {n, kVaried});
        Register("BM_PlainTableInMemory", BM_PlainTableInMemory, {n, kVaried});
        Register("BM_PeoplePageShowToPaint", BM_PeoplePageShowToPaint, {n, kVaried});
        Register("BM_PeopleSearch", BM_PeopleSearch, {n, kVaried, 1, 0});
        Register("BM_PeopleSearch", BM_PeopleSearch, {n, kVaried, 2, 0});
    }
    const int rc = tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const std::string suffix = "/iterations:1/repeats:5/manual_time";
        auto median = [&](const char* name, std::initializer_list<std::int64_t> args) {
            std::string run = name;
            for (std::int64_t a : args) run += "/" + std::to_string(a);
            return r.Median(run + suffix);
        };
        std::map<int, double> ratio;
        std::map<int, double> pageAt;
        for (int n : kCounts) {
            const double page = median("BM_PeoplePageShowToPaint", {n, kOneWidth});
            const double plain = median("BM_PlainTable", {n, kOneWidth});
            const double load = r.Median("BM_PeopleLoad/" + std::to_string(n) + "/" + std::to_string(kOneWidth) +
                                         "/iterations:1/repeats:5/real_time");
            ratio[n] = page / plain;
            pageAt[n] = page;
            std::printf(
                "people page, %d people: shown to painted %.1f ms, plain table %.1f ms (ratio %.2f), the load "
                "alone %.1f ms (medians)\n",
                n, page, plain, ratio[n], load);
        }
        const double search = median("BM_PeopleSearch", {kSearchCount, kOneWidth, 0, 0});
        const double clear = median("BM_PeopleSearch", {kSearchCount, kOneWidth, 0, 1});
        const double end = median("BM_PeoplePageEnd", {kEndCount, kOneWidth});
        const double growth = pageAt[3000] / pageAt[100];
        std::printf("people page, %d people: a key of the search to painted %.1f ms, cleared to painted %.1f ms "
                    "(medians)\n",
                    kSearchCount, search, clear);
        std::printf("people page, %d people listed: its end %.1f ms (median)\n", kEndCount, end);
        std::printf(
            "people page, %d people listed: the name column measured in %.1f ms, every name's width %.1f ms "
            "(medians)\n",
            kEndCount, median("BM_NameMeasure", {kEndCount, kOneWidth, 0}),
            median("BM_NameMeasure", {kEndCount, kOneWidth, 1}));
        const double largePage = median("BM_PeoplePageShowToPaint", {kLargeCount, kOneWidth});
        const double largePlain = median("BM_PlainTable", {kLargeCount, kOneWidth});
        const double largeMeasure = median("BM_NameMeasure", {kLargeCount, kOneWidth, 0});
        ratio[kLargeCount] = largePlain > 0 ? largePage / largePlain : 0;
        std::printf(
            "people page, %d people of one name width: shown to painted %.1f ms, plain table %.1f ms (ratio "
            "%.2f), the name column measured in %.1f ms (medians)\n",
            kLargeCount, largePage, largePlain, ratio[kLargeCount], largeMeasure);
        double variedRatio = 0, variedKey = 0;
        for (int n : {kLargeCount, kLargestCount}) {
            const double page = median("BM_PeoplePageShowToPaint", {n, kVaried});
            const double plain = median("BM_PlainTable", {n, kVaried});
            const double memory = median("BM_PlainTableInMemory", {n, kVaried});
            const double accented = median("BM_PeopleSearch", {n, kVaried, 1, 0});
            const double common = median("BM_PeopleSearch", {n, kVaried, 2, 0});
            variedRatio = std::max(variedRatio, memory > 0 ? page / memory : 0);
            variedKey = std::max({variedKey, accented, common});
            std::printf(
                "people page, %d people of varied accented names: shown to painted %.1f ms, plain table %.1f ms "
                "(ratio %.2f), given the rows in memory %.1f ms (ratio %.2f); a key of \"Kov\u00E1cs\" %.1f ms, "
                "of \"son\" %.1f ms (medians)\n",
                n, page, plain, plain > 0 ? page / plain : 0, memory, memory > 0 ? page / memory : 0, accented,
                common);
        }
        std::printf(
            "people page against the plain table: ratio %.2f at 100, %.2f at 3000 and %.2f at 20000 people, cost "
            "x%.1f for 30x the rows; %.2f at 45000 of one width, its names measured in %.1f ms; with varied "
            "accented names at 45000 and 55000 at most %.2f the table given the rows in memory, a key at most "
            "%.1f ms; search %.1f ms, clear %.1f ms, end with 20000 %.1f ms; ratio to goal %.2f; goal: at most 3x "
            "at 100, 3000, 20000 and 45000, growth at most 30x, the names at 45000 within 10 ms, at most 2x the "
            "table given the rows in memory with varied names, a key and a clear within 50 ms, end within "
            "1000 ms\n",
            ratio[100], ratio[3000], ratio[20000], growth, ratio[kLargeCount], largeMeasure, variedRatio,
            variedKey, search, clear, end,
            std::max({ratio[100] / 3, ratio[3000] / 3, ratio[20000] / 3, ratio[kLargeCount] / 3, growth / 30,
                      largeMeasure / 10, variedRatio / 2, variedKey / 50, search / 50, clear / 50, end / 1000}));
    });
    gFixtures.clear();
    return rc;
}

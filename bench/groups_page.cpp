// Switching the groups page from one group to another with 1,250, 6,500 and 11,250 members a group (5,000,
// 26,000 and 45,000 people in four groups; the last with names all of one width), from the group chosen to the
// member list painted, beside a plain QListView over a QStringListModel that does the same work: the same
// group's members found in the same load, their names set and painted at the member list's size. Prints the
// ratios last, with the goal: at most 3x at each.
#include "app/groups/groups_page.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/dialogs/dialogs.h"
#include "app/groups/member_list_view.h"
#include "bench_support.h"
#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/people/groups.h"
#include "core/storage/repository_provider.h"
#include "paint_watch.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;

using bench::PaintWatch;

constexpr int kGroups = 4;

// The most people a database holds after two imports, given numbered names all of one width.
constexpr int kOneWidth = 45000;

// A database holding the people of one import in four groups, with names of several lengths (of one width at
// kOneWidth).
struct Fixture {
    test::TempDir dir;
    test::FakeKeyStore keys;
    core::storage::FieldServiceRepositoryProvider provider;

    explicit Fixture(int people) : provider(keys, dir / "tavrel.db") {
        static const char* first[] = {"Anna",   "Benedikt", "Cleo", "Dora",     "Emanuel", "Fatima",
                                      "Gustav", "Henrike",  "Ilse", "Jonathan", "Kai",     "Leonore"};
        static const char* last[] = {"Berg",
                                     "Okafor",
                                     "Diaz",
                                     "Lind",
                                     "Schwarzenberger",
                                     "Nguyen",
                                     "Abernathy-Castellanos",
                                     "Weber",
                                     "Kowalczyk",
                                     "Ó Súilleabháin"};
        std::string csv = "Name,Address,Group\n";
        for (int i = 0; i < people; ++i)
            csv += (people == kOneWidth ? "Person " + std::to_string(10000 + i)
                                        : std::string(first[i % 12]) + " " + last[(i / 12) % 10] + " " +
                                              std::to_string(i)) +
                   ",Street " + std::to_string(i % 97 + 1) + ",Group " + std::to_string(i % kGroups + 1) +
                   "\n";
        core::interchange::PeopleImport::Apply(*provider.GetRepository(), csv, *SystemClock::Shared());
    }
};

std::map<int, std::unique_ptr<Fixture>> gFixtures;  // end before the application

Fixture& FixtureOf(int people) {
    auto& f = gFixtures[people];
    if (!f) f = std::make_unique<Fixture>(people);
    return *f;
}

// From the change to the next paint of the view.
template <class Change>
double ToPainted(QAbstractItemView& view, Change change, benchmark::State& state) {
    QCoreApplication::processEvents();
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    change();
    if (!bench::WaitFor([&] { return watch.painted; })) state.SkipWithError("no paint");
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    view.viewport()->removeEventFilter(&watch);
    return seconds;
}

// Each iteration opens the next group on the page, as a click on it does.
void BM_GroupSwitch(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    app::groups::GroupsPage page(f.provider, app::dialogs::Dialogs::Instance());
    page.resize(1100, 640);
    page.show();
    if (!bench::WaitFor([&] { return page.IsIdle() && page.GroupList()->count() == kGroups; }))
        state.SkipWithError("no load");
    page.GroupList()->setCurrentRow(0);
    QCoreApplication::processEvents();
    int next = 1;
    for (auto _ : state) {
        state.SetIterationTime(ToPainted(
            *page.MemberList(), [&] { page.GroupList()->setCurrentRow(next); }, state));
        next = (next + 1) % kGroups;
    }
    if (page.Members().size() != static_cast<std::size_t>(state.range(0) / kGroups))
        state.SkipWithError("not every member shown");
}

// The same members found in the same load, their names in a plain list of the member list's size.
void BM_PlainListView(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    const core::people::GroupsLoad load = core::people::LoadGroups(*f.provider.GetRepository());
    QStringListModel model;
    QListView view;
    view.setModel(&model);
    view.resize(732, 480);
    view.show();
    QCoreApplication::processEvents();
    int next = 1;
    for (auto _ : state) {
        state.SetIterationTime(ToPainted(
            view,
            [&] {
                const auto members = core::people::MembersOf(load.Rows[static_cast<std::size_t>(next)].Id,
                                                             load.People, load.Eligibility);
                QStringList names;
                names.reserve(static_cast<qsizetype>(members.size()));
                for (const auto& m : members) names.push_back(QString::fromStdString(m.Name));
                model.setStringList(names);
            },
            state));
        next = (next + 1) % kGroups;
    }
}

constexpr int kPeople[] = {5000, 26000, kOneWidth};

void Register(const char* name, void (*fn)(benchmark::State&), int people) {
    bench::RegisterTimedByHand(name, fn, {people}, 7);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int n : kPeople) {
        FixtureOf(n);  // made before timing starts
        Register("BM_GroupSwitch", BM_GroupSwitch, n);
        Register("BM_PlainListView", BM_PlainListView, n);
    }
    const int rc = tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const std::string suffix = "/iterations:1/repeats:7/manual_time";
        std::map<int, double> ratio;
        for (int n : kPeople) {
            const double page = r.Median("BM_GroupSwitch/" + std::to_string(n) + suffix);
            const double plain = r.Median("BM_PlainListView/" + std::to_string(n) + suffix);
            ratio[n] = plain > 0 ? page / plain : 0;
            std::printf(
                "groups page, %d members a group: a switch to painted %.1f ms, plain list view %.1f ms "
                "(ratio %.2f; medians)\n",
                n / kGroups, page, plain, ratio[n]);
        }
        std::printf(
            "groups page switch against a plain list view: ratio %.2f at %d, %.2f at %d and %.2f at %d "
            "members a group (names of one width); ratio to goal %.2f; goal: at most 3x at each\n",
            ratio[kPeople[0]], kPeople[0] / kGroups, ratio[kPeople[1]], kPeople[1] / kGroups,
            ratio[kPeople[2]], kPeople[2] / kGroups,
            std::max({ratio[kPeople[0]], ratio[kPeople[1]], ratio[kPeople[2]]}) / 3);
    });
    gFixtures.clear();
    return rc;
}

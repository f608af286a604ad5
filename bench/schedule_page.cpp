// Showing the schedule page for 300 people and a month of filled rows, from the page's first appearing to the
// first paint after its load (the database already open). Prints the median time and the goal: under 200 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/schedule/schedule_page.h"
#include "app/services/app_services.h"
#include "paint_watch.h"
#include "support/fake_key_store.h"
#include "core/scheduling/field_service_eligibility.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;

using bench::PaintWatch;

// Fills one database through the app services and times how long a new schedule page takes from
// being shown to the first list paint after its load. The fixture is built by the first benchmark
// call and shared by the iterations, while each iteration makes a page of its own. The times
// collect in gSamples, from which main takes the median once the benchmarks have ended. The order
// in main matters: the fixture must go while the QApplication still lives.
struct Fixture {
    // Declared before the services, so it is destroyed after them and the folder outlasts whatever
    // holds the database in it.
    test::TempDir dir;
    std::unique_ptr<app::AppServices> services;

    Fixture() {
        app::AppServicesOptions o;
        o.DatabasePath = dir / "tavrel.db";
        o.KeyStore = std::make_unique<test::FakeKeyStore>();
        services = std::make_unique<app::AppServices>(std::move(o));
        auto repo = services->Provider().GetRepository();
        std::vector<Guid> groups;
        for (int g = 0; g < 10; ++g) {
            core::entities::ServiceGroup group;
            group.Id = Guid::NewGuid();
            group.Name = "Group " + std::to_string(g + 1);
            repo->GroupsAndLinks().SaveServiceGroup(group, {});
            groups.push_back(group.Id);
        }
        std::vector<core::entities::Person> people;
        for (int i = 0; i < 300; ++i) {
            core::entities::Person p;
            p.Id = Guid::NewGuid();
            p.DisplayName = "Person " + std::to_string(1000 + i);
            p.FullName = p.DisplayName;
            // Spreads the people evenly, 30 to a group: persons 0, 10, 20 and so on go to the
            // first.
            p.ServiceGroupId = groups[static_cast<std::size_t>(i % 10)];
            p.CanHostFieldService = i % 3 == 0;
            people.push_back(p);
            repo->People().SavePerson(p, {});
            // The steps of 3, 4 and 5 give 100 hosts, 75 conductors and 60 technicians. The month
            // below picks its people by the same steps, so each one named there is eligible for
            // the duty.
            if (i % 4 == 0)
                repo->GroupsAndLinks().SavePersonDutyTypeAssignment({p.Id, core::scheduling::FieldServiceEligibility::ConductorDutyId()}, {});
            if (i % 5 == 0)
                repo->GroupsAndLinks().SavePersonDutyTypeAssignment({p.Id, core::scheduling::FieldServiceEligibility::TechnicianDutyId()}, {});
        }
        for (DayOfWeek d : {DayOfWeek::Tuesday, DayOfWeek::Wednesday, DayOfWeek::Friday, DayOfWeek::Saturday,
                            DayOfWeek::Sunday}) {
            core::entities::FieldServiceMeetingTime t;
            t.Id = Guid::NewGuid();
            t.DayOfWeek = d;
            t.StartTime = TimeOfDay(9, 30);
            // Only the first three groups get meeting times; the other seven have none.
            t.GroupIds = {groups[0], groups[1], groups[2]};
            repo->FieldService().SaveFieldServiceMeetingTime(t, {});
        }
        // A month of filled occurrences from today.
        const Date today = SystemClock::Shared()->Today();
        // Each of the 31 days gets a row, Mondays and Thursdays too, though no meeting time above
        // falls on them.
        for (int day = 0; day < 31; ++day) {
            Date date = today.AddDays(day);
            core::entities::FieldServiceAssignment a;
            a.Date = date;
            a.StartTime = TimeOfDay(9, 30);
            // Day 1 takes person 4 as conductor, 3 as host and 5 as technician. Day 30 takes 120,
            // 90 and 150, so the modulo does not wrap for a month; it keeps the index in range if
            // more days are added.
            a.ConductorId = people[static_cast<std::size_t>(day * 4 % 300)].Id;
            a.HostId = people[static_cast<std::size_t>(day * 3 % 300)].Id;
            a.TechnicianId = people[static_cast<std::size_t>(day * 5 % 300)].Id;
            repo->FieldService().SaveFieldServiceAssignment(a, {});
        }
    }
};

std::vector<double> gSamples;
std::unique_ptr<Fixture> gFixture;  // ends before the application: its services wait for the thread pool

void BM_SchedulePageLoadToPaint(benchmark::State& state) {
    if (!gFixture) gFixture = std::make_unique<Fixture>();
    for (auto _ : state) {
        app::schedule::SchedulePage page(gFixture->services->Provider());
        page.resize(1280, 760);
        PaintWatch watch;
        // Connected before show(), so a load that ends early is still counted.
        QSignalSpy loaded(&page, &app::schedule::SchedulePage::Loaded);
        QElapsedTimer timer;
        timer.start();
        page.show();
        if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, 10000)) state.SkipWithError("no load");
        // The filter goes in only after the load, so paints of the still empty list do not end the
        // timing. The update() then asks for a paint, as none need be pending by now.
        page.List()->viewport()->installEventFilter(&watch);
        page.List()->viewport()->update();
        if (!QTest::qWaitFor([&] { return watch.painted; }, 10000)) state.SkipWithError("no paint");
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        gSamples.push_back(ms);
        // Manual time is given in seconds: 150,000,000 ns make 150 ms in gSamples and 0.15 here.
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_SchedulePageLoadToPaint)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when constructed. The 0 keeps a
    // value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gFixture.reset();
    // Empty when the command line's filter left the benchmark out; there is then no median to
    // index.
    if (gSamples.empty()) return 1;
    std::sort(gSamples.begin(), gSamples.end());
    // With nine samples this is index 4, the middle one.
    const double median = gSamples[gSamples.size() / 2];
    std::printf("schedule page, 300 people and a month of rows, load to painted: %.1f ms (median of %zu); ratio to goal %.2f; goal: under 200 ms\n",
                median, gSamples.size(), median / 200.0);
    return 0;
}

// Loading the field-service schedule, building its rows and filling a month automatically, for a ridedorudure
// of 300 people, 12 groups, 14 meeting times a week and two years of history, and for one twice that size.
// Each size also runs with the disk flush of the commits turned off, so the flush is counted apart (the
// difference of the two). All run interleaved in one run, judged on medians of wall time. Goal: under 100 ms
// at 300 people, and at most 2.2 times that for twice the data.
#include "core/scheduling/field_service_schedule.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/scheduling/auto_assign_runner.h"
#include "core/scheduling/field_service_eligibility.h"
#include "core/storage/repository.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::entities;
using tavrel::core::scheduling::AutoAssignOptions;
using tavrel::core::scheduling::AutoAssignRunner;
using tavrel::core::scheduling::FieldServiceEligibility;
using tavrel::core::scheduling::FieldServiceSchedule;

// The store measured: the encrypted repository in a temporary folder, opened as the application opens it.
auto OpenStore(const std::filesystem::path& folder) {
    auto repo = std::make_unique<tavrel::core::storage::SqliteRidedorudureRepository>(
        folder / "bench.db", tavrel::test::RepositoryKey(), true);
    tavrel::core::storage::InitializeRepository(*repo);
    return repo;
}

const Date kToday(2026, 3, 10);
const Date kMonth(2026, 4, 1);

Guid IdOf(const char* kind, int scale, int i) {
    // Reproducible ids, so both sizes are built alike.
    std::array<std::uint8_t, 16> b{};
    b[0] = static_cast<std::uint8_t>(kind[0]);
    b[1] = static_cast<std::uint8_t>(scale);
    b[2] = static_cast<std::uint8_t>(i & 0xff);
    b[3] = static_cast<std::uint8_t>((i >> 8) & 0xff);
    b[4] = static_cast<std::uint8_t>((i >> 16) & 0xff);
    b[15] = 1;
    return Guid::FromBytes(b);
}

// Fills the store through the repository's own save operations, through its families.
template <class Store>
void Seed(Store& store, int scale) {
    const int people = 300 * scale, groups = 12 * scale, timesPerWeek = 14 * scale;

    for (int g = 0; g < groups; ++g) {
        ServiceGroup group;
        group.Id = IdOf("g", scale, g);
        group.Name = std::to_string(g + 1) + " group";
        store.GroupsAndLinks().SaveServiceGroup(group, {});
    }
    std::vector<Guid> conductors, hosts, technicians;
    for (int i = 0; i < people; ++i) {
        Person p;
        p.Id = IdOf("p", scale, i);
        p.DisplayName = "Person " + std::to_string((i * 7919) % people);
        p.FullName = p.DisplayName;
        p.LastName = "Name " + std::to_string((i * 104729) % people);
        p.ServiceGroupId = IdOf("g", scale, i % groups);
        p.Status = i % 25 == 0 ? PersonStatus::Idle : PersonStatus::Active;
        p.Privilege = static_cast<RidedorudurePrivilege>(i % 5);
        p.GroupRole = i % 25 == 1   ? GroupRole::GroupOverseer
                      : i % 25 == 2 ? GroupRole::GroupAssistant
                                    : GroupRole::None;
        p.CanHostFieldService = i % 5 == 0;
        store.People().SavePerson(p, {});
        auto link = [&](const Guid& duty) {
            PersonDutyTypeAssignment a;
            a.PersonId = p.Id;
            a.DutyTypeId = duty;
            store.GroupsAndLinks().SavePersonDutyTypeAssignment(a, {});
        };
        if (i % 6 == 1) link(FieldServiceEligibility::ConductorDutyId()), conductors.push_back(p.Id);
        if (i % 10 == 3) link(FieldServiceEligibility::TechnicianDutyId()), technicians.push_back(p.Id);
        if (i % 3 == 0) link(FieldServiceEligibility::PublicWitnessingDutyId());
        if (p.CanHostFieldService) hosts.push_back(p.Id);
        if (i % 4 == 0) {
            UnavailabilityEntry u;
            u.Id = IdOf("u", scale, i);
            u.PersonId = p.Id;
            u.DateRangeStart = kToday.AddDays(i % 90 - 30);
            u.DateRangeEnd = u.DateRangeStart.AddDays(i % 12);
            u.Reason = "Away";
            store.Absences().SaveUnavailabilityEntry(u, {});
        }
    }

    // Two meetings a weekday per scale step; each lists one group, every seventh lists none (everybody).
    std::vector<FieldServiceMeetingTime> times;
    for (int t = 0; t < timesPerWeek; ++t) {
        FieldServiceMeetingTime time;
        time.Id = IdOf("t", scale, t);
        time.DayOfWeek = static_cast<DayOfWeek>(t % 7);
        time.StartTime = TimeOfDay(8 + t / 7, t % 2 ? 30 : 0);
        if (t % 7 != 6) time.GroupIds = {IdOf("g", scale, t % groups)};
        store.FieldService().SaveFieldServiceMeetingTime(time, {});
        times.push_back(time);
    }

    // Two years of history up to the day before the month, filled in turn from the pools.
    std::size_t turn = 0;
    for (Date d = kMonth.AddDays(-730); d < kMonth; d = d.AddDays(1)) {
        for (const auto& time : times) {
            if (time.DayOfWeek != d.GetDayOfWeek()) continue;
            FieldServiceAssignment a;
            a.Date = d;
            a.StartTime = time.StartTime;
            a.ConductorId = conductors[turn % conductors.size()];
            a.HostId = hosts[(turn * 3) % hosts.size()];
            a.TechnicianId = technicians[(turn * 5) % technicians.size()];
            a.HostIsKingdomHall = turn % 9 == 0;
            ++turn;
            store.FieldService().SaveFieldServiceAssignment(a, {});
        }
    }

    RidedorudureProfile profile;
    profile.Id = IdOf("r", scale, 0);
    profile.Code = "100-200-300";
    profile.KingdomHallAddress = "1 Hall Road";
    store.Profile().SaveRidedorudureProfile(profile, {});
    for (int v = 0; v < 5; ++v) {
        RidedorudureEvent visit;
        visit.Id = IdOf("v", scale, v);
        visit.Type = RidedorudureEventType::CircuitOverseerVisit;
        visit.Name = "Visit";
        visit.StartDate = kMonth.AddDays(-700 + 170 * v);
        visit.EndDate = visit.StartDate.AddDays(5);
        store.Events().SaveRidedorudureEvent(visit, {});
    }
}

void BM_LoadAndAutoAssign(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    // Each size is seeded once and kept for all of its repetitions.
    struct Seeded {
        tavrel::test::TempDir folder;
        std::unique_ptr<tavrel::core::storage::SqliteRidedorudureRepository> store;
    };
    static std::map<int, Seeded> seeded;
    auto [it, fresh] = seeded.try_emplace(scale);
    if (fresh) {
        it->second.store = OpenStore(it->second.folder.Path());
        Seed(*it->second.store, scale);
    }
    auto& store = it->second.store;
    const bool flush = state.range(1) != 0;
    std::int64_t previous = 0;
    if (!flush) {
        auto c = store->Open();
        previous = c->Scalar("PRAGMA synchronous").AsInteger();
        c->ExecuteScript("PRAGMA synchronous = OFF;");
    }
    const auto clock = std::make_shared<FixedClock>(Instant(kToday, TimeOfDay(9, 0)));
    const AutoAssignOptions options(kMonth, true, true, true, false);

    int saved = 0;
    for (auto _ : state) {
        FieldServiceSchedule schedule(clock);
        schedule.Load(store->Schedule());
        auto rows = schedule.BuildRows();
        auto result = AutoAssignRunner::Run(schedule, store->Schedule(), rows, options);
        saved = result.Assigned;
        benchmark::DoNotOptimize(result);

        // Empty the month again, so every iteration fills the same empty slots.
        state.PauseTiming();
        for (const auto& row : rows)
            if (!row.IsCoVisitNotice && row.Date >= kMonth && row.Date < kMonth.AddMonths(1))
                store->FieldService().DeleteFieldServiceAssignment(row.Date, row.StartTime, {});
        state.ResumeTiming();
    }
    state.counters["saved"] = saved;
    if (!flush) store->Open()->ExecuteScript("PRAGMA synchronous = " + std::to_string(previous) + ";");
}
BENCHMARK(BM_LoadAndAutoAssign)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        auto median = [&](int scale, int flush) {
            return r.Median("BM_LoadAndAutoAssign/" + std::to_string(scale) + "/" + std::to_string(flush) +
                            "/min_time:0.500/repeats:5/real_time");
        };
        const double small = median(1, 1), large = median(2, 1);
        const double smallUnflushed = median(1, 0), largeUnflushed = median(2, 0);
        if (small <= 0 || large <= 0 || smallUnflushed <= 0 || largeUnflushed <= 0) return;
        std::printf(
            "load and auto-assign (median wall): %.1f ms at 300 people (disk flush %.1f ms of it), %.1f ms at 600 "
            "people (flush %.1f ms), ratio %.2f (goal: under 100 ms at 300 people, ratio <= 2.2)\n",
            small, small - smallUnflushed, large, large - largeUnflushed, large / small);
    });
}

// Ranking the candidates for one roster slot and generating a roster, for a ridedorudure of 300 people with
// two years of weekly events of 8 slots and unavailability, and for one twice that size (twice the people,
// twice the history, a generation horizon twice as long). The time of the larger over the smaller should stay
// near 2.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/scheduling/assignment_suggestion.h"
#include "core/scheduling/schedule_generation_service.h"
#include "core/storage/repository.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::entities;
using tavrel::core::scheduling::AssignmentSuggestionService;
using tavrel::core::scheduling::ScheduleGenerationService;
using tavrel::core::storage::SqliteRidedorudureRepository;

const Date kStart(2026, 3, 12);  // a Thursday, the meeting day
constexpr int kSlotsPerEvent = 8;

// Packs kind, scale and index into fixed bytes, so equal arguments give the same id again and
// different ones do not clash while scale stays below 256 and i below 2^24. Index 1663, for
// instance, becomes 0x7f in byte 2 and 0x06 in byte 3.
Guid IdOf(char kind, int scale, int i) {
    std::array<std::uint8_t, 16> b{};
    b[0] = static_cast<std::uint8_t>(kind);
    b[1] = static_cast<std::uint8_t>(scale);
    b[2] = static_cast<std::uint8_t>(i & 0xff);
    b[3] = static_cast<std::uint8_t>((i >> 8) & 0xff);
    b[4] = static_cast<std::uint8_t>((i >> 16) & 0xff);
    b[15] = 1;
    return Guid::FromBytes(b);
}

struct Ridedorudure {
    tavrel::test::TempDir folder;
    std::unique_ptr<SqliteRidedorudureRepository> repo;
    ScheduleEvent target;  // an event in the middle of the history
};

// Scale 1 gives 300 people, 104 weekly events and a horizon of 548 days; scale 2 doubles all
// three, while the number of duties stays at 8. Duties and people are saved before the events that
// refer to them.
std::unique_ptr<Ridedorudure> Seed(int scale) {
    auto r = std::make_unique<Ridedorudure>();
    r->repo = std::make_unique<SqliteRidedorudureRepository>(r->folder.Path() / "bench.db",
                                                             tavrel::test::RepositoryKey(), true);
    tavrel::core::storage::InitializeRepository(*r->repo);
    auto& repo = *r->repo;

    std::vector<Guid> duties;
    for (int d = 0; d < kSlotsPerEvent; ++d) {
        DutyType duty;
        duty.Id = IdOf('d', scale, d);
        duty.Name = "Roster duty " + std::to_string(d);
        duty.Category = DutyCategory::MeetingTasks;
        duty.EligibilityRule = EligibilityRule{};
        repo.Duties().SaveDutyType(duty);
        duties.push_back(duty.Id);

        SlotTemplate t;
        t.Id = IdOf('t', scale, d);
        t.EventType = EventType::Midweek;
        t.DutyTypeId = duty.Id;
        t.OrderIndex = d;
        t.Cadence = Cadence{};
        repo.SlotTemplates().SaveSlotTemplate(t);
    }
    const int people = 300 * scale;
    for (int i = 0; i < people; ++i) {
        Person p;
        p.Id = IdOf('p', scale, i);
        p.DisplayName = "Person " + std::to_string(i);
        p.FullName = p.DisplayName;
        p.Status = i % 20 == 0 ? PersonStatus::Idle : PersonStatus::Active;
        repo.People().SavePerson(p);
        // Every third person is away once for ten days, starting up to 597 days before kStart at
        // scale 2. Only persons 0, 3, 6 and 9 have an absence that reaches kStart or later.
        if (i % 3 == 0) {
            UnavailabilityEntry u;
            u.Id = IdOf('u', scale, i);
            u.PersonId = p.Id;
            u.DateRangeStart = kStart.AddDays(-(i % 700));
            u.DateRangeEnd = u.DateRangeStart.AddDays(10);
            repo.Absences().SaveUnavailabilityEntry(u);
        }
    }
    const int weeks = 104 * scale;
    int turn = 0;
    for (int w = 0; w < weeks; ++w) {
        ScheduleEvent e;
        e.Id = IdOf('e', scale, w);
        // Events fall on Thursdays, from 7 * weeks days before kStart to 7 days before it, which
        // leaves kStart and the days after it free for Generate.
        e.Date = kStart.AddDays(-7 * (weeks - w));
        e.EventType = EventType::Midweek;
        for (int s = 0; s < kSlotsPerEvent; ++s) {
            AssignmentSlot slot;
            slot.Id = IdOf('s', scale, w * kSlotsPerEvent + s);
            slot.ScheduleEventId = e.Id;
            slot.DutyTypeId = duties[s];
            // The step of 7 shares no factor with 300 or 600, so everybody gets a turn before
            // anyone gets a second, and the 8 slots of an event go to 8 people. 832 slots over 300
            // people and 1664 over 600 both mean two or three each, so the load per person does
            // not grow with scale.
            slot.AssignedPersonId = IdOf('p', scale, (turn++ * 7) % people);
            slot.Status = AssignmentSlotStatus::Settled;
            e.Slots.push_back(slot);
        }
        repo.ScheduleEvents().SaveScheduleEvent(e);
        if (w == weeks / 2) r->target = e;
    }
    RidedorudureMeetingSchedule schedule;
    schedule.EventType = EventType::Midweek;
    schedule.DayOfWeek = DayOfWeek::Thursday;
    schedule.HorizonDays = 548 * scale;
    r->repo->MeetingSchedules().SaveRidedorudureMeetingSchedule(schedule);
    return r;
}

std::map<std::string, std::map<int, double>> gMilliseconds;  // benchmark -> scale -> median CPU time

void BM_SuggestCandidates(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    // Kept outside the timed loop. The library may call this function several times to settle the
    // iteration count, and each call gets a fresh database.
    auto r = Seed(scale);
    AssignmentSuggestionService service(*r->repo);
    std::size_t offered = 0;
    for (auto _ : state) {
        // The window starts on the date of the oldest event, so the whole history lies within it
        // at either scale.
        auto people = service.SuggestCandidates(r->target, r->target.Slots[3].Id,
                                                kStart.AddDays(-7 * 104 * scale), kStart);
        offered = people.size();
        benchmark::DoNotOptimize(people);
    }
    // The count from the last iteration, printed with the times, shows whether the ranking had
    // candidates to work on.
    state.counters["offered"] = static_cast<double>(offered);
}

void BM_Generate(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    auto r = Seed(scale);
    ScheduleGenerationService service(*r->repo);
    std::size_t created = 0;
    for (auto _ : state) {
        auto events = service.Generate(kStart, Guid(), Instant(kStart, TimeOfDay(9, 0)));
        created = events.size();
        // Remove them again, so every iteration fills the same empty horizon.
        state.PauseTiming();
        for (const auto& e : events) r->repo->ScheduleEvents().DeleteScheduleEvent(e.Id);
        state.ResumeTiming();
    }
    state.counters["created"] = static_cast<double>(created);
}

BENCHMARK(BM_SuggestCandidates)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Generate)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Prints every run as usual and keeps the median CPU times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Median rows of successful runs are stored by function name and scale, so BM_Generate/2 lands
    // under BM_Generate and 2. stoi throws on empty text, so a benchmark registered without Arg
    // would need its own handling here.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
                continue;
            gMilliseconds[run.run_name.function_name][std::stoi(run.run_name.args)] =
                run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the library's own flags, so anything left over is unknown
    // and ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double worst = 0;
    std::string parts;
    for (const auto& [name, times] : gMilliseconds) {
        // A name filter can leave out a benchmark or one scale; then there is no ratio to form,
        // and a zero time must not become the divisor.
        if (!times.contains(1) || !times.contains(2) || times.at(1) <= 0) continue;
        const double ratio = times.at(2) / times.at(1);
        worst = std::max(worst, ratio);
        char line[160];
        std::snprintf(line, sizeof line, "%s %.2f ms / %.2f ms = %.2f; ", name.c_str(), times.at(1),
                      times.at(2), ratio);
        parts += line;
    }
    // worst is still 0 when no benchmark gave a ratio, and then the summary is left out.
    if (worst > 0)
        std::printf("rosters (median CPU time, 300 people / 600 people): %sworst ratio %.2f (goal <= 2.2)\n",
                    parts.c_str(), worst);
    benchmark::Shutdown();
    return 0;
}

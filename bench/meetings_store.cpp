// Reading every midweek meeting with its parts and building the midweek history from them, for two years of
// weekly meetings (10 parts each, with meeting tasks and cleaning rows beside them) and for four years.
// The time of the larger over the smaller should stay near 2 (the work grows linearly with the weeks).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/life_and_ministry/life_and_ministry_history.h"
#include "core/storage/repository.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::entities;
using tavrel::core::life_and_ministry::LifeAndMinistryHistory;
using tavrel::core::entities::MeetingSection;
using tavrel::core::storage::SqliteRidedorudureRepository;

// Seeds a fresh database with a whole number of 104-week blocks, then times a loop that loads the
// stored midweek meetings and turns them into a per-person history. The benchmark's argument is
// the number of blocks and reaches Seed as its scale, so runs 1 and 2 differ only in the weeks
// written. Seeding ends before the timed loop starts. Main then looks up the medians of both runs
// by name and prints their ratio.
constexpr int kWeeksPerScale = 104;
constexpr int kPeople = 60;
const Date kFirstWeek(2024, 1, 1);

// Gives the same id for the same kind and number, so rows written in Seed can be found again by
// the benchmark. The kind keeps number ranges apart: Id(2, 10) ends in 00000000000a and begins
// with 00000002. The text is 36 characters, and the buffer's 37th holds the terminator.
Guid Id(int kind, int n) {
    char text[37];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", kind, n);
    return Guid::Parse(text);
}

void Seed(SqliteRidedorudureRepository& repo, int scale) {
    const Instant at(kFirstWeek, TimeOfDay(9, 0), 0);
    const MeetingSection sections[] = {MeetingSection::Opening,  MeetingSection::Treasures, MeetingSection::Treasures,
                                       MeetingSection::Treasures, MeetingSection::Ministry, MeetingSection::Ministry,
                                       MeetingSection::Ministry,  MeetingSection::Living,   MeetingSection::Living,
                                       MeetingSection::Closing};
    const char* titles[] = {"Ének és ima",     "Beszéd",         "Lelki kincsek",     "Bibliaolvasás",
                            "Beszélgetés",     "Érdeklődés",     "Beszéd",            "Helyi igények",
                            "Gyülekezeti bibliatanulmányozás", "Záró ének"};
    // Runs on across the weeks, so no two parts share an id: week 0 takes 0 to 9, week 1 starts at
    // 10.
    int part = 0;
    for (int w = 0; w < kWeeksPerScale * scale; ++w) {
        const Date week = kFirstWeek.AddDays(7 * w);
        LifeAndMinistryMeeting m;
        m.WeekStart = week;
        m.WeekLabel = week.ToIsoString();
        // The people rotate by week and wrap at 60, so the three roles of a week go to three
        // different people: week 59 gives 59, 0 and 1.
        m.ChairmanId = Id(1, w % kPeople);
        m.OpeningPrayerId = Id(1, (w + 1) % kPeople);
        m.ClosingPrayerId = Id(1, (w + 2) % kPeople);
        m.UpdatedAt = at;
        for (int i = 0; i < 10; ++i) {
            LifeAndMinistryPart p;
            p.Id = Id(2, part++);
            p.Ordinal = i;
            p.Section = sections[i];
            p.Title = titles[i];
            p.Minutes = 5;
            p.AssigneeId = Id(1, (w * 3 + i) % kPeople);
            // Only the three ministry parts, at indexes 4 to 6, get an assistant.
            if (sections[i] == MeetingSection::Ministry) p.AssistantId = Id(1, (w * 5 + i) % kPeople);
            m.Parts.push_back(p);
        }
        repo.MidweekMeetings().SaveLifeAndMinistryMeeting(m);
        for (int duty = 0; duty < 2; ++duty)
            for (int position = 1; position <= 3; ++position)
                repo.MeetingTasks().SaveMeetingTaskAssignment(
                    {week.AddDays(3), Id(3, duty), position, Id(1, (w + duty + position) % kPeople), at, Guid()});
        // Neighbouring numbers modulo 6 always differ, so a week has two distinct groups: week 5
        // gets 5 and 0.
        const std::vector<Guid> groups{Id(4, w % 6), Id(4, (w + 1) % 6)};
        repo.Cleaning().SetCleaningGroups(week, Id(5, 0), groups, at, Guid());
    }
}

void BM_ReadMeetingsAndBuildHistory(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    tavrel::test::TempDir folder;
    SqliteRidedorudureRepository repo(folder.Path() / "bench.db", tavrel::test::RepositoryKey(), true);
    repo.Initialize();
    Seed(repo, scale);

    std::size_t people = 0;
    for (auto _ : state) {
        // The range spans far more than the seeded weeks, so the larger scale returns twice the
        // meetings.
        auto meetings = repo.MidweekMeetings().GetLifeAndMinistryMeetingsInRange(Date(1, 1, 1), Date(9999, 12, 31));
        auto history = LifeAndMinistryHistory::Build(meetings);
        people = history.ForPerson(Id(1, 0)).size();
        benchmark::DoNotOptimize(history);
    }
    state.counters["entries of one person"] = static_cast<double>(people);
}
BENCHMARK(BM_ReadMeetingsAndBuildHistory)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        // The name must repeat the argument and the registered options: changing MinTime,
        // Repetitions or UseRealTime above changes the suffix, and the lookup must follow.
        const double small = r.Median("BM_ReadMeetingsAndBuildHistory/1/min_time:0.500/repeats:9/real_time");
        const double large = r.Median("BM_ReadMeetingsAndBuildHistory/2/min_time:0.500/repeats:9/real_time");
        // Without two positive medians there is no ratio to print, and the check also keeps the
        // division from a zero.
        if (small <= 0 || large <= 0) return;
        std::printf("midweek range read and history (median wall): %.3f ms for 104 weeks, %.3f ms for 208 weeks, "
                    "ratio %.2f (goal <= 2.2)\n",
                    small, large, large / small);
    });
}

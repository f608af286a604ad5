// The service-year analysis and a 52-week overview with the meetings for field service, printed from a
// ridedorudure of 300 people with five years of reports, meetings and territory assignments, and from one of
// twice the size, interleaved in one run. Goals: twice the people cost at most 2.2 times the time, and the
// analysis of 300 people takes at most 20 ms (medians).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "core/backup/backup_service.h"
#include "core/printing/service_year_analysis_printer.h"
#include "core/printing/weekly_overview_printer.h"
#include "core/reporting/service_year.h"
#include "core/storage/database/database.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/numbered_ids.h"
#include "support/repository_fixture.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;
using storage::SqliteRidedorudureRepository;

constexpr int kSmall = 300;
constexpr int kLarge = 600;
constexpr int kYears = 5;
constexpr int kWeeks = 52;
constexpr double kGoalRatio = 2.2;
constexpr double kAnalysisGoalMs = 20;

// A fixed day keeps the seeded dates and the printed weeks the same on every run, whatever the
// system date is. 15 June 2026 is itself a Monday.
const Date kToday(2026, 6, 15);
const FixedClock kClock(kToday);
// 1820 days before that Monday: 21 June 2021, again a Monday. Counting in whole weeks keeps it
// one, and SeedMeetings relies on that when it adds 2 and 6 days to reach Wednesday and Sunday.
const Date kFirstDay = MondayOf(kToday).AddDays(-7 * 52 * kYears);

// A ridedorudure of `people` people over five years before today: the field-service data set (groups, meeting
// times, their assignments), a monthly report per person, both weekly meetings with attendance, a midweek
// programme with assigned parts, a weekend talk, and a territory per six people worked four times a year.
struct Ridedorudure {
    // Builds and fills the database in one go. The restore has to come first, since it brings in
    // the people whose ids the three Seed methods then refer to.
    explicit Ridedorudure(int people) : people(people) {
        repository =
            std::make_unique<SqliteRidedorudureRepository>(dir / "bench.db", test::RepositoryKey(), true);
        storage::InitializeRepository(*repository);
        {
            auto c = repository->Open();
            c->ExecuteScript("PRAGMA synchronous = OFF;");  // seeding only: nothing here must survive a crash
        }
        repository->Db().RunSaves([&] {
            auto data = test::SampleBackup(people, kYears, kFirstDay);
            backup::BackupService::Restore(*repository, data);
            std::vector<Guid> ids;
            for (const auto& p : data.People) ids.push_back(p.Id);
            SeedReports(ids);
            SeedMeetings(ids);
            SeedTerritories(ids);
        });
        repository->Checkpoint();  // the reads below find every page in the database file
    }

    // Covers 60 months, June 2021 to May 2026, so the month of kToday has no report. n runs on
    // across the months and gives each report its own id.
    void SeedReports(const std::vector<Guid>& ids) {
        int n = 0;
        for (int m = 0; m < 12 * kYears; ++m) {
            const Date month = kFirstDay.AddMonths(m);
            for (std::size_t i = 0; i < ids.size(); ++i) {
                // Person 0 misses months 0, 9 and 18, person 1 months 8 and 17, and so on, which
                // spreads the gaps over people and months alike.
                if ((i + static_cast<std::size_t>(m)) % 9 == 0) continue;  // a missed month now and then
                entities::FieldServiceReport r;
                r.Id = test::IdN(1'000'000 + n++);
                r.PersonId = ids[i];
                r.Year = month.Year();
                r.Month = month.Month();
                r.Participated = true;
                r.BibleStudies = static_cast<std::int32_t>(i % 3);
                if (i % 7 == 0) r.Hours = 50;
                repository->FieldService().SaveFieldServiceReport(r);
            }
        }
    }

    // Runs 312 weeks: 260 before the week of kToday and 52 from that week on, so the meetings
    // reach about a year past today.
    void SeedMeetings(const std::vector<Guid>& ids) {
        auto person = [&](int k) { return ids[static_cast<std::size_t>(k) % ids.size()]; };
        for (int w = 0; w < 52 * kYears + kWeeks; ++w) {
            const Date monday = kFirstDay.AddDays(7 * w);
            for (auto [day, count] :
                 {std::pair{monday.AddDays(2), people / 3}, std::pair{monday.AddDays(6), people / 2}}) {
                entities::MeetingAttendance a;
                a.Date = day;
                a.InPerson = count;
                a.Online = w % 10;
                repository->MeetingAttendance().SaveMeetingAttendance(a);
            }
            entities::LifeAndMinistryMeeting m;
            m.WeekStart = monday;
            m.ChairmanId = person(w);
            m.OpeningPrayerId = person(w + 1);
            m.ClosingPrayerId = person(w + 2);
            for (int k = 0; k < 9; ++k) {
                entities::LifeAndMinistryPart part;
                // Nine parts a week in steps of ten keep the ids apart: week 2 takes 5000020 to
                // 5000028, week 3 starts at 5000030. The last one, 5003118, stays below the
                // territory ids at 7000000.
                part.Id = test::IdN(5'000'000 + w * 10 + k);
                part.WeekStart = monday;
                part.Ordinal = k + 1;
                part.Number = k + 1;
                part.Minutes = 5;
                part.Section = static_cast<entities::MeetingSection>(1 + k / 3);
                part.Title = "Part " + std::to_string(k + 1);
                part.AssigneeId = person(w * 9 + k);
                // Only parts 4 to 6 have an assistant. Taking the next person in the list keeps
                // the assistant different from the assignee.
                if (k / 3 == 1) part.AssistantId = person(w * 9 + k + 1);
                m.Parts.push_back(part);
            }
            repository->MidweekMeetings().SaveLifeAndMinistryMeeting(m);
            entities::PublicTalkMeeting t;
            t.Date = monday.AddDays(6);
            t.SpeakerNameOverride = "Visiting speaker";
            t.OutlineTitleOverride = "Talk of week " + std::to_string(w);
            t.ChairmanId = person(w + 3);
            t.ReaderId = person(w + 4);
            repository->PublicTalkMeetings().SavePublicTalkMeeting(t);
        }
    }

    void SeedTerritories(const std::vector<Guid>& ids) {
        int n = 0;
        for (int t = 0; t < people / 6; ++t) {
            entities::Territory territory;
            territory.Id = test::IdN(7'000'000 + t);
            territory.Number = std::to_string(t + 1);
            repository->Territories().SaveTerritory(territory);
            for (int k = 0; k < 4 * kYears; ++k) {
                entities::TerritoryAssignment a;
                a.Id = test::IdN(8'000'000 + n++);
                a.TerritoryId = territory.Id;
                a.PersonId = ids[static_cast<std::size_t>(t * 5 + k) % ids.size()];
                // Each territory goes out every 91 days and comes back after 60, so its
                // assignments never overlap and it rests 31 days between them. The latest return
                // falls on day 1818 of 1820, so all are back before kToday.
                a.DateOut = kFirstDay.AddDays(91 * k + t % 30);
                a.DateReturned = a.DateOut.AddDays(60);
                repository->Territories().SaveTerritoryAssignment(a);
            }
        }
    }

    // Builds a data set on first use and keeps it until the program ends, so both benchmarks and
    // their repetitions read the same database. If building throws, the map entry stays null and
    // the next call tries again.
    static Ridedorudure& Of(int people) {
        static std::map<int, std::unique_ptr<Ridedorudure>> made;
        auto& r = made[people];
        if (!r) r = std::make_unique<Ridedorudure>(people);
        return *r;
    }

    int people;
    // Declared before repository, so that it is destroyed after it and the folder outlives the
    // open database.
    test::TempDir dir;
    std::unique_ptr<SqliteRidedorudureRepository> repository;
};

void Analysis(benchmark::State& state) {
    auto& r = Ridedorudure::Of(static_cast<int>(state.range(0)));
    // The service year before the one kToday falls in, so that a finished year is analysed.
    const std::int32_t year = reporting::ServiceYear::FromMonth(kToday.Year(), kToday.Month()) - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(printing::AnalysisReportPrinter::BuildHtml(*r.repository, year));
}

void Overview(benchmark::State& state) {
    auto& r = Ridedorudure::Of(static_cast<int>(state.range(0)));
    printing::WeeklyOverviewOptions options;
    // w - kWeeks runs from -52 to -1: the Mondays from 16 June 2025 to 8 June 2026, the last being
    // the week before today's.
    for (int w = 0; w < kWeeks; ++w) options.Weeks.push_back(MondayOf(kToday).AddDays(7 * (w - kWeeks)));
    options.IncludeFieldService = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(printing::WeeklyOverviewPrinter::BuildHtml(*r.repository, options, kClock));
}

// Repetitions and real time become part of the run name, which main spells out to find the
// medians; change both together.
BENCHMARK(Analysis)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(Overview)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Seeded before timing starts, so that the first repetition does not carry it.
    Ridedorudure::Of(kSmall);
    Ridedorudure::Of(kLarge);
    return bench::RunInterleaved(argc, argv, [](const bench::MedianReporter& r) {
        auto median = [&](const char* name, int people) {
            return r.Median(std::string(name) + "/" + std::to_string(people) + "/repeats:11/real_time");
        };
        const double a1 = median("Analysis", kSmall), a2 = median("Analysis", kLarge);
        const double o1 = median("Overview", kSmall), o2 = median("Overview", kLarge);
        // Keeps a zero median out of the divisions below; without four positive medians no summary
        // is printed.
        if (a1 <= 0 || a2 <= 0 || o1 <= 0 || o2 <= 0) return;
        // The leading ratio is the worse of the two: 10 to 21 ms and 40 to 80 ms give 2.10 and
        // 2.00, so 2.10 is shown first.
        std::printf(
            "analysis %.2f ms at %d people, %.2f ms at %d; %d-week overview %.2f ms, %.2f ms; "
            "ratio %.2f (analysis %.2f, overview %.2f) (goals: ratio <= %.1f, analysis at %d people <= %.0f ms)\n",
            a1, kSmall, a2, kLarge, kWeeks, o1, o2, std::max(a2 / a1, o2 / o1), a2 / a1, o2 / o1, kGoalRatio, kSmall,
            kAnalysisGoalMs);
    });
}

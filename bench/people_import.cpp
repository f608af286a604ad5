// Importing a people file of 1,000 new people into a fresh encrypted database, beside a raw transaction that
// writes the same rows (the people and their new groups) into a fresh database of the same kind; and reading a
// people file of 20,000 lines, beside the record parser alone on the same text. Interleaved in one run.
// Goals: the import of 1,000 people in at most 80 ms, the file read at 80 MB/s or more (medians of wall time).
#include "core/interchange/people_import.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_support.h"
#include "core/common/clock.h"
#include "core/interchange/csv_util.h"
#include "core/storage/database_key.h"
#include "core/storage/repository.h"
#include "core/storage/value_text.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;

constexpr int kImported = 1000;
constexpr int kRead = 20000;
constexpr double kImportGoalMs = 80;
constexpr double kReadGoalMegabytesPerSecond = 80;

std::string PeopleText(int count) {
    std::string text = "Name,Full Name,Last Name,First Name,Phone,Mobile,Address,Group,Active\n";
    for (int i = 0; i < count; ++i)
        text += fmt::format(
            "P{0},Person {0},Last {0},First {0},+49 30 {0},0171 {0},\"Weg {0}, Berlin\",Group {1},yes\n", i,
            i % 12);
    return text;
}

const std::string& ImportText() {
    static const std::string text = PeopleText(kImported);
    return text;
}
const std::string& ReadText() {
    static const std::string text = PeopleText(kRead);
    return text;
}

std::array<std::uint8_t, 32> Key() {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return key;
}

std::unique_ptr<storage::SqliteRidedorudureRepository> FreshRepository(const test::TempDir& dir) {
    auto repo = std::make_unique<storage::SqliteRidedorudureRepository>(dir / "import.db", Key(), true);
    repo->Initialize();
    return repo;
}

void Import(benchmark::State& state) {
    SystemClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        auto repo = FreshRepository(*dir);
        state.ResumeTiming();

        auto result = interchange::PeopleImport::Apply(*repo, ImportText(), clock);
        if (result.Created != kImported) state.SkipWithError("not every person was created");

        state.PauseTiming();
        repo.reset();
        dir.reset();
        state.ResumeTiming();
    }
}

// The rows the import writes, planned beforehand, inserted in one transaction through a connection of its own.
void RawTransaction(benchmark::State& state) {
    SystemClock clock;
    const auto plan = interchange::PeopleImport::MakePlan(interchange::PeopleImport::ReadFile(ImportText()), {}, {},
                                                          clock);
    std::string columns, values;
    for (const auto& c : storage::PersonColumns().Columns()) {
        columns += (columns.empty() ? "" : ", ") + storage::db::QuoteIdentifier(c.Name);
        values += (values.empty() ? "@" : ", @") + std::string(c.Name);
    }
    const std::string insertPerson = "INSERT INTO \"Person\" (" + columns + ") VALUES (" + values + ")";
    const std::string insertGroup =
        "INSERT INTO \"ServiceGroup\" (\"Id\", \"Name\", \"CreatedAt\", \"UpdatedAt\") "
        "VALUES (@Id, @Name, @CreatedAt, @UpdatedAt)";
    const auto key = Key();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        FreshRepository(*dir).reset();
        storage::SqliteRidedorudureRepository::ClearAllPools();
        storage::KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key)};
        auto raw = storage::db::Connection::OpenEncrypted(*dir / "import.db", passphrase.View());
        raw.ExecuteScript("PRAGMA journal_mode = WAL;");
        state.ResumeTiming();

        {
            auto person = raw.Prepare(insertPerson);
            auto group = raw.Prepare(insertGroup);
            storage::db::Transaction tx(raw);
            for (const auto& step : plan.Steps) {
                if (step.NewGroup) {
                    group.Reset();
                    group.Bind({{"@Id", storage::ToText(step.NewGroup->Id)},
                                {"@Name", *step.NewGroup->Name},
                                {"@CreatedAt", storage::ToText(step.NewGroup->CreatedAt)},
                                {"@UpdatedAt", storage::ToText(step.NewGroup->UpdatedAt)}});
                    group.Execute();
                }
                person.Reset();
                person.Bind(storage::PersonColumns().Params(step.Person));
                person.Execute();
            }
            tx.Commit();
        }

        state.PauseTiming();
        raw.Close();
        dir.reset();
        state.ResumeTiming();
    }
}

void ReadFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(interchange::PeopleImport::ReadFile(ReadText()));
}

void ParseRecords(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(interchange::CsvUtil::ParseRecords(ReadText()));
}

template <class B>
void Timed(B* b) {
    b->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
    Timed(benchmark::RegisterBenchmark("Import", Import));
    Timed(benchmark::RegisterBenchmark("RawTransaction", RawTransaction));
    Timed(benchmark::RegisterBenchmark("ReadFile", ReadFile));
    Timed(benchmark::RegisterBenchmark("ParseRecords", ParseRecords));
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        auto median = [&](const char* name) { return r.Median(std::string(name) + "/iterations:1/repeats:9/real_time"); };
        const double import = median("Import"), raw = median("RawTransaction");
        const double read = median("ReadFile"), parse = median("ParseRecords");
        if (import <= 0 || raw <= 0 || read <= 0 || parse <= 0) return;
        const double megabytes = static_cast<double>(ReadText().size()) / 1e6;
        std::printf(
            "importing %d people (median wall) %.1f ms, a raw transaction of the same rows %.1f ms, ratio %.2f; "
            "people file read %.0f MB/s, the record parser alone %.0f MB/s, ratio %.2f "
            "(goals: import <= %.0f ms, read >= %.0f MB/s)\n",
            kImported, import, raw, import / raw, megabytes / (read / 1e3), megabytes / (parse / 1e3), parse / read,
            kImportGoalMs, kReadGoalMegabytesPerSecond);
    });
}

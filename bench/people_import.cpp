// Importing a people file of 1,000 new people into a fresh encrypted database, beside a raw transaction that
// writes the same rows (the people and their new groups) into a fresh database of the same kind; and reading
// a people file of 20,000 lines, beside the record parser alone on the same text. A second raw transaction
// also writes each row's sync state and outbox entry (a payload of the import's size) with plain sqlite3
// binds into a separate keyed WAL file: the durable work of the import's saves. An import of 20,000 people
// whole, for the speed of a long run; and imports of 3,000 and of 20,000 people stopped part way through
// their saves, timed from the stop to their return. A re-import of 20,000 stored people stopped in each of
// its phases (the file's read, the loads, the plan, the saves), timed from the stop to its return and binned
// by the phase the stop came in. A user's save after nothing, after a stopped import and after a whole one of
// 20,000 people. An import of 50,000 people (the most a file may hold), beside raw inserts of the same rows
// with their sync states and outbox entries committed in chunks of the import's save list. Interleaved in one
// run. Goals: the import of 1,000 people in at most 80 ms, the file read at
// 80 MB/s or more and at least half as fast as the record parser alone, a stopped import back within 200 ms of the stop in every phase (medians of wall time), the
// next save within 2x of a save after nothing, the import of 50,000 people within 1.3x of its raw chunked
// inserts.
#include "core/interchange/people_import.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/csv_util.h"
#include "core/storage/database/database.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/repository.h"
#include "core/storage/text/value_text.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;

constexpr int kImported = 1000;
constexpr int kLong = 20000;
constexpr int kRead = 20000;
constexpr int kHuge = 50000;
constexpr int kHugeRepetitions = 5;
// The people of a stopped import, and when it is stopped: part way through its saves.
constexpr std::array<std::pair<int, int>, 2> kStops = {{{3000, 60}, {20000, 800}}};
constexpr double kImportGoalMs = 80;
constexpr double kStopGoalMs = 200;
constexpr double kReadGoalMegabytesPerSecond = 80;
constexpr double kReadGoalRatio = 0.5;  // of the record parser's speed
constexpr double kHugeGoalRatio = 1.3;  // of the raw chunked inserts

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
const std::string& LongText() {
    static const std::string text = PeopleText(kLong);
    return text;
}
const std::string& HugeText() {
    static const std::string text = PeopleText(kHuge);
    return text;
}
const std::string& StoppedText(int count) {
    static std::map<int, std::string> texts;
    auto it = texts.find(count);
    if (it == texts.end()) it = texts.emplace(count, PeopleText(count)).first;
    return it->second;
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

// A directory holding a fresh database file of the store's schema, with no handle left open on it.
std::unique_ptr<test::TempDir> FreshSchemaFile() {
    auto dir = std::make_unique<test::TempDir>();
    FreshRepository(*dir).reset();
    storage::SqliteRidedorudureRepository::ClearAllPools();
    return dir;
}

void Import(benchmark::State& state) {
    SystemClock clock;
    const int count = static_cast<int>(state.range(0));
    const std::string& text = count == kImported ? ImportText() : count == kLong ? LongText() : HugeText();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        auto repo = FreshRepository(*dir);
        state.ResumeTiming();

        auto result = interchange::PeopleImport::Apply(*repo, text, clock);

        state.PauseTiming();
        repo.reset();
        dir.reset();
        state.ResumeTiming();
        if (result.Created != count) state.SkipWithError("not every person was created");
    }
}

// The saves of the import's plan of the file, each person made beforehand.
std::vector<storage::PersonSave> PlannedSaves(const std::string& text, const IClock& clock) {
    const auto plan =
        interchange::PeopleImport::MakePlan(interchange::PeopleImport::ReadFile(text), {}, {}, clock);
    std::vector<storage::PersonSave> saves;
    interchange::PeopleImport::Plan::Maker maker(plan);
    for (std::size_t i = 0; i < plan.Steps.size(); ++i) saves.push_back({plan.NewGroupAt(i), maker.PersonAt(i)});
    return saves;
}

// The rows the import writes, planned beforehand, inserted in one transaction through a connection of its own.
void RawTransaction(benchmark::State& state) {
    SystemClock clock;
    const auto saves = PlannedSaves(ImportText(), clock);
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
        auto dir = FreshSchemaFile();
        storage::KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key)};
        auto raw = storage::db::Connection::OpenEncrypted(*dir / "import.db", passphrase.View());
        raw.ExecuteScript("PRAGMA journal_mode = WAL;");
        state.ResumeTiming();

        {
            auto person = raw.Prepare(insertPerson);
            auto group = raw.Prepare(insertGroup);
            storage::db::Transaction tx(raw);
            for (const auto& step : saves) {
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

void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void BindValue(sqlite3_stmt* s, int index, const storage::db::Value& v) {
    switch (v.Kind()) {
        case storage::db::ValueKind::Integer: sqlite3_bind_int64(s, index, v.AsInteger()); break;
        case storage::db::ValueKind::Real: sqlite3_bind_double(s, index, v.AsReal()); break;
        case storage::db::ValueKind::Text: BindText(s, index, v.AsText()); break;
        case storage::db::ValueKind::Blob:
            sqlite3_bind_blob64(s, index, v.AsBlob().data(), v.AsBlob().size(), SQLITE_TRANSIENT);
            break;
        default: sqlite3_bind_null(s, index); break;
    }
}

// The mean size of the outbox payloads that an import of the file leaves, from one import (once per file).
std::size_t OutboxPayloadSize(const std::string& text) {
    static std::map<const std::string*, std::size_t> sizes;
    if (auto it = sizes.find(&text); it != sizes.end()) return it->second;
    SystemClock clock;
    std::size_t bytes = 0;
    {
        test::TempDir dir;
        auto repo = FreshRepository(dir);
        interchange::PeopleImport::Apply(*repo, text, clock);
        {
            auto c = repo->Open();
            const auto size = c->Scalar("SELECT CAST(avg(length(\"Payload\")) AS INTEGER) FROM \"sync_outbox\"");
            bytes = static_cast<std::size_t>(size.AsInteger());
        }
        repo.reset();
        storage::SqliteRidedorudureRepository::ClearAllPools();
    }
    return sizes[&text] = bytes;
}

// The saves of one chunk of the import's save list: a new group and a person are a save each.
std::size_t SaveListChunk() {
    static const std::size_t chunk = [] {
        auto dir = std::make_unique<test::TempDir>();
        auto repo = FreshRepository(*dir);
        const std::size_t saves = repo->Db().SaveListChunk();
        repo.reset();
        storage::SqliteRidedorudureRepository::ClearAllPools();
        return saves;
    }();
    return chunk;
}

// The log's pages after the commit before, and the pages it stays under from the first commit on.
struct LogBound {
    std::int64_t last = 0;
    std::int64_t bound = 0;
};

// Called by the engine after each commit: copies the log into the file as the import's save list does, when
// the next chunk (as long as the last one) would not stay under three chunks' log as the first chunk wrote it.
int CopyLogWhenLong(void* arg, sqlite3* db, const char* name, int pages) {
    auto& log = *static_cast<LogBound*>(arg);
    const std::int64_t chunkPages = pages >= log.last ? pages - log.last : pages;
    log.last = pages;
    if (log.bound == 0) {
        log.bound = 3 * std::int64_t{pages};
        return SQLITE_OK;
    }
    if (pages + chunkPages < log.bound) return SQLITE_OK;
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    log.last = 0;  // the next commit begins the log again
    return SQLITE_OK;
}

// The rows of the file's import, each with its sync state and its outbox entry, inserted with plain sqlite3
// calls on a file of the store's schema, committed every `chunk` rows (and at the end). A chunked run opens
// its handle as the store opens its own (the same page cache) and keeps its log as the import keeps it: it
// copies the log into the file by the same bound and once before it returns, so that the file holds every
// row, as it does when the import returns.
void RawWithRecords(benchmark::State& state, const std::string& text, std::size_t chunk) {
    SystemClock clock;
    const auto saves = PlannedSaves(text, clock);
    const std::string payload(OutboxPayloadSize(text), 'x');
    const bool chunked = chunk < saves.size();
    std::string columns, numbers;
    const auto& personColumns = storage::PersonColumns().Columns();
    for (std::size_t i = 0; i < personColumns.size(); ++i) {
        columns += (columns.empty() ? "" : ", ") + storage::db::QuoteIdentifier(personColumns[i].Name);
        numbers += (numbers.empty() ? "?" : ", ?") + std::to_string(i + 1);
    }
    const std::string insertPerson = "INSERT INTO \"Person\" (" + columns + ") VALUES (" + numbers + ")";
    const char* insertGroup =
        "INSERT INTO \"ServiceGroup\" (\"Id\", \"Name\", \"CreatedAt\", \"UpdatedAt\") VALUES (?1, ?2, ?3, ?4)";
    const char* writeState =
        "INSERT INTO \"sync_state\" (\"EntityType\", \"EntityId\", \"HlcTimestamp\", \"UpdatedBy\") "
        "VALUES (?1, ?2, ?3, ?4)";
    const char* queue =
        "INSERT INTO \"sync_outbox\" (\"EntityType\", \"EntityId\", \"Operation\", \"HlcTimestamp\", "
        "\"UpdatedBy\", \"CreatedAt\", \"Payload\") VALUES (?1, ?2, 'Upsert', ?3, ?4, ?5, ?6)";
    const std::string actor = "00000000-0000-0000-0000-000000000001";
    const auto key = Key();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = FreshSchemaFile();
        storage::KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key)};
        sqlite3* db = nullptr;
        Check(db, sqlite3_open_v2((*dir / "import.db").string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
        Check(db, sqlite3_key_v2(db, "main", passphrase.View().data(), static_cast<int>(passphrase.View().size())));
        Check(db, sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr));
        LogBound log;
        if (chunked) {
            const std::string settings(storage::Database::kOpenTimeText);
            Check(db, sqlite3_exec(db, settings.c_str(), nullptr, nullptr, nullptr));
            sqlite3_wal_hook(db, CopyLogWhenLong, &log);  // in place of the engine's own checkpoint
        }
        state.ResumeTiming();

        std::vector<sqlite3_stmt*> s(4, nullptr);
        Check(db, sqlite3_prepare_v2(db, insertPerson.c_str(), -1, &s[0], nullptr));
        Check(db, sqlite3_prepare_v2(db, insertGroup, -1, &s[1], nullptr));
        Check(db, sqlite3_prepare_v2(db, writeState, -1, &s[2], nullptr));
        Check(db, sqlite3_prepare_v2(db, queue, -1, &s[3], nullptr));
        std::int64_t hlc = 0;
        auto run = [&](sqlite3_stmt* statement) {
            Check(db, sqlite3_step(statement));
            sqlite3_reset(statement);
        };
        auto records = [&](const std::string& type, const std::string& id) {
            ++hlc;
            for (sqlite3_stmt* r : {s[2], s[3]}) {
                BindText(r, 1, type);
                BindText(r, 2, id);
                sqlite3_bind_int64(r, 3, hlc);
                BindText(r, 4, actor);
            }
            BindText(s[3], 5, storage::ToText(clock.UtcNow()));
            BindText(s[3], 6, payload);
            run(s[2]);
            run(s[3]);
        };
        std::size_t rows = 0;
        auto begin = [&] { Check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)); };
        auto counted = [&] {
            if (++rows % chunk != 0) return;
            Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
            begin();
        };
        begin();
        for (const auto& step : saves) {
            if (step.NewGroup) {
                BindText(s[1], 1, storage::ToText(step.NewGroup->Id));
                BindText(s[1], 2, *step.NewGroup->Name);
                BindText(s[1], 3, storage::ToText(step.NewGroup->CreatedAt));
                BindText(s[1], 4, storage::ToText(step.NewGroup->UpdatedAt));
                run(s[1]);
                records("ServiceGroup", storage::ToText(step.NewGroup->Id));
                counted();
            }
            for (std::size_t i = 0; i < personColumns.size(); ++i)
                BindValue(s[0], static_cast<int>(i + 1), personColumns[i].Bind(step.Person));
            run(s[0]);
            records("Person", storage::ToText(step.Person.Id));
            counted();
        }
        Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        if (chunked) Check(db, sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr));
        for (sqlite3_stmt* statement : s) sqlite3_finalize(statement);

        state.PauseTiming();
        sqlite3_close_v2(db);
        dir.reset();
        state.ResumeTiming();
    }
}

// The rows of the 1,000 people's import in one transaction.
void RawTransactionWithRecords(benchmark::State& state) { RawWithRecords(state, ImportText(), SIZE_MAX); }

// The rows of the 50,000 people's import, in the chunks of the import's save list.
void RawChunkedWithRecords(benchmark::State& state) { RawWithRecords(state, HugeText(), SaveListChunk()); }

std::map<int, std::vector<double>> stopToReturn;  // milliseconds per repetition, by the people imported

// Timed from the stop to the return, by hand; the benchmark's own time is the whole stopped import.
void StoppedImport(benchmark::State& state) {
    SystemClock clock;
    const int count = static_cast<int>(state.range(0));
    const int stopAfterMs = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        auto repo = FreshRepository(*dir);
        state.ResumeTiming();

        auto ms = tavrel::bench::StopToReturn<OperationCanceledError>(
            std::chrono::milliseconds(stopAfterMs), [&](std::stop_token stop) {
                interchange::PeopleImport::Apply(*repo, StoppedText(count), clock, stop);
            });

        state.PauseTiming();
        if (ms) stopToReturn[count].push_back(*ms);
        repo.reset();
        dir.reset();
        state.ResumeTiming();
        if (!ms) state.SkipWithError("the import ended before the stop");
    }
}

using Clock = std::chrono::steady_clock;

// The phases of an import, in their order.
enum Phase { kReadPhase, kLoadsPhase, kPlanPhase, kSavesPhase, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"file's read", "loads", "plan", "saves"};

// When each phase of an import ended: the read when the people are asked for, the loads when the groups are
// in, the plan when the saves begin.
struct PhaseEnds {
    std::optional<Clock::time_point> read, loaded, planned;
};

// The repository's people and groups as the import uses them, noting when each phase ends.
struct TimedPeople {
    storage::IPeopleStore& store;
    PhaseEnds& ends;
    std::stop_source* stopAtSaves = nullptr;  // stopped as the saves begin, when given
    std::vector<entities::Person> GetAllPeople(std::stop_token stop) {
        ends.read = Clock::now();
        return store.GetAllPeople(stop);
    }
    void SavePeople(const storage::PersonSaveList& saves, storage::PeopleSaveProgress* progress,
                    std::stop_token stop) {
        ends.planned = Clock::now();
        if (stopAtSaves) stopAtSaves->request_stop();
        store.SavePeople(saves, progress, stop);
    }
};
struct TimedGroups {
    storage::IGroupsAndLinksStore& store;
    PhaseEnds& ends;
    std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop) {
        auto groups = store.GetAllServiceGroups(stop);
        ends.loaded = Clock::now();
        return groups;
    }
};
struct TimedRepository {
    TimedPeople people;
    TimedGroups groups;
    TimedPeople& People() { return people; }
    TimedGroups& GroupsAndLinks() { return groups; }
};

Phase PhaseAt(const PhaseEnds& ends, Clock::time_point at) {
    if (!ends.read || at < *ends.read) return kReadPhase;
    if (!ends.loaded || at < *ends.loaded) return kLoadsPhase;
    if (!ends.planned || at < *ends.planned) return kPlanPhase;
    return kSavesPhase;
}

// A database of the 20,000 people of LongText(), checkpointed and closed, which each re-import copies.
const test::TempDir& StoredPeople() {
    static const auto dir = [] {
        auto d = std::make_unique<test::TempDir>();
        SystemClock clock;
        auto repo = FreshRepository(*d);
        interchange::PeopleImport::Apply(*repo, LongText(), clock);
        repo->Checkpoint();
        repo.reset();
        storage::SqliteRidedorudureRepository::ClearAllPools();
        return d;
    }();
    return *dir;
}

std::unique_ptr<storage::SqliteRidedorudureRepository> CopyOfStoredPeople(const test::TempDir& dir) {
    std::filesystem::copy_file(StoredPeople() / "import.db", dir / "import.db");
    return FreshRepository(dir);
}

// The offsets from the start of a re-import at which its read, its loads and its plan end, the medians of a
// few runs stopped as their saves begin.
const std::array<double, 3>& ReimportPhaseEndsMs() {
    static const std::array<double, 3> ends = [] {
        SystemClock clock;
        std::array<std::vector<double>, 3> runs;
        for (int run = 0; run < 3; ++run) {
            test::TempDir dir;
            auto repo = CopyOfStoredPeople(dir);
            PhaseEnds phaseEnds;
            std::stop_source stop;
            TimedRepository timed{{repo->People(), phaseEnds, &stop}, {repo->GroupsAndLinks(), phaseEnds}};
            const Clock::time_point start = Clock::now();
            try {
                interchange::PeopleImport::Apply(timed, LongText(), clock, stop.get_token());
            } catch (const OperationCanceledError&) {
            }
            auto ms = [&](Clock::time_point t) {
                return std::chrono::duration<double, std::milli>(t - start).count();
            };
            runs[0].push_back(ms(*phaseEnds.read));
            runs[1].push_back(ms(*phaseEnds.loaded));
            runs[2].push_back(ms(*phaseEnds.planned));
            repo.reset();
        }
        std::array<double, 3> medians{};
        for (std::size_t i = 0; i < medians.size(); ++i) medians[i] = tavrel::bench::Median(runs[i]);
        std::printf("a re-import of %d people: read ends %.0f ms in, loads %.0f ms, plan %.0f ms\n", kLong,
                    medians[0], medians[1], medians[2]);
        return medians;
    }();
    return ends;
}

std::array<std::vector<double>, kPhases> reimportStopToReturn;  // milliseconds, by the phase of the stop

// A re-import of the stored people, stopped at a point spread over the phase that the argument names. Each
// repetition is binned by the phase the stop came in, as the import's own calls tell it.
void StoppedReimport(benchmark::State& state) {
    SystemClock clock;
    const auto target = static_cast<Phase>(state.range(0));
    const std::array<double, 3>& ends = ReimportPhaseEndsMs();
    int repetition = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        auto repo = CopyOfStoredPeople(*dir);
        // From a fifth to four fifths into the phase, spread over the repetitions.
        const double fraction = 0.2 + 0.6 * std::fmod(0.618 * ++repetition, 1.0);
        const double begin = target == kReadPhase ? 0 : ends[target - 1];
        const double length = target == kSavesPhase ? 1000 : ends[target] - begin;
        const auto delay = std::chrono::duration<double, std::milli>(begin + fraction * length);
        PhaseEnds phaseEnds;
        TimedRepository timed{{repo->People(), phaseEnds}, {repo->GroupsAndLinks(), phaseEnds}};
        std::stop_source stop;
        Clock::time_point stoppedAt;
        state.ResumeTiming();

        const Clock::time_point start = Clock::now();
        std::thread stopper([&] {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(delay));
            stoppedAt = Clock::now();
            stop.request_stop();
        });
        bool cancelled = false;
        try {
            interchange::PeopleImport::Apply(timed, LongText(), clock, stop.get_token());
        } catch (const OperationCanceledError&) {
            cancelled = true;
        }
        const Clock::time_point returned = Clock::now();
        stopper.join();

        state.PauseTiming();
        if (cancelled)
            reimportStopToReturn[PhaseAt(phaseEnds, stoppedAt)].push_back(
                std::chrono::duration<double, std::milli>(returned - stoppedAt).count());
        repo.reset();
        dir.reset();
        state.ResumeTiming();
        if (!cancelled) state.SkipWithError("the re-import ended before the stop");
    }
}

// What comes before the timed save.
enum Before { kNothing, kStoppedImport, kWholeImport };
std::map<int, std::vector<double>> logMegabytes;  // the log's size before the save, by what came before

// One user's save of a new person, after nothing, after an import of 20,000 people stopped in its saves or
// after the whole import, on the same open repository.
void NextSave(benchmark::State& state) {
    SystemClock clock;
    const auto before = static_cast<Before>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        auto repo = FreshRepository(*dir);
        if (before == kStoppedImport) {
            const auto ms = tavrel::bench::StopToReturn<OperationCanceledError>(
                std::chrono::milliseconds(800), [&](std::stop_token stop) {
                    interchange::PeopleImport::Apply(*repo, LongText(), clock, stop);
                });
            if (!ms) state.SkipWithError("the import ended before the stop");
        } else if (before == kWholeImport) {
            interchange::PeopleImport::Apply(*repo, LongText(), clock);
        }
        std::error_code error;
        const auto log = std::filesystem::file_size(*dir / "import.db-wal", error);
        logMegabytes[before].push_back(error ? 0 : static_cast<double>(log) / 1e6);
        entities::Person person;
        person.Id = Guid::NewGuid();
        person.DisplayName = person.FullName = "Next Person";
        person.CreatedAt = person.UpdatedAt = clock.UtcNow();
        state.ResumeTiming();

        repo->People().SavePerson(person);

        state.PauseTiming();
        repo.reset();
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
    Timed(benchmark::RegisterBenchmark("Import", Import)->Arg(kImported)->Arg(kLong));
    Timed(benchmark::RegisterBenchmark("RawTransaction", RawTransaction));
    Timed(benchmark::RegisterBenchmark("RawTransactionWithRecords", RawTransactionWithRecords));
    for (auto* huge : {benchmark::RegisterBenchmark("Import", Import)->Arg(kHuge),
                       benchmark::RegisterBenchmark("RawChunkedWithRecords", RawChunkedWithRecords)})
        huge->Iterations(1)
            ->Repetitions(kHugeRepetitions)
            ->ReportAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    Timed(benchmark::RegisterBenchmark("ReadFile", ReadFile));
    Timed(benchmark::RegisterBenchmark("ParseRecords", ParseRecords));
    auto* stopped = benchmark::RegisterBenchmark("StoppedImport", StoppedImport);
    for (const auto& [count, afterMs] : kStops) stopped->Args({count, afterMs});
    Timed(stopped);
    auto* reimport = benchmark::RegisterBenchmark("StoppedReimport", StoppedReimport);
    for (int phase = 0; phase < kPhases; ++phase) reimport->Arg(phase);
    Timed(reimport);
    Timed(benchmark::RegisterBenchmark("NextSave", NextSave)
              ->Arg(kNothing)
              ->Arg(kStoppedImport)
              ->Arg(kWholeImport));
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        for (const auto& [count, afterMs] : kStops)
            if (auto it = stopToReturn.find(count); it != stopToReturn.end() && !it->second.empty())
                std::printf(
                    "an import of %d people stopped %d ms in returned %.0f ms after the stop (median; goal "
                    "<= %.0f ms)\n",
                    count, afterMs, tavrel::bench::Median(it->second), kStopGoalMs);
        for (int phase = 0; phase < kPhases; ++phase)
            if (const auto& ms = reimportStopToReturn[phase]; !ms.empty())
                std::printf(
                    "a re-import of %d people stopped in its %s returned %.0f ms after the stop "
                    "(median of %zu; worst %.0f ms; goal <= %.0f ms)\n",
                    kLong, kPhaseNames[phase], tavrel::bench::Median(ms), ms.size(),
                    *std::max_element(ms.begin(), ms.end()), kStopGoalMs);
        auto median = [&](const std::string& name) {
            return r.Median(name + "/iterations:1/repeats:9/real_time");
        };
        if (const double whole = median(fmt::format("Import/{}", kLong)); whole > 0)
            std::printf("importing %d people (median wall) %.0f ms\n", kLong, whole);
        auto hugeMedian = [&](const std::string& name) {
            return r.Median(fmt::format("{}/iterations:1/repeats:{}/real_time", name, kHugeRepetitions));
        };
        const double hugeImport = hugeMedian(fmt::format("Import/{}", kHuge));
        const double hugeRaw = hugeMedian("RawChunkedWithRecords");
        if (hugeImport > 0 && hugeRaw > 0)
            std::printf(
                "importing %d people %.0f ms, raw chunked inserts with their records %.0f ms, ratio %.2f (goal "
                "<= %.2f)\n",
                kHuge, hugeImport, hugeRaw, hugeImport / hugeRaw, kHugeGoalRatio);
        const double nothing = median(fmt::format("NextSave/{}", int(kNothing)));
        const double stopped = median(fmt::format("NextSave/{}", int(kStoppedImport)));
        const double whole = median(fmt::format("NextSave/{}", int(kWholeImport)));
        if (nothing > 0 && stopped > 0 && whole > 0 && logMegabytes.size() == 3)
            std::printf(
                "a save after nothing %.1f ms; after a stopped import of %d people %.1f ms, ratio %.2f "
                "(log %.1f MB); after the whole import %.1f ms, ratio %.2f (log %.1f MB) (medians; goal: "
                "ratios <= 2)\n",
                nothing, kLong, stopped, stopped / nothing,
                tavrel::bench::Median(logMegabytes[kStoppedImport]), whole, whole / nothing,
                tavrel::bench::Median(logMegabytes[kWholeImport]));
        const double import = median(fmt::format("Import/{}", kImported)), raw = median("RawTransaction");
        const double full = median("RawTransactionWithRecords");
        const double read = median("ReadFile"), parse = median("ParseRecords");
        if (import <= 0 || raw <= 0 || full <= 0 || read <= 0 || parse <= 0) return;
        const double megabytes = static_cast<double>(ReadText().size()) / 1e6;
        std::printf(
            "importing %d people (median wall) %.1f ms, a raw transaction of the same rows %.1f ms, ratio %.2f; "
            "with their sync states and outbox entries %.1f ms, ratio %.2f; people file read %.0f MB/s, the record parser alone %.0f MB/s, ratio %.2f "
            "(goals: import <= %.0f ms, read >= %.0f MB/s and ratio >= %.2f)\n",
            kImported, import, raw, import / raw, full, import / full, megabytes / (read / 1e3), megabytes / (parse / 1e3), parse / read,
            kImportGoalMs, kReadGoalMegabytesPerSecond, kReadGoalRatio);
    });
}

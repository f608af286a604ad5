// Person saves through the people store (the row and its change records) against raw inserts of like rows
// into a separate encrypted WAL database of the same schema and settings, prepared once and bound with plain
// sqlite3 calls. Both sides do the same durable work: 1,000 saves each in a transaction of its own, and
// 1,000 saves in one transaction (the store's in one WriteScope with a savepoint per save, and as the store's
// list save that the import uses). A second raw side writes what a store save writes for durability: the row,
// its sync-state row and its outbox entry with a payload of the store's size, so the second ratios show how
// far our code is from what the encrypted engine itself costs. Interleaved in one run, medians.
// Goals: single saves at most 1.5 times the raw inserts' wall time and 2 times their CPU time; in one
// transaction at most 3 times the raw wall time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/storage/database/database.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;
using namespace tavrel::core::storage;

// One iteration makes this many saves, so a median in milliseconds reads as microseconds per save:
// 250 ms for the 1,000 is 250 µs each.
constexpr int kSaves = 1000;

// The Id is built from both arguments, so the same pair gives the same Id again and a new batch
// gives 1,000 new ones. The index goes in low byte first: 999 is stored as 231 and 3, as 3 * 256 +
// 231 = 999. Two bytes each hold indexes and batches up to 65,535 before Ids would repeat.
entities::Person MakePerson(int batch, int i) {
    entities::Person p;
    std::array<std::uint8_t, 16> b{};
    b[0] = static_cast<std::uint8_t>(i);
    b[1] = static_cast<std::uint8_t>(i >> 8);
    b[2] = static_cast<std::uint8_t>(batch);
    b[3] = static_cast<std::uint8_t>(batch >> 8);
    b[15] = 3;
    p.Id = Guid::FromBytes(b);
    p.DisplayName = "Person " + std::to_string(i);
    p.FullName = "Full Person " + std::to_string(i);
    p.Email = "person" + std::to_string(i) + "@example.org";
    p.Notes = "Saved by the benchmark";
    return p;
}

// SQLITE_DONE and SQLITE_ROW count as success too, so the same check serves sqlite3_step. A
// failure throws and ends the run, so that no time is reported for work that was not done.
void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The raw side: its own keyed WAL file, the person table of the store's schema, one prepared insert.
struct RawDatabase {
    // The passphrase is read only inside this constructor, so the caller's view need not outlive
    // it. The insert is prepared last because preparing it needs the table to exist.
    RawDatabase(const std::filesystem::path& file, std::string_view passphrase, const std::string& createTable) {
        Check(db, sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        Check(db, sqlite3_key_v2(db, "main", passphrase.data(), static_cast<int>(passphrase.size())));
        Check(db, sqlite3_exec(db, "PRAGMA temp_store = MEMORY; PRAGMA journal_mode = WAL;", nullptr, nullptr,
                               nullptr));
        Check(db, sqlite3_exec(db, createTable.c_str(), nullptr, nullptr, nullptr));
        // Both lists grow in one pass, so a column's place and its parameter number agree. Two
        // columns A and B would give "A", "B" and ?1, ?2. Insert relies on this when it binds
        // column i to parameter i + 1.
        std::string columns, numbers;
        int n = 0;
        for (const auto& c : PersonColumns().Columns()) {
            columns += (columns.empty() ? "\"" : ", \"") + std::string(c.Name) + "\"";
            numbers += (numbers.empty() ? "?" : ", ?") + std::to_string(++n);
        }
        const std::string sql = "INSERT INTO \"Person\" (" + columns + ") VALUES (" + numbers + ")";
        Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr));
    }
    // The sync-state and outbox tables with their indexes, as the store's schema has them.
    void AddRecordTables(const std::vector<std::string>& schema) {
        for (const auto& sql : schema) Check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
        // Prepared only once the schema has run, since both statements name its tables. Parameters
        // 1 to 4 mean the same in this statement and the next, which lets InsertRecords bind them
        // in one loop; 5 and 6 belong to the outbox alone.
        Check(db, sqlite3_prepare_v2(db,
                                     "INSERT INTO \"sync_state\" (\"EntityType\", \"EntityId\", "
                                     "\"HlcTimestamp\", \"UpdatedBy\") VALUES (?1, ?2, ?3, ?4)",
                                     -1, &state, nullptr));
        Check(db, sqlite3_prepare_v2(db,
                                     "INSERT INTO \"sync_outbox\" (\"EntityType\", \"EntityId\", "
                                     "\"Operation\", \"HlcTimestamp\", \"UpdatedBy\", \"CreatedAt\", "
                                     "\"Payload\") VALUES (?1, ?2, 'Upsert', ?3, ?4, ?5, ?6)",
                                     -1, &outbox, nullptr));
    }
    // The statements go before the connection they belong to. Finalizing a null statement does
    // nothing, so this also holds when AddRecordTables was never called.
    ~RawDatabase() {
        sqlite3_finalize(state);
        sqlite3_finalize(outbox);
        sqlite3_finalize(insert);
        sqlite3_close_v2(db);
    }

    // Binds a value to every column, steps once and resets for the next person. It opens no
    // transaction: called by itself the insert commits on its own, and between BEGIN and COMMIT it
    // joins that transaction.
    void Insert(const entities::Person& p) {
        const auto& columns = PersonColumns().Columns();
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            const db::Value v = columns[static_cast<std::size_t>(i)].Bind(p);
            switch (v.Kind()) {
                case db::ValueKind::Integer: sqlite3_bind_int64(insert, i + 1, v.AsInteger()); break;
                case db::ValueKind::Real: sqlite3_bind_double(insert, i + 1, v.AsReal()); break;
                case db::ValueKind::Text:
                    // SQLite takes its own copy here, because v ends with this turn of the loop,
                    // before the statement is stepped.
                    sqlite3_bind_text64(insert, i + 1, v.AsText().data(), v.AsText().size(), SQLITE_TRANSIENT,
                                        SQLITE_UTF8);
                    break;
                case db::ValueKind::Blob:
                    sqlite3_bind_blob64(insert, i + 1, v.AsBlob().data(), v.AsBlob().size(), SQLITE_TRANSIENT);
                    break;
                // The null has to be bound explicitly. sqlite3_reset keeps earlier bindings, so a
                // skipped column would carry the previous person's value into this row.
                default: sqlite3_bind_null(insert, i + 1); break;
            }
        }
        Check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    // The row, its sync state and its outbox entry in one transaction, as a store save writes them.
    void InsertWithRecords(const entities::Person& p, std::int64_t hlc, const std::string& payload) {
        // IMMEDIATE takes the write lock at the start rather than at the first insert.
        Exec("BEGIN IMMEDIATE");
        InsertRecords(p, hlc, payload);
        Exec("COMMIT");
    }
    // Leaves the transaction to its caller, so one body serves both a commit per person and one
    // commit for a whole batch. Without an outer transaction its three inserts would commit
    // separately.
    void InsertRecords(const entities::Person& p, std::int64_t hlc, const std::string& payload) {
        static const std::string kType = "Person", kActor = "00000000-0000-0000-0000-000000000001",
                                 kCreatedAt = "2026-01-01T00:00:00.0000000Z";
        const std::string id = p.Id.ToString();
        Insert(p);
        for (sqlite3_stmt* s : {state, outbox}) {
            // No copy is needed for these texts, as the statics, id and the caller's payload all
            // last until the steps below. The pointer to id is stale once this returns, so every
            // call must bind again before it steps.
            sqlite3_bind_text64(s, 1, kType.data(), kType.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_text64(s, 2, id.data(), id.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int64(s, 3, hlc);
            sqlite3_bind_text64(s, 4, kActor.data(), kActor.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        sqlite3_bind_text64(outbox, 5, kCreatedAt.data(), kCreatedAt.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(outbox, 6, payload.data(), payload.size(), SQLITE_STATIC, SQLITE_UTF8);
        for (sqlite3_stmt* s : {state, outbox}) {
            Check(db, sqlite3_step(s));
            sqlite3_reset(s);
        }
    }
    void Exec(const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

    // These start as null so that the destructor can run whichever statements were prepared.
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* state = nullptr;
    sqlite3_stmt* outbox = nullptr;
};

// One store and one raw database shared by all the benchmarks. The directory is declared first and
// so destroyed last, after both databases in it have been closed.
struct Fixture {
    Fixture() {
        // A fixed key that both databases use. The values wrap at a byte: index 1 gives 18, while
        // index 15 gives 256, which is stored as 0.
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 17 + 1);
        repository = std::make_unique<SqliteRidedorudureRepository>(dir / "save.db", key, true);
        repository->Initialize();
        // The payload length read below comes from the outbox entry this save leaves. It uses up
        // batch 0; the benchmarks raise the counter before using it and so start at 1.
        repository->People().SavePerson(MakePerson(0, 0));  // for the size of a payload
        std::string createTable;
        std::vector<std::string> recordTables;
        {
            auto c = repository->Open();
            createTable = c->Scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Person'").AsText();
            // Descending type puts "table" before "index", so replaying the statements creates
            // each table before its indexes. Indexes that SQLite makes by itself have no SQL text
            // and are left out; they come back with their table.
            auto q = c->Query(
                "SELECT sql FROM sqlite_master WHERE tbl_name IN ('sync_state', 'sync_outbox') AND sql IS NOT NULL "
                "ORDER BY type DESC");
            while (q.Step()) recordTables.push_back(q.GetString(0));
            // For text, length() counts characters, and each 'x' is one character and one byte.
            // The filler thus matches the store's entry in size but not in content.
            const auto size = c->Scalar("SELECT length(\"Payload\") FROM \"sync_outbox\" LIMIT 1").AsInteger();
            payload.assign(static_cast<std::size_t>(size), 'x');
        }
        KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key)};
        raw = std::make_unique<RawDatabase>(dir / "raw.db", passphrase.View(), createTable);
        raw->AddRecordTables(recordTables);
    }
    static Fixture& Get() {
        // Built at the first call. The benchmarks call Get before their timing loop, so creating
        // the databases is not part of any measured time.
        static Fixture f;
        return f;
    }

    test::TempDir dir;
    std::array<std::uint8_t, 32> key{};
    std::unique_ptr<SqliteRidedorudureRepository> repository;
    std::unique_ptr<RawDatabase> raw;
    std::string payload;
    // Raised before each raw save with records, so the first gets 1 and no two share a timestamp,
    // even across benchmarks.
    std::int64_t hlc = 0;
    int batch = 0;  // every batch writes new rows, on either side
};

// MakePerson runs inside the timed loop here and in every other benchmark, so its cost falls on
// both sides of each ratio.
void StoreSaves(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        for (int i = 0; i < kSaves; ++i) f.repository->People().SavePerson(MakePerson(batch, i));
    }
}

// With no BEGIN around them, SQLite commits each insert by itself, which gives the 1,000
// transactions that StoreSaves is held against.
void RawInserts(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        for (int i = 0; i < kSaves; ++i) f.raw->Insert(MakePerson(batch, i));
    }
}

void RawSavesWithRecords(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        for (int i = 0; i < kSaves; ++i) f.raw->InsertWithRecords(MakePerson(batch, i), ++f.hlc, f.payload);
    }
}

// The outer RunSaves turns the same SavePerson calls as in StoreSaves into one transaction, so the
// difference between the two is mostly the cost of committing.
void StoreSavesInOneTransaction(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        f.repository->Db().RunSaves([&] {
            for (int i = 0; i < kSaves; ++i) f.repository->People().SavePerson(MakePerson(batch, i));
        });
    }
}

// Filling the list is timed along with saving it, just as the other benchmarks time the making of
// their people.
void StoreSavePeople(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        std::vector<PersonSave> saves;
        saves.reserve(kSaves);
        for (int i = 0; i < kSaves; ++i) saves.push_back({std::nullopt, MakePerson(batch, i)});
        f.repository->People().SavePeople(saves);
    }
}

// One commit covers 3,000 inserted rows, three for each person. Both one-transaction store figures
// are divided by this one.
void RawInsertsWithRecordsInOneTransaction(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        f.raw->Exec("BEGIN IMMEDIATE");
        for (int i = 0; i < kSaves; ++i) f.raw->InsertRecords(MakePerson(batch, i), ++f.hlc, f.payload);
        f.raw->Exec("COMMIT");
    }
}

void RawInsertsInOneTransaction(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        const int batch = ++f.batch;
        f.raw->Exec("BEGIN IMMEDIATE");
        for (int i = 0; i < kSaves; ++i) f.raw->Insert(MakePerson(batch, i));
        f.raw->Exec("COMMIT");
    }
}

// These settings become part of each run's name, and main looks the medians up by that name. A
// changed repetition or iteration count, or dropping UseRealTime, has to be matched there. One
// iteration is enough, as it already holds 1,000 saves.
#define TAVREL_SAVE_BENCHMARK(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)
TAVREL_SAVE_BENCHMARK(StoreSaves);
TAVREL_SAVE_BENCHMARK(RawInserts);
TAVREL_SAVE_BENCHMARK(RawSavesWithRecords);
TAVREL_SAVE_BENCHMARK(StoreSavesInOneTransaction);
TAVREL_SAVE_BENCHMARK(RawInsertsInOneTransaction);
TAVREL_SAVE_BENCHMARK(StoreSavePeople);
TAVREL_SAVE_BENCHMARK(RawInsertsWithRecordsInOneTransaction);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        auto name = [](const char* n) { return std::string(n) + "/iterations:1/repeats:7/real_time"; };
        const double store = r.Median(name("StoreSaves")), raw = r.Median(name("RawInserts"));
        const double storeCpu = r.CpuMedian(name("StoreSaves")), rawCpu = r.CpuMedian(name("RawInserts"));
        const double batch = r.Median(name("StoreSavesInOneTransaction"));
        const double rawBatch = r.Median(name("RawInsertsInOneTransaction"));
        const double full = r.Median(name("RawSavesWithRecords")), fullCpu = r.CpuMedian(name("RawSavesWithRecords"));
        const double list = r.Median(name("StoreSavePeople"));
        const double fullBatch = r.Median(name("RawInsertsWithRecordsInOneTransaction"));
        // A single median that is zero or less drops the whole report, which keeps the divisions
        // below from dividing by zero. The store's CPU time is not tested because it is only ever
        // divided, never a divisor.
        if (store <= 0 || raw <= 0 || batch <= 0 || rawBatch <= 0 || rawCpu <= 0 || full <= 0 ||
            fullCpu <= 0 || list <= 0 || fullBatch <= 0)
            return;
        // A ratio is store time over raw time, so 150 ms against 100 ms prints 1.50 and just meets
        // the first goal. The goals are only printed: missing one does not change the exit code.
        // The savepoint figure is used twice, against the bare inserts and against those with
        // records.
        std::printf(
            "%d person saves (medians): one transaction each: store %.1f ms wall / %.1f ms CPU, raw %.1f ms "
            "wall / %.1f ms CPU, ratio %.2f wall, %.2f CPU (goal <= 1.5 wall, <= 2 CPU); in one transaction: "
            "store %.1f ms, raw %.1f ms, ratio %.2f (goal <= 3); raw row, sync state and outbox entry %.1f ms "
            "wall / %.1f ms CPU, ratio %.2f wall, %.2f CPU; in one transaction with the records: a savepoint "
            "per save %.1f ms, the list save %.1f ms, raw %.1f ms, ratios %.2f and %.2f\n",
            kSaves, store, storeCpu, raw, rawCpu, store / raw, storeCpu / rawCpu, batch, rawBatch,
            batch / rawBatch, full, fullCpu, store / full, storeCpu / fullCpu, batch, list, fullBatch,
            batch / fullBatch, list / fullBatch);
    });
}

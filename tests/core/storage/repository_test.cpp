#include "core/storage/repository.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/database/database_files.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/schema/schema.h"
#include "storage_test_support.h"
#include "support/flush_counter.h"

namespace tavrel::core::storage {
namespace {

using test::MakeKey;

class RepositoryTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteRidedorudureRepository> Make(std::uint8_t keySeed = 1, bool option = true) {
        auto key = MakeKey(keySeed);
        return std::make_unique<SqliteRidedorudureRepository>(file, key, option);
    }
    bool GateTaken() const { return ConnectionGate::Process().IsTaken(); }

    tavrel::test::TempDir dir;
    std::filesystem::path file = dir / "tavrel.db";
};

TEST_F(RepositoryTest, KeyMustHaveExactly32Bytes) {
    for (std::size_t length : {0u, 31u, 33u}) {
        std::vector<std::uint8_t> key(length, 7);
        try {
            SqliteRidedorudureRepository repo(file, key, true);
            FAIL() << length;
        } catch (const ArgumentError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("32"), std::string::npos) << m;
            EXPECT_NE(m.find(std::to_string(length)), std::string::npos) << m;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RepositoryTest, PassphraseIsTheKeyInUpperCaseHexadecimal) {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
    key[0] = 0x0F;
    key[31] = 0xF0;
    std::string p = test::PassphraseOf(key);
    ASSERT_EQ(p.size(), 64u);
    EXPECT_EQ(p.substr(0, 6), "0FA1A2");
    EXPECT_EQ(p.substr(60), "BEF0");
    EXPECT_EQ(p.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(RepositoryTest, CreatesAnEncryptedDatabaseInWalModeAndReopensIt) {
    {
        auto repo = Make();
        repo->Initialize();
        auto c = repo->Open();
        UpsertRow(*c, "ServiceGroup",
                  {{"@Id", "g1"}, {"@Name", "North"}, {"@CreatedAt", "c"}, {"@UpdatedAt", "u"}});
        EXPECT_EQ(c->Scalar("PRAGMA journal_mode").AsText(), "wal");
        EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    }
    SqliteRidedorudureRepository::ClearAllPools();
    EXPECT_NE(test::FirstBytes(file, 16).rfind("SQLite format 3", 0), 0u);

    auto again = Make();
    again->Initialize();
    auto c = again->Open();
    EXPECT_EQ(c->Scalar("SELECT \"Name\" FROM \"ServiceGroup\" WHERE \"Id\" = 'g1'").AsText(), "North");
}

TEST_F(RepositoryTest, WrongKeyFailsCleanlyWithoutTheKeyInTheMessageAndFreesTheGate) {
    Make(1)->Initialize();
    SqliteRidedorudureRepository::ClearAllPools();
    auto wrong = Make(2);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            wrong->Initialize();
            FAIL() << "opened with the wrong key";
        } catch (const DatabaseError& e) {
            std::string m = e.what();
            EXPECT_FALSE(m.empty());
            EXPECT_EQ(m.find(test::PassphraseOf(MakeKey(1))), std::string::npos);
            EXPECT_EQ(m.find(test::PassphraseOf(MakeKey(2))), std::string::npos);
        }
        EXPECT_FALSE(GateTaken());
    }
    auto right = Make(1);
    auto c = right->Open();
    EXPECT_TRUE(c->ColumnExists("Person", "Id"));
}

TEST_F(RepositoryTest, OpenTimeStatementCarriesTheOptionalPartOnlyWhenSet) {
    auto without = Make(1, false);
    EXPECT_EQ(without->Db().OpenTimeStatement(), Database::kOpenTimeText);
    without->Initialize();
    EXPECT_NE(without->Open()->Scalar("PRAGMA journal_mode").AsText(), "wal");

    auto with = Make(1, true);
    EXPECT_EQ(with->Db().OpenTimeStatement(), std::string(Database::kOpenTimeText) +
                                             std::string(Database::kOpenTimeOptionText));
    EXPECT_EQ(with->Open()->Scalar("PRAGMA journal_mode").AsText(), "wal");
}

TEST_F(RepositoryTest, NeverMoreThanOneConnectionAtATime) {
    auto a = Make();
    auto b = Make();  // a second repository shares the gate
    a->Initialize();
    std::atomic<int> inside{0}, most{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            auto& repo = t % 2 ? *a : *b;
            for (int i = 0; i < 20; ++i) {
                auto c = repo.Open();
                int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                c->Scalar("SELECT count(*) FROM \"Person\"");
                --inside;
            }
        });
    threads.clear();
    EXPECT_EQ(most.load(), 1);
    EXPECT_FALSE(GateTaken());
}

TEST_F(RepositoryTest, CancelledWaitLeavesTheHolderAlone) {
    auto repo = Make();
    repo->Initialize();
    auto held = repo->Open();
    std::stop_source stop;
    std::atomic<bool> cancelled{false};
    std::jthread waiter([&] {
        try {
            repo->Open(stop.get_token());
        } catch (const OperationCanceledError&) {
            cancelled = true;
        }
    });
    stop.request_stop();
    waiter.join();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(GateTaken());
    EXPECT_EQ(held->Scalar("SELECT 1").AsInteger(), 1);
    held.Dispose();
    EXPECT_FALSE(GateTaken());

    std::stop_source already;
    already.request_stop();
    EXPECT_THROW(repo->Open(already.get_token()), OperationCanceledError);
    EXPECT_FALSE(GateTaken());
}

TEST_F(RepositoryTest, DisposingTwiceReleasesTheGateOnce) {
    auto repo = Make();
    repo->Initialize();
    auto first = repo->Open();
    first.Dispose();
    first.Dispose();
    first.ReleaseGate();
    auto second = repo->Open();
    first.Dispose();  // must not free the gate that the second connection holds
    first.ReleaseGate();
    EXPECT_TRUE(GateTaken());
    second.Dispose();
    EXPECT_FALSE(GateTaken());
}

TEST_F(RepositoryTest, ANestedOpenOnTheHoldingThreadFailsInsteadOfWaitingForever) {
    auto repo = Make();
    repo->Initialize();
    auto held = repo->Open();
    EXPECT_THROW(repo->Open(), InvalidOperationError);
    EXPECT_TRUE(GateTaken());
    EXPECT_EQ(held->Scalar("SELECT 2").AsInteger(), 2);
}

TEST_F(RepositoryTest, InitializeSeedsTheClockWithTheGreatestStoredValue) {
    auto repo = Make();
    repo->Initialize();
    EXPECT_EQ(repo->Db().Hlc().Current(), 0);
    const std::int64_t m = (std::int64_t{1} << 62) + 5;  // far ahead of the wall clock
    {
        auto c = repo->Open();
        c->Execute("INSERT INTO sync_state VALUES ('Person', 'a', 100, 'x')");
        c->Execute("INSERT INTO sync_tombstone VALUES ('Person', 'b', @m, 'x')", {{"@m", m}});
        c->Execute("INSERT INTO sync_outbox VALUES ('Person', 'c', 'Upsert', 7, 'x', 't', NULL)");
    }
    auto fresh = Make();
    fresh->Initialize();
    EXPECT_EQ(fresh->Db().Hlc().Current(), m);
    EXPECT_GT(fresh->Db().Hlc().Next(), m);
    fresh->Initialize();
    EXPECT_GT(fresh->Db().Hlc().Current(), m);
}

TEST_F(RepositoryTest, FailedMigrationReachesTheCallerAndFreesTheGate) {
    {
        auto raw = test::OpenRaw(file, MakeKey(1));
        // Older layouts, and a view where step 5 must add a column: that fails.
        raw.ExecuteScript(R"(CREATE TABLE "PublicTalkMeeting" ("Date" TEXT NOT NULL PRIMARY KEY);
                             CREATE TABLE "Person" ("Id" TEXT NOT NULL PRIMARY KEY);
                             CREATE VIEW "Territory" AS SELECT 1 AS "Id";)");
    }
    auto repo = Make();
    EXPECT_THROW(repo->Initialize(), DatabaseError);
    EXPECT_FALSE(GateTaken());
    EXPECT_EQ(repo->Db().Hlc().Current(), 0);
    auto c = repo->Open();
    EXPECT_TRUE(c->ColumnExists("PublicTalkMeeting", "HostRequestId"));  // steps before the failure stay
    EXPECT_FALSE(c->ColumnExists("Person", "FirstName"));               // steps after it never ran
}

TEST_F(RepositoryTest, ClearingThePoolsLetsTheFilesBeDeleted) {
    auto repo = Make();
    repo->Initialize();
    repo->Checkpoint();
    SqliteRidedorudureRepository::ClearAllPools();
    DeleteDatabaseFiles(file);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(file.string() + suffix)) << suffix;
    repo->Initialize();  // a fresh, empty database with the same key
    EXPECT_TRUE(repo->Open()->ColumnExists("Person", "Longitude"));
}

// A batch commits without waiting for the disk each time, then everything is in the file and the setting
// is back, whether the batch ends well or fails.
TEST_F(RepositoryTest, ADeferredFlushEndsWithTheDataInTheFileAndTheSettingBack) {
    auto repo = Make();
    repo->Initialize();
    auto synchronous = [&] { return repo->Open()->Scalar("PRAGMA synchronous").AsInteger(); };
    const std::int64_t before = synchronous();
    ASSERT_NE(before, 1);
    for (const char* end : {"ends well", "fails", "is stopped once its work is committed"}) {
        SCOPED_TRACE(end);
        const bool fail = end == std::string_view("fails");
        std::stop_source stop;
        std::int64_t during = -1;
        auto work = [&] {
            during = synchronous();
            repo->Open()->ExecuteScript("CREATE TABLE IF NOT EXISTS batch(x); INSERT INTO batch VALUES (1);");
            if (fail) throw InvalidOperationError("stop");
            if (end == std::string_view("is stopped once its work is committed")) stop.request_stop();
        };
        if (fail)
            EXPECT_THROW(repo->WithDeferredFlush(work, stop.get_token()), InvalidOperationError);
        else
            EXPECT_NO_THROW(repo->WithDeferredFlush(work, stop.get_token()))
                << "its committed work said undone";
        EXPECT_EQ(during, 1);  // NORMAL
        EXPECT_EQ(synchronous(), before);
        EXPECT_FALSE(GateTaken());
        EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), 0u);  // checkpointed
    }
    EXPECT_EQ(repo->Open()->Scalar("SELECT count(*) FROM batch").AsInteger(), 3);
}

// Only the deferring work's own commits skip waiting for the disk: a save that another thread makes between
// two of them, on the same kept handle, still flushes as it commits.
TEST_F(RepositoryTest, ADeferredFlushLeavesAnotherThreadsSavesDurable) {
    using tavrel::test::FlushCounter;
    FlushCounter counter;
    auto repo = Make();
    repo->Initialize();
    const std::int64_t durable = repo->Open()->Scalar("PRAGMA synchronous").AsInteger();
    ASSERT_GT(durable, 1);  // above NORMAL
    constexpr int kSaves = 5;
    std::vector<std::int64_t> besideFlushes;
    std::int64_t workFlushes = 0;
    repo->WithDeferredFlush([&] {
        const std::int64_t before = FlushCounter::OnThisThread();
        for (int i = 0; i < kSaves; ++i) {
            auto c = repo->Open();
            UpsertRow(
                *c, "ServiceGroup",
                {{"@Id", "g" + std::to_string(i)}, {"@Name", "N"}, {"@CreatedAt", "c"}, {"@UpdatedAt", "u"}});
            c.Dispose();
            std::thread([&] {
                auto other = repo->Open();
                EXPECT_EQ(other->Scalar("PRAGMA synchronous").AsInteger(), durable);
                UpsertRow(*other, "ServiceGroup",
                          {{"@Id", "other" + std::to_string(i)},
                           {"@Name", "N"},
                           {"@CreatedAt", "c"},
                           {"@UpdatedAt", "u"}});
                besideFlushes.push_back(FlushCounter::OnThisThread());
            }).join();
        }
        workFlushes = FlushCounter::OnThisThread() - before;
    });
    ASSERT_EQ(besideFlushes.size(), std::size_t{kSaves});
    for (std::int64_t flushes : besideFlushes) EXPECT_GE(flushes, 1);
    EXPECT_LT(workFlushes, kSaves);
    EXPECT_EQ(repo->Open()->Scalar("SELECT count(*) FROM ServiceGroup").AsInteger(), 2 * kSaves);
}

// The gate goes to its waiters in the order they came: a holder that gives it back and asks again at once
// queues behind the thread already waiting, and a waiter that gives up lets the one behind it on.
TEST_F(RepositoryTest, TheGateGoesToItsWaitersInTurn) {
    ConnectionGate& gate = ConnectionGate::Process();
    auto waitFor = [&](std::size_t waiting) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (gate.Waiting() != waiting) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "never " << waiting << " waiting";
                return;
            }
            std::this_thread::yield();
        }
    };
    std::mutex mutex;
    std::vector<std::string> order;
    auto took = [&](std::string who) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(who));
    };

    gate.Acquire();
    std::stop_source givesUp;
    std::jthread first([&] {
        try {
            gate.Acquire(givesUp.get_token());
            took("first");
            gate.Release();
        } catch (const OperationCanceledError&) {
            took("first gave up");
        }
    });
    waitFor(1);
    std::jthread second([&] {
        gate.Acquire();
        took("second");
        gate.Release();
    });
    waitFor(2);
    givesUp.request_stop();
    first.join();
    gate.Release();
    gate.Acquire();  // again at once: behind the second
    took("holder");
    gate.Release();
    second.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first gave up", "second", "holder"}));
    EXPECT_FALSE(GateTaken());
    EXPECT_EQ(gate.Waiting(), 0u);
}

// Saves through the stores inside one run share one transaction: nothing is visible to another connection
// until the run ends, and a refused save takes its own rows and change records with it. RunSaves and
// RunSaveList keep the saves before a failure or a cancellation (RunSaveList runs the save during which the
// stop came to its end), and both keep every save when the stop comes after the last one; RunAllOrNothing
// keeps none. After each run the kept handle opens savepoints again.
TEST_F(RepositoryTest, OneTransactionRunCommitsItsSavesTogetherAndKeepsWhatItPromisesAtAnEnd) {
    enum class End { Done, Refused, Failed, Cancelled, StoppedAfterLast };
    enum class Runner { Saves, SaveList, AllOrNothing };
    struct Case {
        Runner runner;
        End end;
        std::int64_t kept;  // groups (and their outbox entries) stored afterwards
        int calls;          // of the saves: a list runs those before a refused or failed save again
    };
    const Case cases[] = {
        {Runner::Saves, End::Done, 4, 4},
        {Runner::Saves, End::Refused, 3, 4},
        {Runner::Saves, End::Failed, 2, 3},
        {Runner::Saves, End::Cancelled, 2, 3},
        {Runner::Saves, End::StoppedAfterLast, 4, 4},
        {Runner::SaveList, End::Done, 4, 4},
        {Runner::SaveList, End::Refused, 3, 4 + 3},
        {Runner::SaveList, End::Failed, 2, 3 + 2},
        {Runner::SaveList, End::Cancelled, 3, 3},
        {Runner::SaveList, End::StoppedAfterLast, 4, 4},
        {Runner::AllOrNothing, End::Done, 4, 4},
        {Runner::AllOrNothing, End::Refused, 0, 4},
        {Runner::AllOrNothing, End::Failed, 0, 3},
        {Runner::AllOrNothing, End::Cancelled, 0, 3},
        {Runner::AllOrNothing, End::StoppedAfterLast, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "runner " << static_cast<int>(c.runner) << ", end "
                                        << static_cast<int>(c.end));
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        auto repo = Make();
        repo->Initialize();
        // The fourth save of the refusing run fails at its outbox entry, after its row and sync state.
        if (c.end == End::Refused)
            repo->Open()->ExecuteScript(
                "CREATE TRIGGER refuse BEFORE INSERT ON sync_outbox "
                "WHEN (SELECT count(*) FROM \"ServiceGroup\") = 4 BEGIN SELECT RAISE(ABORT, 'refused'); "
                "END;");
        auto other = test::OpenRaw(file, MakeKey(1));
        auto stored = [&](db::Connection& on) {
            return on.Scalar("SELECT count(*) FROM \"ServiceGroup\"").AsInteger();
        };
        std::stop_source cancel;
        std::int64_t seenByOther = -1;
        std::vector<Guid> ids;
        for (int i = 0; i < 4; ++i) ids.push_back(Guid::NewGuid());
        int calls = 0;
        auto save = [&](std::size_t i, std::stop_token token) {
            ++calls;
            if (i == 2 && c.end == End::Failed) throw InvalidOperationError("failed");
            if (i == 2 && c.end == End::Cancelled) cancel.request_stop();
            entities::ServiceGroup g;
            g.Id = ids[i];
            g.Name = "g" + std::to_string(i);
            repo->GroupsAndLinks().SaveServiceGroup(g, token);
            if (i == 3) seenByOther = stored(other);
            if (i == 3 && c.end == End::StoppedAfterLast) cancel.request_stop();
        };
        auto all = [&] {
            for (std::size_t i = 0; i < 4; ++i) save(i, cancel.get_token());
        };
        auto run = [&] {
            switch (c.runner) {
                case Runner::Saves:
                    repo->Db().RunSaves(all, cancel.get_token());
                    break;
                case Runner::SaveList:
                    repo->Db().RunSaveList(4, [&](std::size_t i) { save(i, {}); }, cancel.get_token());
                    break;
                case Runner::AllOrNothing:
                    repo->Db().RunAllOrNothing(all, cancel.get_token());
                    break;
            }
        };
        // A stop after the last save ends only the run that keeps nothing unless it commits.
        const bool stops = c.end != End::StoppedAfterLast || c.runner == Runner::AllOrNothing;
        switch (stops ? c.end : End::Done) {
            case End::Done:
                EXPECT_NO_THROW(run());
                break;
            case End::Refused:
                EXPECT_THROW(run(), DatabaseError);
                break;
            case End::Failed:
                EXPECT_THROW(run(), InvalidOperationError);
                break;
            case End::Cancelled:
            case End::StoppedAfterLast:
                EXPECT_THROW(run(), OperationCanceledError);
                break;
        }
        if (c.end == End::Done) {
            EXPECT_EQ(seenByOther, 0);
        }
        EXPECT_FALSE(GateTaken());
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(stored(other), c.kept);
        for (const char* table : {"sync_state", "sync_outbox"})
            EXPECT_EQ(other
                          .Scalar(std::string("SELECT count(*) FROM ") + table +
                                  " WHERE \"EntityType\" = 'ServiceGroup'")
                          .AsInteger(),
                      c.kept)
                << table;
        EXPECT_FALSE(repo->Open()->JoinsNestedTransactions());
        other.Close();
        SqliteRidedorudureRepository::ClearAllPools();
    }
}

// A list run commits a chunk at a time. A stop keeps the chunks and the one begun; a failed save rolls back
// its chunk alone, whose saves before it run again; a commit that fails keeps the chunks before it. What the
// run tells as kept is what a fresh open finds, also when the second run's save or commit fails. A file-size
// limit stands for a full disk: no file can be written (the log may already hold room past its last frame).
TEST_F(RepositoryTest, AListRunCommitsInChunksAndTellsWhatAFreshOpenFinds) {
    enum class Fault {
        None,
        SaveFails,
        StopDuringSave,
        SecondRunSaveFails,
        SecondRunCannotWrite,
        CommitCannotWrite
    };
    enum class Error { None, Refused, Cancelled, Database };
    struct Case {
        Fault fault;
        std::size_t at;  // the save at which the fault comes
        std::size_t kept;
        int calls;
        Error error;
    };
    constexpr std::size_t kCount = 7, kChunk = 2;
    const Case cases[] = {
        {Fault::None, 0, 7, 7, Error::None},
        {Fault::SaveFails, 5, 5, 6 + 1, Error::Refused},             // save 4 of its chunk runs again
        {Fault::SaveFails, 4, 4, 5, Error::Refused},                 // first of its chunk: nothing runs again
        {Fault::StopDuringSave, 4, 5, 5, Error::Cancelled},          // the chunk begun keeps save 4
        {Fault::SecondRunSaveFails, 5, 4, 6 + 1, Error::Refused},    // save 4 fails when it runs again
        {Fault::SecondRunCannotWrite, 5, 4, 6 + 1, Error::Refused},  // the second run's commit fails
        {Fault::CommitCannotWrite, 3, 2, 4, Error::Database},        // the commit after save 3 fails
    };
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(c.fault) << " at " << c.at);
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        auto repo = Make();
        repo->Initialize();
        repo->Db().SetSaveListChunk(kChunk);
        auto stopGrowing = [&] {
            const rlimit limit{1, RLIM_INFINITY};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        };
        std::stop_source cancel;
        std::vector<int> calls(kCount, 0);
        auto save = [&](std::size_t i) {
            const bool again = ++calls[i] > 1;
            if (i == c.at) {
                if (c.fault == Fault::SaveFails || c.fault == Fault::SecondRunSaveFails)
                    throw InvalidOperationError("refused");
                if (c.fault == Fault::SecondRunCannotWrite) {
                    stopGrowing();
                    throw InvalidOperationError("refused");
                }
            }
            if (again && c.fault == Fault::SecondRunSaveFails) throw InvalidOperationError("refused again");
            entities::ServiceGroup g;
            g.Id = Guid::NewGuid();
            g.Name = "g" + std::to_string(i);
            repo->GroupsAndLinks().SaveServiceGroup(g, {});
            if (i == c.at && c.fault == Fault::StopDuringSave) cancel.request_stop();
            if (i == c.at && c.fault == Fault::CommitCannotWrite) stopGrowing();
        };
        std::size_t kept = 99;
        auto run = [&] { repo->Db().RunSaveList(kCount, save, &kept, cancel.get_token()); };
        switch (c.error) {
            case Error::None:
                EXPECT_NO_THROW(run());
                break;
            case Error::Refused:
                EXPECT_THROW(run(), InvalidOperationError);
                break;
            case Error::Cancelled:
                EXPECT_THROW(run(), OperationCanceledError);
                break;
            case Error::Database:
                EXPECT_THROW(run(), DatabaseError);
                break;
        }
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        EXPECT_FALSE(GateTaken());
        EXPECT_EQ(repo->Open()->Scalar("PRAGMA wal_autocheckpoint").AsInteger(), 1000)
            << "the run's setting stayed on the kept handle";
        EXPECT_EQ(kept, c.kept);
        int called = 0;
        for (int n : calls) called += n;
        EXPECT_EQ(called, c.calls);

        repo.reset();
        SqliteRidedorudureRepository::ClearAllPools();
        auto fresh = test::OpenRaw(file, MakeKey(1));
        for (const char* sql : {"SELECT count(*) FROM \"ServiceGroup\"",
                                "SELECT count(*) FROM sync_state WHERE \"EntityType\" = 'ServiceGroup'",
                                "SELECT count(*) FROM sync_outbox WHERE \"EntityType\" = 'ServiceGroup'"})
            EXPECT_EQ(fresh.Scalar(sql).AsInteger(), static_cast<std::int64_t>(c.kept)) << sql;
        // The saves kept are the first ones.
        EXPECT_EQ(
            fresh
                .Scalar(
                    "SELECT count(*) FROM \"ServiceGroup\" WHERE CAST(substr(\"Name\", 2) AS INTEGER) >= " +
                    std::to_string(c.kept))
                .AsInteger(),
            0);
        fresh.Close();
    }
}

// A list run copies its log into the file as it goes: whole or stopped, the run of ten chunks leaves a log
// shorter than three chunks' would be (a run of one chunk, measured alone; later chunks write more of the
// grown table), and the file itself, without the log, holds every save the run kept.
TEST_F(RepositoryTest, AListRunLeavesItsSavesInTheFileAndItsLogNearAChunksSize) {
    constexpr std::size_t kChunk = 40, kCount = 10 * kChunk, kStopAfter = 7 * kChunk + 13;
    auto logSize = [&] { return std::filesystem::file_size(file.string() + "-wal"); };
    std::uintmax_t oneChunk = 0;
    struct Case {
        std::size_t count;
        bool stop;  // during save kStopAfter
    };
    for (const Case c : {Case{kChunk, false}, Case{kCount, false}, Case{kCount, true}}) {
        SCOPED_TRACE(testing::Message() << c.count << (c.stop ? ", stopped" : ""));
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        auto repo = Make();
        repo->Initialize();
        repo->Checkpoint();  // the run's log alone
        repo->Db().SetSaveListChunk(kChunk);
        std::stop_source cancel;
        auto save = [&](std::size_t i) {
            entities::ServiceGroup g;
            g.Id = Guid::NewGuid();
            g.Name = "g" + std::to_string(i);
            repo->GroupsAndLinks().SaveServiceGroup(g, {});
            if (c.stop && i == kStopAfter) cancel.request_stop();
        };
        std::size_t kept = 0;
        if (c.stop)
            EXPECT_THROW(repo->Db().RunSaveList(c.count, save, &kept, cancel.get_token()),
                         OperationCanceledError);
        else
            repo->Db().RunSaveList(c.count, save, &kept, cancel.get_token());
        EXPECT_EQ(kept, c.stop ? kStopAfter + 1 : c.count);
        if (c.count == kChunk)
            oneChunk = logSize();
        else
            EXPECT_LT(logSize(), 3 * oneChunk);

        const std::filesystem::path alone = dir / "alone.db";
        std::filesystem::copy_file(file, alone);
        auto fileOnly = test::OpenRaw(alone, MakeKey(1));
        EXPECT_EQ(fileOnly.Scalar("SELECT count(*) FROM \"ServiceGroup\"").AsInteger(),
                  static_cast<std::int64_t>(kept));
        fileOnly.Close();
        repo.reset();
        SqliteRidedorudureRepository::ClearAllPools();
    }
}

// Inside a run that joins, a transaction begun by a save is the outer one: its rollback undoes nothing, and
// the run alone decides.
TEST_F(RepositoryTest, ATransactionInsideAJoiningRunIsTheRunsOwn) {
    auto repo = Make();
    repo->Initialize();
    EXPECT_THROW(repo->Db().RunAllOrNothing([&] {
        auto c = repo->Open();
        c->ExecuteScript("CREATE TABLE joined(x); INSERT INTO joined VALUES (1);");
        {
            db::Transaction inner(*c);
            c->ExecuteScript("INSERT INTO joined VALUES (2);");
        }  // not committed: rolled back, which a joined transaction leaves to the run
        EXPECT_EQ(c->Scalar("SELECT count(*) FROM joined").AsInteger(), 2);
        throw InvalidOperationError("end");
    }),
                 InvalidOperationError);
    EXPECT_EQ(repo->Open()->Scalar("SELECT count(*) FROM sqlite_master WHERE name = 'joined'").AsInteger(), 0);
}

TEST_F(RepositoryTest, StampingIsSuppressedOnlyForTheThreadThatAskedUntilTheGuardGoes) {
    auto repo = Make();
    EXPECT_FALSE(repo->Changes().IsStampingSuppressed());
    {
        auto s = repo->Changes().SuppressSyncStamping();
        EXPECT_TRUE(repo->Changes().IsStampingSuppressed());
        bool other = true;
        std::jthread([&] { other = repo->Changes().IsStampingSuppressed(); }).join();
        EXPECT_FALSE(other);
        std::optional<ChangeLog::StampSuppression> second(repo->Changes().SuppressSyncStamping());
        second.reset();
        EXPECT_FALSE(repo->Changes().IsStampingSuppressed());  // one switch, not a count
    }
    EXPECT_FALSE(repo->Changes().IsStampingSuppressed());
}

}  // namespace
}  // namespace tavrel::core::storage

/*
 * Checks that a wait for SQLite's write lock can end early on a stop request, and otherwise ends
 * with a busy error. In each test one connection holds the lock through BEGIN IMMEDIATE while
 * another tries to write to the same file. The first test goes through the repository and its
 * process-wide gate, the second uses bare connections. Both then release the lock and write again,
 * to show that the cancelled wait left nothing behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/common/errors.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/repository.h"
#include "storage_test_support.h"

namespace tavrel::core::storage {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::MakeKey;

entities::ServiceGroup Group(std::string name) {
    entities::ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = std::move(name);
    return g;
}

class LockedDatabaseTest : public ::testing::Test {
protected:
    tavrel::test::TempDir dir;
    std::filesystem::path file = dir / "ridedorudure.db";
};

// Another connection (as another process would) holds the write lock: a save waits for it, and a stop request
// ends that wait at once instead of after the busy timeout.
TEST_F(LockedDatabaseTest, ACancelledSaveStopsWaitingForTheLockAndGivesTheGateBack) {
    SqliteRidedorudureRepository repo(file, MakeKey(1), true);
    // The tables must exist before the other connection takes the lock, since creating them is a
    // write too.
    repo.Initialize();
    db::Connection other = test::OpenRaw(file, MakeKey(1));
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // block nobody.
    other.Execute("BEGIN IMMEDIATE");

    std::stop_source stop;
    auto save = std::async(std::launch::async, [&] { repo.GroupsAndLinks().SaveServiceGroup(Group("North"), stop.get_token()); });
    EXPECT_EQ(save.wait_for(200ms), std::future_status::timeout);  // waiting for the lock
    const auto cancelledAt = Clock::now();
    stop.request_stop();
    // If this fails, the future's destructor still blocks until the save ends, so the test returns
    // late.
    ASSERT_EQ(save.wait_for(10s), std::future_status::ready) << "the save kept waiting after the stop request";
    EXPECT_THROW(save.get(), OperationCanceledError);
    EXPECT_LT(Clock::now() - cancelledAt, 5s);  // the busy timeout is 30 s
    // The gate is shared by the whole process, so one left taken would hold up later writers.
    EXPECT_FALSE(ConnectionGate::Process().IsTaken());

    // Reads go on while the other connection still holds its lock.
    auto read = std::async(std::launch::async, [&] {
        return repo.Open()->Scalar("SELECT count(*) FROM \"ServiceGroup\"").AsInteger();
    });
    ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
    // Zero rows also shows that the cancelled save of "North" wrote nothing.
    EXPECT_EQ(read.get(), 0);

    other.Execute("ROLLBACK");
    // No stop token here: the save needs both the gate and the lock to be free again.
    repo.GroupsAndLinks().SaveServiceGroup(Group("South"));
    EXPECT_EQ(repo.Open()->Scalar("SELECT count(*) FROM \"ServiceGroup\"").AsInteger(), 1);
}

TEST_F(LockedDatabaseTest, ALockWaitEndsWithBusyAfterTheTimeoutOrCancelledOnAStopRequest) {
    {
        db::Connection setup = test::OpenRaw(file, MakeKey(1));
        setup.ExecuteScript("PRAGMA journal_mode = WAL; CREATE TABLE t (v INTEGER);");
    }
    db::Connection holder = test::OpenRaw(file, MakeKey(1));
    holder.Execute("BEGIN IMMEDIATE");
    KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(MakeKey(1))};

    db::OpenOptions shortWait;
    shortWait.BusyTimeoutMilliseconds = 300;
    db::Connection impatient = db::Connection::OpenEncrypted(file, passphrase.View(), shortWait);
    auto started = Clock::now();
    try {
        impatient.Execute("INSERT INTO t VALUES (1)");
        FAIL() << "wrote past the lock";
    } catch (const DatabaseError& e) {
        // The low byte is SQLite's primary result code. An extended code such as 517 (0x205) also
        // gives 5.
        EXPECT_EQ(e.Code & 0xFF, 5);  // busy
    }
    // The bound sits 50 ms under the timeout, to leave room for inexact waits.
    EXPECT_GE(Clock::now() - started, 250ms);

    db::Connection waiter = db::Connection::OpenEncrypted(file, passphrase.View());  // waits up to 30 s
    std::stop_source stop;
    // Declared after stop, so it is joined before the source it refers to is destroyed.
    std::jthread canceller([&] {
        std::this_thread::sleep_for(50ms);
        stop.request_stop();
    });
    started = Clock::now();
    EXPECT_THROW(waiter.BeginTransaction(stop.get_token()), OperationCanceledError);
    EXPECT_LT(Clock::now() - started, 5s);
    EXPECT_FALSE(waiter.InTransaction());

    holder.Execute("ROLLBACK");
    // The same connection must still be usable after its cancelled wait; 1 is the number of rows
    // changed.
    EXPECT_EQ(waiter.Execute("INSERT INTO t VALUES (2)"), 1);
}

}  // namespace
}  // namespace tavrel::core::storage

#include "app/services/serial_work.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/errors.h"

namespace tavrel::app::widgets {
namespace {

// Work that runs until its token is stopped, then ends as a stopped library call does.
struct UntilStopped {
    std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::stop_token> token = std::make_shared<std::stop_token>();  // set before `started`
    int operator()(std::stop_token stop) const {
        *token = stop;
        started->store(true);
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait(lock, stop, [] { return false; });
        ended->store(true);
        throw OperationCanceledError();
    }
};

TEST(SerialWork, AStopReachesTheRunningPieceAndTheQueuedOnesStillRunInOrder) {
    SerialWork work;
    UntilStopped long_;
    std::vector<std::string> outcomes;
    std::stop_source stop = work.Queue(
        long_, [&](int) { outcomes.push_back("done"); },
        [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const OperationCanceledError&) {
                outcomes.push_back("stopped");
            } catch (...) {
                outcomes.push_back("failed");
            }
        },
        true);
    work.Queue([] { return 7; }, [&](int v) { outcomes.push_back("next " + std::to_string(v)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return long_.started->load(); }));
    EXPECT_TRUE(work.IsBusy());
    stop.request_stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return work.IsIdle(); }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"stopped", "next 7"}));
    EXPECT_FALSE(work.IsBusy());
}

// A stop of the whole work (a window that closes) reaches the queued pieces too: each still runs, in order,
// with its token stopped, one that takes none runs whole, and the call for the idle work comes after the
// last.
TEST(SerialWork, StopAllReachesTheQueuedPiecesAndTheIdleCallComesAfterTheLast) {
    SerialWork work;
    UntilStopped long_;
    std::vector<std::string> outcomes;
    work.Queue(
        long_, [&](int) { outcomes.push_back("done"); },
        [&](std::exception_ptr) { outcomes.push_back("stopped"); });
    for (int i = 0; i < 3; ++i)
        work.Queue([i](std::stop_token stop) { return std::pair(i, stop.stop_requested()); },
                   [&](std::pair<int, bool> r) {
                       outcomes.push_back(std::to_string(r.first) + (r.second ? " stopped" : " ran"));
                   });
    work.Queue([] { return 9; }, [&](int v) { outcomes.push_back(std::to_string(v) + " whole"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return long_.started->load(); }));
    int idle = 0;
    work.WhenIdle([&] {
        ++idle;
        outcomes.push_back("idle");
    });
    EXPECT_EQ(idle, 0);
    work.StopAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle == 1; }, 10000));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"stopped", "0 stopped", "1 stopped", "2 stopped", "9 whole",
                                                  "idle"}));
    work.WhenIdle([&] { ++idle; });
    EXPECT_EQ(idle, 2) << "at once while nothing is queued";
}

// A save runs whole through StopAll, as a close that waits for the saves needs; once the close gives up on
// them (the token given to EndWhen), the running save stops through its token, the queued ones and any queued
// later start with theirs stopped, in order.
TEST(SerialWork, SavesRunThroughStopAllAndStopOnlyAtTheEnd) {
    SerialWork work;
    UntilStopped save;
    std::vector<std::string> outcomes;
    work.QueueSave(
        save, [&](int) { outcomes.push_back("saved"); },
        [&](std::exception_ptr) { outcomes.push_back("save stopped"); });
    const auto queued = [&](const std::string& name) {
        return [&outcomes, name](std::pair<int, bool> r) {
            (void)r.first;
            outcomes.push_back(name + (r.second ? " stopped" : " ran"));
        };
    };
    work.QueueSave([](std::stop_token stop) { return std::pair(0, stop.stop_requested()); }, queued("save 2"));
    work.Queue([](std::stop_token stop) { return std::pair(0, stop.stop_requested()); }, queued("load"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return save.started->load(); }));
    std::stop_source end;
    work.EndWhen(end.get_token());
    work.StopAll();
    int idle = 0;
    work.WhenIdle([&] { ++idle; });
    EXPECT_FALSE(save.token->stop_requested()) << "StopAll leaves the save running";
    EXPECT_EQ(idle, 0);
    end.request_stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle == 1; }, 10000));
    work.QueueSave([](std::stop_token stop) { return std::pair(0, stop.stop_requested()); }, queued("later"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return work.IsIdle(); }, 10000));
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"save stopped", "save 2 stopped", "load stopped", "later stopped"}));
}

// The page that owns the work goes (its window closed, the application quitting): its long work ends too.
TEST(SerialWork, ItsEndStopsTheRunningPiece) {
    UntilStopped long_;
    bool told = false;
    {
        SerialWork work;
        work.Queue(
            long_, [&](int) { told = true; }, [&](std::exception_ptr) { told = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return long_.started->load(); }));
    }
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_TRUE(long_.ended->load());
    QCoreApplication::processEvents();
    EXPECT_FALSE(told) << "nothing comes back to a page that is gone";
}

}  // namespace
}  // namespace tavrel::app::widgets

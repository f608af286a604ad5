/*
 * Checks how SqliteOpenRepair::Run alternates an open with two repairs, using scripted callables
 * instead of a real database. A Script feeds its outcomes to the open one by one and logs each
 * call, so a test compares both the result or exception and the exact order of calls. The
 * callables share the attempt counter, the log and the stop source, which lets a cancellation
 * arrive before the run, inside an open or inside a repair.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/open_repair.h"

namespace tavrel::core::storage {
namespace {

// Scripts the attempts: each entry is the outcome of one call of open ("ok" or an error text).
struct Script {
    std::vector<std::string> outcomes;
    std::vector<std::string> log;
    std::stop_source stop;
    bool failFirstRepair = false;
    bool cancelInFirstRepair = false;

    int Run() {
        std::size_t attempt = 0;
        return SqliteOpenRepair::Run<int>(
            [&] {
                // at() throws when the run opens more often than the script has outcomes, rather
                // than reading past the end.
                const std::string& o = outcomes.at(attempt++);
                log.push_back("open");
                if (o == "cancel-then-fail") {
                    stop.request_stop();
                    throw DatabaseError("failed while cancelled", 1);
                }
                if (o != "ok") throw DatabaseError(o, 1);
                // The counter has already moved on, so the result is the number of the successful
                // attempt: {"e1", "ok"} gives 2.
                return static_cast<int>(attempt);
            },
            [&] {
                log.push_back("repair1");
                // The stop is requested but the repair still returns normally, so it is up to the
                // run to notice it afterwards.
                if (cancelInFirstRepair) stop.request_stop();
                if (failFirstRepair) throw InvalidOperationError("repair failed");
            },
            [&] { log.push_back("repair2"); }, stop.get_token());
    }
};

using Log = std::vector<std::string>;

TEST(OpenRepairTest, SucceedsAtOnceWithoutRepairEvenWhenCancelled) {
    Script s{{"ok"}};
    // A stop requested beforehand must not prevent the first open, whose success is still
    // returned.
    s.stop.request_stop();
    EXPECT_EQ(s.Run(), 1);
    EXPECT_EQ(s.log, Log{"open"});
}

TEST(OpenRepairTest, RepairsInOrderAndEndsWithTheThirdAttempt) {
    Script once{{"e1", "ok"}};
    EXPECT_EQ(once.Run(), 2);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(once.log, (Log{"open", "repair1", "open"}));

    Script all{{"e1", "e2", "e3"}};
    try {
        all.Run();
        FAIL();
    } catch (const DatabaseError& e) {
        // With all three attempts failing, the last error is the one that reaches the caller.
        EXPECT_STREQ(e.what(), "e3");
    }
    EXPECT_EQ(all.log, (Log{"open", "repair1", "open", "repair2", "open"}));
}

TEST(OpenRepairTest, CancellationAndRepairFailuresEndTheRun) {
    Script cancelled{{"e1", "e2"}};
    cancelled.stop.request_stop();
    // The open's own error surfaces here, not OperationCanceledError, and no repair starts.
    EXPECT_THROW(cancelled.Run(), DatabaseError);
    EXPECT_EQ(cancelled.log, Log{"open"});

    Script duringRepair{{"e1", "ok"}};
    duringRepair.cancelInFirstRepair = true;
    // Here the repair succeeded, so there is no failure to report and the cancellation itself is
    // thrown before a second open.
    EXPECT_THROW(duringRepair.Run(), OperationCanceledError);
    EXPECT_EQ(duringRepair.log, (Log{"open", "repair1"}));

    Script duringSecond{{"e1", "cancel-then-fail", "ok"}};
    EXPECT_THROW(duringSecond.Run(), DatabaseError);
    EXPECT_EQ(duringSecond.log, (Log{"open", "repair1", "open"}));

    Script badRepair{{"e1", "ok"}};
    badRepair.failFirstRepair = true;
    EXPECT_THROW(badRepair.Run(), InvalidOperationError);
    EXPECT_EQ(badRepair.log, (Log{"open", "repair1"}));
}

TEST(OpenRepairTest, AnOpenThatCancelsItselfIsAnOrdinaryFailure) {
    std::vector<std::string> log;
    int n = 0;
    int result = SqliteOpenRepair::Run<int>(
        [&] {
            // No stop token is passed, so this exception counts as a failed open: repair1 runs and
            // the second call returns 5.
            if (n++ == 0) throw OperationCanceledError();
            return 5;
        },
        [&] { log.push_back("repair1"); }, [&] { log.push_back("repair2"); });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(log, Log{"repair1"});
}

TEST(OpenRepairTest, MissingCallablesAreRefusedBeforeAnythingRuns) {
    bool opened = false;
    std::function<int()> open = [&] {
        opened = true;
        return 1;
    };
    std::function<void()> repair = [] {};
    EXPECT_THROW(SqliteOpenRepair::Run<int>({}, repair, repair), ArgumentError);
    EXPECT_THROW(SqliteOpenRepair::Run<int>(open, {}, repair), ArgumentError);
    try {
        SqliteOpenRepair::Run<int>(open, repair, {});
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("secondRepair"), std::string::npos);
    }
    EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace tavrel::core::storage

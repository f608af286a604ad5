/*
 * Pins the arithmetic and limits of HlcClock, whose values hold wall milliseconds above a 16-bit
 * counter. Next issues the larger of the last value plus one and the wall shifted left by 16;
 * Observe and ObserveRemote can raise that last value. The wall is passed to Next or injected
 * through the constructor, so results do not hang on the machine's time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "core/changes/hlc_clock.h"
#include "core/common/errors.h"

namespace tavrel::core::changes {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(HlcClockTest, NegativeInitialValueStartsAtZero) {
    EXPECT_EQ(HlcClock(-5).Current(), 0);
    EXPECT_EQ(HlcClock(7).Current(), 7);
}

struct Step {
    char op;  // 'n' Next(arg), 'o' Observe(arg)
    std::int64_t arg;
    std::int64_t expected;  // result of Next, or Current after Observe
};

// The steps share one clock, so each expected value builds on what the earlier steps left behind.
void RunSteps(HlcClock& clock, const std::vector<Step>& steps) {
    for (const auto& s : steps) {
        if (s.op == 'n') {
            EXPECT_EQ(clock.Next(s.arg), s.expected) << "Next(" << s.arg << ")";
        } else {
            clock.Observe(s.arg);
            EXPECT_EQ(clock.Current(), s.expected) << "Observe(" << s.arg << ")";
        }
    }
}

// 5 << 16 is 327,680. A repeated wall 5 and an older wall 4 only add one; wall 6 jumps to 6 << 16
// = 393,216, counter 0.
TEST(HlcClockTest, CountsWithinAMillisecondAndRestartsWhenTheWallPasses) {
    HlcClock clock(0);
    RunSteps(clock, {{'n', 5, 327'680}, {'n', 5, 327'681}, {'n', 4, 327'682}, {'n', 6, 393'216}});
}

// 393,215 + 1 reads as wall 6, counter 0, though the wall still says 5. Next(6) then finds its
// millisecond already begun and gives counter 1.
TEST(HlcClockTest, AFullCounterCarriesIntoTheNextMillisecond) {
    HlcClock clock(393'215);  // wall 5, counter 65535
    RunSteps(clock, {{'n', 5, 393'216}, {'n', 6, 393'217}, {'n', 7, 458'752}});
}

// The observed value keeps its counter bits: 1,000,000 is wall 15, counter 16,960. Stamps add one
// until wall 16, where 16 << 16 = 1,048,576 is greater.
TEST(HlcClockTest, ObserveTakesAGreaterValueExactlyAndIgnoresTheRest) {
    HlcClock clock(327'681);
    RunSteps(clock, {{'o', 1'000'000, 1'000'000},
                {'o', 999'999, 1'000'000},
                {'o', -1, 1'000'000},
                {'n', 5, 1'000'001},
                {'n', 15, 1'000'002},  // 15 is the wall part of 1,000,000, not past it
                {'n', 16, 1'048'576}});
}

TEST(HlcClockTest, SplitsValuesIntoWallAndCounter) {
    EXPECT_EQ(HlcClock::WallMillis(393'217), 6);
    EXPECT_EQ(HlcClock::LogicalCounter(393'217), 1);
    // The split keeps the sign in the wall part: -1 * 65,536 + 65,535 is -1 again.
    EXPECT_EQ(HlcClock::WallMillis(-1), -1);
    EXPECT_EQ(HlcClock::LogicalCounter(-1), 65'535);
    EXPECT_EQ(HlcClock::WallTime(327'680).ToIsoString(), "1970-01-01T00:00:00.005+00:00");
    // The wall part of the smallest value lies over 4,000 years before 1970, so before year 1, and
    // is refused.
    EXPECT_THROW(HlcClock::WallTime(std::numeric_limits<std::int64_t>::min()), ArgumentError);
}

TEST(HlcClockTest, NextReadsTheInjectedWallSource) {
    std::int64_t now = 1'700'000'000'000;
    HlcClock clock(0, [&] { return now; });
    EXPECT_EQ(clock.Next(), now << 16);
    EXPECT_EQ(clock.Next(), (now << 16) + 1);
    now -= 1000;  // the wall clock was set back: keep counting
    EXPECT_EQ(clock.Next(), ((now + 1000) << 16) + 2);
}

TEST(HlcClockTest, FailsCleanlyAtTheLimitsOfTheValue) {
    HlcClock atMax(kMax);
    EXPECT_THROW(atMax.Next(5), InvalidOperationError);
    EXPECT_EQ(atMax.Current(), kMax);

    HlcClock nearMax(kMax - 1);
    EXPECT_EQ(nearMax.Next(0), kMax);  // the last value that fits is still issued
    EXPECT_THROW(nearMax.Next(0), InvalidOperationError);

    HlcClock fresh(0);
    // kWallLimitMillis is the first wall refused, and the refusal leaves the clock at 0; one
    // millisecond less is still issued.
    EXPECT_THROW(fresh.Next(HlcClock::kWallLimitMillis), InvalidOperationError);
    EXPECT_EQ(fresh.Current(), 0);
    EXPECT_EQ(fresh.Next(HlcClock::kWallLimitMillis - 1), (HlcClock::kWallLimitMillis - 1) << 16);
}

// The bound is inclusive: a lead of exactly kMaxRemoteLeadMillis is taken in, one millisecond more
// returns false and changes nothing.
TEST(HlcClockTest, ARemoteValueFarAheadOfTheWallIsNotTakenIn) {
    const std::int64_t now = 1'700'000'000'000;
    HlcClock clock(0, [&] { return now; });
    const std::int64_t atBound = (now + HlcClock::kMaxRemoteLeadMillis) << 16;
    const std::int64_t pastBound = (now + HlcClock::kMaxRemoteLeadMillis + 1) << 16;

    EXPECT_FALSE(clock.ObserveRemote(pastBound));
    EXPECT_FALSE(clock.ObserveRemote(kMax));
    EXPECT_EQ(clock.Current(), 0);
    EXPECT_EQ(clock.Next(), now << 16);  // later stamps keep following the wall clock

    EXPECT_TRUE(clock.ObserveRemote(atBound));
    EXPECT_EQ(clock.Current(), atBound);
    EXPECT_EQ(clock.Next(), atBound + 1);
}

TEST(HlcClockTest, ValuesStayUniqueAndRisingAcrossThreadsAndARemoteObserve) {
    std::atomic<std::int64_t> wall{1'000};
    // The source ends at (1,000 + 120,000) / 64 = 1,890 ms, below the remote 5,000, so after the
    // observe stamps rise by counting alone.
    HlcClock clock(0, [&] { return wall.load() / 64; });  // many values share a millisecond
    constexpr int kThreads = 6, kPerThread = 20'000;
    const std::int64_t remote = std::int64_t{5'000} << 16;  // ahead of the wall, within the bound

    // Each thread writes only its own slot, and both vectors have their full size before the
    // threads start, so no lock is needed.
    std::vector<std::vector<std::int64_t>> issued(kThreads);
    std::vector<std::int64_t> firstAfterObserve(kThreads, 0);
    std::atomic<bool> observed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                wall.fetch_add(1);
                if (t == 0 && i == kPerThread / 2) {
                    ASSERT_TRUE(clock.ObserveRemote(remote));
                    observed = true;
                }
                // Must be read before Next: if true here, ObserveRemote has already returned and v
                // has to lie above remote.
                bool seen = observed.load();
                std::int64_t v = clock.Next();
                if (seen && firstAfterObserve[t] == 0) firstAfterObserve[t] = v;
                issued[t].push_back(v);
            }
        });
    for (auto& th : threads) th.join();

    std::set<std::int64_t> all;
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t i = 1; i < issued[t].size(); ++i) ASSERT_LT(issued[t][i - 1], issued[t][i]);
        all.insert(issued[t].begin(), issued[t].end());
        if (firstAfterObserve[t] != 0) {
            EXPECT_GT(firstAfterObserve[t], remote);
        }
    }
    // The set drops duplicates, so 120,000 entries mean no value was issued twice.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_GT(clock.Current(), remote);
}

}  // namespace
}  // namespace tavrel::core::changes

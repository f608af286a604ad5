// Killed at any moment, the stores leave a database that opens, passes its integrity check, holds every
// change acknowledged before the kill, and keeps each row and its change records together. A child process
// saves and deletes through the stores in a loop, reporting each operation on a pipe before it starts and
// after it returned; the parent kills it with SIGKILL after a random delay (fixed seed) and checks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/storage/stores/store_families.h"
#include "storage_test_support.h"

namespace tavrel::core::storage::test {
namespace {

using Families =
    std::tuple<PersonFamily, ServiceGroupFamily, AssignmentFamily, MenuPermissionFamily, EventFamily>;
constexpr int kFamilies = std::tuple_size_v<Families>;
constexpr int kKeysPerFamily = 6;
constexpr int kKills = 30;

// The position of a family in Families.
template <class Family, std::size_t I = 0>
void WithFamilyIndex(int& index) {
    if constexpr (I < kFamilies) {
        if constexpr (std::is_same_v<Family, std::tuple_element_t<I, Families>>)
            index = static_cast<int>(I);
        else
            WithFamilyIndex<Family, I + 1>(index);
    }
}

// Calls work(Family{}) for the family at `index`.
template <class F, std::size_t I = 0>
void WithFamily(int index, F&& work) {
    if constexpr (I < kFamilies) {
        if (index == static_cast<int>(I)) return work(std::tuple_element_t<I, Families>{});
        WithFamily<F, I + 1>(index, std::forward<F>(work));
    }
}

// The entity of a family's key in its n-th version. Each family draws its ids from seeds of its own, so the
// person cascade never reaches another family's rows.
template <class Family>
typename Family::Entity Version(const Family&, int key, int n) {
    int base = 0;
    WithFamilyIndex<Family>(base);
    auto e = Family::Make(100 * (base + 1) + key);
    const std::string text = "version " + std::to_string(n);
    if constexpr (std::is_same_v<Family, PersonFamily>) e.Notes = text;
    if constexpr (std::is_same_v<Family, ServiceGroupFamily>) e.Name = text;
    if constexpr (std::is_same_v<Family, AssignmentFamily>) e.Note = text;
    if constexpr (std::is_same_v<Family, MenuPermissionFamily>) e.Level = entities::MenuAccessLevel(n % 3);
    if constexpr (std::is_same_v<Family, EventFamily>) e.Description = text;
    return e;
}

// One record on the pipe: an operation about to run (Done false) or returned (Done true).
struct Record {
    std::int32_t Family = 0;
    std::int32_t Key = 0;
    std::int32_t Number = 0;  // the operation's number, the version a save writes
    std::int32_t IsDelete = 0;
    std::int32_t Done = 0;
};
constexpr Record kReady{-1, 0, 0, 0, 1};

// One record to the parent; a child that cannot report stops at once.
void Send(int fd, const Record& r) {
    if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(2);
}

[[noreturn]] void RunChild(const std::filesystem::path& path, int writeEnd, unsigned seed, int firstVersion) {
    try {
        Repo repo(path, MakeKey(3), true);
        repo.Initialize();
        Send(writeEnd, kReady);
        std::mt19937 random(seed);
        for (int n = firstVersion;; ++n) {
            Record r{static_cast<std::int32_t>(random() % kFamilies),
                     static_cast<std::int32_t>(random() % kKeysPerFamily), n, random() % 4 == 0, 0};
            Send(writeEnd, r);
            WithFamily(r.Family, [&](auto family) {
                if (r.IsDelete)
                    decltype(family)::Delete(repo, Version(family, r.Key, 0));
                else
                    decltype(family)::Save(repo, Version(family, r.Key, n));
            });
            r.Done = 1;
            Send(writeEnd, r);
        }
    } catch (...) {
        const Record failed{-2, 0, 0, 0, 1};
        Send(writeEnd, failed);
    }
    ::_exit(1);
}

class CrashTest : public ::testing::Test {
protected:
    // What the stored state of a key may be: the version of the last acknowledged operation (nullopt: deleted
    // or never saved), or the in-flight operation's result.
    struct Expected {
        std::optional<int> Acknowledged;
        bool Touched = false;
        std::optional<std::optional<int>> InFlight;
    };

    void Check(int round) {
        Repo repo(path, MakeKey(3), true);
        {
            auto c = repo.Open();
            ASSERT_EQ(c->Scalar("PRAGMA integrity_check").AsText(), "ok") << "round " << round;
        }
        std::map<std::string, bool> stateKeys;  // "type|key" of every sync state
        {
            auto c = repo.Open();
            auto r = c->Query(R"(SELECT "EntityType", "EntityId" FROM "sync_state")");
            while (r.Next()) stateKeys[r.GetString(0) + "|" + r.GetString(1)] = false;
        }
        std::map<std::string, std::string> outbox;  // "type|key" -> payload text ("" for a delete)
        for (const auto& e : repo.Changes().GetSyncOutbox())
            outbox[e.EntityType + "|" + e.EntityId] =
                e.Payload ? std::string(e.Payload->begin(), e.Payload->end()) : "";

        for (int f = 0; f < kFamilies; ++f) {
            WithFamily(f, [&](auto family) {
                using F = decltype(family);
                for (int k = 0; k < kKeysPerFamily; ++k) {
                    const auto probe = Version(family, k, 0);
                    const std::string id =
                        std::string(Reflect<typename F::Entity>::Name) + "|" + changes::ChangeKeyOf(probe);
                    Expected& want = model[{f, k}];
                    auto stored = F::Read(repo, probe);
                    auto payloadOf = [&](std::optional<int> v) {
                        return v ? std::optional(PayloadOf(Version(family, k, *v))) : std::nullopt;
                    };
                    const auto got = stored ? std::optional(PayloadOf(*stored)) : std::nullopt;
                    const bool asAcknowledged = got == payloadOf(want.Acknowledged);
                    const bool asInFlight = want.InFlight && got == payloadOf(*want.InFlight);
                    EXPECT_TRUE(asAcknowledged || asInFlight) << "round " << round << ": " << id;
                    if (!asAcknowledged && asInFlight) {
                        // The operation under way when the kill came had committed: it is the state now.
                        want.Acknowledged = *want.InFlight;
                        want.Touched = true;
                    }
                    if (stored) {
                        EXPECT_TRUE(stateKeys.contains(id))
                            << "round " << round << ": no sync state for " << id;
                        stateKeys[id] = true;
                        EXPECT_EQ(outbox[id], *got) << "round " << round << ": outbox payload of " << id;
                    } else if (want.Touched) {
                        EXPECT_FALSE(stateKeys.contains(id)) << "round " << round << ": " << id;
                        EXPECT_TRUE(repo.Changes().GetSyncTombstone(Reflect<typename F::Entity>::Name,
                                                                    changes::ChangeKeyOf(probe)))
                            << "round " << round << ": no tombstone for " << id;
                        EXPECT_EQ(outbox.count(id), 1u) << "round " << round << ": " << id;
                        EXPECT_EQ(outbox[id], "") << "round " << round << ": " << id;
                    }
                }
            });
        }
        for (const auto& [id, matched] : stateKeys)
            EXPECT_TRUE(matched) << "round " << round << ": a sync state without its row: " << id;
    }

    tavrel::test::TempDir dir;
    std::filesystem::path path = dir / "crash.db";
    std::map<std::pair<int, int>, Expected> model;
};

TEST_F(CrashTest, EveryAcknowledgedChangeSurvivesAKillWithItsChangeRecords) {
    std::mt19937 random(20260219);
    int version = 1;
    int acknowledged = 0;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const unsigned childSeed = random();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            RunChild(path, fds[1], childSeed, version);
        }
        ::close(fds[1]);
        Record ready{};
        ASSERT_EQ(::read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        ASSERT_EQ(ready.Family, -1) << "the child failed to open the database";
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill";

        for (auto& [key, e] : model) e.InFlight.reset();
        Record r{};
        while (::read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
            ASSERT_NE(r.Family, -2) << "a store operation failed in the child";
            const std::optional<int> result = r.IsDelete ? std::nullopt : std::optional(r.Number);
            version = std::max(version, r.Number + 1);
            Expected& e = model[{r.Family, r.Key}];
            if (!r.Done) {
                e.InFlight = result;
                continue;
            }
            e.InFlight.reset();
            e.Acknowledged = result;
            e.Touched = true;
            ++acknowledged;
        }
        ::close(fds[0]);
        Check(round);
        if (HasFailure()) break;
    }
    RecordProperty("acknowledged", acknowledged);
    EXPECT_GT(acknowledged, kKills);  // the kills did not all land before the first operation
}

}  // namespace
}  // namespace tavrel::core::storage::test

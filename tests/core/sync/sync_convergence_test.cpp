/*
 * Replays a seeded random mix of edits, pushes, pulls and full syncs on two or three replicas that
 * share one faulty in-memory relay, then checks that they hold identical data. The seed drives a
 * single generator that picks the replica, the action and the edit and is also lent to the relay,
 * so a change in the number or order of draws gives every seed a different run. After the random
 * steps come a round without faults and a comparison of the replicas' tables as text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/entities/duties.h"
#include "core/entities/people.h"
#include "core/entities/public_talks.h"
#include "support/sync_replicas.h"

namespace tavrel::core::sync::testing {
namespace {

// What every replica must end with: the rows of the three kinds of entity, their records and clock values.
constexpr std::string_view kCompared[] = {
    "SELECT * FROM ServiceGroup ORDER BY Id",
    "SELECT * FROM PublicTalkMeeting ORDER BY Date",
    "SELECT * FROM DutyCategoryPermission ORDER BY PersonId, DutyCategory",
    "SELECT * FROM sync_state ORDER BY EntityType, EntityId",
    "SELECT * FROM sync_tombstone ORDER BY EntityType, EntityId",
};

const Guid kAuthors[] = {Guid::Parse("a0000000-0000-0000-0000-000000000001"),
                         Guid::Parse("a0000000-0000-0000-0000-000000000002"),
                         Guid::Parse("a0000000-0000-0000-0000-000000000003")};

// Saves or deletes one of a few entities of each key kind (an identifier, a date, two parts), none cascading.
void ChangeSomething(Replica& r, std::mt19937& random, int step, const Guid& author) {
    // The small ranges are deliberate: three entities of each kind make replicas collide on the
    // same key often, and about one change in four is a delete, so edits also meet deletes.
    const int which = static_cast<int>(random() % 3);
    const int n = static_cast<int>(random() % 3);
    const bool remove = random() % 4 == 0;
    const std::string text = "edit " + std::to_string(step);
    switch (which) {
        case 0:
            if (remove)
                r.repo.GroupsAndLinks().DeleteServiceGroup(Group(n).Id);
            else
                r.repo.GroupsAndLinks().SaveServiceGroup(Group(n, text));
            break;
        case 1: {
            // Gives 1, 8 or 15 March 2025 for n of 0, 1 or 2.
            const Date date = Date(2025, 3, 1).AddDays(7 * n);
            if (remove) {
                r.repo.PublicTalkMeetings().DeletePublicTalkMeeting(date);
                break;
            }
            entities::PublicTalkMeeting m;
            m.Date = date;
            m.Notes = text;
            m.SongNumber = static_cast<std::int32_t>(random() % 150);
            // The same instant in every edit, so this field cannot tell which of two competing
            // edits is the later one.
            m.UpdatedAt = Instant(Date(2025, 2, 1), TimeOfDay(10, 0));
            m.UpdatedBy = author;
            r.repo.PublicTalkMeetings().SavePublicTalkMeeting(m);
            break;
        }
        default: {
            // The digit completes the last group of the identifier. The keys are person 0 with
            // category 0, person 1 with category 1 and person 0 with category 2, so one person
            // owns two rows that differ in the category alone.
            const Guid person = Guid::Parse("b0000000-0000-0000-0000-00000000000" + std::to_string(n % 2));
            const auto category = static_cast<entities::DutyCategory>(n);
            if (remove) {
                r.repo.Permissions().DeleteDutyCategoryPermission(person, category);
                break;
            }
            entities::DutyCategoryPermission p;
            p.PersonId = person;
            p.DutyCategory = category;
            p.CanView = true;
            p.CanEditSchedule = random() % 2 == 0;
            p.CanPublish = random() % 2 == 0;
            p.UpdatedAt = Instant(Date(2025, 2, 1), TimeOfDay(11, 0));
            p.UpdatedBy = author;
            r.repo.Permissions().SaveDutyCategoryPermission(p);
            break;
        }
    }
}

class SyncConvergenceTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(SyncConvergenceTest, ReplicasEndIdenticalWhateverTheOrderAndTheRelaysFaults) {
    std::mt19937 random(GetParam());
    MemoryRelay relay;
    relay.PageSize = 3;
    // The relay keeps a pointer to the generator, which is declared first and so outlives it.
    relay.Random = &random;
    relay.LostPushReplyPerMille = 100;
    relay.LostPullReplyPerMille = 100;
    relay.RepeatedPagePerMille = 150;
    relay.Reorder = true;

    // Skewed clocks, each stepping at a pace of its own.
    const std::int64_t skews[] = {0, -90'000, 45'000};
    // Odd seeds run three replicas and even seeds two; more than three would run past the ends of
    // skews and kAuthors.
    const std::size_t count = 2 + GetParam() % 2;
    std::vector<std::unique_ptr<Replica>> replicas;
    for (std::size_t i = 0; i < count; ++i)
        replicas.push_back(std::make_unique<Replica>(relay, SyncEntityRegistry::Default(), kStart + skews[i],
                                                     static_cast<std::int64_t>(2 * i + 1)));

    for (int step = 0; step < 150; ++step) {
        const std::size_t i = random() % count;
        Replica& r = *replicas[i];
        // Values 3 to 5 fall to the default, so about half of the steps are edits.
        switch (random() % 6) {
            case 0:
                try {
                    r.engine.Push();
                } catch (const InvalidOperationError&) {  // a lost reply: the entries go again later
                }
                break;
            case 1:
                try {
                    r.engine.Pull();
                } catch (const InvalidOperationError&) {  // a lost reply: the page comes again later
                }
                break;
            case 2:
                try {
                    r.engine.Sync();
                } catch (const InvalidOperationError&) {
                }
                break;
            default:
                ChangeSomething(r, random, step, kAuthors[i]);
        }
    }

    relay.Random = nullptr;  // a last round without faults: every replica pushes, then every one pulls
    // All pushes must finish before the first pull, or an early replica would miss what a later
    // one sends.
    for (auto& r : replicas) r->engine.Push();
    for (auto& r : replicas) r->engine.Pull();

    for (auto& r : replicas) {
        // Checked after the pulls, so it also shows that applying pulled records queued nothing to
        // send.
        EXPECT_TRUE(r->repo.Changes().GetSyncOutbox().empty());
        EXPECT_EQ(r->engine.UndecryptableRecords(), 0);
        EXPECT_EQ(r->engine.UnappliableRecords(), 0);
    }
    for (std::string_view sql : kCompared) {
        const std::string first = replicas[0]->Rows(sql);
        // Keeps empty results from passing as equal. A new seed must therefore leave rows in all
        // five queries, tombstones included.
        EXPECT_FALSE(first.empty()) << sql;
        for (std::size_t i = 1; i < count; ++i) EXPECT_EQ(replicas[i]->Rows(sql), first) << sql;
    }
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, SyncConvergenceTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace tavrel::core::sync::testing

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>

#include "core/entities/people.h"
#include "core/sample_data/sample_ids.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/db/connection.h"
#include "core/storage/keys/database_key.h"
#include "support/flush_counter.h"
#include "support/sync_replicas.h"

namespace tavrel::core::sync::testing {
namespace {

const Guid kPeer = Guid::Parse("0be11e00-0000-0000-0000-0000000000a1");

std::string IdOf(int group) { return Group(group).Id.ToString(); }

RemoteRecord GroupRecord(int group, std::int64_t hlc, std::string name) {
    return SealedRecord("ServiceGroup", IdOf(group), hlc, kPeer, Group(group, std::move(name)));
}
RemoteTombstone GroupTombstone(int group, std::int64_t hlc) {
    return RemoteTombstone("ServiceGroup", IdOf(group), hlc, kPeer);
}

entities::Person Person(int n) {
    entities::Person p;
    p.Id = Guid::Parse(fmt::format("9e000000-0000-0000-0000-{:012}", n));
    p.DisplayName = "Person " + std::to_string(n);
    p.FullName = p.DisplayName;
    return p;
}

std::int64_t StateOf(Replica& r, std::string_view type, const std::string& id) {
    auto state = r.repo.Changes().GetSyncState(type, id);
    return state ? state->HlcTimestamp : 0;
}
std::int64_t TombstoneOf(Replica& r, std::string_view type, const std::string& id) {
    auto tombstone = r.repo.Changes().GetSyncTombstone(type, id);
    return tombstone ? tombstone->HlcTimestamp : 0;
}

constexpr std::string_view kGroups = "SELECT Id, Name FROM ServiceGroup ORDER BY Id";

TEST(SyncPullTest, APageAppliesPerEntityOnlyTheNewestChangeAboveEveryLocalOne) {
    struct Case {
        std::string name;
        // Local changes, then the page's items in log order; gives the expected rows' extra checks.
        std::function<void(Replica&, MemoryRelay&)> arrange;
        std::string groups;  // the ServiceGroup rows after the pull
        int queued;
        int undecryptable = 0;
        int quarantined = 0;
        std::function<void(Replica&)> check = [](Replica&) {};
    };
    const std::string g1 = IdOf(1);
    const Case cases[] = {
        {"a record beats a tombstone of equal clock value",
         [](Replica&, MemoryRelay& relay) {
             relay.Append(GroupTombstone(1, HlcAt(5000)));
             relay.Append(GroupRecord(1, HlcAt(5000), "kept"));
         },
         g1 + " | kept\n", 1, 0, 0,
         [&](Replica& r) { EXPECT_EQ(StateOf(r, "ServiceGroup", g1), HlcAt(5000)); }},
        {"the newer of two records, the older first",
         [](Replica&, MemoryRelay& relay) {
             relay.Append(GroupRecord(1, HlcAt(5000), "five"));
             relay.Append(GroupRecord(1, HlcAt(7000), "seven"));
         },
         g1 + " | seven\n", 1},
        {"the newer of two records, the newer first",
         [](Replica&, MemoryRelay& relay) {
             relay.Append(GroupRecord(1, HlcAt(7000), "seven"));
             relay.Append(GroupRecord(1, HlcAt(5000), "five"));
         },
         g1 + " | seven\n", 1},
        {"the device's own change pulled back",
         [](Replica& r, MemoryRelay& relay) {
             r.repo.GroupsAndLinks().SaveServiceGroup(Group(1, "mine"));
             relay.Append(GroupRecord(1, StateOf(r, "ServiceGroup", IdOf(1)), "same clock value"));
         },
         g1 + " | mine\n", 0, 0, 0,
         [](Replica& r) { EXPECT_EQ(r.repo.Changes().GetSyncOutbox().size(), 1u); }},
        {"a record below the local tombstone",
         [](Replica& r, MemoryRelay& relay) {
             r.repo.GroupsAndLinks().DeleteServiceGroup(Group(1).Id);
             relay.Append(GroupRecord(1, TombstoneOf(r, "ServiceGroup", IdOf(1)) - 1, "older"));
         },
         "", 0},
        {"a record above the local tombstone",
         [](Replica& r, MemoryRelay& relay) {
             r.repo.GroupsAndLinks().DeleteServiceGroup(Group(1).Id);
             relay.Append(GroupRecord(1, TombstoneOf(r, "ServiceGroup", IdOf(1)) + 1, "newer"));
         },
         g1 + " | newer\n", 1, 0, 0,
         [&](Replica& r) {
             EXPECT_EQ(TombstoneOf(r, "ServiceGroup", g1), 0);
             EXPECT_TRUE(r.repo.Changes().GetSyncOutbox().empty());  // the lost local delete is dropped
         }},
        {"a person deleted here stays deleted",
         [](Replica& r, MemoryRelay& relay) {
             r.repo.People().SavePerson(Person(1));
             r.repo.People().DeletePerson(Person(1).Id);
             relay.Append(SealedRecord("Person", Person(1).Id.ToString(), HlcAt(60'000), kPeer, Person(1)));
         },
         "", 0, 0, 0, [](Replica& r) { EXPECT_FALSE(r.repo.People().FindPerson(Person(1).Id)); }},
        {"a person deleted elsewhere is deleted",
         [](Replica& r, MemoryRelay& relay) {
             r.repo.People().SavePerson(Person(2));
             relay.Append(RemoteTombstone("Person", Person(2).Id.ToString(), HlcAt(60'000), kPeer));
         },
         "", 1, 0, 0,
         [](Replica& r) {
             EXPECT_FALSE(r.repo.People().FindPerson(Person(2).Id));
             EXPECT_EQ(TombstoneOf(r, "Person", Person(2).Id.ToString()), HlcAt(60'000));
         }},
        {"sample ids, as record and as tombstone",
         [](Replica&, MemoryRelay& relay) {
             entities::ServiceGroup sample = Group(1, "sample");
             sample.Id = sample_data::GroupId(1);
             relay.Append(SealedRecord("ServiceGroup", sample.Id.ToString(), HlcAt(5000), kPeer, sample));
             relay.Append(
                 RemoteTombstone("ServiceGroup", sample_data::GroupId(2).ToString(), HlcAt(5000), kPeer));
         },
         "", 0, 0, 2},
        {"sealed under another key, or bound to another entity",
         [](Replica&, MemoryRelay& relay) {
             relay.Append(SealedRecord("ServiceGroup", IdOf(1), HlcAt(5000), kPeer, Group(1), SyncKey(99)));
             RemoteRecord moved = GroupRecord(2, HlcAt(5000), "moved");
             relay.Append(RemoteRecord("ServiceGroup", IdOf(3), HlcAt(5000), kPeer, moved.Ciphertext));
             relay.Append(RemoteRecord("ServiceGroup", IdOf(4), HlcAt(5000), kPeer, nullptr));
         },
         "", 0, 3, 0},
        {"a version-1 envelope bound to type and id",
         [](Replica&, MemoryRelay& relay) {
             relay.Append(
                 SealedRecord("ServiceGroup", IdOf(1), HlcAt(5000), kPeer, Group(1, "v1"), SyncKey(), 1));
         },
         g1 + " | v1\n", 1},
        {"a type without adapter",
         [](Replica&, MemoryRelay& relay) {
             relay.Append(SealedRecord("Unknown", IdOf(1), HlcAt(5000), kPeer, Group(1)));
         },
         "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MemoryRelay relay;
        relay.PageSize = 2;  // several pages, the cursor stored after each
        Replica local{relay, SyncEntityRegistry::Default(), kStart};
        k.arrange(local, relay);
        const std::int64_t clock = local.repo.Db().Hlc().Current();

        EXPECT_EQ(local.engine.Pull(), k.queued);
        EXPECT_EQ(local.Rows(kGroups), k.groups);
        EXPECT_EQ(local.engine.UndecryptableRecords(), k.undecryptable);
        EXPECT_EQ(local.engine.QuarantinedSampleRecords(), k.quarantined);
        EXPECT_EQ(local.engine.UnappliableRecords(), 0);
        EXPECT_EQ(local.repo.Changes().GetSyncCursor(SyncEngine::kCursorScope),
                  static_cast<std::int64_t>(relay.Size()));
        if (k.queued == 0) {
            EXPECT_EQ(local.repo.Db().Hlc().Current(), clock);
        }  // nothing opened moves the clock
        k.check(local);
    }
}

// A relay that answers with the given cursors and "more follows" flags, and nothing else.
class ScriptedRelay final : public IRelayClient {
public:
    explicit ScriptedRelay(std::vector<std::pair<std::int64_t, bool>> pages) : pages_(std::move(pages)) {}
    bool VerifyAuth(std::stop_token) override { return true; }
    void Push(std::span<const RemoteRecord>, std::span<const RemoteTombstone>, std::stop_token) override {}
    SyncPullResult Pull(std::int64_t since, std::stop_token) override {
        Asked.push_back(since);
        const auto [max, more] = pages_.at(Asked.size() - 1);
        return SyncPullResult(std::make_shared<std::vector<RemoteRecord>>(),
                              std::make_shared<std::vector<RemoteTombstone>>(), max, more);
    }
    std::vector<std::int64_t> Asked;

private:
    std::vector<std::pair<std::int64_t, bool>> pages_;
};

TEST(SyncPullTest, TheCursorMovesOnlyForwardAndAPageThatDoesNotAdvanceItEndsThePull) {
    struct Case {
        std::int64_t stored;
        std::vector<std::pair<std::int64_t, bool>> pages;
        std::vector<std::int64_t> asked;
        std::int64_t after;
    };
    const Case cases[] = {
        {0, {{4, false}}, {0}, 4},
        {0, {{3, true}, {6, true}, {6, true}}, {0, 3, 6}, 6},  // more follows, but the cursor stood still
        {7, {{3, true}}, {7}, 7},                              // a relay cursor behind the stored one
        {2, {{2, false}}, {2}, 2},
    };
    for (const Case& k : cases) {
        ScriptedRelay relay(k.pages);
        Replica local{relay, SyncEntityRegistry::Default(), kStart};
        if (k.stored) local.repo.Changes().SetSyncCursor(SyncEngine::kCursorScope, k.stored);
        EXPECT_EQ(local.engine.Pull(), 0);
        EXPECT_EQ(relay.Asked, k.asked);
        EXPECT_EQ(local.repo.Changes().GetSyncCursor(SyncEngine::kCursorScope), k.after);
    }
}

// Wraps the store's adapter of a type and runs a user's action on another thread right before or right after
// the adapter writes the remote entity. An action that only flags (a cancellation) is waited for at once; a
// user's save or delete waits for the page's transaction, so it is waited for after the pull (UserDone).
class InterruptedAdapter final : public SyncEntityAdapter {
public:
    enum class Wait { AtOnce, AfterPull };
    InterruptedAdapter(const SyncEntityAdapter& inner, bool after, std::function<void()> user,
                       Wait wait = Wait::AtOnce)
        : inner_(inner), after_(after), user_(std::move(user)), wait_(wait) {}
    ~InterruptedAdapter() override { UserDone(); }
    std::string_view EntityType() const override { return inner_.EntityType(); }
    std::any Deserialize(std::span<const std::uint8_t> payload) const override {
        return inner_.Deserialize(payload);
    }
    void Apply(storage::IRidedorudureRepository& repo, const std::any& entity,
               std::stop_token stop) const override {
        Interrupt(false);
        inner_.Apply(repo, entity, stop);
        Interrupt(true);
    }
    void Delete(storage::IRidedorudureRepository& repo, std::string_view id,
                std::stop_token stop) const override {
        Interrupt(false);
        inner_.Delete(repo, id, stop);
        Interrupt(true);
    }
    void UserDone() const {
        if (thread_.joinable()) thread_.join();
    }

private:
    void Interrupt(bool after) const {
        if (after != after_ || done_) return;
        done_ = true;
        thread_ = std::thread(user_);
        if (wait_ == Wait::AtOnce) UserDone();
    }
    const SyncEntityAdapter& inner_;
    bool after_;
    std::function<void()> user_;
    Wait wait_;
    mutable bool done_ = false;
    mutable std::thread thread_;
};

// A user's save or delete made while a remote change is applied waits until the page is committed, so it
// lands after the remote change and stays the newest: in the row, the records and the outbox. This also holds
// for a remote value ahead of the local clock, which the recorded change moves on first.
TEST(SyncPullTest, ASaveMadeWhileARemoteChangeIsAppliedComesAfterItAndIsKept) {
    struct Case {
        bool remoteDelete;  // the remote change
        bool userDeletes;   // the user's change meanwhile
        bool after;         // right after the adapter's write instead of right before
        bool remoteAhead;   // the remote value lies ahead of the local clock, which a tombstone does not move
    };
    const Case cases[] = {
        {false, false, false, false}, {false, false, true, false}, {false, true, false, false},
        {false, true, true, false},   {true, false, false, false}, {true, false, true, false},
        {true, false, false, true},   {true, false, true, true},
    };
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.remoteDelete << k.userDeletes << k.after << k.remoteAhead);
        MemoryRelay relay;
        Replica* self = nullptr;
        std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
        auto interrupted = std::make_unique<InterruptedAdapter>(
            *real.TryGet("ServiceGroup"), k.after,
            [&] {
                if (k.userDeletes)
                    self->repo.GroupsAndLinks().DeleteServiceGroup(Group(1).Id);
                else
                    self->repo.GroupsAndLinks().SaveServiceGroup(Group(1, "typed meanwhile"));
            },
            InterruptedAdapter::Wait::AfterPull);
        const InterruptedAdapter& user = *interrupted;
        adapters.push_back(std::move(interrupted));
        Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
        self = &local;
        local.repo.GroupsAndLinks().SaveServiceGroup(Group(1, "before"));
        // An upsert's value is taken in by the clock once it opens; a tombstone's only once it is recorded.
        const std::int64_t remote =
            k.remoteDelete && !k.remoteAhead ? StateOf(local, "ServiceGroup", IdOf(1)) + 1 : HlcAt(5000);
        if (k.remoteDelete)
            relay.Append(GroupTombstone(1, remote));
        else
            relay.Append(GroupRecord(1, remote, "remote"));

        EXPECT_EQ(local.engine.Pull(), 1);
        user.UserDone();
        EXPECT_EQ(local.engine.UnappliableRecords(), 0);
        EXPECT_FALSE(local.repo.Changes().IsStampingSuppressed());
        const auto entry = local.repo.Changes().GetOutboxEntry("ServiceGroup", IdOf(1));
        EXPECT_EQ(local.Rows(kGroups), k.userDeletes ? "" : IdOf(1) + " | typed meanwhile\n");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Operation,
                  k.userDeletes ? storage::SyncOperation::Delete : storage::SyncOperation::Upsert);
        EXPECT_GT(entry->HlcTimestamp, remote);
        EXPECT_EQ(local.repo.Changes().GetLocalHlc("ServiceGroup", IdOf(1)), entry->HlcTimestamp);
    }
}

TEST(SyncPullTest, ACancelledApplyLeavesThePageToBePulledAgain) {
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    std::stop_source cancel;
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    adapters.push_back(std::make_unique<InterruptedAdapter>(*real.TryGet("ServiceGroup"), false,
                                                            [&] { cancel.request_stop(); }));
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    relay.Append(GroupRecord(1, HlcAt(5000), "remote"));

    EXPECT_THROW(local.engine.Pull(cancel.get_token()), OperationCanceledError);
    EXPECT_EQ(local.engine.UnappliableRecords(), 0);
    EXPECT_EQ(local.repo.Changes().GetSyncCursor(SyncEngine::kCursorScope), 0);
    EXPECT_EQ(local.engine.Pull(), 1);
    EXPECT_EQ(local.Rows(kGroups), IdOf(1) + " | remote\n");
}

// A cancellation that comes after the adapter wrote the remote entity, with a user's save made meanwhile: the
// user's row must end in the store, even though the page is left to be pulled again.
TEST(SyncPullTest, ACancellationAfterTheWriteStillKeepsAUsersNewerSave) {
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    std::stop_source cancel;
    Replica* self = nullptr;
    InterruptedAdapter userSaves(
        *real.TryGet("ServiceGroup"), false,
        [&] { self->repo.GroupsAndLinks().SaveServiceGroup(Group(1, "typed meanwhile")); },
        InterruptedAdapter::Wait::AfterPull);
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    adapters.push_back(std::make_unique<InterruptedAdapter>(userSaves, true, [&] { cancel.request_stop(); }));
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    self = &local;
    local.repo.GroupsAndLinks().SaveServiceGroup(Group(1, "before"));
    relay.Append(GroupRecord(1, HlcAt(5000), "remote"));

    EXPECT_THROW(local.engine.Pull(cancel.get_token()), OperationCanceledError);
    userSaves.UserDone();
    EXPECT_EQ(local.engine.Pull(), 0);  // the page again: the user's save is the newer change
    EXPECT_EQ(local.Rows(kGroups), IdOf(1) + " | typed meanwhile\n");
    const auto entry = local.repo.Changes().GetOutboxEntry("ServiceGroup", IdOf(1));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->HlcTimestamp, local.repo.Changes().GetLocalHlc("ServiceGroup", IdOf(1)));
}

// A page that is cancelled after a remote delete was written and recorded keeps nothing, and the clock has
// not taken in the delete's value, which lies ahead of it.
TEST(SyncPullTest, ACancelledPageLeavesTheClockWhereItWas) {
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    std::stop_source cancel;
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    adapters.push_back(std::make_unique<InterruptedAdapter>(*real.TryGet("ServiceGroup"), true,
                                                            [&] { cancel.request_stop(); }));
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    local.repo.GroupsAndLinks().SaveServiceGroup(Group(1, "before"));
    const std::int64_t clock = local.repo.Db().Hlc().Current();
    relay.Append(GroupTombstone(1, HlcAt(60'000)));

    EXPECT_THROW(local.engine.Pull(cancel.get_token()), OperationCanceledError);
    EXPECT_EQ(local.Rows(kGroups), IdOf(1) + " | before\n");
    EXPECT_EQ(TombstoneOf(local, "ServiceGroup", IdOf(1)), 0);
    EXPECT_EQ(local.repo.Db().Hlc().Current(), clock);
}

// A remote delete whose clock value lies days ahead is applied but not taken in by the clock; a plausible
// delete of the same page still is, so a save after the pull stamps above it.
TEST(SyncPullTest, AFarAheadDeleteDoesNotKeepThePagesPlausibleOneFromTheClock) {
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry::Default(), kStart};
    local.repo.GroupsAndLinks().SaveServiceGroup(Group(1));
    local.repo.GroupsAndLinks().SaveServiceGroup(Group(2));
    const std::int64_t farAhead = HlcAt(3LL * 24 * 60 * 60 * 1000);
    relay.Append(GroupTombstone(1, HlcAt(60'000)));
    relay.Append(GroupTombstone(2, farAhead));

    EXPECT_EQ(local.engine.Pull(), 2);
    EXPECT_EQ(local.Rows(kGroups), "");
    EXPECT_EQ(TombstoneOf(local, "ServiceGroup", IdOf(2)), farAhead);
    EXPECT_EQ(local.repo.Db().Hlc().Current(), HlcAt(60'000));
    local.repo.GroupsAndLinks().SaveServiceGroup(Group(3));
    EXPECT_GT(StateOf(local, "ServiceGroup", IdOf(3)), HlcAt(60'000));
    EXPECT_LT(StateOf(local, "ServiceGroup", IdOf(3)), farAhead);
}

// Runs a user's action on another thread while the pull opens a record. The pull opens its records off the
// connection gate, so the action ends before the pull goes on; it is waited for then, unless the open ran on
// the gate, where the action would wait for the page (it is waited for after the pull, UserDone).
class OpeningAdapter final : public SyncEntityAdapter {
public:
    OpeningAdapter(const SyncEntityAdapter& inner, std::function<void()> user)
        : inner_(inner), user_(std::move(user)) {}
    ~OpeningAdapter() override { UserDone(); }
    std::string_view EntityType() const override { return inner_.EntityType(); }
    std::any Deserialize(std::span<const std::uint8_t> payload) const override {
        if (!started_) {
            started_ = true;
            openedOnTheGate_ = storage::ConnectionGate::Process().IsTaken();
            thread_ = std::thread(user_);
            if (!openedOnTheGate_) UserDone();
        }
        return inner_.Deserialize(payload);
    }
    void Apply(storage::IRidedorudureRepository& repo, const std::any& entity,
               std::stop_token stop) const override {
        inner_.Apply(repo, entity, stop);
    }
    void Delete(storage::IRidedorudureRepository& repo, std::string_view id,
                std::stop_token stop) const override {
        inner_.Delete(repo, id, stop);
    }
    void UserDone() const {
        if (thread_.joinable()) thread_.join();
    }
    bool OpenedOnTheGate() const { return openedOnTheGate_; }

private:
    const SyncEntityAdapter& inner_;
    std::function<void()> user_;
    mutable std::thread thread_;
    mutable bool started_ = false;
    mutable bool openedOnTheGate_ = false;
};

// A person deleted here while the pull opens a remote save of them stays deleted, even though the save's
// clock value lies ahead of the delete: the delete ends after the pull first read the person's records.
TEST(SyncPullTest, APersonDeletedWhileThePullRunsStaysDeleted) {
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    Replica* self = nullptr;
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    auto opening = std::make_unique<OpeningAdapter>(*real.TryGet("Person"),
                                                    [&] { self->repo.People().DeletePerson(Person(1).Id); });
    const OpeningAdapter& user = *opening;
    adapters.push_back(std::move(opening));
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    self = &local;
    local.repo.People().SavePerson(Person(1));
    relay.Append(SealedRecord("Person", Person(1).Id.ToString(), HlcAt(60'000), kPeer, Person(1)));

    EXPECT_EQ(local.engine.Pull(), 0);
    user.UserDone();
    EXPECT_FALSE(user.OpenedOnTheGate());  // a user's save beside the pull does not wait for the decryption
    EXPECT_FALSE(local.repo.People().FindPerson(Person(1).Id));
    EXPECT_GT(TombstoneOf(local, "Person", Person(1).Id.ToString()), 0);
}

// A person deleted here and saved again while the pull opens the page's records: the page's newer save of
// them, held back by the delete when the pull first read the records, is applied all the same.
TEST(SyncPullTest, ARemoteSaveLetThroughByALocalChangeDuringTheOpeningIsApplied) {
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    Replica* self = nullptr;
    entities::Person again = Person(1);
    again.DisplayName = "typed again";
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    auto opening = std::make_unique<OpeningAdapter>(*real.TryGet("Person"),
                                                    [&] { self->repo.People().SavePerson(again); });
    const OpeningAdapter& user = *opening;
    adapters.push_back(std::move(opening));
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    self = &local;
    local.repo.People().SavePerson(Person(1));
    local.repo.People().DeletePerson(Person(1).Id);
    relay.Append(SealedRecord("Person", Person(2).Id.ToString(), HlcAt(50'000), kPeer, Person(2)));
    relay.Append(SealedRecord("Person", Person(1).Id.ToString(), HlcAt(60'000), kPeer, Person(1)));

    EXPECT_EQ(local.engine.Pull(), 2);
    user.UserDone();
    EXPECT_FALSE(user.OpenedOnTheGate());
    const auto stored = local.repo.People().FindPerson(Person(1).Id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->DisplayName, "Person 1");
    EXPECT_EQ(StateOf(local, "Person", Person(1).Id.ToString()), HlcAt(60'000));
    EXPECT_TRUE(local.repo.People().FindPerson(Person(2).Id));
}

// A change whose record cannot be written is rolled back whole, its row included, and counted; the changes
// of the page before and after it are applied with their records.
TEST(SyncPullTest, AChangeThatFailsAfterItsWriteLeavesNothingAndTheRestOfThePageIsApplied) {
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry::Default(), kStart};
    {
        auto c = local.repo.Open();
        c->Execute("CREATE TRIGGER fail BEFORE INSERT ON sync_state WHEN NEW.EntityId = '" + IdOf(2) +
                   "' BEGIN SELECT RAISE(ABORT, 'injected'); END");
    }
    for (int n = 1; n <= 3; ++n) relay.Append(GroupRecord(n, HlcAt(5000 + n), "remote"));

    EXPECT_EQ(local.engine.Pull(), 3);
    EXPECT_EQ(local.engine.UnappliableRecords(), 1);
    EXPECT_EQ(local.Rows(kGroups), IdOf(1) + " | remote\n" + IdOf(3) + " | remote\n");
    EXPECT_EQ(local.Rows("SELECT EntityId FROM sync_state ORDER BY EntityId"),
              IdOf(1) + "\n" + IdOf(3) + "\n");
}

// The store's adapter of a type, refusing an entity while `refuse` says so.
class RefusingAdapter final : public SyncEntityAdapter {
public:
    using Refuse = std::function<bool(storage::IRidedorudureRepository&, const std::any&)>;
    RefusingAdapter(const SyncEntityAdapter& inner, Refuse refuse) : inner_(inner), refuse_(std::move(refuse)) {}
    std::string_view EntityType() const override { return inner_.EntityType(); }
    std::any Deserialize(std::span<const std::uint8_t> payload) const override {
        return inner_.Deserialize(payload);
    }
    void Apply(storage::IRidedorudureRepository& repo, const std::any& entity,
               std::stop_token stop) const override {
        if (refuse_ && refuse_(repo, entity)) throw InvalidOperationError("Refused for now.");
        inner_.Apply(repo, entity, stop);
    }
    void Delete(storage::IRidedorudureRepository& repo, std::string_view id,
                std::stop_token stop) const override {
        inner_.Delete(repo, id, stop);
    }

private:
    const SyncEntityAdapter& inner_;
    Refuse refuse_;
};

TEST(SyncPullTest, FailedAppliesAreRetriedInPassesWhileAPassMakesProgress) {
    struct Case {
        std::string name;
        // Group names in page order: "after N" applies once group N is stored, "broken" never.
        std::vector<std::pair<int, std::string>> groups;
        int swapTombstones = 0;  // remote deletes of a type that is never deleted
        std::string stored;      // the ids of the stored groups, in order
        int queued;
        int unappliable;
    };
    // A page of more than one slice whose first change waits for its last, in a later slice.
    Case acrossSlices{"the first waits for one of a later slice", {}, 0, "", 0, 0};
    const int last = static_cast<int>(SyncEngine::kApplySlice) + 1;
    for (int n = 1; n <= last; ++n) {
        acrossSlices.groups.emplace_back(n, n == 1 ? "after " + std::to_string(last) : "plain");
        acrossSlices.stored += (n == 1 ? "" : " ") + std::to_string(n);
    }
    acrossSlices.queued = last;
    const Case cases[] = {
        acrossSlices,
        {"the first waits for the second", {{1, "after 2"}, {2, "plain"}}, 0, "1 2", 2, 0},
        {"a chain that needs three passes", {{1, "after 2"}, {2, "after 3"}, {3, "plain"}}, 0, "1 2 3", 3, 0},
        {"one of two never applies", {{1, "broken"}, {2, "plain"}}, 0, "2", 2, 1},
        {"three that never apply", {{1, "broken"}, {2, "broken"}, {3, "after 4"}}, 0, "", 3, 3},
        {"a refused delete", {}, 1, "", 1, 1},
    };
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
        adapters.push_back(std::make_unique<RefusingAdapter>(
            *real.TryGet("ServiceGroup"), [](storage::IRidedorudureRepository& repo, const std::any& entity) {
                const std::string name = std::any_cast<const entities::ServiceGroup&>(entity).Name.value_or("");
                if (name == "broken") return true;
                if (!name.starts_with("after ")) return false;
                const Guid parent = Group(std::stoi(name.substr(6))).Id;
                const auto all = repo.GroupsAndLinks().GetAllServiceGroups();
                return std::ranges::none_of(all, [&](const auto& g) { return g.Id == parent; });
            }));
        adapters.push_back(std::make_unique<RefusingAdapter>(*real.TryGet("SwapRequest"), nullptr));
        MemoryRelay relay;
        Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
        for (const auto& [n, name] : k.groups) relay.Append(GroupRecord(n, HlcAt(5000), name));
        for (int i = 0; i < k.swapTombstones; ++i)
            relay.Append(RemoteTombstone("SwapRequest", IdOf(10 + i), HlcAt(5000), kPeer));

        EXPECT_EQ(local.engine.Pull(), k.queued);
        EXPECT_EQ(local.engine.UnappliableRecords(), k.unappliable);
        std::string stored;
        for (const auto& [n, name] : k.groups)
            if (local.repo.Changes().GetSyncState("ServiceGroup", IdOf(n)))
                stored += (stored.empty() ? "" : " ") + std::to_string(n);
        EXPECT_EQ(stored, k.stored);
        EXPECT_EQ(local.Rows("SELECT count(*) FROM ServiceGroup"),
                  std::to_string(std::ranges::count(k.stored, ' ') + !k.stored.empty()) + "\n");
        // Dropped for this pull: the cursor moves past them all the same.
        EXPECT_EQ(local.repo.Changes().GetSyncCursor(SyncEngine::kCursorScope),
                  static_cast<std::int64_t>(relay.Size()));
    }
}

// The store's adapter of a type, running `before(n)` on the pull's thread before its n-th write (from 0).
class CountingAdapter final : public SyncEntityAdapter {
public:
    CountingAdapter(const SyncEntityAdapter& inner, std::function<void(int)> before)
        : inner_(inner), before_(std::move(before)) {}
    std::string_view EntityType() const override { return inner_.EntityType(); }
    std::any Deserialize(std::span<const std::uint8_t> payload) const override {
        return inner_.Deserialize(payload);
    }
    void Apply(storage::IRidedorudureRepository& repo, const std::any& entity,
               std::stop_token stop) const override {
        before_(writes_++);
        inner_.Apply(repo, entity, stop);
    }
    void Delete(storage::IRidedorudureRepository& repo, std::string_view id,
                std::stop_token stop) const override {
        before_(writes_++);
        inner_.Delete(repo, id, stop);
    }

private:
    const SyncEntityAdapter& inner_;
    std::function<void(int)> before_;
    mutable int writes_ = 0;
};

// Until the user's thread waits for the gate that the pull holds; a failure when it does not within seconds.
void UntilQueued() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (storage::ConnectionGate::Process().Waiting() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the user's save never waited for the gate";
            return;
        }
        std::this_thread::yield();
    }
}

// A user's saves beside a pull of several pages each wait for the disk, as they would alone; the pull's own
// commits do not, and its thread waits for the disk at the end of the pull only.
TEST(SyncPullTest, AUsersSavesBesideAPullEachWaitForTheDisk) {
    using tavrel::test::FlushCounter;
    FlushCounter counter;
    constexpr int kPages = 5;
    constexpr int kPerPage = 4;
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    Replica* self = nullptr;
    std::vector<std::thread> users;
    std::mutex mutex;
    std::vector<std::int64_t> flushes;  // per save
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    adapters.push_back(std::make_unique<CountingAdapter>(*real.TryGet("ServiceGroup"), [&](int n) {
        if (n % kPerPage != 0) return;
        users.emplace_back([&, n] {
            self->repo.People().SavePerson(Person(n));
            std::lock_guard lock(mutex);
            flushes.push_back(FlushCounter::OnThisThread());
        });
        UntilQueued();  // saved once this page's changes are in, before the pull goes on
    }));
    MemoryRelay relay;
    relay.PageSize = kPerPage;
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    self = &local;
    for (int n = 1; n <= kPages * kPerPage; ++n) relay.Append(GroupRecord(n, HlcAt(5000 + n), "remote"));

    const std::int64_t before = FlushCounter::OnThisThread();
    EXPECT_EQ(local.engine.Pull(), kPages * kPerPage);
    const std::int64_t pullFlushes = FlushCounter::OnThisThread() - before;
    for (std::thread& user : users) user.join();
    ASSERT_EQ(flushes.size(), std::size_t{kPages});
    for (std::int64_t f : flushes) EXPECT_GE(f, 1);
    EXPECT_LT(pullFlushes, kPages);  // each page is two commits
    EXPECT_EQ(local.Rows("SELECT count(*) FROM Person"), std::to_string(kPages) + "\n");
}

// A large page is applied in slices, one hold of the gate each: a save made while its first change is
// written waits for the first slice only, and the later slices read it, so the page's older change of the
// key the user saved is passed over.
TEST(SyncPullTest, ASaveMadeWhileALargePageIsAppliedWaitsForOneSliceAndIsKept) {
    const int slice = static_cast<int>(SyncEngine::kApplySlice);
    const int count = 3 * slice;
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    Replica* self = nullptr;
    std::thread user;
    int seenAt = -1;  // the first write after which the user's save is in
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    adapters.push_back(std::make_unique<CountingAdapter>(*real.TryGet("ServiceGroup"), [&](int n) {
        if (n == 0) {
            user = std::thread(
                [&] { self->repo.GroupsAndLinks().SaveServiceGroup(Group(count, "typed meanwhile")); });
            UntilQueued();
        }
        if (seenAt < 0 && self->repo.Changes().GetSyncState("ServiceGroup", IdOf(count))) seenAt = n;
    }));
    MemoryRelay relay;
    relay.PageSize = static_cast<std::size_t>(count);
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    self = &local;
    for (int n = 1; n <= count; ++n) relay.Append(GroupRecord(n, HlcAt(5000), "remote"));

    EXPECT_EQ(local.engine.Pull(), count - 1);
    user.join();
    EXPECT_EQ(seenAt, slice);
    EXPECT_EQ(local.Rows("SELECT Name, count(*) FROM ServiceGroup GROUP BY Name ORDER BY Name"),
              "remote | " + std::to_string(count - 1) + "\ntyped meanwhile | 1\n");
    const auto entry = local.repo.Changes().GetOutboxEntry("ServiceGroup", IdOf(count));
    ASSERT_TRUE(entry);
    EXPECT_GT(entry->HlcTimestamp, HlcAt(5000));
    EXPECT_EQ(StateOf(local, "ServiceGroup", IdOf(count)), entry->HlcTimestamp);
}

// The changes that a page's slices left over (here two slices' worth, waiting for the page's last change) are
// tried again in slices too, each on a hold of its own: a save made while they are written waits for one
// slice of them at most.
TEST(SyncPullTest, TheChangesLeftOverFromAPageAreTriedAgainInSlices) {
    const int slice = static_cast<int>(SyncEngine::kApplySlice);
    const int last = 2 * slice + 1;
    const int user = last + 1;  // the group the user saves meanwhile
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    Replica* self = nullptr;
    std::thread saving;
    int retried = 0;     // the left-over changes written so far
    int seenAfter = -1;  // how many of them were written before the user's save was in
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    adapters.push_back(std::make_unique<RefusingAdapter>(
        *real.TryGet("ServiceGroup"), [&](storage::IRidedorudureRepository& repo, const std::any& entity) {
            if (std::any_cast<const entities::ServiceGroup&>(entity).Name != "after last") return false;
            const auto all = repo.GroupsAndLinks().GetAllServiceGroups();
            if (std::ranges::none_of(all, [&](const auto& g) { return g.Id == Group(last).Id; })) return true;
            if (retried++ == 0) {
                saving = std::thread(
                    [&] { self->repo.GroupsAndLinks().SaveServiceGroup(Group(user, "typed meanwhile")); });
                UntilQueued();
            }
            if (seenAfter < 0 && self->repo.Changes().GetSyncState("ServiceGroup", IdOf(user)))
                seenAfter = retried - 1;
            return false;
        }));
    MemoryRelay relay;
    relay.PageSize = static_cast<std::size_t>(last);
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    self = &local;
    for (int n = 1; n <= last; ++n)
        relay.Append(GroupRecord(n, HlcAt(5000), n == last ? "plain" : "after last"));

    EXPECT_EQ(local.engine.Pull(), last);
    if (saving.joinable()) saving.join();
    EXPECT_EQ(local.engine.UnappliableRecords(), 0);
    EXPECT_EQ(retried, last - 1);
    EXPECT_GE(seenAfter, 1);
    EXPECT_LE(seenAfter, slice) << "the user's save waited for more than one slice";
    EXPECT_EQ(local.Rows("SELECT count(*) FROM ServiceGroup"), std::to_string(last + 1) + "\n");
}

// A large page cancelled in its second slice keeps its first slice; pulled again, it applies the rest, and
// the changes already in are passed over.
TEST(SyncPullTest, ALargePageCancelledInASliceKeepsTheSlicesBeforeAndIsPulledAgain) {
    const int slice = static_cast<int>(SyncEngine::kApplySlice);
    const int count = 2 * slice + 1;
    const SyncEntityRegistry real = SyncEntityRegistry::Default();
    std::stop_source cancel;
    std::vector<std::unique_ptr<SyncEntityAdapter>> adapters;
    adapters.push_back(std::make_unique<CountingAdapter>(*real.TryGet("ServiceGroup"), [&](int n) {
        if (n == slice + 1) cancel.request_stop();
    }));
    MemoryRelay relay;
    relay.PageSize = static_cast<std::size_t>(count);
    Replica local{relay, SyncEntityRegistry(std::move(adapters)), kStart};
    for (int n = 1; n <= count; ++n) relay.Append(GroupRecord(n, HlcAt(5000 + n), "remote"));

    EXPECT_THROW(local.engine.Pull(cancel.get_token()), OperationCanceledError);
    EXPECT_EQ(local.Rows("SELECT count(*) FROM ServiceGroup"), std::to_string(slice) + "\n");
    EXPECT_EQ(local.repo.Changes().GetSyncCursor(SyncEngine::kCursorScope), 0);
    EXPECT_EQ(local.engine.Pull(), count - slice);
    EXPECT_EQ(local.Rows("SELECT count(*) FROM ServiceGroup WHERE Name = 'remote'"),
              std::to_string(count) + "\n");
    EXPECT_EQ(local.Rows("SELECT count(*) FROM sync_state"), std::to_string(count) + "\n");
    EXPECT_EQ(local.engine.UnappliableRecords(), 0);
}

// While another connection (another process's) holds the database's write lock, a cancelled pull or push
// returns at once, and a pull that gives up waits out the busy timeout once; the page is pulled again later.
TEST(SyncPullTest, WhileAnotherConnectionHoldsTheWriteLockAPullOrPushEndsAfterOneWaitAtMost) {
    using namespace std::chrono_literals;
    enum class Op { CancelledPull, CancelledPush, FailingPull };
    for (Op op : {Op::CancelledPull, Op::CancelledPush, Op::FailingPull}) {
        SCOPED_TRACE(static_cast<int>(op));
        MemoryRelay relay;
        Replica local{relay, SyncEntityRegistry::Default(), kStart};
        relay.Append(GroupRecord(1, HlcAt(5000), "remote"));
        if (op == Op::FailingPull) local.repo.Open()->SetBusyTimeout(1s);
        const std::vector<std::uint8_t> key = Replica::DatabaseKey();
        storage::KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key.data(), 32)};
        auto other = storage::db::Connection::OpenEncrypted(local.repo.Db().Path(), passphrase.View());
        other.Execute("BEGIN IMMEDIATE");

        std::stop_source cancel;
        std::jthread canceller;
        if (op != Op::FailingPull)
            canceller = std::jthread([&] {
                std::this_thread::sleep_for(200ms);
                cancel.request_stop();
            });
        const auto start = std::chrono::steady_clock::now();
        switch (op) {
            case Op::CancelledPull:
                EXPECT_THROW(local.engine.Pull(cancel.get_token()), OperationCanceledError);
                break;
            case Op::CancelledPush:
                try {
                    local.engine.Push(cancel.get_token());  // nothing to push: the flush at its end waits
                } catch (const OperationCanceledError&) {
                }
                break;
            case Op::FailingPull:
                EXPECT_THROW(local.engine.Pull(), DatabaseError);
                break;
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, op == Op::FailingPull ? 2500ms : 10s);  // the busy timeout is 1 s, or 30 s
        EXPECT_FALSE(storage::ConnectionGate::Process().IsTaken());

        other.Execute("ROLLBACK");
        EXPECT_EQ(local.engine.Pull(), 1);
        EXPECT_EQ(local.Rows(kGroups), IdOf(1) + " | remote\n");
    }
}

TEST(SyncPullTest, NothingSyncsWhileTheStoreHoldsSampleData) {
    MemoryRelay relay;
    Replica local{relay, SyncEntityRegistry::Default(), kStart};
    entities::Person sample = Person(1);
    sample.Id = sample_data::PersonId(1);
    local.repo.People().SavePerson(sample);
    relay.Append(GroupRecord(1, HlcAt(5000), "remote"));
    EXPECT_THROW(local.engine.Sync(), InvalidOperationError);
    EXPECT_THROW(local.engine.Push(), InvalidOperationError);
    EXPECT_THROW(local.engine.Pull(), InvalidOperationError);
    EXPECT_TRUE(relay.PushSizes.empty());
    EXPECT_EQ(local.Rows(kGroups), "");
    EXPECT_EQ(local.repo.Changes().GetSyncOutbox().size(), 1u);
}

}  // namespace
}  // namespace tavrel::core::sync::testing

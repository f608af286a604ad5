#pragma once
// Replicas for the sync engine's tests and benchmark: each its own encrypted database with a clock of its own
// and an engine, over one relay in memory that all of them share (an append-only log, paged by cursor, with
// knobs for refused pushes and for pages that come reordered, repeated or not at all).
#include <fmt/format.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/entities/people.h"
#include "core/storage/repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_entity_adapter.h"
#include "crypto/aead.h"
#include "support/temp_dir.h"

namespace tavrel::core::sync::testing {

constexpr std::int64_t kStart = 1'750'000'000'000;  // wall milliseconds where a replica's clock starts

// A clock value `ms` milliseconds after kStart.
constexpr std::int64_t HlcAt(std::int64_t ms) { return (kStart + ms) << 16; }

inline entities::ServiceGroup Group(int n, std::string name = "Group") {
    entities::ServiceGroup g;
    g.Id = Guid::Parse(fmt::format("6a000000-0000-0000-0000-{:012}", n));
    g.Name = std::move(name);
    g.CreatedAt = Instant(Date(2025, 1, 6), TimeOfDay(9, 0));
    g.UpdatedAt = g.CreatedAt;
    return g;
}

inline std::vector<std::uint8_t> SyncKey(std::uint8_t seed = 7) {
    std::vector<std::uint8_t> key(32);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i * 13);
    return key;
}

// A wall clock that moves on by `step` milliseconds at every reading, from a start of its own.
class SteppingClock final : public IClock {
public:
    SteppingClock(std::int64_t startMillis, std::int64_t step) : next_(startMillis), step_(step) {}
    Instant UtcNow() const override { return Instant::FromUnixMilliseconds(next_.fetch_add(step_)); }
    Date Today() const override { return UtcNow().LocalDate(); }
    Instant LocalNow() const override { return UtcNow(); }

private:
    mutable std::atomic<std::int64_t> next_;
    std::int64_t step_;
};

// The relay's log in memory. Every change pushed is appended; a pull after cursor N gives at most PageSize
// items after position N, records and tombstones each in log order, with the position of the last one.
class MemoryRelay final : public IRelayClient {
public:
    using Item = std::variant<RemoteRecord, RemoteTombstone>;

    std::size_t PageSize = 1000;
    std::size_t RefusePushesOver = SIZE_MAX;  // a push of more items is refused
    // Faults for the pulls and pushes, drawn from Random when it is set (per mille).
    std::mt19937* Random = nullptr;
    int LostPushReplyPerMille = 0;  // the items are kept, but the caller sees a failure
    int LostPullReplyPerMille = 0;
    int RepeatedPagePerMille = 0;  // the page starts a few positions before the cursor
    bool Reorder = false;          // each page's records and tombstones come shuffled

    std::vector<std::size_t> PushSizes;  // items per accepted or refused push, in call order
    std::function<void()> OnPush;        // runs inside every push, before it is accepted

    bool VerifyAuth(std::stop_token) override { return true; }

    void Push(std::span<const RemoteRecord> records, std::span<const RemoteTombstone> tombstones,
              std::stop_token) override {
        if (OnPush) OnPush();
        std::lock_guard lock(mutex_);
        PushSizes.push_back(records.size() + tombstones.size());
        if (records.size() + tombstones.size() > RefusePushesOver)
            throw InvalidOperationError("The relay refused the push.");
        for (const RemoteRecord& r : records) log_.emplace_back(r);
        for (const RemoteTombstone& t : tombstones) log_.emplace_back(t);
        if (Draw(LostPushReplyPerMille)) throw InvalidOperationError("The push's reply was lost.");
    }

    SyncPullResult Pull(std::int64_t since, std::stop_token) override {
        std::lock_guard lock(mutex_);
        if (Draw(LostPullReplyPerMille)) throw InvalidOperationError("The pull's reply was lost.");
        std::size_t from = static_cast<std::size_t>(std::clamp<std::int64_t>(since, 0, std::ssize(log_)));
        if (Draw(RepeatedPagePerMille)) from -= std::min<std::size_t>(from, 1 + (*Random)() % 5);
        const std::size_t to = std::min(log_.size(), from + PageSize);
        auto records = std::make_shared<std::vector<RemoteRecord>>();
        auto tombstones = std::make_shared<std::vector<RemoteTombstone>>();
        for (std::size_t i = from; i < to; ++i) {
            if (auto* r = std::get_if<RemoteRecord>(&log_[i])) records->push_back(*r);
            if (auto* t = std::get_if<RemoteTombstone>(&log_[i])) tombstones->push_back(*t);
        }
        if (Reorder && Random) {
            std::shuffle(records->begin(), records->end(), *Random);
            std::shuffle(tombstones->begin(), tombstones->end(), *Random);
        }
        return SyncPullResult(std::move(records), std::move(tombstones), static_cast<std::int64_t>(to),
                              to < log_.size());
    }

    void Append(Item item) {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(item));
    }
    std::size_t Size() const {
        std::lock_guard lock(mutex_);
        return log_.size();
    }
    std::vector<Item> Log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }

private:
    bool Draw(int perMille) {
        return Random && perMille > 0 && static_cast<int>((*Random)() % 1000) < perMille;
    }

    mutable std::mutex mutex_;
    std::vector<Item> log_;
};

// One device: its own encrypted database, wall clock and engine, over a shared relay.
struct Replica {
    Replica(IRelayClient& relay, SyncEntityRegistry registry, std::int64_t startMillis, std::int64_t step = 1,
            std::vector<std::uint8_t> key = SyncKey())
        : clock(std::make_shared<SteppingClock>(startMillis, step)),
          repo(dir / "replica.db", DatabaseKey(), true, clock),
          engine(repo, relay, cipher, codec, key, std::move(registry)) {
        repo.Initialize();
    }

    static std::vector<std::uint8_t> DatabaseKey() {
        std::vector<std::uint8_t> key(32);
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(200 - i);
        return key;
    }

    // Every row of the query, cells as text joined by " | ", rows by "\n".
    std::string Rows(std::string_view sql) {
        auto c = repo.Open();
        auto reader = c->Query(sql);
        std::string out;
        while (reader.Next()) {
            for (int i = 0; i < reader.ColumnCount(); ++i)
                out += (i ? " | " : "") + (reader.IsNull(i) ? std::string("NULL") : reader.GetString(i));
            out += "\n";
        }
        return out;
    }

    tavrel::test::TempDir dir;
    std::shared_ptr<SteppingClock> clock;
    storage::SqliteRidedorudureRepository repo;
    crypto::AesGcmCipher cipher;
    crypto::SyncEnvelopeCodecV1 codec;
    SyncEngine engine;
};

// An upsert sealed as a peer's engine seals it.
template <class E>
RemoteRecord SealedRecord(std::string type, std::string id, std::int64_t hlc, const Guid& actor,
                          const E& entity, const std::vector<std::uint8_t>& key = SyncKey(),
                          std::uint8_t version = 2) {
    crypto::AesGcmCipher cipher;
    crypto::SyncEnvelopeCodecV1 codec;
    const std::vector<std::uint8_t> payload = changes::SyncJson::Serialize(entity);
    std::vector<std::uint8_t> bytes = codec.Encode(
        cipher.Encrypt(key, payload, SyncEngine::BuildAssociatedData(version, type, id, hlc, actor)));
    bytes[0] = version;
    return RemoteRecord(std::move(type), std::move(id), hlc, actor, MakeSharedBytes(std::move(bytes)));
}

}  // namespace tavrel::core::sync::testing

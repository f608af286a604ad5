#pragma once
// The sync engine of one repository: pushes the pending local changes to the relay as sealed envelopes and
// tombstones, then pulls the other devices' changes page by page and applies, per entity, the one with the
// greatest clock value through the entity's adapter, without stamping it as a new local change.
//
// Synchronous; one engine runs one operation at a time and takes no lock. Every holder of the shared sync key
// is trusted alike: remote changes apply without any rights check, their actor is what the sender says, and
// tombstones carry no seal.
#include <any>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/common/guid.h"
#include "core/storage/change_log/change_tracking.h"
#include "core/sync/relay_client.h"
#include "core/sync/sync_entity_adapter.h"
#include "crypto/aead.h"

namespace tavrel::core::storage {
class SqliteRidedorudureRepository;
}

namespace tavrel::core::sync {

class SyncEngine {
public:
    static constexpr std::size_t kPushChunkSize = 25;
    static constexpr int kMaxPullPages = 100'000;
    // The changes of a pulled page that one hold of the connection gate applies: few enough that a user's
    // save beside the pull waits briefly, enough that the slices' commits cost little beside the changes.
    static constexpr std::size_t kApplySlice = 64;
    // The version of the associated data the push binds, also written as the envelope's version byte.
    static constexpr std::uint8_t kPushFormatVersion = 2;
    // The scope under which the pull cursor is stored.
    static constexpr std::string_view kCursorScope = "relay-sync";

    // The newest remote change of one entity within one page.
    struct Candidate {
        bool IsDelete = false;
        std::int64_t Hlc = 0;
        Guid Actor;
        SharedBytes Ciphertext;  // none for a tombstone
        friend bool operator==(const Candidate&, const Candidate&) = default;
    };

    // One remote change queued for application.
    struct PendingApply {
        const SyncEntityAdapter* Adapter = nullptr;
        std::string Type;
        std::string Id;
        std::int64_t Hlc = 0;
        Guid Actor;
        std::any Entity;  // empty for a delete
    };

    // One pulled page: the relay's cursor after it, whether more follows, the changes queued for application.
    struct PageResult {
        std::int64_t MaxCursor = 0;
        bool HasMore = false;
        int Queued = 0;
        friend bool operator==(const PageResult&, const PageResult&) = default;
    };

    // The candidates of one page in the order their keys first appeared.
    struct CandidateMap {
        std::unordered_map<storage::ChangeKey, Candidate, storage::ChangeKeyHash> ByKey;
        std::vector<storage::ChangeKey> Order;
    };

    // The key bytes are copied; nothing is checked here (the cipher refuses a key of another length at use).
    SyncEngine(storage::SqliteRidedorudureRepository& repository, IRelayClient& relay,
               const crypto::IAeadCipher& cipher, const crypto::ISyncEnvelopeCodec& codec,
               std::span<const std::uint8_t> key, SyncEntityRegistry registry);

    // One cycle: the push, whose summary error of failed chunks is absorbed (any other failure of the push,
    // such as an outbox that does not read or a payload that does not seal, fails the cycle), then the pull,
    // whose count it gives. Every operation refuses with InvalidOperationError while the store holds sample
    // data, before it reaches the relay.
    int Sync(std::stop_token stop = {});
    // Sends the whole outbox in chunks; InvalidOperationError with the counts when any chunk failed (its
    // nested error is the first failure), even when the one-by-one retry sent every entry.
    void Push(std::stop_token stop = {});
    // Pulls and applies every page after the stored cursor; the number of changes queued for application.
    int Pull(std::stop_token stop = {});

    // Keeps the newer candidate of a key: a held one is replaced only by a strictly greater clock value.
    static void Consider(CandidateMap& candidates, const storage::ChangeKey& key, Candidate candidate);

    // "version|type|id", and from version 2 on "version|type|id|hlc|actor", as UTF-8 bytes.
    static std::vector<std::uint8_t> BuildAssociatedData(std::uint8_t version, std::string_view entityType,
                                                         std::string_view entityId, std::int64_t hlc,
                                                         const Guid& actor);
    // The entity types whose local tombstone no remote upsert revives.
    static constexpr std::array<std::string_view, 1> ResurrectionBlockedTypes = {"Person"};

    // Never reset; they add up over every cycle.
    int UndecryptableRecords() const { return undecryptable_; }
    int QuarantinedSampleRecords() const { return quarantined_; }
    int UnappliableRecords() const { return unappliable_; }

private:
    using ApplyFunction = void (SyncEngine::*)(const PendingApply&, std::stop_token);

    void RefuseWhileSampleData(std::stop_token stop);
    // The summary error of failed chunks, held instead of thrown; none when every chunk went through.
    std::exception_ptr PushOutbox(std::stop_token stop);
    void PushAndRemove(std::span<const RemoteRecord> records, std::span<const RemoteTombstone> tombstones,
                       std::span<const storage::PushedOutboxKey> keys, std::stop_token stop);
    int PullPages(std::stop_token stop);
    // Pulls and applies the one page after the cursor.
    PageResult PullPage(std::int64_t cursor, std::stop_token stop);
    // The opened entity of a record; none (and counted) when the envelope does not read, open or parse.
    std::optional<std::any> Open(const SyncEntityAdapter& adapter, const storage::ChangeKey& key,
                                 const Candidate& candidate);
    // Whether a remote change of the key lies above both of its local records and, for an upsert of a type
    // whose deletes stay, the key has no tombstone.
    static bool IsNewer(const storage::ChangeKey& key, bool isDelete, std::int64_t hlc,
                        const storage::KeyHlcs& local);
    // Drops the changes that a local change made since they were chosen now outdoes.
    void KeepNewer(std::vector<PendingApply>& pending, bool isDelete, std::stop_token stop);
    // Applies the changes in passes while a pass makes progress; the changes that fail in a pass that made
    // none go into `failing`.
    void ApplyWithRetry(const std::vector<PendingApply>& pending, std::vector<PendingApply>& failing,
                        ApplyFunction apply, std::stop_token stop);
    void ApplyUpsert(const PendingApply& pending, std::stop_token stop);
    void ApplyDelete(const PendingApply& pending, std::stop_token stop);
    void ApplyChange(const PendingApply& pending, bool isDelete, std::stop_token stop);

    storage::SqliteRidedorudureRepository& repository_;
    IRelayClient& relay_;
    const crypto::IAeadCipher& cipher_;
    const crypto::ISyncEnvelopeCodec& codec_;
    std::vector<std::uint8_t> key_;
    SyncEntityRegistry registry_;
    int undecryptable_ = 0;
    int quarantined_ = 0;
    int unappliable_ = 0;
};

}  // namespace tavrel::core::sync

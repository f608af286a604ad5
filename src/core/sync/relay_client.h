#pragma once
// The relay as the sync engine sees it: the change records on the wire, one pulled page, the relay interface and
// the relay's addresses. Upserts travel sealed (the ciphertext is the envelope's bytes), deletes as bare keys.
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/guid.h"

namespace tavrel::core::sync {

// Bytes shared by every copy of a record and never written after it is built; records compare them by
// identity, not by content. Null stands for absent.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

inline SharedBytes MakeSharedBytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// One sealed upsert.
struct RemoteRecord {
    RemoteRecord(std::string entityType, std::string entityId, std::int64_t hlcTimestamp, Guid updatedBy,
                 SharedBytes ciphertext)
        : EntityType(std::move(entityType)), EntityId(std::move(entityId)), HlcTimestamp(hlcTimestamp),
          UpdatedBy(updatedBy), Ciphertext(std::move(ciphertext)) {}

    std::string EntityType;
    std::string EntityId;      // a Guid text, or key parts joined by '|'
    std::int64_t HlcTimestamp;
    Guid UpdatedBy;            // empty when none
    SharedBytes Ciphertext;    // the envelope bytes, opaque here

    friend bool operator==(const RemoteRecord&, const RemoteRecord&) = default;
    // Never shows the ciphertext bytes.
    std::string ToString() const;
};

// One delete.
struct RemoteTombstone {
    RemoteTombstone(std::string entityType, std::string entityId, std::int64_t hlcTimestamp, Guid deletedBy)
        : EntityType(std::move(entityType)), EntityId(std::move(entityId)), HlcTimestamp(hlcTimestamp),
          DeletedBy(deletedBy) {}

    std::string EntityType;
    std::string EntityId;
    std::int64_t HlcTimestamp;
    Guid DeletedBy;

    friend bool operator==(const RemoteTombstone&, const RemoteTombstone&) = default;
    std::string ToString() const;
};

using RemoteRecordList = std::shared_ptr<const std::vector<RemoteRecord>>;
using RemoteTombstoneList = std::shared_ptr<const std::vector<RemoteTombstone>>;

// One pulled page. The lists compare by identity; a page read from the relay always has both (possibly empty).
struct SyncPullResult {
    SyncPullResult(RemoteRecordList records, RemoteTombstoneList tombstones, std::int64_t maxCursor, bool hasMore)
        : Records(std::move(records)), Tombstones(std::move(tombstones)), MaxCursor(maxCursor), HasMore(hasMore) {}

    RemoteRecordList Records;        // in reply order
    RemoteTombstoneList Tombstones;  // in reply order
    std::int64_t MaxCursor;          // the relay's cursor at the end of the page
    bool HasMore;                    // more pages follow

    friend bool operator==(const SyncPullResult&, const SyncPullResult&) = default;
    std::string ToString() const;
};

// The relay's transport. Implementations hold no mutable state of their own and may serve concurrent calls.
class IRelayClient {
public:
    virtual ~IRelayClient() = default;
    // Whether the relay accepts this client's ridedorudure id and token: false for a completed exchange with a
    // non-success status; a transport failure or cancellation fails instead.
    virtual bool VerifyAuth(std::stop_token stop = {}) = 0;
    // Completes once the relay accepted both lists, sent as given (even when empty).
    virtual void Push(std::span<const RemoteRecord> records, std::span<const RemoteTombstone> tombstones,
                      std::stop_token stop = {}) = 0;
    // The next page after the cursor `since`.
    virtual SyncPullResult Pull(std::int64_t since, std::stop_token stop = {}) = 0;
};

// Where the relay's services live and how its requests identify themselves. Every request address is the base
// address followed by one of the fixed paths; credentials go only to these addresses.
struct RelayEndpoints {
    std::string BaseAddress;  // scheme and host, e.g. https://relay.example.org; a trailing '/' is ignored

    static constexpr std::string_view RidedorudureIdHeader = "X-Ridedorudure-Id";
    static constexpr std::string_view AuthorizationHeader = "Authorization";
    static constexpr std::string_view AuthScheme = "Bearer";

    static constexpr std::string_view VerifyPath = "/sync/verify";
    static constexpr std::string_view PushPath = "/sync/push";
    static constexpr std::string_view PullPath = "/sync/pull";
    static constexpr std::string_view RegisterPath = "/directory/register";
    static constexpr std::string_view LookupPath = "/directory/lookup";
    static constexpr std::string_view UnregisterPath = "/directory/unregister";
    static constexpr std::string_view HeartbeatPath = "/presence/heartbeat";
    static constexpr std::string_view PresenceListPath = "/presence/list";

    std::string Address(std::string_view path) const;
};

}  // namespace tavrel::core::sync

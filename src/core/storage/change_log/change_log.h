#pragma once
// The change log of one repository: the local change stamps (the clock value, the sync state or tombstone,
// one pending outbox entry per key), the switch that suspends them for the thread applying a remote change,
// the sync engine's reads of the outbox, states, tombstones and cursor, and the record of an applied remote
// change. Stamps run on the calling operation's connection, inside its transaction.
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "core/changes/sync_json.h"
#include "core/common/guid.h"
#include "core/storage/change_log/change_tracking.h"
#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

class Database;
class SlottedSql;

class ChangeLog {
public:
    // Stamping stays suspended for the thread that made it until it goes. Move-only.
    class StampSuppression {
    public:
        StampSuppression(StampSuppression&& other) noexcept;
        StampSuppression& operator=(StampSuppression&&) = delete;
        ~StampSuppression();

    private:
        friend class ChangeLog;
        StampSuppression(ChangeLog* owner, std::thread::id thread) : owner_(owner), thread_(thread) {}
        ChangeLog* owner_;
        std::thread::id thread_;
    };

    explicit ChangeLog(Database& database) : database_(database) {}
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    // Suspends change stamping for the calling thread (the flow that applies one remote change) until the
    // guard goes; stamps of every other thread are written as usual. One switch, not a count.
    [[nodiscard]] StampSuppression SuppressSyncStamping();
    // Whether change stamping is suspended for the calling thread.
    bool IsStampingSuppressed() const;

    // Change stamps, on the calling operation's connection (and inside its transaction, if it has one),
    // right after the operation's own statement. An upsert stamp marks the key live and queues the entity's
    // payload; a delete stamp marks it deleted. While stamping is suppressed for this thread they do nothing.
    void StampUpsert(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, std::stop_token stop = {}, changes::EntityRef entity = {});
    void StampDelete(db::Connection& connection, std::string_view entityType, std::string_view entityId,
                     const Guid& actor, std::stop_token stop = {});
    // A stamp by itself, on a connection and in a transaction of its own: all of it or nothing. Takes the
    // gate, so a caller that holds a connection must not call these.
    void RecordLocalUpsert(std::string_view entityType, std::string_view entityId, const Guid& actor,
                           changes::EntityRef entity, std::stop_token stop = {});
    void RecordLocalDelete(std::string_view entityType, std::string_view entityId, const Guid& actor,
                           std::stop_token stop = {});

    // Runs one statement that yields no rows on the caller's connection, the pairs bound by their exact names
    // with their values unchanged. A given transaction must still be active (InvalidOperationError); the
    // statement runs inside whatever transaction the connection has open. A token already triggered never
    // runs the statement.
    static void Exec(db::Connection& connection, const db::Transaction* transaction, std::stop_token stop,
                     std::string_view sql, const db::Params& parameters);
    // Hands a clock value seen on another device to the clock (ignored when it lies too far ahead).
    void ObserveRemoteHlc(std::int64_t hlc);

    // The sync engine's reads and writes; each takes a connection of its own.
    // Every pending outbox entry, oldest clock value first.
    std::vector<SyncOutboxEntry> GetSyncOutbox(std::stop_token stop = {});
    // In one transaction, removes each pushed entry whose clock value is at most the one pushed; a newer
    // entry of the same key (stamped after the outbox was read) stays queued.
    void RemoveOutboxEntries(std::span<const PushedOutboxKey> pushed, std::stop_token stop = {});
    std::optional<SyncStateEntry> GetSyncState(std::string_view entityType, std::string_view entityId,
                                               std::stop_token stop = {});
    std::optional<SyncTombstoneEntry> GetSyncTombstone(std::string_view entityType, std::string_view entityId,
                                                       std::stop_token stop = {});
    HlcMap GetAllSyncStateHlcs(std::stop_token stop = {});
    HlcMap GetAllSyncTombstoneHlcs(std::stop_token stop = {});
    // The records' values of each key, in the order of the keys.
    std::vector<KeyHlcs> GetKeyHlcs(std::span<const ChangeKey> keys, std::stop_token stop = {});
    std::vector<SyncTombstoneEntry> GetTombstones(std::stop_token stop = {});
    // The pull cursor of a scope; 0 when none is stored or the stored value is no integer.
    std::int64_t GetSyncCursor(std::string_view scope, std::stop_token stop = {});
    void SetSyncCursor(std::string_view scope, std::int64_t value, std::stop_token stop = {});
    // Record a remote change that was applied through the entity's store: in one transaction the key's
    // tombstone (or sync state) is removed, its sync state (or tombstone) written with the remote clock value
    // and actor, and its outbox entry dropped; once that is committed (inside a WriteScope, with the scope)
    // the clock observes the remote value.
    void ApplyRemoteUpsert(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                           const Guid& actor, std::stop_token stop = {});
    void ApplyRemoteDelete(std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                           const Guid& actor, std::stop_token stop = {});

    // The key's local clock value: the greater of its sync state's and its tombstone's, 0 when it has neither.
    std::int64_t GetLocalHlc(std::string_view entityType, std::string_view entityId, std::stop_token stop = {});
    // The key's pending outbox entry, if it has one.
    std::optional<SyncOutboxEntry> GetOutboxEntry(std::string_view entityType, std::string_view entityId,
                                                  std::stop_token stop = {});

private:
    void SetSuppressed(std::thread::id thread, bool suppressed);
    // The remote apply frame: in one transaction the key's other record removed, its record of this kind
    // replaced and its pending change dropped; the clock observes the value once that is committed.
    void ApplyRemote(bool isDelete, std::string_view entityType, std::string_view entityId, std::int64_t hlc,
                     const Guid& actor, std::stop_token stop);

    Database& database_;
    mutable std::mutex suppressionMutex_;
    std::vector<std::thread::id> suppressed_;
};

}  // namespace tavrel::core::storage

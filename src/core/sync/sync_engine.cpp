// The sync engine's cycle, its push and the associated data that binds a sealed payload to its change.
#include "core/sync/sync_engine.h"

#include <fmt/format.h>

#include <utility>

#include "core/common/errors.h"
#include "core/common/number_text.h"
#include "core/sample_data/seeding_guard.h"
#include "core/storage/repository.h"

namespace tavrel::core::sync {

using storage::PushedOutboxKey;
using storage::SyncOperation;
using storage::SyncOutboxEntry;

// The repository, relay, cipher and codec are held by reference and must outlive the engine; the
// key copy and the registry are its own.
SyncEngine::SyncEngine(storage::SqliteRidedorudureRepository& repository, IRelayClient& relay,
                       const crypto::IAeadCipher& cipher, const crypto::ISyncEnvelopeCodec& codec,
                       std::span<const std::uint8_t> key, SyncEntityRegistry registry)
    : repository_(repository),
      relay_(relay),
      cipher_(cipher),
      codec_(codec),
      key_(key.begin(), key.end()),
      registry_(std::move(registry)) {}

// The push seals with these bytes and Open rebuilds them from the received fields, so both sides
// must get the same text to the byte: a changed type, id, clock value or actor makes a version 2
// record fail to open. For id "a" and clock value 17, version 1 gives "1|Person|a" and version 2
// gives "2|Person|a|17|" followed by the actor. The short form has to stay for envelopes that
// carry a version below 2.
std::vector<std::uint8_t> SyncEngine::BuildAssociatedData(std::uint8_t version, std::string_view entityType,
                                                          std::string_view entityId, std::int64_t hlc,
                                                          const Guid& actor) {
    std::string text =
        version < 2 ? fmt::format("{}|{}|{}", version, entityType, entityId)
                    : fmt::format("{}|{}|{}|{}|{}", version, entityType, entityId, hlc, actor.ToString());
    return {text.begin(), text.end()};
}

void SyncEngine::RefuseWhileSampleData(std::stop_token stop) {
    if (sample_data::IsSampleDataPresent(repository_, stop))
        throw InvalidOperationError(
            "The store holds sample data, which is never shared: remove it before syncing.");
}

// The commits of a cycle wait for the disk once, at its end: each applied change is two commits.
int SyncEngine::Sync(std::stop_token stop) {
    RefuseWhileSampleData(stop);
    int applied = 0;
    repository_.WithDeferredFlush(
        [&] {
            PushOutbox(stop);  // a summary error of failed chunks is dropped: their entries stay queued
            // Counts the changes queued, not those that succeeded: three queued with one that
            // keeps failing give 3 here and add 1 to UnappliableRecords.
            applied = PullPages(stop);
        },
        stop);
    return applied;
}

void SyncEngine::Push(std::stop_token stop) {
    RefuseWhileSampleData(stop);
    std::exception_ptr summary;
    // The summary leaves the lambda as a value, so WithDeferredFlush ends normally before the
    // error is rethrown.
    repository_.WithDeferredFlush([&] { summary = PushOutbox(stop); }, stop);
    if (summary) std::rethrow_exception(summary);
}

int SyncEngine::Pull(std::stop_token stop) {
    RefuseWhileSampleData(stop);
    int applied = 0;
    repository_.WithDeferredFlush([&] { applied = PullPages(stop); }, stop);
    return applied;
}

// The relay comes first: when it throws, the outbox is untouched. When the removal fails after the
// relay took the changes, the entries stay queued and are sent again.
void SyncEngine::PushAndRemove(std::span<const RemoteRecord> records,
                               std::span<const RemoteTombstone> tombstones,
                               std::span<const PushedOutboxKey> keys, std::stop_token stop) {
    relay_.Push(records, tombstones, stop);
    // Only an entry still at the pushed clock value leaves: a save stamped since the read stays queued.
    repository_.Changes().RemoveOutboxEntries(keys, stop);
}

std::exception_ptr SyncEngine::PushOutbox(std::stop_token stop) {
    const std::vector<SyncOutboxEntry> outbox = repository_.Changes().GetSyncOutbox(stop);
    int chunksWhole = 0;
    int chunksFailed = 0;
    int pushedOneByOne = 0;
    std::exception_ptr firstFailure;

    // Chunks are cut by outbox position: 60 entries give 0 to 24, 25 to 49 and 50 to 59. Skipped
    // entries use up room, so a chunk may send fewer than 25.
    for (std::size_t start = 0; start < outbox.size(); start += kPushChunkSize) {
        const std::size_t end = std::min(outbox.size(), start + kPushChunkSize);
        std::vector<RemoteRecord> records;
        std::vector<RemoteTombstone> tombstones;
        // Runs index for index with records, as tombstoneKeys does with tombstones; the one-by-one
        // retry relies on it to remove just the entry it sent. The combined keys serve the
        // whole-chunk push.
        std::vector<PushedOutboxKey> recordKeys;
        std::vector<PushedOutboxKey> tombstoneKeys;
        std::vector<PushedOutboxKey> keys;
        for (std::size_t i = start; i < end; ++i) {
            const SyncOutboxEntry& e = outbox[i];
            if (!registry_.TryGet(e.EntityType)) continue;  // stays queued
            if (e.Operation == SyncOperation::Delete) {
                tombstones.emplace_back(e.EntityType, e.EntityId, e.HlcTimestamp, e.UpdatedBy);
                tombstoneKeys.push_back(PushedOutboxKey::Of(e));
            } else if (e.Payload) {
                // Outside the chunk's guard: a sealing failure (a key of the wrong length) ends the push.
                const std::vector<std::uint8_t> aad = BuildAssociatedData(
                    kPushFormatVersion, e.EntityType, e.EntityId, e.HlcTimestamp, e.UpdatedBy);
                std::vector<std::uint8_t> bytes = codec_.Encode(cipher_.Encrypt(key_, *e.Payload, aad));
                // Open takes the version from the envelope to rebuild the associated data, so this
                // byte must name the version bound above, whatever Encode wrote there.
                bytes[0] = kPushFormatVersion;
                records.emplace_back(e.EntityType, e.EntityId, e.HlcTimestamp, e.UpdatedBy,
                                     MakeSharedBytes(std::move(bytes)));
                recordKeys.push_back(PushedOutboxKey::Of(e));
            } else {
                continue;  // an upsert without payload stays queued
            }
            keys.push_back(PushedOutboxKey::Of(e));
        }
        // Nothing sendable in this chunk: the relay is not called and the chunk counts neither as
        // whole nor as failed.
        if (keys.empty()) continue;

        try {
            PushAndRemove(records, tombstones, keys, stop);
            ++chunksWhole;
            continue;
        } catch (const std::exception&) {
            // Only the first whole-chunk failure is kept for the summary; errors of the retries
            // below never replace it.
            if (!firstFailure) firstFailure = std::current_exception();
            ++chunksFailed;
        }
        // One by one, records first: a failure leaves its entry queued and goes unreported.
        for (std::size_t i = 0; i < records.size(); ++i) {
            try {
                // Sends the bytes already sealed for the chunk; nothing is encrypted again.
                PushAndRemove(std::span(records).subspan(i, 1), {}, std::span(recordKeys).subspan(i, 1),
                              stop);
                ++pushedOneByOne;
            } catch (const std::exception&) {
            }
        }
        // Sending deletes after records is harmless to the outcome, as the pull picks by clock
        // value and not by arrival.
        for (std::size_t i = 0; i < tombstones.size(); ++i) {
            try {
                PushAndRemove({}, std::span(tombstones).subspan(i, 1), std::span(tombstoneKeys).subspan(i, 1),
                              stop);
                ++pushedOneByOne;
            } catch (const std::exception&) {
            }
        }
    }
    if (!firstFailure) return nullptr;

    // std::throw_with_nested captures the exception being handled, so the first failure is
    // rethrown to be current when the summary is built. With 60 entries, a failed second chunk and
    // a full retry, the counts are 2 whole, 1 failed and 25 one by one.
    try {
        std::rethrow_exception(firstFailure);
    } catch (const std::exception& first) {
        try {
            std::throw_with_nested(InvalidOperationError(fmt::format(
                "The push did not go through whole: {} pushed whole, {} failed (chunks of {}), {} "
                "pushed one by one. First failure: {}",
                CountText(static_cast<std::size_t>(chunksWhole), "chunk", "chunks"),
                CountText(static_cast<std::size_t>(chunksFailed), "chunk", "chunks"), kPushChunkSize,
                CountText(static_cast<std::size_t>(pushedOneByOne), "entry", "entries"), first.what())));
        } catch (...) {
            // Turns the summary back into a value, which Push rethrows and Sync drops.
            return std::current_exception();
        }
    }
}

}  // namespace tavrel::core::sync

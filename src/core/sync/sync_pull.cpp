// The sync engine's pull: pages after the stored cursor, per entity the newest change of a page, and its
// application through the entity's adapter with change stamping suspended.
#include <algorithm>
#include <span>
#include <utility>

#include "core/common/errors.h"
#include "core/sample_data/sample_ids.h"
#include "core/storage/db/connection.h"
#include "core/storage/repository.h"
#include "core/sync/sync_engine.h"

namespace tavrel::core::sync {

using storage::ChangeKey;

namespace {

// An upsert's envelope once it was opened, or tried and found unreadable.
struct Opened {
    bool Tried = false;
    std::optional<std::any> Entity;
};

}  // namespace

int SyncEngine::PullPages(std::stop_token stop) {
    storage::ChangeLog& changes = repository_.Changes();
    std::int64_t cursor = changes.GetSyncCursor(kCursorScope, stop);
    int total = 0;
    for (int pages = 0; pages < kMaxPullPages; ++pages) {
        const PageResult page = PullPage(cursor, stop);
        total += page.Queued;
        const bool advanced = page.MaxCursor > cursor;
        if (advanced) {
            cursor = page.MaxCursor;
            changes.SetSyncCursor(kCursorScope, cursor, stop);  // before the next page is asked for
        }
        if (!page.HasMore || !advanced) break;
    }
    return total;
}

void SyncEngine::Consider(CandidateMap& candidates, const ChangeKey& key, Candidate candidate) {
    auto [it, inserted] = candidates.ByKey.try_emplace(key, candidate);
    if (inserted)
        candidates.Order.push_back(key);
    else if (candidate.Hlc > it->second.Hlc)
        it->second = std::move(candidate);
}

std::optional<std::any> SyncEngine::Open(const SyncEntityAdapter& adapter, const ChangeKey& key,
                                         const Candidate& candidate) {
    try {
        static const std::vector<std::uint8_t> kNone;
        const std::vector<std::uint8_t>& bytes = candidate.Ciphertext ? *candidate.Ciphertext : kNone;
        const std::uint8_t version = crypto::SyncEnvelopeCodecV1::ReadFormatVersion(bytes);
        const crypto::AeadEnvelope envelope = codec_.Decode(bytes);
        const std::vector<std::uint8_t> aad =
            BuildAssociatedData(version, key.EntityType, key.EntityId, candidate.Hlc, candidate.Actor);
        const std::vector<std::uint8_t> plaintext = cipher_.Decrypt(key_, envelope, aad);
        return adapter.Deserialize(plaintext);
    } catch (const std::exception&) {
        ++undecryptable_;
        return std::nullopt;
    }
}

SyncEngine::PageResult SyncEngine::PullPage(std::int64_t cursor, std::stop_token stop) {
    const SyncPullResult page = relay_.Pull(cursor, stop);

    CandidateMap candidates;
    if (page.Records)
        for (const RemoteRecord& r : *page.Records)
            Consider(candidates, {r.EntityType, r.EntityId},
                     {false, r.HlcTimestamp, r.UpdatedBy, r.Ciphertext});
    if (page.Tombstones)
        for (const RemoteTombstone& t : *page.Tombstones)
            Consider(candidates, {t.EntityType, t.EntityId}, {true, t.HlcTimestamp, t.DeletedBy, nullptr});

    std::vector<ChangeKey> keys;
    std::vector<const SyncEntityAdapter*> adapters;
    for (const ChangeKey& key : candidates.Order) {
        const SyncEntityAdapter* adapter = registry_.TryGet(key.EntityType);
        if (!adapter) continue;
        if (std::optional<Guid> id = Guid::TryParse(key.EntityId); id && sample_data::IsSampleRowId(*id)) {
            ++quarantined_;
            continue;
        }
        keys.push_back(key);
        adapters.push_back(adapter);
    }

    // The envelopes are opened before the slices' runs, off the gate, so that a user's save beside the pull
    // waits only for a slice's read and writes: those of the upserts that lie above the keys' local records
    // as a read before the run finds them. The clock takes in an upsert's value as soon as it opens, before
    // the run, so that a save made while the page is written stamps above it even when the page is rolled
    // back.
    storage::ChangeLog& changes = repository_.Changes();
    std::vector<Opened> opened(keys.size());
    auto open = [&](std::size_t i) {
        Opened& o = opened[i];
        if (o.Tried) return;
        o.Tried = true;
        const Candidate& c = candidates.ByKey.at(keys[i]);
        o.Entity = Open(*adapters[i], keys[i], c);
        // Taken in only now that it opened: a value that does not verify never moves the clock.
        if (o.Entity) changes.ObserveRemoteHlc(c.Hlc);
    };
    {
        const std::vector<storage::KeyHlcs> before = changes.GetKeyHlcs(keys, stop);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Candidate& c = candidates.ByKey.at(keys[i]);
            if (!c.IsDelete && IsNewer(keys[i], false, c.Hlc, before[i])) open(i);
        }
    }

    // The page in slices of its changes, each slice one transaction on one hold of the gate, so that a user's
    // save beside the pull waits for one slice at most: first the upserts in page order, then the deletes.
    // A slice's local records are read again inside its run, under the gate it holds, and decide: no local
    // change comes between that read and the slice's records. Its changes first join the transaction
    // without a savepoint each (the engine keeps an encrypted copy of every page a savepoint changes); when
    // they all go through, that is all. When one (or the commit) fails, nothing of that run is kept, and the
    // slice runs again with each change a savepoint of it (see ApplyChange), so that a failed change rolls
    // back alone, and a cancellation keeps the changes before it. A change that still fails is tried again
    // once the page's other slices are in. A cancellation leaves the cursor, and the page is pulled again:
    // the changes that its slices committed are then no newer than their records, and are passed over.
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const bool deletes : {false, true})
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (candidates.ByKey.at(keys[i]).IsDelete == deletes) order.push_back(i);

    std::vector<PendingApply> leftUpserts;
    std::vector<PendingApply> leftDeletes;
    // Each change a savepoint of one run; what still fails after the retry passes is left for later.
    auto applyEach = [&](std::vector<PendingApply>& upserts, std::vector<PendingApply>& deletes) {
        repository_.Db().RunSaves(
            [&] {
                KeepNewer(upserts, false, stop);
                KeepNewer(deletes, true, stop);
                ApplyWithRetry(upserts, leftUpserts, &SyncEngine::ApplyUpsert, stop);
                ApplyWithRetry(deletes, leftDeletes, &SyncEngine::ApplyDelete, stop);
            },
            stop);
    };
    int queued = 0;
    std::size_t slices = 0;
    for (std::size_t from = 0; from < order.size(); from += kApplySlice, ++slices) {
        const std::span<const std::size_t> slice =
            std::span(order).subspan(from, std::min(kApplySlice, order.size() - from));
        std::vector<ChangeKey> sliceKeys;
        sliceKeys.reserve(slice.size());
        for (std::size_t i : slice) sliceKeys.push_back(keys[i]);
        std::vector<PendingApply> upserts;
        std::vector<PendingApply> deletes;
        int sliceQueued = 0;
        bool applying = false;
        try {
            repository_.Db().RunAllOrNothing(
                [&] {
                    const std::vector<storage::KeyHlcs> local = changes.GetKeyHlcs(sliceKeys, stop);
                    for (std::size_t k = 0; k < slice.size(); ++k) {
                        const std::size_t i = slice[k];
                        const ChangeKey& key = keys[i];
                        const Candidate& c = candidates.ByKey.at(key);
                        if (!IsNewer(key, c.IsDelete, c.Hlc, local[k])) continue;
                        if (c.IsDelete) {
                            deletes.push_back(
                                {adapters[i], key.EntityType, key.EntityId, c.Hlc, c.Actor, {}});
                            continue;
                        }
                        open(i);  // opened already, unless a local change since the first read let it through
                        if (!opened[i].Entity) continue;
                        upserts.push_back({adapters[i], key.EntityType, key.EntityId, c.Hlc, c.Actor,
                                           std::move(*opened[i].Entity)});
                        opened[i].Entity.reset();
                    }
                    sliceQueued = static_cast<int>(upserts.size() + deletes.size());
                    applying = true;
                    for (const PendingApply& p : upserts) ApplyUpsert(p, stop);
                    for (const PendingApply& p : deletes) ApplyDelete(p, stop);
                },
                stop);
        } catch (const OperationCanceledError&) {
            throw;
        } catch (const std::exception&) {
            // Not a change's failure (the run did not begin while another connection kept the write lock, or
            // the read failed): the page fails as it is, and is pulled again.
            if (!applying) throw;
            applyEach(upserts, deletes);
        }
        queued += sliceQueued;
    }
    // Tried again now that the rest of the page is in, since a change may wait for one of a later slice: in
    // slices as the page was, each on a hold of its own, and pass after pass while a pass applies any.
    while (slices > 1 && !(leftUpserts.empty() && leftDeletes.empty())) {
        std::vector<PendingApply> upserts = std::move(leftUpserts);
        std::vector<PendingApply> deletes = std::move(leftDeletes);
        leftUpserts.clear();
        leftDeletes.clear();
        const std::size_t left = upserts.size() + deletes.size();
        for (std::size_t from = 0; from < left; from += kApplySlice) {
            std::vector<PendingApply> sliceUpserts;
            std::vector<PendingApply> sliceDeletes;
            for (std::size_t i = from; i < std::min(left, from + kApplySlice); ++i) {
                if (i < upserts.size())
                    sliceUpserts.push_back(std::move(upserts[i]));
                else
                    sliceDeletes.push_back(std::move(deletes[i - upserts.size()]));
            }
            applyEach(sliceUpserts, sliceDeletes);
        }
        if (leftUpserts.size() + leftDeletes.size() == left) break;  // this pass applied none
    }
    unappliable_ += static_cast<int>(leftUpserts.size() + leftDeletes.size());
    return {page.MaxCursor, page.HasMore, queued};
}

bool SyncEngine::IsNewer(const ChangeKey& key, bool isDelete, std::int64_t hlc,
                         const storage::KeyHlcs& local) {
    // Not this change again, nor one older than the key's newest record.
    if (hlc <= std::max(local.State.value_or(0), local.Tombstone.value_or(0))) return false;
    return isDelete || !local.Tombstone ||
           std::ranges::find(ResurrectionBlockedTypes, key.EntityType) == ResurrectionBlockedTypes.end();
}

void SyncEngine::KeepNewer(std::vector<PendingApply>& pending, bool isDelete, std::stop_token stop) {
    std::vector<ChangeKey> keys;
    keys.reserve(pending.size());
    for (const PendingApply& p : pending) keys.push_back({p.Type, p.Id});
    const std::vector<storage::KeyHlcs> local = repository_.Changes().GetKeyHlcs(keys, stop);
    std::size_t i = 0;
    std::erase_if(pending, [&](const PendingApply& p) {
        const std::size_t at = i++;
        return !IsNewer(keys[at], isDelete, p.Hlc, local[at]);
    });
}

void SyncEngine::ApplyWithRetry(const std::vector<PendingApply>& pending, std::vector<PendingApply>& failing,
                                ApplyFunction apply, std::stop_token stop) {
    std::vector<const PendingApply*> pass;
    for (const PendingApply& p : pending) pass.push_back(&p);
    while (!pass.empty()) {
        std::vector<const PendingApply*> failed;
        for (const PendingApply* p : pass) {
            try {
                (this->*apply)(*p, stop);
            } catch (const OperationCanceledError&) {
                throw;  // the page is not finished: its cursor stays, and it is pulled again
            } catch (const std::exception&) {
                // After some failures (a full disk) the engine gives up the page's whole transaction: then
                // nothing of the page is kept, and the page fails.
                if (!repository_.Open()->InTransaction()) throw;
                failed.push_back(p);
            }
        }
        if (failed.size() == pass.size()) {
            for (const PendingApply* p : failed) failing.push_back(*p);
            return;
        }
        pass = std::move(failed);
    }
}

void SyncEngine::ApplyUpsert(const PendingApply& p, std::stop_token stop) { ApplyChange(p, false, stop); }

void SyncEngine::ApplyDelete(const PendingApply& p, std::stop_token stop) { ApplyChange(p, true, stop); }

// One savepoint of the page's transaction holds the adapter's write and the record: they are kept together or
// not at all. The page holds the gate, so no local save comes between the page's read of the key and the
// record.
void SyncEngine::ApplyChange(const PendingApply& p, bool isDelete, std::stop_token stop) {
    auto connection = repository_.Open(stop);  // the page's connection
    storage::db::Transaction change(*connection, stop);
    storage::ChangeLog& changes = repository_.Changes();
    {
        auto suppressed = changes.SuppressSyncStamping();
        if (isDelete)
            p.Adapter->Delete(repository_, p.Id, stop);
        else
            p.Adapter->Apply(repository_, p.Entity, stop);
    }
    // Once the entity is written its record is finished whatever the token says.
    const std::stop_token uncancelled;
    if (isDelete)
        changes.ApplyRemoteDelete(p.Type, p.Id, p.Hlc, p.Actor, uncancelled);
    else
        changes.ApplyRemoteUpsert(p.Type, p.Id, p.Hlc, p.Actor, uncancelled);
    change.Commit(uncancelled);
}

}  // namespace tavrel::core::sync

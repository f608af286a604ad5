#pragma once
// Swap requests of roster slots: the holder of a published slot asks to hand it over, and a person with the
// swap-approval right of the duty's category approves or declines. Both decide on the stored slot and the
// stored request, read again at the call, never on the caller's copies; the caller's objects are brought in
// line with what was stored. The acting ids are taken as given.
#include <stop_token>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/rosters.h"
#include "core/storage/repository.h"

namespace tavrel::core::scheduling {

class SwapRequestService {
public:
    explicit SwapRequestService(storage::IRidedorudureRepository& repository) : repository_(repository) {}

    // A new pending request, stored before the slot, which becomes SwapRequested. ArgumentError when the
    // event holds no such slot; InvalidOperationError when the slot is not stored, when the requester does
    // not hold it, or when its status is neither Published nor Settled (so a second request waits for the
    // first).
    entities::SwapRequest Submit(entities::ScheduleEvent& event, const Guid& slotId,
                                 const Guid& requestingPersonId, const Optional<Guid>& proposedReplacementId,
                                 std::stop_token stop = {});

    // Approves (the proposed replacement, or nobody, takes the slot) or declines; the slot ends Settled when
    // somebody holds it, else Published. InvalidOperationError when the stored request is missing or not
    // pending (checked before the slot), when the slot's duty type is not stored, or when the resolver lacks
    // the swap-approval right of its category; ArgumentError when the event holds no such slot.
    void Resolve(entities::ScheduleEvent& event, entities::SwapRequest& request, const Guid& resolverId,
                 bool approve, const Instant& resolvedAt, std::stop_token stop = {});

    // The first slot of the event with that id; ArgumentError naming the event and the slot.
    static entities::AssignmentSlot& FindSlot(entities::ScheduleEvent& event, const Guid& slotId);

private:
    // The slot as stored under the event; InvalidOperationError when it is not.
    entities::AssignmentSlot StoredSlot(const entities::ScheduleEvent& event, const Guid& slotId,
                                        std::stop_token stop);

    storage::IRidedorudureRepository& repository_;
};

}  // namespace tavrel::core::scheduling

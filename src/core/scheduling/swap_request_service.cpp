/*
 * Carries a swap request for a roster slot from its submission to the decision. Submit creates a
 * pending request and marks the slot as having a swap requested; Resolve closes that request and
 * gives the slot its next holder and status. Both finish their checks before the first write, save
 * the request and then the slot, and change the caller's objects last.
 */
#include "core/scheduling/swap_request_service.h"

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/permissions/person_permissions.h"
#include "core/scheduling/roster_slots.h"

namespace tavrel::core::scheduling {

using entities::AssignmentSlot;
using entities::AssignmentSlotStatus;
using entities::SwapRequest;
using entities::SwapRequestStatus;

AssignmentSlot& SwapRequestService::FindSlot(entities::ScheduleEvent& event, const Guid& slotId) {
    // The qualified name reaches the free function of the namespace; unqualified, the call would
    // find this member again and recurse without end.
    return scheduling::FindSlot(event, slotId);
}

AssignmentSlot SwapRequestService::StoredSlot(const entities::ScheduleEvent& event, const Guid& slotId,
                                              std::stop_token stop) {
    // A missing event and a missing slot within a stored event both fall through to the same
    // error.
    if (auto stored = repository_.ScheduleEvents().FindScheduleEvent(event.Id, stop))
        for (const AssignmentSlot& slot : stored->Slots)
            if (slot.Id == slotId) return slot;
    throw InvalidOperationError(
        fmt::format("Slot {} of schedule event {} is not stored.", slotId.ToString(), event.Id.ToString()));
}

SwapRequest SwapRequestService::Submit(entities::ScheduleEvent& event, const Guid& slotId,
                                       const Guid& requestingPersonId,
                                       const Optional<Guid>& proposedReplacementId, std::stop_token stop) {
    // An id unknown to the caller's event throws here, before any read or write. The reference is
    // not used again until both saves are done.
    AssignmentSlot& held = FindSlot(event, slotId);
    AssignmentSlot slot = StoredSlot(event, slotId, stop);
    // The stored holder is optional, so a slot nobody holds differs from every person id and is
    // refused here, with "nobody" in the message.
    if (slot.AssignedPersonId != requestingPersonId)
        throw InvalidOperationError(
            fmt::format("Person {} cannot ask to swap slot {}: it is held by {}.",
                        requestingPersonId.ToString(), slot.Id.ToString(),
                        slot.AssignedPersonId ? slot.AssignedPersonId->ToString() : std::string("nobody")));
    if (slot.Status != AssignmentSlotStatus::Published && slot.Status != AssignmentSlotStatus::Settled)
        throw InvalidOperationError(NotSwappableMessage(slot.Id, slot.Status));

    SwapRequest request;
    request.Id = Guid::NewGuid();
    request.AssignmentSlotId = slot.Id;
    request.RequestedByPersonId = requestingPersonId;
    request.ProposedReplacementPersonId = proposedReplacementId;
    request.Status = SwapRequestStatus::Pending;
    slot.Status = AssignmentSlotStatus::SwapRequested;

    repository_.SwapRequests().SaveSwapRequest(request, stop);
    repository_.ScheduleEvents().SaveAssignmentSlot(slot, stop);
    // Reached only when both saves went through; if one throws, the caller's slot keeps its old
    // state.
    held = slot;
    return request;
}

void SwapRequestService::Resolve(entities::ScheduleEvent& event, SwapRequest& request, const Guid& resolverId,
                                 bool approve, const Instant& resolvedAt, std::stop_token stop) {
    std::optional<SwapRequest> stored;
    // Requests are fetched by slot, so the caller's object must carry both the right slot id and
    // the right request id to be found.
    for (SwapRequest& r : repository_.SwapRequests().GetSwapRequestsForSlot(request.AssignmentSlotId, stop))
        if (r.Id == request.Id) stored = std::move(r);
    if (!stored)
        throw InvalidOperationError(fmt::format("Swap request {} is not stored.", request.Id.ToString()));
    if (stored->Status != SwapRequestStatus::Pending)
        throw InvalidOperationError(fmt::format("Swap request {} is {}, not pending.", stored->Id.ToString(),
                                                ToString(stored->Status)));

    AssignmentSlot& held = FindSlot(event, stored->AssignmentSlotId);
    AssignmentSlot slot = StoredSlot(event, held.Id, stop);
    const auto dutyType = repository_.Duties().FindDutyType(slot.DutyTypeId, stop);
    if (!dutyType) throw InvalidOperationError(MissingDutyTypeMessage(slot.Id, slot.DutyTypeId));
    // The right depends on the category of the stored slot's duty, which is why slot and duty type
    // are read before the permissions.
    const auto rights = repository_.Permissions().GetDutyCategoryPermissionsForPerson(resolverId, stop);
    if (!permissions::DutyCategoryPermissionExtensions::CanApproveSwaps(rights, dutyType->Category))
        throw InvalidOperationError(fmt::format("Person {} may not approve swaps of the category {}.",
                                                resolverId.ToString(),
                                                entities::ToString(dutyType->Category)));

    stored->Status = approve ? SwapRequestStatus::Approved : SwapRequestStatus::Declined;
    stored->ResolvedByPersonId = resolverId;
    stored->ResolvedAt = resolvedAt;
    // Approval without a proposed replacement empties the slot, and the next line then makes it
    // Published; with a replacement it becomes Settled. A decline leaves the holder in place, so a
    // held slot ends Settled even if it was Published before the request.
    if (approve) slot.AssignedPersonId = stored->ProposedReplacementPersonId;
    slot.Status = slot.AssignedPersonId ? AssignmentSlotStatus::Settled : AssignmentSlotStatus::Published;

    repository_.SwapRequests().SaveSwapRequest(*stored, stop);
    repository_.ScheduleEvents().SaveAssignmentSlot(slot, stop);
    request = *stored;
    held = slot;
}

}  // namespace tavrel::core::scheduling

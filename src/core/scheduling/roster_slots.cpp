/*
 * Finds slots within an event and words the roster messages, without any state of its own. Both
 * FindSlot overloads share one search, and NotSwappableMessage takes its status name from the
 * ToString below.
 */
#include "core/scheduling/roster_slots.h"

#include <fmt/format.h>

#include <utility>

#include "core/common/errors.h"

namespace tavrel::core::scheduling {

using entities::AssignmentSlot;
using entities::AssignmentSlotStatus;
using entities::ScheduleEvent;
using entities::SwapRequestStatus;

AssignmentSlot& FindSlot(ScheduleEvent& event, const Guid& slotId) {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is allowed because the event came in as non-const. The reference points
    // into the event's own slots, so it must not outlive them.
    return const_cast<AssignmentSlot&>(FindSlot(std::as_const(event), slotId));
}

const AssignmentSlot& FindSlot(const ScheduleEvent& event, const Guid& slotId) {
    for (const AssignmentSlot& slot : event.Slots)
        if (slot.Id == slotId) return slot;
    // A missing slot is an exception rather than a null result, so callers need no check.
    throw ArgumentError(fmt::format("Schedule event {} holds no slot {}. (Parameter 'slotId')",
                                    event.Id.ToString(), slotId.ToString()));
}

std::string MissingDutyTypeMessage(const Guid& slotId, const Guid& dutyTypeId) {
    return fmt::format("Slot {} names duty type {}, which is not stored.", slotId.ToString(),
                       dutyTypeId.ToString());
}

std::string NotSwappableMessage(const Guid& slotId, AssignmentSlotStatus status) {
    return fmt::format("Slot {} has the status {}, which cannot be swapped.", slotId.ToString(),
                       ToString(status));
}

std::string ToString(AssignmentSlotStatus status) {
    switch (status) {
        case AssignmentSlotStatus::Unpublished:
            return "Unpublished";
        case AssignmentSlotStatus::Published:
            return "Published";
        case AssignmentSlotStatus::Settled:
            return "Settled";
        case AssignmentSlotStatus::SwapRequested:
            return "SwapRequested";
    }
    // Reached by a code that matches no case, such as a number cast to the enum: 99 gives "99"
    // instead of an empty text.
    return std::to_string(static_cast<std::int32_t>(status));
}

std::string ToString(SwapRequestStatus status) {
    switch (status) {
        case SwapRequestStatus::Pending:
            return "Pending";
        case SwapRequestStatus::Approved:
            return "Approved";
        case SwapRequestStatus::Declined:
            return "Declined";
    }
    // Same fallback as for the slot status.
    return std::to_string(static_cast<std::int32_t>(status));
}

}  // namespace tavrel::core::scheduling

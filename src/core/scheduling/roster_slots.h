#pragma once
// The slot look-up and the messages that the roster services share word for word.
#include <string>

#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/entities/rosters.h"

namespace tavrel::core::scheduling {

// The first slot of the event with that id; ArgumentError (argument slotId) naming the event and the slot.
entities::AssignmentSlot& FindSlot(entities::ScheduleEvent& event, const Guid& slotId);
const entities::AssignmentSlot& FindSlot(const entities::ScheduleEvent& event, const Guid& slotId);

// The refusal of a slot whose duty type is not stored: it names the slot, then the duty type.
std::string MissingDutyTypeMessage(const Guid& slotId, const Guid& dutyTypeId);
// Starts like MissingDutyTypeMessage up to the slot id.
std::string NotSwappableMessage(const Guid& slotId, entities::AssignmentSlotStatus status);

// Member names, or the number of a code without a member.
std::string ToString(entities::AssignmentSlotStatus status);
std::string ToString(entities::SwapRequestStatus status);

}  // namespace tavrel::core::scheduling

#pragma once
// What the schedule keeps for one dated meeting for field service; the date and start time are its key.
#include <cstddef>
#include <functional>

#include "core/common/guid.h"
#include "core/common/types.h"

namespace tavrel::core::scheduling {

struct Occurrence {
    Optional<Guid> ConductorId;
    Optional<Guid> HostId;
    bool HostIsKingdomHall = false;
    Optional<Guid> TechnicianId;
    Text Note;  // absent differs from the empty text
    bool Combined = false;

    Occurrence() = default;
    Occurrence(Optional<Guid> conductorId, Optional<Guid> hostId, bool hostIsKingdomHall, Optional<Guid> technicianId,
               Text note, bool combined)
        : ConductorId(conductorId),
          HostId(hostId),
          HostIsKingdomHall(hostIsKingdomHall),
          TechnicianId(technicianId),
          Note(std::move(note)),
          Combined(combined) {}

    // Nothing set at all; an empty note, or an id that is the empty Guid, is something.
    bool IsEmpty() const {
        return !ConductorId && !HostId && !HostIsKingdomHall && !TechnicianId && !Note && !Combined;
    }

    friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

}  // namespace tavrel::core::scheduling

template <>
struct std::hash<tavrel::core::scheduling::Occurrence> {
    std::size_t operator()(const tavrel::core::scheduling::Occurrence& o) const noexcept {
        std::size_t h = 17;
        auto mix = [&h](std::size_t v) { h = h * 31 + v; };
        auto id = [&](const tavrel::Optional<tavrel::Guid>& g) { mix(g ? std::hash<tavrel::Guid>()(*g) : 0x9e37u); };
        id(o.ConductorId);
        id(o.HostId);
        mix(o.HostIsKingdomHall);
        id(o.TechnicianId);
        mix(o.Note ? std::hash<std::string>()(*o.Note) : 0x7f4au);
        mix(o.Combined);
        return h;
    }
};

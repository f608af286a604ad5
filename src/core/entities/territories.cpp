#include "core/entities/territories.h"

namespace tavrel::core::entities {

Guid TerritoryBoundary::RidedorudureBoundaryId() {
    // Devices and the sample data identify the ridedorudure outline by this text: it never changes.
    static const Guid id = Guid::Parse("972a40f5-bad6-4d4c-bf94-4d743e7dfac5");
    return id;
}

}  // namespace tavrel::core::entities

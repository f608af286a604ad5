#pragma once
// Territories, their hand-outs, addresses, categories, map images and outline polygons.
// Outlines are held as points text (see core/territories/territory_interchange.h).
#include <cstdint>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

enum class TerritoryAssignmentType : std::int32_t { Default = 0 };
enum class TerritoryVisibility : std::int32_t { Default = 0 };
enum class TerritoryAddressStatus : std::int32_t { Default = 0, Marked = 2 };
enum class TerritoryKind : std::int32_t { Ridedorudure = 0 };

#define TAVREL_FIELDS_Territory(X)                \
    X(Guid, Id)                                   \
    X(Text, Number)                               \
    X(Text, Name)                                 \
    X(Text, CityArea)                             \
    X(Text, Category)                             \
    X(TerritoryAssignmentType, AssignmentType)    \
    X(TerritoryVisibility, Visibility)            \
    X(Text, Link1)                                \
    X(Text, Link2)                                \
    X(Text, Notes)                                \
    X(Text, DoNotCalls)                           \
    X(Text, PublisherNotes)                       \
    X(Text, PointsText)                           \
    X(Instant, UpdatedAt)                         \
    X(Guid, UpdatedBy)

// One territory. Category is a name, not tied to any TerritoryCategory.
struct Territory {
    TAVREL_FIELDS_Territory(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_TerritoryAssignment(X) \
    X(Guid, Id)                              \
    X(Guid, TerritoryId)                     \
    X(Guid, PersonId)                        \
    X(Date, DateOut)                         \
    X(Optional<Date>, DateReturned)          \
    X(Text, Notes)                           \
    X(Instant, UpdatedAt)                    \
    X(Guid, UpdatedBy)

// One hand-out of a territory to a person; the territory is out until DateReturned is set.
struct TerritoryAssignment {
    TAVREL_FIELDS_TerritoryAssignment(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_TerritoryAddress(X)       \
    X(Guid, Id)                                 \
    X(Guid, TerritoryId)                        \
    X(Text, Address)                            \
    X(TerritoryAddressStatus, Status)           \
    X(Text, Notes)                              \
    X(std::int32_t, OrderIndex)                 \
    X(Instant, UpdatedAt)                       \
    X(Guid, UpdatedBy)

// One address inside a territory.
struct TerritoryAddress {
    TAVREL_FIELDS_TerritoryAddress(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_TerritoryCategory(X) \
    X(Guid, Id)                            \
    X(Text, Name)                          \
    X(Instant, UpdatedAt)                  \
    X(Guid, UpdatedBy)

// A category name on offer for territories.
struct TerritoryCategory {
    TAVREL_FIELDS_TerritoryCategory(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_TerritoryImage(X) \
    X(Guid, TerritoryId)                \
    X(Bytes, Data)                      \
    X(Text, FileName)                   \
    X(Instant, UpdatedAt)               \
    X(Guid, UpdatedBy)

// The map image of a territory, keyed by TerritoryId; Data starts absent.
struct TerritoryImage {
    TAVREL_FIELDS_TerritoryImage(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_TerritoryBoundary(X) \
    X(Guid, Id)                            \
    X(TerritoryKind, Kind)                 \
    X(Text, Name)                          \
    X(Text, PointsText)                    \
    X(Instant, UpdatedAt)                  \
    X(Guid, UpdatedBy)

// A named outline polygon.
struct TerritoryBoundary {
    TAVREL_FIELDS_TerritoryBoundary(TAVREL_MEMBER)

    // The fixed Id of the outline of the ridedorudure's whole area, the same on every installation.
    static Guid RidedorudureBoundaryId();
};

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, Territory)
TAVREL_REFLECT(tavrel::core::entities, TerritoryAssignment)
TAVREL_REFLECT(tavrel::core::entities, TerritoryAddress)
TAVREL_REFLECT(tavrel::core::entities, TerritoryCategory)
TAVREL_REFLECT(tavrel::core::entities, TerritoryImage)
TAVREL_REFLECT(tavrel::core::entities, TerritoryBoundary)

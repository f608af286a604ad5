#pragma once
// Public witnessing at fixed places: locations, dated shifts and the people signed up for them.
#include <string>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

#define TAVREL_FIELDS_PublicWitnessingLocation(X) \
    X(Guid, Id)                                   \
    X(Text, Name)                                 \
    X(Text, Address)                              \
    X(Text, Notes)                                \
    X(bool, IsActive, true)                       \
    X(Instant, UpdatedAt)                         \
    X(Guid, UpdatedBy)

// A place where public witnessing is done.
struct PublicWitnessingLocation {
    TAVREL_FIELDS_PublicWitnessingLocation(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_PublicWitnessingShift(X) \
    X(Guid, Id)                                \
    X(Guid, LocationId)                        \
    X(tavrel::Date, Date)                      \
    X(TimeOfDay, StartTime)                    \
    X(Optional<TimeOfDay>, EndTime)            \
    X(Text, Notes)                             \
    X(Instant, UpdatedAt)                      \
    X(Guid, UpdatedBy)

// One dated time slot at a public-witnessing place.
struct PublicWitnessingShift {
    TAVREL_FIELDS_PublicWitnessingShift(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_PublicWitnessingSignup(X) \
    X(Guid, ShiftId)                            \
    X(Guid, PersonId)                           \
    X(Instant, UpdatedAt)                       \
    X(Guid, UpdatedBy)

// One person signed up for one shift, keyed by (ShiftId, PersonId).
struct PublicWitnessingSignup {
    TAVREL_FIELDS_PublicWitnessingSignup(TAVREL_MEMBER)
};

// The key text of a sign-up in the change records: shift Guid, key separator, person Guid.
std::string KeyText(const PublicWitnessingSignup& signup);

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, PublicWitnessingLocation)
TAVREL_REFLECT(tavrel::core::entities, PublicWitnessingShift)
TAVREL_REFLECT(tavrel::core::entities, PublicWitnessingSignup)

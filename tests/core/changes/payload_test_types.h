/*
 * Defines records whose fields are listed once in an X macro. TAVREL_MEMBER expands each list into
 * the members of its struct, and TAVREL_REFLECT, used at global scope after the namespace closes,
 * registers the same type for code that walks the fields. The order of a list is the order in
 * which the members are written to JSON.
 */
#pragma once
// Small field-table types for the member kinds that the people entities do not use.
#include <cstdint>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::changes::testing {

// The fixed underlying type lets a test hold a number without a name, such as -7.
enum class Shade : std::int32_t { None = 0, Light = 1, Dark = 2 };

#define TAVREL_FIELDS_VisitSlot(X) \
    X(DayOfWeek, Day)              \
    X(TimeOfDay, Time)             \
    X(Optional<Guid>, HostId)      \
    X(bool, HostIsKingdomHall)

struct VisitSlot {
    TAVREL_FIELDS_VisitSlot(TAVREL_MEMBER)
    friend bool operator==(const VisitSlot&, const VisitSlot&) = default;
};

// A third argument gives the initial value, which Label keeps when a payload leaves it out.
#define TAVREL_FIELDS_KindsHolder(X)   \
    X(Guid, Id)                        \
    X(List<Guid>, GroupIds)            \
    X(List<VisitSlot>, Slots)          \
    X(Optional<VisitSlot>, Pioneer)    \
    X(IntMap, Access)                  \
    X(Bytes, Data)                     \
    X(Optional<double>, Latitude)      \
    X(Optional<std::int32_t>, Weeks)   \
    X(std::uint8_t, Level)             \
    X(Shade, Tone)                     \
    X(Optional<TimeOfDay>, EndTime)    \
    X(Text, Label, "default label")

struct KindsHolder {
    TAVREL_FIELDS_KindsHolder(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_TextHolder(X) X(Text, Value)
struct TextHolder {
    TAVREL_FIELDS_TextHolder(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_MeetingKey(X) \
    X(tavrel::Date, Date)           \
    X(TimeOfDay, StartTime)         \
    X(Guid, UpdatedBy)

struct MeetingKey {
    TAVREL_FIELDS_MeetingKey(TAVREL_MEMBER)
};

}  // namespace tavrel::core::changes::testing

TAVREL_REFLECT(tavrel::core::changes::testing, VisitSlot)
TAVREL_REFLECT(tavrel::core::changes::testing, KindsHolder)
TAVREL_REFLECT(tavrel::core::changes::testing, TextHolder)
TAVREL_REFLECT(tavrel::core::changes::testing, MeetingKey)

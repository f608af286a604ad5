#pragma once
// Dated ridedorudure events and the five plans of a circuit overseer's visit week.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

enum class RidedorudureEventType : std::int32_t {
    Other = 0,
    ConventionA = 1,
    ConventionB = 2,
    Kind3 = 3,
    CircuitOverseerVisit = 4,
    Kind5 = 5,
    Kind6 = 6
};
enum class CoOutreachWith : std::int32_t { Overseer = 0, Spouse = 1 };
enum class CoOutreachType : std::int32_t { Targeted = 0, Untargeted = 1 };

// The five plan records of a visit week are values: equal when every member is equal, and never
// equal to a record of another type with the same members.

#define TAVREL_FIELDS_CoFieldServiceSlot(X) \
    X(DayOfWeek, Day)                       \
    X(TimeOfDay, Time)                      \
    X(Optional<Guid>, HostId)               \
    X(bool, HostIsKingdomHall)

// One meeting for field service of the visit week.
struct CoFieldServiceSlot {
    TAVREL_FIELDS_CoFieldServiceSlot(TAVREL_MEMBER)

    CoFieldServiceSlot() = default;
    CoFieldServiceSlot(DayOfWeek day, TimeOfDay time, Optional<Guid> hostId, bool hostIsKingdomHall)
        : Day(day), Time(time), HostId(hostId), HostIsKingdomHall(hostIsKingdomHall) {}
    static constexpr std::string_view kTypeName = "CoFieldServiceSlot";
    // CoFieldServiceSlot { Day = Saturday, Time = 09:00:00, HostId = , HostIsKingdomHall = True }
    std::string ToString() const;
    std::size_t Hash() const;
    friend bool operator==(const CoFieldServiceSlot&, const CoFieldServiceSlot&) = default;
};

#define TAVREL_FIELDS_CoPioneerMeetingSlot(X) TAVREL_FIELDS_CoFieldServiceSlot(X)

// The overseer's meeting with the pioneers.
struct CoPioneerMeetingSlot {
    TAVREL_FIELDS_CoPioneerMeetingSlot(TAVREL_MEMBER)

    CoPioneerMeetingSlot() = default;
    CoPioneerMeetingSlot(DayOfWeek day, TimeOfDay time, Optional<Guid> hostId, bool hostIsKingdomHall)
        : Day(day), Time(time), HostId(hostId), HostIsKingdomHall(hostIsKingdomHall) {}
    static constexpr std::string_view kTypeName = "CoPioneerMeetingSlot";
    std::string ToString() const;
    std::size_t Hash() const;
    friend bool operator==(const CoPioneerMeetingSlot&, const CoPioneerMeetingSlot&) = default;
};

#define TAVREL_FIELDS_CoEldersMeetingSlot(X) TAVREL_FIELDS_CoFieldServiceSlot(X)

// The overseer's meeting with the elders.
struct CoEldersMeetingSlot {
    TAVREL_FIELDS_CoEldersMeetingSlot(TAVREL_MEMBER)

    CoEldersMeetingSlot() = default;
    CoEldersMeetingSlot(DayOfWeek day, TimeOfDay time, Optional<Guid> hostId, bool hostIsKingdomHall)
        : Day(day), Time(time), HostId(hostId), HostIsKingdomHall(hostIsKingdomHall) {}
    static constexpr std::string_view kTypeName = "CoEldersMeetingSlot";
    std::string ToString() const;
    std::size_t Hash() const;
    friend bool operator==(const CoEldersMeetingSlot&, const CoEldersMeetingSlot&) = default;
};

#define TAVREL_FIELDS_CoLunchSlot(X) \
    X(DayOfWeek, Day)                \
    X(Optional<Guid>, PersonId)

// Who gives the overseer lunch on one weekday.
struct CoLunchSlot {
    TAVREL_FIELDS_CoLunchSlot(TAVREL_MEMBER)

    CoLunchSlot() = default;
    CoLunchSlot(DayOfWeek day, Optional<Guid> personId) : Day(day), PersonId(personId) {}
    static constexpr std::string_view kTypeName = "CoLunchSlot";
    std::string ToString() const;
    std::size_t Hash() const;
    friend bool operator==(const CoLunchSlot&, const CoLunchSlot&) = default;
};

#define TAVREL_FIELDS_CoOutreachSlot(X) \
    X(DayOfWeek, Day)                   \
    X(TimeOfDay, Time)                  \
    X(CoOutreachWith, With)             \
    X(CoOutreachType, Type)             \
    X(Optional<Guid>, CompanionId)      \
    X(Optional<Guid>, TargetId)

// One outreach call of the visit week. TargetId means something only for CoOutreachType::Targeted,
// but every combination is kept as given.
struct CoOutreachSlot {
    TAVREL_FIELDS_CoOutreachSlot(TAVREL_MEMBER)

    CoOutreachSlot() = default;
    CoOutreachSlot(DayOfWeek day, TimeOfDay time, CoOutreachWith with, CoOutreachType type,
                   Optional<Guid> companionId, Optional<Guid> targetId)
        : Day(day), Time(time), With(with), Type(type), CompanionId(companionId), TargetId(targetId) {}
    static constexpr std::string_view kTypeName = "CoOutreachSlot";
    std::string ToString() const;
    std::size_t Hash() const;
    friend bool operator==(const CoOutreachSlot&, const CoOutreachSlot&) = default;
};

#define TAVREL_FIELDS_RidedorudureEvent(X)                        \
    X(Guid, Id)                                                   \
    X(RidedorudureEventType, Type)                                \
    X(Text, Name)                                                 \
    X(Text, Description)                                          \
    X(Text, Link)                                                 \
    X(Date, StartDate)                                            \
    X(bool, SingleDay, true)                                      \
    X(Optional<TimeOfDay>, StartTime)                             \
    X(Optional<Date>, EndDate)                                    \
    X(Optional<TimeOfDay>, EndTime)                               \
    X(Optional<Guid>, ServiceGroupId)                             \
    X(Text, CircuitOverseerName)                                  \
    X(Text, CircuitOverseerSpouseName)                            \
    X(Text, ServiceTalkTitle)                                     \
    X(Text, PublicTalkTitle)                                      \
    X(Text, ConcludingTalkTitle)                                  \
    X(List<CoFieldServiceSlot>, FieldServicePlan)                 \
    X(List<CoLunchSlot>, LunchPlan)                               \
    X(List<CoOutreachSlot>, OutreachPlan)                         \
    X(Optional<CoPioneerMeetingSlot>, PioneerMeeting)             \
    X(Optional<CoEldersMeetingSlot>, EldersMeeting)               \
    X(Instant, UpdatedAt)                                         \
    X(Guid, UpdatedBy)

// A dated event of the ridedorudure's calendar; a circuit overseer's visit (type 4) carries the plans.
// EndDate is the inclusive last day; none means the event ends on StartDate.
struct RidedorudureEvent {
    TAVREL_FIELDS_RidedorudureEvent(TAVREL_MEMBER)
};

// The display labels of the event types.
class RidedorudureEventTypes {
public:
    struct Entry {
        RidedorudureEventType Code;
        std::string Label;
    };
    // Seven pairs in the order 1, 2, 3, 4, 5, 6, 0; built once.
    static const std::vector<Entry>& All();
    // The label of the code; an unlisted code gets the label of Other.
    static const std::string& Label(RidedorudureEventType type);
};

// The display labels of an outreach call's two codes; unlisted codes get the label of code 0.
namespace CoOutreachLabels {
    std::string With(CoOutreachWith with);
    std::string Type(CoOutreachType type);
}  // namespace CoOutreachLabels

// The member name, or the decimal code for an unlisted one.
std::string ToString(RidedorudureEventType type);
std::string ToString(CoOutreachWith with);
std::string ToString(CoOutreachType type);

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, CoFieldServiceSlot)
TAVREL_REFLECT(tavrel::core::entities, CoPioneerMeetingSlot)
TAVREL_REFLECT(tavrel::core::entities, CoEldersMeetingSlot)
TAVREL_REFLECT(tavrel::core::entities, CoLunchSlot)
TAVREL_REFLECT(tavrel::core::entities, CoOutreachSlot)
TAVREL_REFLECT(tavrel::core::entities, RidedorudureEvent)

#define TAVREL_RECORD_HASH(Record)                                                                \
    template <>                                                                                   \
    struct std::hash<tavrel::core::entities::Record> {                                            \
        std::size_t operator()(const tavrel::core::entities::Record& r) const noexcept { return r.Hash(); } \
    };
TAVREL_RECORD_HASH(CoFieldServiceSlot)
TAVREL_RECORD_HASH(CoPioneerMeetingSlot)
TAVREL_RECORD_HASH(CoEldersMeetingSlot)
TAVREL_RECORD_HASH(CoLunchSlot)
TAVREL_RECORD_HASH(CoOutreachSlot)
#undef TAVREL_RECORD_HASH

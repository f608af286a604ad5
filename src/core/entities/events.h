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

namespace detail {

// The shape shared by the field-service, pioneer and elders meetings of a visit: one immutable value
// per Derived type, equal only to records of the same type with equal members.
template <class Derived>
class HostedSlotRecord {
public:
    HostedSlotRecord(DayOfWeek day, TimeOfDay time, Optional<Guid> hostId, bool hostIsKingdomHall)
        : day_(day), time_(time), hostId_(hostId), hostIsKingdomHall_(hostIsKingdomHall) {}

    DayOfWeek Day() const { return day_; }
    TimeOfDay Time() const { return time_; }
    const Optional<Guid>& HostId() const { return hostId_; }
    bool HostIsKingdomHall() const { return hostIsKingdomHall_; }

    Derived WithDay(DayOfWeek v) const { return Copy([&](HostedSlotRecord& r) { r.day_ = v; }); }
    Derived WithTime(TimeOfDay v) const { return Copy([&](HostedSlotRecord& r) { r.time_ = v; }); }
    Derived WithHostId(Optional<Guid> v) const { return Copy([&](HostedSlotRecord& r) { r.hostId_ = v; }); }
    Derived WithHostIsKingdomHall(bool v) const { return Copy([&](HostedSlotRecord& r) { r.hostIsKingdomHall_ = v; }); }

    // (Day, Time, HostId, HostIsKingdomHall), for structured bindings.
    std::tuple<DayOfWeek, TimeOfDay, Optional<Guid>, bool> Deconstruct() const {
        return {day_, time_, hostId_, hostIsKingdomHall_};
    }
    // TypeName { Day = Saturday, Time = 09:00:00, HostId = , HostIsKingdomHall = True }
    std::string ToString() const;
    std::size_t Hash() const;

    friend bool operator==(const Derived& a, const Derived& b) {
        const HostedSlotRecord& x = a;
        const HostedSlotRecord& y = b;
        return x.day_ == y.day_ && x.time_ == y.time_ && x.hostId_ == y.hostId_ &&
               x.hostIsKingdomHall_ == y.hostIsKingdomHall_;
    }

private:
    template <class F>
    Derived Copy(F change) const {
        Derived copy = static_cast<const Derived&>(*this);
        change(static_cast<HostedSlotRecord&>(copy));
        return copy;
    }

    DayOfWeek day_;
    TimeOfDay time_;
    Optional<Guid> hostId_;
    bool hostIsKingdomHall_;
};

}  // namespace detail

// One meeting for field service of the visit week.
class CoFieldServiceSlot final : public detail::HostedSlotRecord<CoFieldServiceSlot> {
public:
    using HostedSlotRecord::HostedSlotRecord;
    static constexpr std::string_view kTypeName = "CoFieldServiceSlot";
};

// The overseer's meeting with the pioneers.
class CoPioneerMeetingSlot final : public detail::HostedSlotRecord<CoPioneerMeetingSlot> {
public:
    using HostedSlotRecord::HostedSlotRecord;
    static constexpr std::string_view kTypeName = "CoPioneerMeetingSlot";
};

// The overseer's meeting with the elders.
class CoEldersMeetingSlot final : public detail::HostedSlotRecord<CoEldersMeetingSlot> {
public:
    using HostedSlotRecord::HostedSlotRecord;
    static constexpr std::string_view kTypeName = "CoEldersMeetingSlot";
};

// Who gives the overseer lunch on one weekday.
class CoLunchSlot final {
public:
    CoLunchSlot(DayOfWeek day, Optional<Guid> personId) : day_(day), personId_(personId) {}
    static constexpr std::string_view kTypeName = "CoLunchSlot";

    DayOfWeek Day() const { return day_; }
    const Optional<Guid>& PersonId() const { return personId_; }

    CoLunchSlot WithDay(DayOfWeek v) const { return CoLunchSlot(v, personId_); }
    CoLunchSlot WithPersonId(Optional<Guid> v) const { return CoLunchSlot(day_, v); }

    std::tuple<DayOfWeek, Optional<Guid>> Deconstruct() const { return {day_, personId_}; }
    std::string ToString() const;
    std::size_t Hash() const;
    friend bool operator==(const CoLunchSlot&, const CoLunchSlot&) = default;

private:
    DayOfWeek day_;
    Optional<Guid> personId_;
};

// One outreach call of the visit week. TargetId means something only for CoOutreachType::Targeted,
// but every combination is kept as given.
class CoOutreachSlot final {
public:
    CoOutreachSlot(DayOfWeek day, TimeOfDay time, CoOutreachWith with, CoOutreachType type, Optional<Guid> companionId,
                   Optional<Guid> targetId)
        : day_(day), time_(time), with_(with), type_(type), companionId_(companionId), targetId_(targetId) {}
    static constexpr std::string_view kTypeName = "CoOutreachSlot";

    DayOfWeek Day() const { return day_; }
    TimeOfDay Time() const { return time_; }
    CoOutreachWith With() const { return with_; }
    CoOutreachType Type() const { return type_; }
    const Optional<Guid>& CompanionId() const { return companionId_; }
    const Optional<Guid>& TargetId() const { return targetId_; }

    CoOutreachSlot WithDay(DayOfWeek v) const { return Copy([&](CoOutreachSlot& r) { r.day_ = v; }); }
    CoOutreachSlot WithTime(TimeOfDay v) const { return Copy([&](CoOutreachSlot& r) { r.time_ = v; }); }
    CoOutreachSlot WithWith(CoOutreachWith v) const { return Copy([&](CoOutreachSlot& r) { r.with_ = v; }); }
    CoOutreachSlot WithType(CoOutreachType v) const { return Copy([&](CoOutreachSlot& r) { r.type_ = v; }); }
    CoOutreachSlot WithCompanionId(Optional<Guid> v) const { return Copy([&](CoOutreachSlot& r) { r.companionId_ = v; }); }
    CoOutreachSlot WithTargetId(Optional<Guid> v) const { return Copy([&](CoOutreachSlot& r) { r.targetId_ = v; }); }

    std::tuple<DayOfWeek, TimeOfDay, CoOutreachWith, CoOutreachType, Optional<Guid>, Optional<Guid>> Deconstruct() const {
        return {day_, time_, with_, type_, companionId_, targetId_};
    }
    std::string ToString() const;
    std::size_t Hash() const;
    friend bool operator==(const CoOutreachSlot&, const CoOutreachSlot&) = default;

private:
    template <class F>
    CoOutreachSlot Copy(F change) const {
        CoOutreachSlot copy = *this;
        change(copy);
        return copy;
    }

    DayOfWeek day_;
    TimeOfDay time_;
    CoOutreachWith with_;
    CoOutreachType type_;
    Optional<Guid> companionId_;
    Optional<Guid> targetId_;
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
class CoOutreachLabels {
public:
    static std::string With(CoOutreachWith with);
    static std::string Type(CoOutreachType type);
};

// The member name, or the decimal code for an unlisted one.
std::string ToString(RidedorudureEventType type);
std::string ToString(CoOutreachWith with);
std::string ToString(CoOutreachType type);

}  // namespace tavrel::core::entities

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

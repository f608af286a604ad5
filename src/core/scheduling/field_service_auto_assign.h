#pragma once
// The rotation by which the monthly auto-assignment picks one person for one role of one meeting for field
// service. The rotation state (counts, last dates, the people already placed in the meeting) is the caller's.
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"

namespace tavrel::core::scheduling {

class FieldServiceAutoAssign final {
public:
    FieldServiceAutoAssign() = delete;

    // Times a person has been kept or chosen for a role in the current run; no entry counts 0.
    using CountMap = std::unordered_map<Guid, int>;
    // The slot of a person's latest meeting in a role: its date, then its start, so that of a day's two
    // meetings the earlier one counts as longer ago. A date alone stands for its midnight.
    struct LastSlot {
        Date Day;
        TimeOfDay Start;
        LastSlot(Date day = Date::MinValue(), TimeOfDay start = TimeOfDay()) : Day(day), Start(start) {}
        friend bool operator==(const LastSlot&, const LastSlot&) = default;
        friend auto operator<=>(const LastSlot& a, const LastSlot& b) {
            if (auto c = a.Day <=> b.Day; c != 0) return c;
            return a.Start.Ticks() <=> b.Start.Ticks();
        }
    };
    // A person's last slot in a role; no entry sorts before every slot.
    using LastDateMap = std::unordered_map<Guid, LastSlot>;
    using PersonSet = std::unordered_set<Guid>;

    // 0 group overseer, 1 group assistant, 2 elder (role or privilege), 3 ministerial servant, 4 anybody else.
    static int Rank(const entities::Person& person);

    // The candidate, not excluded, with the lowest count, then the earliest last slot, then (with useRank) the
    // lowest rank, then the display name in the culture's order ignoring case (absent first); ties keep the
    // given order. nullptr when nobody is left. lastDates may be null: everybody is then never recorded.
    static const entities::Person* Pick(std::span<const entities::Person> candidates, const PersonSet& excluded,
                                        const CountMap& counts, bool useRank, const LastDateMap* lastDates);

    // Records each assignment's conductor, host and technician with its date and start (the latest wins).
    static void SeedLast(std::span<const entities::FieldServiceAssignment> history, LastDateMap& conductorLast,
                         LastDateMap& hostLast, LastDateMap& technicianLast);
    // Stores the slot unless one as late or later is stored; an absent or empty id records nothing.
    static void NoteLast(LastDateMap& lastDates, const Optional<Guid>& personId, Date date,
                         TimeOfDay start = TimeOfDay());
    // Adds one to the count; an absent or empty id changes nothing.
    static void Inc(CountMap& counts, const Optional<Guid>& personId);
};

}  // namespace tavrel::core::scheduling

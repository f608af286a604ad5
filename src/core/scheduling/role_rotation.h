#pragma once
// One role's rotation during a monthly run: its counts and last dates, and its pool kept in the order in which
// FieldServiceAutoAssign::Pick would rank it (one order per allowed set), so that a choice walks past only the
// people excluded or away that day instead of ranking the whole pool again for every meeting.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/field_service_auto_assign.h"

namespace tavrel::core::scheduling::detail {

class RoleRotation {
public:
    using AutoAssign = FieldServiceAutoAssign;
    using Person = core::entities::Person;

    RoleRotation(std::span<const Person> pool, bool useRank);
    RoleRotation(const RoleRotation&) = delete;
    RoleRotation& operator=(const RoleRotation&) = delete;

    AutoAssign::CountMap& Counts() { return counts_; }
    AutoAssign::LastDateMap& LastDates() { return lastDates_; }

    // Registers the person as AutoAssignRunner::Keep does and moves them to their new place.
    void Keep(const Optional<Guid>& personId, AutoAssign::PersonSet& used, Date date, TimeOfDay start);

    // The first person of the allowed set's order who is not in used and not away on the date: the person
    // AutoAssignRunner::Choose picks. allowedKey names the set: equal keys stand for equal sets.
    const Person* Choose(std::size_t allowedKey, const std::optional<AllowedSet>& allowed, Date date,
                         const AutoAssign::PersonSet& used, const FieldServiceSchedule& schedule);

private:
    struct Place {
        int count;
        AutoAssign::LastSlot last;  // the smallest for never
        int rank;
        bool named;
        const std::string* name;  // collation key of the display name
        std::size_t index;        // pool order breaks every tie
    };
    struct PlaceLess {
        bool operator()(const Place& a, const Place& b) const;
    };
    struct Order {
        std::set<Place, PlaceLess> places;
        std::unordered_map<std::size_t, std::set<Place, PlaceLess>::iterator> byIndex;
    };

    Place PlaceOf(std::size_t index) const;
    Order& OrderFor(std::size_t allowedKey, const std::optional<AllowedSet>& allowed);

    std::span<const Person> pool_;
    bool useRank_;
    AutoAssign::CountMap counts_;
    AutoAssign::LastDateMap lastDates_;
    std::vector<int> ranks_;
    std::vector<std::optional<std::string>> nameKeys_;
    std::unordered_map<Guid, std::vector<std::size_t>> indicesOf_;
    std::unordered_map<std::size_t, std::unique_ptr<Order>> orders_;
    std::vector<std::vector<Order*>> ordersOf_;  // per pool index, the orders holding it
};

}  // namespace tavrel::core::scheduling::detail

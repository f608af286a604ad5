/*
 * Ranks the candidates for one role by how often they were placed, how long ago, their standing
 * and their name, and keeps the records that ranking reads. SeedLast fills the last-slot maps from
 * past assignments, NoteLast and Inc add a new placement, and Pick reads the maps without changing
 * them. All state lives in the caller's maps, so a placement not yet noted has no effect on the
 * next Pick.
 */
#include "core/scheduling/field_service_auto_assign.h"

#include <algorithm>

#include "core/common/culture.h"

namespace tavrel::core::scheduling {
namespace {

using entities::Person;

bool HasRole(const Person& person, entities::RidedorudureRole role) {
    return std::find(person.RidedorudureRoles.begin(), person.RidedorudureRoles.end(), role) !=
           person.RidedorudureRoles.end();
}

// An empty id counts as nobody, so it never gets an entry in the maps.
bool IsPerson(const Optional<Guid>& id) { return id && !id->IsEmpty(); }

// <0 when a's name comes first; an absent name comes before every name.
int CompareNames(const Text& a, const Text& b) {
    // With only a absent this gives 0 - 1 = -1, with only b absent 1, and with both absent 0, a
    // tie.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    return CultureCompareIgnoreCase(*a, *b);
}

}  // namespace

// The first match wins, so the order of the tests matters: a group overseer who is also an elder
// gets 0, not 2.
int FieldServiceAutoAssign::Rank(const Person& person) {
    using entities::GroupRole;
    using entities::RidedorudurePrivilege;
    using entities::RidedorudureRole;
    if (person.GroupRole == GroupRole::GroupOverseer) return 0;
    if (person.GroupRole == GroupRole::GroupAssistant) return 1;
    if (HasRole(person, RidedorudureRole::Elder) || person.Privilege == RidedorudurePrivilege::Elder) return 2;
    if (HasRole(person, RidedorudureRole::MinisterialServant) ||
        person.Privilege == RidedorudurePrivilege::MinisterialServant)
        return 3;
    return 4;
}

const Person* FieldServiceAutoAssign::Pick(std::span<const Person> candidates, const PersonSet& excluded,
                                           const CountMap& counts, bool useRank, const LastDateMap* lastDates) {
    static const LastDateMap kNoDates;
    const LastDateMap& last = lastDates ? *lastDates : kNoDates;
    struct Keys {
        int count;
        LastSlot last;
        int rank;
    };
    auto keysOf = [&](const Person& p) {
        auto c = counts.find(p.Id);
        auto d = last.find(p.Id);
        // Someone without an entry gets the default slot, the minimum date, and so comes ahead of
        // people with a recorded meeting at equal counts.
        return Keys{c == counts.end() ? 0 : c->second, d == last.end() ? LastSlot() : d->second,
                    useRank ? Rank(p) : 0};
    };

    // One pass keeping the first best: the same choice as a stable sort on the four keys.
    const Person* best = nullptr;
    Keys bestKeys{};
    for (const Person& p : candidates) {
        if (excluded.contains(p.Id)) continue;
        Keys k = keysOf(p);
        if (best) {
            // A later key is looked at only when the earlier ones are equal: count 1 with a
            // meeting yesterday beats count 2 with none recorded. A smaller key falls through to
            // the replacement below.
            if (k.count != bestKeys.count) {
                if (k.count > bestKeys.count) continue;
            } else if (k.last != bestKeys.last) {
                if (k.last > bestKeys.last) continue;
            } else if (k.rank != bestKeys.rank) {
                if (k.rank > bestKeys.rank) continue;
            } else if (CompareNames(p.DisplayName, best->DisplayName) >= 0) {
                continue;
            }
        }
        // Points into the caller's candidates, so the result is valid only as long as they are.
        best = &p;
        bestKeys = k;
    }
    return best;
}

void FieldServiceAutoAssign::SeedLast(std::span<const entities::FieldServiceAssignment> history,
                                      LastDateMap& conductorLast, LastDateMap& hostLast, LastDateMap& technicianLast) {
    for (const auto& a : history) {
        NoteLast(conductorLast, a.ConductorId, a.Date, a.StartTime);
        NoteLast(hostLast, a.HostId, a.Date, a.StartTime);
        NoteLast(technicianLast, a.TechnicianId, a.Date, a.StartTime);
    }
}

void FieldServiceAutoAssign::NoteLast(LastDateMap& lastDates, const Optional<Guid>& personId, Date date,
                                      TimeOfDay start) {
    if (!IsPerson(personId)) return;
    // The slot, not the date alone: on a day of two meetings the two people chosen would otherwise tie, and
    // the rank would give the extra meetings to the same person month after month.
    const LastSlot slot(date, start);
    // An existing entry is left alone here and then only moved forward, so history may come in any
    // order.
    auto [it, inserted] = lastDates.try_emplace(*personId, slot);
    if (!inserted && it->second < slot) it->second = slot;
}

void FieldServiceAutoAssign::Inc(CountMap& counts, const Optional<Guid>& personId) {
    if (!IsPerson(personId)) return;
    // A new entry starts at 0, so the first call leaves 1.
    ++counts[*personId];
}

}  // namespace tavrel::core::scheduling

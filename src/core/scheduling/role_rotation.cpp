/*
 * Keeps a role's pool permanently sorted so that choosing is a walk from the front of a set.
 * Choose builds the order of an allowed set on first use and only reads it; Keep then updates the
 * counts and last dates and moves the person in each order that holds them. The orders store
 * copies of those values, so a change made through Counts() or LastDates() after an order exists
 * does not move anybody by itself.
 */
#include "core/scheduling/role_rotation.h"

#include "core/scheduling/auto_assign_runner.h"
#include "core/common/culture.h"

namespace tavrel::core::scheduling::detail {

bool RoleRotation::PlaceLess::operator()(const Place& a, const Place& b) const {
    // Earlier fields decide first: a person with count 1 and rank 5 comes before one with count 2
    // and rank 0.
    if (a.count != b.count) return a.count < b.count;
    if (a.last != b.last) return a.last < b.last;
    if (a.rank != b.rank) return a.rank < b.rank;
    // People without a display name come before those with one.
    if (a.named != b.named) return !a.named;
    if (a.named) {
        int c = a.name->compare(*b.name);
        if (c != 0) return c < 0;
    }
    // The index makes two pool entries never equal; the set would otherwise drop one of them.
    return a.index < b.index;
}

RoleRotation::RoleRotation(std::span<const Person> pool, bool useRank)
    : pool_(pool), useRank_(useRank), ordersOf_(pool.size()) {
    // Collation keys order exactly as the collator compares, so the order matches Pick's name comparison.
    CultureCollator collator(CultureCollator::Strength::IgnoreCase);
    // PlaceOf hands out pointers into nameKeys_, so its elements must not move or change once the
    // constructor is done.
    ranks_.reserve(pool.size());
    nameKeys_.reserve(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        const Person& p = pool[i];
        ranks_.push_back(useRank ? AutoAssign::Rank(p) : 0);
        nameKeys_.push_back(p.DisplayName ? std::optional<std::string>(collator.Key(*p.DisplayName)) : std::nullopt);
        // An id that occurs twice in the pool keeps both positions, and Keep moves both.
        indicesOf_[p.Id].push_back(i);
    }
}

RoleRotation::Place RoleRotation::PlaceOf(std::size_t index) const {
    const Guid& id = pool_[index].Id;
    auto c = counts_.find(id);
    auto d = lastDates_.find(id);
    const auto& name = nameKeys_[index];
    return Place{c == counts_.end() ? 0 : c->second, d == lastDates_.end() ? AutoAssign::LastSlot() : d->second,
                 ranks_[index], name.has_value(), name ? &*name : nullptr, index};
}

RoleRotation::Order& RoleRotation::OrderFor(std::size_t allowedKey, const std::optional<AllowedSet>& allowed) {
    auto& slot = orders_[allowedKey];
    // An existing order is returned without a look at the allowed set, so a key must not be reused
    // for a different set.
    if (slot) return *slot;
    slot = std::make_unique<Order>();
    auto add = [&](std::size_t i) {
        if (slot->byIndex.contains(i)) return;
        slot->byIndex.emplace(i, slot->places.insert(PlaceOf(i)).first);
        // Keep reaches the order through this raw pointer, so an order must live as long as the
        // rotation.
        ordersOf_[i].push_back(slot.get());
    };
    if (!allowed) {
        for (std::size_t i = 0; i < pool_.size(); ++i) add(i);
    } else {
        // Through the allowed people, which are usually far fewer than the pool.
        for (const Guid& id : *allowed) {
            auto it = indicesOf_.find(id);
            if (it != indicesOf_.end())
                for (std::size_t i : it->second) add(i);
        }
    }
    return *slot;
}

void RoleRotation::Keep(const Optional<Guid>& personId, AutoAssign::PersonSet& used, Date date, TimeOfDay start) {
    AutoAssignRunner::Keep(personId, used, counts_, lastDates_, date, start);
    if (!personId) return;
    auto it = indicesOf_.find(*personId);
    if (it == indicesOf_.end()) return;
    for (std::size_t index : it->second) {
        for (Order* order : ordersOf_[index]) {
            auto at = order->byIndex.find(index);
            // Set elements cannot be changed in place. The old entry is erased through its stored
            // iterator, which needs no comparison with the new values, and the iterator is then
            // replaced.
            order->places.erase(at->second);
            at->second = order->places.insert(PlaceOf(index)).first;
        }
    }
}

const RoleRotation::Person* RoleRotation::Choose(std::size_t allowedKey, const std::optional<AllowedSet>& allowed,
                                                 Date date, const AutoAssign::PersonSet& used,
                                                 const FieldServiceSchedule& schedule) {
    for (const Place& place : OrderFor(allowedKey, allowed).places) {
        const Person& p = pool_[place.index];
        if (used.contains(p.Id) || schedule.IsUnavailable(p.Id, date)) continue;
        // The result points into the caller's pool and nothing is registered yet; until Keep is
        // called, the same arguments give the same person.
        return &p;
    }
    return nullptr;
}

}  // namespace tavrel::core::scheduling::detail

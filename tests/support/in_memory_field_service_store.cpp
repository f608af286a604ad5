/*
 * Keeps schedule rows in plain containers and hands out copies of them. Interface calls and
 * filling saves first pass through one gate, which logs and counts the call and may throw, so a
 * refused call leaves the rows, stamps and tombstones untouched. Planned failures are tied to the
 * same counters. There is no locking, so threads that share a store must take turns.
 */
#include "support/in_memory_field_service_store.h"

#include <algorithm>

#include "core/common/errors.h"

namespace tavrel::test {
namespace {

// Inserts or replaces by key, keeping the first insertion's place.
template <class T, class Same>
void Upsert(std::vector<T>& rows, const T& row, Same same) {
    // A linear search. Saving A, B and then a changed A leaves the changed A first and B second.
    auto it = std::find_if(rows.begin(), rows.end(), [&](const T& r) { return same(r, row); });
    if (it == rows.end())
        rows.push_back(row);
    else
        *it = row;
}

auto SameId = [](const auto& a, const auto& b) { return a.Id == b.Id; };

}  // namespace

// Must come first in an operation, before any row changes. The call is logged and counted even
// when it then throws. Cancellation is tested before a planned failure, so a cancelled call
// reports the cancellation and leaves the plan in place.
void InMemoryFieldServiceStore::Enter(const std::string& operation, const std::stop_token& stop) {
    calls_.push_back(operation);
    std::size_t n = ++callCounts_[operation];
    if (stop.stop_requested()) throw OperationCanceledError();
    auto fail = failAt_.find(operation);
    if (fail != failAt_.end() && fail->second == n) {
        // The plan is removed before the throw, so it fires once and a retry of the operation goes
        // through.
        failAt_.erase(fail);
        throw DatabaseError("injected failure of " + operation, 1);
    }
}

std::size_t InMemoryFieldServiceStore::CallCount(const std::string& operation) const {
    // Looks the name up without adding it; an operation not called yet counts as 0.
    auto it = callCounts_.find(operation);
    return it == callCounts_.end() ? 0 : it->second;
}

void InMemoryFieldServiceStore::FailAt(const std::string& operation, std::size_t nth) {
    // Stored as an absolute count: after two calls, `nth` 1 plans the failure of call 3. A second
    // plan for the same operation replaces the first, and `ClearCalls` drops plans along with the
    // counts, so plan after clearing.
    failAt_[operation] = CallCount(operation) + nth;
}

std::vector<InMemoryFieldServiceStore::Person> InMemoryFieldServiceStore::GetAllPeople(std::stop_token stop) {
    Enter("GetAllPeople", stop);
    return people_;
}

std::vector<InMemoryFieldServiceStore::ServiceGroup> InMemoryFieldServiceStore::GetAllServiceGroups(
    std::stop_token stop) {
    Enter("GetAllServiceGroups", stop);
    return groups_;
}

std::vector<InMemoryFieldServiceStore::UnavailabilityEntry> InMemoryFieldServiceStore::GetAllUnavailability(
    std::stop_token stop) {
    Enter("GetAllUnavailability", stop);
    return unavailability_;
}

std::vector<InMemoryFieldServiceStore::PersonDutyTypeAssignment>
InMemoryFieldServiceStore::GetAllPersonDutyTypeAssignments(std::stop_token stop) {
    Enter("GetAllPersonDutyTypeAssignments", stop);
    return dutyLinks_;
}

void InMemoryFieldServiceStore::SavePersonDutyTypeAssignment(const PersonDutyTypeAssignment& assignment,
                                                             std::stop_token stop) {
    Enter("SavePersonDutyTypeAssignment", stop);
    // A link has no id of its own here: person and duty type together are its key, so saving the
    // same pair again replaces the row.
    Upsert(dutyLinks_, assignment, [](const auto& a, const auto& b) {
        return a.PersonId == b.PersonId && a.DutyTypeId == b.DutyTypeId;
    });
    // Each successful save adds a stamp, also when it replaces a row, so repeated keys stay
    // visible.
    stamps_.push_back(assignment.KeyText());
}

void InMemoryFieldServiceStore::DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                                               std::stop_token stop) {
    Enter("DeletePersonDutyTypeAssignment", stop);
    std::erase_if(dutyLinks_, [&](const auto& a) { return a.PersonId == personId && a.DutyTypeId == dutyTypeId; });
    // Recorded even when no such link existed.
    tombstones_.push_back(PersonDutyTypeAssignment::KeyText(personId, dutyTypeId));
}

std::optional<InMemoryFieldServiceStore::RidedorudureProfile> InMemoryFieldServiceStore::GetRidedorudureProfile(
    std::stop_token stop) {
    Enter("GetRidedorudureProfile", stop);
    return profile_;
}

std::vector<InMemoryFieldServiceStore::RidedorudureEvent> InMemoryFieldServiceStore::GetAllRidedorudureEvents(
    std::stop_token stop) {
    Enter("GetAllRidedorudureEvents", stop);
    return events_;
}

std::vector<InMemoryFieldServiceStore::FieldServiceMeetingTime>
InMemoryFieldServiceStore::GetAllFieldServiceMeetingTimes(std::stop_token stop) {
    Enter("GetAllFieldServiceMeetingTimes", stop);
    return times_;
}

std::vector<InMemoryFieldServiceStore::FieldServiceAssignment>
InMemoryFieldServiceStore::GetFieldServiceAssignmentsInRange(Date firstDay, Date lastDay, std::stop_token stop) {
    Enter("GetFieldServiceAssignmentsInRange", stop);
    // Logged before the bounds are checked, so a reversed range appears in `RangeReads` too.
    rangeReads_.emplace_back(firstDay, lastDay);
    std::vector<FieldServiceAssignment> result;
    // With reversed bounds the start could lie beyond `end`, and the loop would never meet it.
    if (lastDay < firstDay) return result;
    // Keys sort by date, then time, so the last tick of `lastDay` makes that day inclusive: for
    // March 1 to 7 the first slot left out is March 8 at midnight. Rows come back in slot order,
    // not in the order of saving.
    auto end = assignments_.upper_bound({lastDay, TimeOfDay::FromTicks(kTicksPerDay - 1)});
    for (auto it = assignments_.lower_bound({firstDay, TimeOfDay()}); it != end; ++it) result.push_back(it->second);
    return result;
}

void InMemoryFieldServiceStore::SaveFieldServiceAssignment(const FieldServiceAssignment& assignment,
                                                           std::stop_token stop) {
    Enter("SaveFieldServiceAssignment", stop);
    // One assignment per date and start time: a second save of the slot replaces the whole row.
    assignments_.insert_or_assign({assignment.Date, assignment.StartTime}, assignment);
    stamps_.push_back(assignment.KeyText());
}

void InMemoryFieldServiceStore::DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop) {
    Enter("DeleteFieldServiceAssignment", stop);
    // Erasing an empty slot does nothing, but the tombstone is still written.
    assignments_.erase({date, startTime});
    tombstones_.push_back(FieldServiceAssignment::KeyText(date, startTime));
}

void InMemoryFieldServiceStore::SavePerson(const Person& person, std::stop_token stop) {
    Enter("SavePerson", stop);
    // Filling saves are logged like other calls but leave no stamp. A test that counts calls can
    // use `ClearCalls` after filling.
    Upsert(people_, person, SameId);
}

void InMemoryFieldServiceStore::SaveServiceGroup(const ServiceGroup& group, std::stop_token stop) {
    Enter("SaveServiceGroup", stop);
    Upsert(groups_, group, SameId);
}

void InMemoryFieldServiceStore::SaveUnavailabilityEntry(const UnavailabilityEntry& entry, std::stop_token stop) {
    Enter("SaveUnavailabilityEntry", stop);
    Upsert(unavailability_, entry, SameId);
}

void InMemoryFieldServiceStore::SaveRidedorudureProfile(const RidedorudureProfile& profile, std::stop_token stop) {
    Enter("SaveRidedorudureProfile", stop);
    // There is one profile at most; a save replaces it whole.
    profile_ = profile;
}

void InMemoryFieldServiceStore::SaveRidedorudureEvent(const RidedorudureEvent& event, std::stop_token stop) {
    Enter("SaveRidedorudureEvent", stop);
    Upsert(events_, event, SameId);
}

void InMemoryFieldServiceStore::SaveFieldServiceMeetingTime(const FieldServiceMeetingTime& time,
                                                            std::stop_token stop) {
    Enter("SaveFieldServiceMeetingTime", stop);
    Upsert(times_, time, SameId);
}

std::optional<InMemoryFieldServiceStore::FieldServiceAssignment> InMemoryFieldServiceStore::FindAssignment(
    Date date, TimeOfDay startTime) const {
    // Does not pass through `Enter`, so a test can inspect a slot without changing the log or
    // setting off a planned failure.
    auto it = assignments_.find({date, startTime});
    if (it == assignments_.end()) return std::nullopt;
    return it->second;
}

}  // namespace tavrel::test

#pragma once
// An in-memory field-service schedule store for tests and benchmarks: it keeps rows as a database would (one
// row per key, insertion order), logs every call, records stamps and tombstones, and fails a chosen call.
#include <cstddef>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/field_service_schedule_store.h"

namespace tavrel::test {

class InMemoryFieldServiceStore : public core::storage::IFieldServiceScheduleStore {
public:
    using Person = core::entities::Person;
    using ServiceGroup = core::entities::ServiceGroup;
    using UnavailabilityEntry = core::entities::UnavailabilityEntry;
    using PersonDutyTypeAssignment = core::entities::PersonDutyTypeAssignment;
    using RidedorudureProfile = core::entities::RidedorudureProfile;
    using RidedorudureEvent = core::entities::RidedorudureEvent;
    using FieldServiceMeetingTime = core::entities::FieldServiceMeetingTime;
    using FieldServiceAssignment = core::entities::FieldServiceAssignment;

    // The interface.
    std::vector<Person> GetAllPeople(std::stop_token stop) override;
    std::vector<ServiceGroup> GetAllServiceGroups(std::stop_token stop) override;
    std::vector<UnavailabilityEntry> GetAllUnavailability(std::stop_token stop) override;
    std::vector<PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(std::stop_token stop) override;
    void SavePersonDutyTypeAssignment(const PersonDutyTypeAssignment& assignment, std::stop_token stop) override;
    void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId, std::stop_token stop) override;
    std::optional<RidedorudureProfile> GetRidedorudureProfile(std::stop_token stop) override;
    std::vector<RidedorudureEvent> GetAllRidedorudureEvents(std::stop_token stop) override;
    std::vector<FieldServiceMeetingTime> GetAllFieldServiceMeetingTimes(std::stop_token stop) override;
    std::vector<FieldServiceAssignment> GetFieldServiceAssignmentsInRange(Date firstDay, Date lastDay,
                                                                          std::stop_token stop) override;
    void SaveFieldServiceAssignment(const FieldServiceAssignment& assignment, std::stop_token stop) override;
    void DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop) override;

    // The repository's saves of the other families, with the same names, for filling the store.
    void SavePerson(const Person& person, std::stop_token stop = {});
    void SaveServiceGroup(const ServiceGroup& group, std::stop_token stop = {});
    void SaveUnavailabilityEntry(const UnavailabilityEntry& entry, std::stop_token stop = {});
    void SaveRidedorudureProfile(const RidedorudureProfile& profile, std::stop_token stop = {});
    void SaveRidedorudureEvent(const RidedorudureEvent& event, std::stop_token stop = {});
    void SaveFieldServiceMeetingTime(const FieldServiceMeetingTime& time, std::stop_token stop = {});

    // The stored assignment of a slot, if any.
    std::optional<FieldServiceAssignment> FindAssignment(Date date, TimeOfDay startTime) const;
    std::size_t AssignmentCount() const { return assignments_.size(); }

    // Every call by operation name (without arguments), in order.
    const std::vector<std::string>& Calls() const { return calls_; }
    std::size_t CallCount(const std::string& operation) const;
    void ClearCalls() {
        calls_.clear();
        callCounts_.clear();
        failAt_.clear();
    }
    // The bounds of every assignments range read, in order.
    const std::vector<std::pair<Date, Date>>& RangeReads() const { return rangeReads_; }
    // Change keys written by saves (stamps) and deletes (tombstones), in order.
    const std::vector<std::string>& Stamps() const { return stamps_; }
    const std::vector<std::string>& Tombstones() const { return tombstones_; }

    // The nth call (1-based, counted from now) of the operation fails with a DatabaseError before it acts.
    void FailAt(const std::string& operation, std::size_t nth);

private:
    void Enter(const std::string& operation, const std::stop_token& stop);

    std::vector<Person> people_;
    std::vector<ServiceGroup> groups_;
    std::vector<UnavailabilityEntry> unavailability_;
    std::vector<PersonDutyTypeAssignment> dutyLinks_;
    std::optional<RidedorudureProfile> profile_;
    std::vector<RidedorudureEvent> events_;
    std::vector<FieldServiceMeetingTime> times_;
    std::map<std::pair<Date, TimeOfDay>, FieldServiceAssignment> assignments_;

    std::vector<std::string> calls_;
    std::map<std::string, std::size_t> callCounts_;
    std::map<std::string, std::size_t> failAt_;  // operation -> call count at which it fails
    std::vector<std::pair<Date, Date>> rangeReads_;
    std::vector<std::string> stamps_;
    std::vector<std::string> tombstones_;
};

}  // namespace tavrel::test

/*
 * Builds the input of a field service schedule step by step and then loads the schedule from it.
 * Groups, times, assignments, absences, visits and duty links go into the store at once, while
 * people wait in a list until StorePeople or Load writes them. A test can therefore still change a
 * person through the returned reference before loading. The store and clock are public, so tests
 * can also inspect calls, cause failures or build a schedule themselves.
 */
#pragma once
// A small ridedorudure in an in-memory store, and the schedule loaded from it.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/field_service_eligibility.h"
#include "support/in_memory_field_service_store.h"

namespace tavrel::core::scheduling::test {

using core::entities::FieldServiceAssignment;
using core::entities::FieldServiceMeetingTime;
using core::entities::Person;
using core::entities::RidedorudureEvent;
using core::entities::ServiceGroup;
using core::entities::UnavailabilityEntry;

struct Roles {
    bool conductor = false;
    bool host = false;
    bool technician = false;
};

class ScheduleWorld {
public:
    explicit ScheduleWorld(Date today, TimeOfDay now = TimeOfDay(8, 0))
        : clock(std::make_shared<FixedClock>(Instant(today, now))) {}

    tavrel::test::InMemoryFieldServiceStore store;
    std::shared_ptr<FixedClock> clock;

    // The returned reference is to the waiting copy, so changes count only if they are made before
    // the next StorePeople or Load. The last name starts equal to the display name.
    Person& AddPerson(std::string displayName, Roles roles = {}, Optional<Guid> groupId = std::nullopt) {
        Person p;
        p.Id = Guid::NewGuid();
        p.DisplayName = displayName;
        p.LastName = displayName;
        p.ServiceGroupId = groupId;
        p.CanHostFieldService = roles.host;
        people_.push_back(p);
        // Conductor and technician are links to fixed duty ids, whereas host is a flag on the
        // person. The links are stored now under the new id, so the id must not be changed
        // afterwards.
        if (roles.conductor) Link(p.Id, FieldServiceEligibility::ConductorDutyId());
        if (roles.technician) Link(p.Id, FieldServiceEligibility::TechnicianDutyId());
        return people_.back();
    }

    Guid AddGroup(std::string name) {
        ServiceGroup g;
        g.Id = Guid::NewGuid();
        g.Name = std::move(name);
        store.SaveServiceGroup(g);
        return g.Id;
    }

    FieldServiceMeetingTime AddTime(DayOfWeek day, TimeOfDay start, std::vector<Guid> groups = {}) {
        FieldServiceMeetingTime t;
        t.Id = Guid::NewGuid();
        t.DayOfWeek = day;
        t.StartTime = start;
        t.GroupIds = std::move(groups);
        store.SaveFieldServiceMeetingTime(t);
        return t;
    }

    // Group and published flag cannot be set here; a test that needs them saves its own
    // FieldServiceAssignment.
    void AddAssignment(Date date, TimeOfDay start, Optional<Guid> conductor, Optional<Guid> host = std::nullopt,
                       bool kingdomHall = false, Optional<Guid> technician = std::nullopt, Text note = std::nullopt,
                       bool combined = false) {
        FieldServiceAssignment a;
        a.Date = date;
        a.StartTime = start;
        a.ConductorId = conductor;
        a.HostId = host;
        a.HostIsKingdomHall = kingdomHall;
        a.TechnicianId = technician;
        a.Note = std::move(note);
        a.Combined = combined;
        store.SaveFieldServiceAssignment(a, {});
    }

    void AddUnavailability(const Guid& person, Date start, Date end, Text reason = std::nullopt) {
        UnavailabilityEntry e;
        e.Id = Guid::NewGuid();
        e.PersonId = person;
        e.DateRangeStart = start;
        e.DateRangeEnd = end;
        e.Reason = std::move(reason);
        store.SaveUnavailabilityEntry(e);
    }

    // Returns a copy, so a changed event has to be saved again by the caller, under the same id if
    // it should replace this one.
    RidedorudureEvent AddVisit(Date start, Optional<Date> end = std::nullopt) {
        RidedorudureEvent e;
        e.Id = Guid::NewGuid();
        e.Type = core::entities::RidedorudureEventType::CircuitOverseerVisit;
        e.Name = "Visit";
        e.StartDate = start;
        e.EndDate = end;
        store.SaveRidedorudureEvent(e);
        return e;
    }

    void Link(const Guid& person, const Guid& duty) {
        core::entities::PersonDutyTypeAssignment link;
        link.PersonId = person;
        link.DutyTypeId = duty;
        store.SavePersonDutyTypeAssignment(link, {});
    }

    // Stores the people added so far (changes made through the returned references included).
    void StorePeople() {
        // May be called repeatedly: everyone is saved again under the same id, which updates
        // earlier people and adds new ones.
        for (const Person& p : people_) store.SavePerson(p);
    }

    FieldServiceSchedule Load() {
        StorePeople();
        FieldServiceSchedule schedule(clock);
        schedule.Load(store);
        // The log is emptied after loading, so a test sees only the store calls made later. Tests
        // about the load itself must call FieldServiceSchedule::Load directly.
        store.ClearCalls();
        return schedule;
    }

private:
    // A vector could move its elements when it grows and leave earlier references dangling;
    // push_back on a deque does not.
    std::deque<Person> people_;  // references stay valid as people are added
};

inline Optional<Guid> IdOf(const Person& p) { return p.Id; }

}  // namespace tavrel::core::scheduling::test

/*
 * Gives the roster tests short calls that build an entity from small numbers, save it through the
 * inherited repo and, for duties, people and events, hand back the saved values. IdN turns a
 * number into an id, so a test can name a person or duty again by number without keeping the
 * object. Nothing is saved in advance, so each test must store the duties, people and rights it
 * relies on.
 */
#pragma once
// A real encrypted repository with duty types, people and rights for the roster services.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/entities/duties.h"
#include "core/entities/people.h"
#include "core/entities/rosters.h"
#include "support/numbered_ids.h"
#include "support/repository_fixture.h"

namespace tavrel::core::scheduling::test {

using tavrel::test::IdN;

class RosterFixture : public tavrel::test::RepositoryFixture {
protected:
    entities::DutyType SaveDuty(int n, entities::DutyCategory category, entities::EligibilityRule rule = {}) {
        entities::DutyType d;
        d.Id = IdN(n);
        d.Name = "Duty " + std::to_string(n);
        d.Category = category;
        d.EligibilityRule = rule;
        repo.Duties().SaveDutyType(d);
        return d;
    }
    entities::Person SavePerson(int n, entities::PersonStatus status = entities::PersonStatus::Active) {
        entities::Person p;
        p.Id = IdN(n);
        p.DisplayName = "Person " + std::to_string(n);
        p.FullName = p.DisplayName;
        p.Status = status;
        repo.People().SavePerson(p);
        return p;
    }
    void Away(int person, Date from, Date to) {
        entities::UnavailabilityEntry u;
        // A fresh id per call lets one person have several absences.
        u.Id = Guid::NewGuid();
        u.PersonId = IdN(person);
        u.DateRangeStart = from;
        u.DateRangeEnd = to;
        repo.Absences().SaveUnavailabilityEntry(u);
    }
    // Publishing and approving swaps are separate flags, so a test can grant one without the
    // other.
    void Grant(int person, entities::DutyCategory category, bool publish, bool approve) {
        entities::DutyCategoryPermission p;
        p.PersonId = IdN(person);
        p.DutyCategory = category;
        p.CanPublish = publish;
        p.CanApproveSwaps = approve;
        repo.Permissions().SaveDutyCategoryPermission(p);
    }
    // An event of the given id and date whose slots are (duty, holder or 0 for nobody, status).
    struct SlotSpec {
        int Duty;
        int Holder;
        entities::AssignmentSlotStatus Status = entities::AssignmentSlotStatus::Published;
    };
    entities::ScheduleEvent SaveEvent(int n, Date date, std::vector<SlotSpec> slots) {
        entities::ScheduleEvent e;
        e.Id = IdN(n);
        e.Date = date;
        e.EventType = entities::EventType::Midweek;
        e.UpdatedBy = IdN(9999);
        int i = 0;
        for (const SlotSpec& s : slots) {
            entities::AssignmentSlot slot;
            // Slot ids come from the event number and count from one: event 1 gets 101, 102 and so
            // on, event 2 starts at 201. Up to 100 slots per event fit before the ids of
            // neighbouring events collide.
            slot.Id = IdN(n * 100 + ++i);
            slot.ScheduleEventId = e.Id;
            slot.DutyTypeId = IdN(s.Duty);
            // Zero leaves the holder absent, so 0 cannot be used as a person number here.
            if (s.Holder) slot.AssignedPersonId = IdN(s.Holder);
            slot.Status = s.Status;
            e.Slots.push_back(slot);
        }
        repo.ScheduleEvents().SaveScheduleEvent(e);
        return e;
    }
};

}  // namespace tavrel::core::scheduling::test

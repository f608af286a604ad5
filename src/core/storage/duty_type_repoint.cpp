// Moving every reference from one duty type to another, for the seeder's merge of duplicates. All of it runs
// on one connection. Each moved row is written under the new duty type before the old row is removed, and
// both are recorded for synchronisation as the owning stores record their own saves and deletes.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "core/changes/change_keys.h"
#include "core/entities/meetings.h"
#include "core/entities/rosters.h"
#include "core/storage/frames/row_reader.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/repository.h"
#include "core/storage/schema/schema.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::AssignmentSlot;
using entities::CleaningAssignment;
using entities::MeetingTaskAssignment;
using entities::PersonDutyTypeAssignment;
using entities::ScheduleEvent;
using entities::SlotTemplate;

// The person is the only part of a link read back, since the duty type half of the pair is the
// query's own parameter.
constexpr std::string_view kLinksOf =
    R"(SELECT "PersonId" FROM "PersonDutyTypeAssignment" WHERE "DutyTypeId" = @DutyTypeId)";
constexpr std::string_view kTasksOf =
    R"(SELECT "Date", "DutyTypeId", "Position", "PersonId", "UpdatedAt", "UpdatedBy" )"
    R"(FROM "MeetingTaskAssignment" WHERE "DutyTypeId" = @DutyTypeId)";
// Asked with the target duty type, not the old one, to learn which positions of that date are
// already taken there.
constexpr std::string_view kTasksOnDate =
    R"(SELECT "Position", "PersonId" FROM "MeetingTaskAssignment" WHERE "Date" = @Date AND "DutyTypeId" = @DutyTypeId)";
constexpr std::string_view kCleaningOf =
    R"(SELECT "WeekStart", "DutyTypeId", "ServiceGroupId", "UpdatedAt", "UpdatedBy" )"
    R"(FROM "CleaningAssignment" WHERE "DutyTypeId" = @DutyTypeId)";
constexpr std::string_view kTemplatesOf =
    R"(SELECT "Id", "EventType", "DutyTypeId", "OrderIndex", "CadenceKind", "CadenceWeekOfMonth", "IsActive", )"
    R"("UpdatedAt", "UpdatedBy" FROM "SlotTemplate" WHERE "DutyTypeId" = @DutyTypeId ORDER BY "EventType")";
// Two ids are enough here: the slot's own, to change its row, and its event's, to stamp the event
// that carries it.
constexpr std::string_view kSlotsOf =
    R"(SELECT "Id", "ScheduleEventId" FROM "AssignmentSlot" WHERE "DutyTypeId" = @DutyTypeId)";
constexpr std::string_view kEvent =
    R"(SELECT "Id", "Date", "EventType", "UpdatedAt", "UpdatedBy" FROM "ScheduleEvent" WHERE "Id" = @Id)";
constexpr std::string_view kSlotsOfEvent =
    R"(SELECT "Id", "ScheduleEventId", "DutyTypeId", "AssignedPersonId", "Status", "Notes", "SlotTemplateId" )"
    R"(FROM "AssignmentSlot" WHERE "ScheduleEventId" = @ScheduleEventId)";

db::Params DutyParam(const Guid& dutyTypeId) { return {{"@DutyTypeId", ToText(dutyTypeId)}}; }

// One run of the move: every step reads the rows under from, rewrites them under to and stamps
// both sides on the connection c. The repository and the connection are held by reference and must
// outlive the struct. The two ids must differ, because the steps that delete would otherwise
// remove the very row they had just written.
struct Mover {
    SqliteRidedorudureRepository& repository;
    db::Connection& c;
    Guid from;
    Guid to;
    std::stop_token stop;

    // The change key and the actor are both taken from the entity, so it must already carry the
    // new duty type and its final position when it gets here; a copy still holding from would be
    // stamped under the old key.
    template <class E>
    void StampSaved(const E& entity) {
        repository.Changes().StampUpsert(c, Reflect<E>::Name, changes::ChangeKeyOf(entity), changes::ActorOf(entity), stop,
                               entity);
    }
    // The caller builds the key from the old values, as by now the row is gone. A default Guid
    // stands where StampSaved passes the entity's actor.
    void StampRemoved(std::string_view entityType, const std::string& key) {
        repository.Changes().StampDelete(c, entityType, key, Guid(), stop);
    }

    // A person linked to both duty types ends with one link: the upsert meets the pair that is
    // already there, and only the old pair is deleted. With links P-A and P-B and a move from A to
    // B, P-B remains and P-A gets a removal stamp.
    void PersonLinks() {
        const auto people = ReadRows(
            c, kLinksOf, DutyParam(from), [](const db::Reader& r) { return ReadGuid(r, 0); }, stop);
        for (const Guid& person : people) {
            PersonDutyTypeAssignment link;
            link.PersonId = person;
            link.DutyTypeId = to;
            UpsertRow(c, "PersonDutyTypeAssignment",
                      {{"@PersonId", ToText(person)}, {"@DutyTypeId", ToText(to)}}, stop);
            StampSaved(link);
            DeleteRows(c, "PersonDutyTypeAssignment",
                       {{"@PersonId", ToText(person)}, {"@DutyTypeId", ToText(from)}}, stop);
            StampRemoved("PersonDutyTypeAssignment", changes::MakeKey(person, from));
        }
    }

    // Where a moved task goes: its own position when that is free under the new duty type, none when the same
    // person already holds it, else the next position above it that is free.
    std::optional<std::int32_t> PlaceFor(const MeetingTaskAssignment& task) {
        struct Held {
            std::int32_t Position;
            Guid PersonId;
        };
        // Read again for every task, because earlier turns of the loop in MeetingTasks may have
        // filled positions under the target. Suppose the target holds position 1 and two other
        // people move from 1 and 2, in that order: the first lands on 2, and the second must see
        // that and go on to 3.
        const auto held = ReadRows(
            c, kTasksOnDate, {{"@Date", ToText(task.Date)}, {"@DutyTypeId", ToText(to)}},
            [](const db::Reader& r) {
                return Held{r.GetInt32(0), ReadGuid(r, 1)};
            },
            stop);
        auto holder = [&](std::int32_t position) {
            return std::find_if(held.begin(), held.end(),
                                [&](const Held& h) { return h.Position == position; });
        };
        auto at = holder(task.Position);
        if (at == held.end()) return task.Position;
        // Same date, position and person under the target means the assignment is already there,
        // so no second row is written.
        if (at->PersonId == task.PersonId) return std::nullopt;
        // The bound is tested before the increment, so p never overflows and the highest position
        // tried is the int32 maximum itself. With positions 1 and 2 held and a task at 1, p
        // becomes 2, which is held, then 3, which is returned.
        for (std::int32_t p = task.Position; p < std::numeric_limits<std::int32_t>::max();)
            if (holder(++p) == held.end()) return p;
        // Reached only when no position above the task's own is free, or when it already sits at
        // the maximum.
        return std::nullopt;
    }

    // The full row is read, with its UpdatedAt and UpdatedBy, so that the moved row keeps the time
    // and the person of the last real edit instead of those of the merge.
    void MeetingTasks() {
        const auto tasks = ReadRows(
            c, kTasksOf, DutyParam(from),
            [](const db::Reader& r) {
                MeetingTaskAssignment t;
                t.Date = ReadDateOnly(r, 0);
                t.DutyTypeId = ReadGuid(r, 1);
                t.Position = r.GetInt32(2);
                t.PersonId = ReadGuid(r, 3);
                t.UpdatedAt = ReadDateTimeOffset(r, 4);
                t.UpdatedBy = ReadGuid(r, 5);
                return t;
            },
            stop);
        for (const MeetingTaskAssignment& task : tasks) {
            if (std::optional<std::int32_t> position = PlaceFor(task)) {
                // Changed on a copy, since the delete below still needs the old position from
                // task; the two can differ after PlaceFor.
                MeetingTaskAssignment moved = task;
                moved.DutyTypeId = to;
                moved.Position = *position;
                UpsertRow(c, "MeetingTaskAssignment",
                          {{"@Date", ToText(moved.Date)},
                           {"@DutyTypeId", ToText(to)},
                           {"@Position", moved.Position},
                           {"@PersonId", ToText(moved.PersonId)},
                           {"@UpdatedAt", ToText(moved.UpdatedAt)},
                           {"@UpdatedBy", ToText(moved.UpdatedBy)}},
                          stop);
                StampSaved(moved);
            }
            // Stands outside the condition: the old row goes even when PlaceFor gave no position,
            // or it would keep pointing at the duplicate duty type.
            DeleteRows(
                c, "MeetingTaskAssignment",
                {{"@Date", ToText(task.Date)}, {"@DutyTypeId", ToText(from)}, {"@Position", task.Position}},
                stop);
            StampRemoved("MeetingTaskAssignment", changes::MakeKey(task.Date, from, task.Position));
        }
    }

    // Week, duty type and service group together identify a row, so nothing has to be placed as in
    // MeetingTasks. If the target already has the same week and group, the upsert lands on that
    // row and the two become one.
    void Cleaning() {
        const auto rows = ReadRows(
            c, kCleaningOf, DutyParam(from),
            [](const db::Reader& r) {
                CleaningAssignment a;
                a.WeekStart = ReadDateOnly(r, 0);
                a.DutyTypeId = ReadGuid(r, 1);
                a.ServiceGroupId = ReadGuid(r, 2);
                a.UpdatedAt = ReadDateTimeOffset(r, 3);
                a.UpdatedBy = ReadGuid(r, 4);
                return a;
            },
            stop);
        for (const CleaningAssignment& row : rows) {
            CleaningAssignment moved = row;
            moved.DutyTypeId = to;
            UpsertRow(c, "CleaningAssignment",
                      {{"@WeekStart", ToText(moved.WeekStart)},
                       {"@DutyTypeId", ToText(to)},
                       {"@ServiceGroupId", ToText(moved.ServiceGroupId)},
                       {"@UpdatedAt", ToText(moved.UpdatedAt)},
                       {"@UpdatedBy", ToText(moved.UpdatedBy)}},
                      stop);
            StampSaved(moved);
            DeleteRows(c, "CleaningAssignment",
                       {{"@WeekStart", ToText(row.WeekStart)},
                        {"@DutyTypeId", ToText(from)},
                        {"@ServiceGroupId", ToText(row.ServiceGroupId)}},
                       stop);
            StampRemoved("CleaningAssignment", changes::MakeKey(row.WeekStart, from, row.ServiceGroupId));
        }
    }

    // A template is identified by its own Id, which does not change, so the row is altered in
    // place and there is neither a delete nor a removal stamp. All columns are read nevertheless,
    // because the stamp takes the whole entity.
    void SlotTemplates() {
        const auto templates = ReadRows(
            c, kTemplatesOf, DutyParam(from),
            [](const db::Reader& r) {
                SlotTemplate t;
                t.Id = ReadGuid(r, 0);
                t.EventType = static_cast<entities::EventType>(r.GetInt32(1));
                t.DutyTypeId = ReadGuid(r, 2);
                t.OrderIndex = r.GetInt32(3);
                entities::Cadence cadence;
                cadence.Kind = static_cast<entities::CadenceKind>(r.GetInt32(4));
                cadence.WeekOfMonth = ReadNullableInt(r, 5);
                t.Cadence = cadence;
                t.IsActive = ReadFlag(r, 6);
                t.UpdatedAt = ReadDateTimeOffset(r, 7);
                t.UpdatedBy = ReadGuid(r, 8);
                return t;
            },
            stop);
        // Taken by value, as the list is const and the duty type is changed on the copy that is
        // then stamped.
        for (SlotTemplate t : templates) {
            t.DutyTypeId = to;
            // Only the duty type changes; every other column stays as stored.
            UpsertRow(c, "SlotTemplate", {{"@Id", ToText(t.Id)}, {"@DutyTypeId", ToText(to)}}, stop);
            StampSaved(t);
        }
    }

    // A slot travels inside its event's document, so the event is stamped again with all its slots.
    void RestampEvent(const Guid& eventId) {
        auto event = ReadFirst(
            c, kEvent, {{"@Id", ToText(eventId)}},
            [](const db::Reader& r) {
                ScheduleEvent e;
                e.Id = ReadGuid(r, 0);
                e.Date = ReadDateOnly(r, 1);
                e.EventType = static_cast<entities::EventType>(r.GetInt32(2));
                e.UpdatedAt = ReadDateTimeOffset(r, 3);
                e.UpdatedBy = ReadGuid(r, 4);
                return e;
            },
            stop);
        // A slot whose event row does not exist keeps its new duty type, but there is no document
        // to stamp.
        if (!event) return;
        // Read after DutySlots has updated the slot, so the stamped event carries the new duty
        // type. Slots of other duty types are included too, as the stamp covers the event as a
        // whole.
        event->Slots = ReadRows(
            c, kSlotsOfEvent, {{"@ScheduleEventId", ToText(eventId)}},
            [](const db::Reader& r) {
                AssignmentSlot s;
                s.Id = ReadGuid(r, 0);
                s.ScheduleEventId = ReadGuid(r, 1);
                s.DutyTypeId = ReadGuid(r, 2);
                s.AssignedPersonId = ReadNullableGuid(r, 3);
                s.Status = static_cast<entities::AssignmentSlotStatus>(r.GetInt32(4));
                s.Notes = ReadNullableString(r, 5);
                s.SlotTemplateId = ReadNullableGuid(r, 6);
                return s;
            },
            stop);
        StampSaved(*event);
    }

    // Slots keep their Id, so they are updated in place like templates, but the stamp goes to the
    // event and not to the slot.
    void DutySlots() {
        struct SlotRef {
            Guid Id;
            Guid EventId;
        };
        const auto slots = ReadRows(
            c, kSlotsOf, DutyParam(from),
            [](const db::Reader& r) {
                return SlotRef{ReadGuid(r, 0), ReadGuid(r, 1)};
            },
            stop);
        for (const SlotRef& slot : slots) {
            UpsertRow(c, kAssignmentSlotTable, {{"@Id", ToText(slot.Id)}, {"@DutyTypeId", ToText(to)}}, stop);
            // Runs once for each slot, not once for each event. An event with two slots to move is
            // stamped twice: first with one slot moved and the other still on the old duty type,
            // then with both moved, and the later stamp is the complete one.
            RestampEvent(slot.EventId);
        }
    }
};

}  // namespace

// Moves the references only; the row of the old duty type itself is not touched here. Each step
// selects by the old id, so rows that were already moved no longer match when the call is
// repeated.
void StandardDutyTypeSeeder::RepointReferences(SqliteRidedorudureRepository& repository, const Guid& from,
                                               const Guid& to, std::stop_token stop) {
    auto c = repository.Open(stop);
    // The values are matched to the fields by position. from and to have the same type, so
    // swapping them would still compile and would move everything the wrong way.
    Mover mover{repository, *c, from, to, stop};
    mover.PersonLinks();
    mover.MeetingTasks();
    mover.Cleaning();
    mover.SlotTemplates();
    mover.DutySlots();
}

}  // namespace tavrel::core::storage

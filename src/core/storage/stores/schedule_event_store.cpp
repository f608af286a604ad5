#include "core/storage/stores/schedule_event_store.h"

#include <string>
#include <unordered_set>

#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

using entities::AssignmentSlot;
using entities::ScheduleEvent;

constexpr std::string_view kEventType = Reflect<ScheduleEvent>::Name;  // also the event table's name
constexpr std::string_view kEventIdParam = "@ScheduleEventId";

const ColumnTable<ScheduleEvent>& EventColumns() {
    static const ColumnTable<ScheduleEvent> table(
        kEventType, {Col<&ScheduleEvent::Id>("Id"), Col<&ScheduleEvent::Date>("Date"),
                     Col<&ScheduleEvent::EventType>("EventType"), Col<&ScheduleEvent::UpdatedAt>("UpdatedAt"),
                     Col<&ScheduleEvent::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<AssignmentSlot>& SlotColumns() {
    static const ColumnTable<AssignmentSlot> table(
        kAssignmentSlotTable,
        {Col<&AssignmentSlot::Id>("Id"), Col<&AssignmentSlot::ScheduleEventId>("ScheduleEventId"),
         Col<&AssignmentSlot::DutyTypeId>("DutyTypeId"),
         Col<&AssignmentSlot::AssignedPersonId>("AssignedPersonId"), Col<&AssignmentSlot::Status>("Status"),
         Col<&AssignmentSlot::Notes>("Notes"), Col<&AssignmentSlot::SlotTemplateId>("SlotTemplateId")});
    return table;
}

const std::string& EventById() {
    static const std::string sql = EventColumns().Select() + R"( WHERE "Id" = @Id)";
    return sql;
}
const std::string& EventsInRange() {
    static const std::string sql =
        EventColumns().Select() +
        R"( WHERE "Date" >= @From AND "Date" <= @To ORDER BY "Date", "EventType", rowid)";
    return sql;
}
const std::string& SlotsOfEvent() {
    static const std::string sql =
        SlotColumns().Select() + R"( WHERE "ScheduleEventId" = @ScheduleEventId ORDER BY rowid)";
    return sql;
}
// Every slot of one event: the prune of an empty list and the event delete run this one text.
constexpr std::string_view kDeleteSlotsOfEvent =
    R"(DELETE FROM "AssignmentSlot" WHERE "ScheduleEventId" = @ScheduleEventId)";
constexpr std::string_view kSlotIdsOfEvent =
    R"(SELECT "Id" FROM "AssignmentSlot" WHERE "ScheduleEventId" = @ScheduleEventId)";
constexpr std::string_view kParentOfSlot =
    R"(SELECT "ScheduleEventId" FROM "AssignmentSlot" WHERE "Id" = @Id)";
constexpr std::string_view kDeleteSlot = R"(DELETE FROM "AssignmentSlot" WHERE "Id" = @Id)";

// Kept ids bound as parameters of one statement, beside the event id, within the engine's 999.
constexpr std::size_t kMaxKeptInOneStatement = 998;

}  // namespace

ScheduleEvent ScheduleEventStore::MapScheduleEvent(const db::Reader& row) { return EventColumns().Read(row); }
AssignmentSlot ScheduleEventStore::MapAssignmentSlot(const db::Reader& row) {
    return SlotColumns().Read(row);
}

std::vector<AssignmentSlot> ScheduleEventStore::LoadSlotsForEvent(db::Connection& c, const Guid& eventId,
                                                                  std::stop_token stop) {
    return ReadRows(c, SlotsOfEvent(), {{std::string(kEventIdParam), ToText(eventId)}}, &MapAssignmentSlot,
                    stop);
}

std::optional<ScheduleEvent> ScheduleEventStore::FindOn(db::Connection& c, const Guid& id,
                                                        std::stop_token stop) {
    auto event = ReadFirst(c, EventById(), {{"@Id", ToText(id)}}, &MapScheduleEvent, stop);
    if (event) event->Slots = LoadSlotsForEvent(c, id, stop);
    return event;
}

void ScheduleEventStore::UpsertSlot(db::Connection& c, const AssignmentSlot& slot, std::stop_token stop) {
    SlotColumns().Upsert(c, slot, stop);
}

void ScheduleEventStore::PruneSlots(db::Connection& c, const Guid& eventId,
                                    const std::vector<AssignmentSlot>& keep, std::stop_token stop) {
    db::Params params{{std::string(kEventIdParam), ToText(eventId)}};
    if (keep.empty()) {
        c.Execute(kDeleteSlotsOfEvent, params, stop);
        return;
    }
    if (keep.size() <= kMaxKeptInOneStatement) {
        // Only generated names reach the text; the ids are bound.
        std::string sql(kDeleteSlotsOfEvent);
        sql += R"( AND "Id" NOT IN ()";
        for (std::size_t i = 0; i < keep.size(); ++i) {
            std::string name = "@k" + std::to_string(i);
            sql += (i ? ", " : "") + name;
            params.emplace_back(std::move(name), ToText(keep[i].Id));
        }
        sql += ")";
        c.Execute(sql, params, stop);
        return;
    }
    // More kept slots than one statement can bind: delete the stored ones that are not kept, one by one.
    std::unordered_set<std::string> kept;
    for (const AssignmentSlot& s : keep) kept.insert(ToText(s.Id));
    const auto stored = ReadRows(
        c, kSlotIdsOfEvent, params, [](const db::Reader& r) { return r.GetString(0); }, stop);
    db::Statement del = c.Prepare(kDeleteSlot);
    for (const std::string& id : stored) {
        if (kept.contains(id)) continue;
        del.Reset();
        del.Bind("@Id", id);
        del.Execute(stop);
    }
}

void ScheduleEventStore::RestampParentEvent(db::Connection& c, const Guid& eventId, std::stop_token stop) {
    // The event row is not written: the stamp carries its stored UpdatedAt, and its stored UpdatedBy as
    // actor.
    if (auto event = FindOn(c, eventId, stop)) StampSaved(c, *event, stop);
}

std::optional<ScheduleEvent> ScheduleEventStore::FindScheduleEvent(const Guid& id, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) { return FindOn(c, id, stop); });
}

std::vector<ScheduleEvent> ScheduleEventStore::GetScheduleEventsInRange(Date from, Date to,
                                                                        std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        auto events = ReadRows(c, EventsInRange(), {{"@From", ToText(from)}, {"@To", ToText(to)}},
                               &MapScheduleEvent, stop);
        for (ScheduleEvent& e : events) e.Slots = LoadSlotsForEvent(c, e.Id, stop);
        return events;
    });
}

void ScheduleEventStore::SaveScheduleEvent(const ScheduleEvent& event, std::stop_token stop) {
    Write(stop, [&](db::Connection& c) {
        EventColumns().Upsert(c, event, stop);
        for (const AssignmentSlot& slot : event.Slots) UpsertSlot(c, slot, stop);
        PruneSlots(c, event.Id, event.Slots, stop);
        StampSaved(c, event, stop);
    });
}

void ScheduleEventStore::DeleteScheduleEvent(const Guid& id, std::stop_token stop) {
    Write(stop, [&](db::Connection& c) {
        c.Execute(kDeleteSlotsOfEvent, {{std::string(kEventIdParam), ToText(id)}}, stop);
        DeleteRows(c, kEventType, {{"@Id", ToText(id)}}, stop);
        StampDelete(c, kEventType, ToText(id), Guid(), stop);
    });
}

void ScheduleEventStore::SaveAssignmentSlot(const AssignmentSlot& slot, std::stop_token stop) {
    Write(stop, [&](db::Connection& c) {
        UpsertSlot(c, slot, stop);
        RestampParentEvent(c, slot.ScheduleEventId, stop);
    });
}

void ScheduleEventStore::DeleteAssignmentSlot(const Guid& id, std::stop_token stop) {
    Write(stop, [&](db::Connection& c) {
        // A stored parent id that is no Guid text fails here, before anything is deleted.
        const db::Value parent = c.Scalar(kParentOfSlot, {{"@Id", ToText(id)}}, stop);
        std::optional<Guid> parentId;
        if (parent.Kind() == db::ValueKind::Text) parentId = Guid::Parse(parent.AsText());
        c.Execute(kDeleteSlot, {{"@Id", ToText(id)}}, stop);
        if (parentId) RestampParentEvent(c, *parentId, stop);
    });
}

}  // namespace tavrel::core::storage

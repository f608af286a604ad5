#include "core/storage/stores/slot_template_store.h"

#include <string>

#include "core/common/errors.h"

namespace tavrel::core::storage {
namespace {

using entities::Cadence;
using entities::SlotTemplate;

constexpr std::string_view kTable = Reflect<SlotTemplate>::Name;

// The cadence lives in two columns of its template's row; a template without one cannot be written.
const Cadence& CadenceOf(const SlotTemplate& t) {
    if (!t.Cadence) throw ArgumentError("A slot template without a cadence cannot be saved.");
    return *t.Cadence;
}
Cadence& CadenceFor(SlotTemplate& t) {
    if (!t.Cadence) t.Cadence = Cadence{};
    return *t.Cadence;
}

const ColumnTable<SlotTemplate>& TemplateColumns() {
    static const ColumnTable<SlotTemplate> table(
        kTable,
        {Col<&SlotTemplate::Id>("Id"), Col<&SlotTemplate::EventType>("EventType"),
         Col<&SlotTemplate::DutyTypeId>("DutyTypeId"), Col<&SlotTemplate::OrderIndex>("OrderIndex"),
         Column<SlotTemplate>{"CadenceKind",
                              [](const SlotTemplate& t) { return db::Value(CadenceOf(t).Kind); },
                              [](SlotTemplate& t, const db::Reader& r, int i) {
                                  CadenceFor(t).Kind = ReadCode<entities::CadenceKind>(r, i);
                              }},
         Column<SlotTemplate>{"CadenceWeekOfMonth",
                              [](const SlotTemplate& t) { return ToDbValue(CadenceOf(t).WeekOfMonth); },
                              [](SlotTemplate& t, const db::Reader& r, int i) {
                                  CadenceFor(t).WeekOfMonth = ReadNullableInt(r, i);
                              }},
         Col<&SlotTemplate::IsActive>("IsActive"), Col<&SlotTemplate::UpdatedAt>("UpdatedAt"),
         Col<&SlotTemplate::UpdatedBy>("UpdatedBy")});
    return table;
}

}  // namespace

SlotTemplate SlotTemplateStore::MapSlotTemplate(const db::Reader& row) {
    SlotTemplate t = TemplateColumns().Read(row);
    CadenceFor(t);
    return t;
}

std::optional<SlotTemplate> SlotTemplateStore::FindSlotTemplate(const Guid& id, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadFirst(c, TemplateColumns().Select() + R"( WHERE "Id" = @Id)", {{"@Id", ToText(id)}},
                         &MapSlotTemplate, stop);
    });
}

std::vector<SlotTemplate> SlotTemplateStore::GetSlotTemplatesForEventType(entities::EventType eventType,
                                                                          std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, TemplateColumns().Select() + R"( WHERE "EventType" = @EventType ORDER BY rowid)",
                        {{"@EventType", eventType}}, &MapSlotTemplate, stop);
    });
}

void SlotTemplateStore::SaveSlotTemplate(const SlotTemplate& slotTemplate, std::stop_token stop) {
    SaveStamped(TemplateColumns(), slotTemplate, stop);
}

void SlotTemplateStore::DeleteSlotTemplate(const Guid& id, std::stop_token stop) {
    DeleteStamped(kTable, {{"@Id", ToText(id)}}, ToText(id), stop);
}

}  // namespace tavrel::core::storage

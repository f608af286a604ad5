// Ridedorudure events. The table's column order is not the entity's: the spouse name and the two meetings
// came later. The visit plans are stored in their own text forms (visit_plan_text.h).
#include "core/storage/stores/events_store.h"

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"
#include "core/storage/text/visit_plan_text.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureEvent;

// A plan column: the member in its stored text form, written and read by the plan's own pair of functions.
template <auto Member, auto Encode, auto Decode>
Column<RidedorudureEvent> PlanColumn(std::string_view name) {
    // Member, Encode and Decode are template arguments, so neither lambda captures anything. The
    // writer encodes the member first and then turns the text into a database value.
    return {name, [](const RidedorudureEvent& e) { return ToDbValue(Encode(e.*Member)); },
            [](RidedorudureEvent& e, const db::Reader& r, int i) {
                // A NULL column is handed to the decoder as an absent string, so the plan's own
                // decoder decides what a missing plan becomes.
                e.*Member = Decode(ReadNullableString(r, i));
            }};
}

// Pairs each column name with its event member, for the read, the save and the delete alike. A new
// stored member needs an entry here, or none of them will carry it.
const ColumnTable<RidedorudureEvent>& EventColumns() {
    using E = RidedorudureEvent;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no rebuild. C++ makes this first initialisation happen once even
    // when threads race for it.
    static const ColumnTable<E> table(
        "RidedorudureEvent",
        {Col<&E::Id>("Id"),
         Col<&E::Type>("Type"),
         Col<&E::Name>("Name"),
         Col<&E::Description>("Description"),
         Col<&E::Link>("Link"),
         Col<&E::StartDate>("StartDate"),
         Col<&E::SingleDay>("SingleDay"),
         Col<&E::StartTime>("StartTime"),
         Col<&E::EndDate>("EndDate"),
         Col<&E::EndTime>("EndTime"),
         Col<&E::ServiceGroupId>("ServiceGroupId"),
         Col<&E::CircuitOverseerName>("CircuitOverseerName"),
         Col<&E::ServiceTalkTitle>("ServiceTalkTitle"),
         Col<&E::PublicTalkTitle>("PublicTalkTitle"),
         Col<&E::ConcludingTalkTitle>("ConcludingTalkTitle"),
         PlanColumn<&E::FieldServicePlan, &EncodeFieldServicePlan, &DecodeFieldServicePlan>(
             "FieldServicePlan"),
         PlanColumn<&E::LunchPlan, &EncodeLunchPlan, &DecodeLunchPlan>("LunchPlan"),
         PlanColumn<&E::OutreachPlan, &EncodeOutreachPlan, &DecodeOutreachPlan>("OutreachPlan"),
         Col<&E::UpdatedAt>("UpdatedAt"),
         Col<&E::UpdatedBy>("UpdatedBy"),
         Col<&E::CircuitOverseerSpouseName>("CircuitOverseerSpouseName"),
         PlanColumn<&E::PioneerMeeting, &EncodePioneerMeeting, &DecodePioneerMeeting>("PioneerMeeting"),
         PlanColumn<&E::EldersMeeting, &EncodeEldersMeeting, &DecodeEldersMeeting>("EldersMeeting")});
    return table;
}

const std::string& EventsSql() {
    // StartDate is the only sort key, so events that start on the same date come in no set order.
    static const std::string sql = EventColumns().Select() + R"( ORDER BY "StartDate")";
    return sql;
}

}  // namespace

std::vector<RidedorudureEvent> EventsStore::GetAllRidedorudureEvents(std::stop_token st) {
    // The stop token goes both to the outer read and to the row loop, so a cancel request can be
    // noticed in either.
    return Read(st,
                [&](db::Connection& c) { return ReadRows(c, EventsSql(), {}, EventColumns().Reader(), st); });
}

void EventsStore::SaveRidedorudureEvent(const RidedorudureEvent& event, std::stop_token st) {
    // Checked ahead of SaveStamped, so a refused event never reaches the database or the change
    // log.
    if (!event.Name) throw InvalidOperationError("An event cannot be saved without a name.");
    SaveStamped(EventColumns(), event, st);
}

void EventsStore::DeleteRidedorudureEvent(const Guid& id, std::stop_token st) {
    const std::string key = ToText(id);
    // The same id text finds the row and forms the change key, so the tombstone names exactly the
    // row that was asked for.
    DeleteStamped(EventColumns().Table(), {{"@Id", key}}, key, st);
}

}  // namespace tavrel::core::storage

/*
 * Turns the field-service assignments into history entries grouped by person, with one AddEntry
 * call each for conductor, host and technician. Callers can replace the duty names of conductor
 * and technician, while the label beside them stays fixed.
 */
#include "core/field_service/field_service_history.h"

#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::field_service {

FieldServiceHistory FieldServiceHistory::Build(std::span<const entities::FieldServiceAssignment> assignments,
                                               const Text& conductorDutyName, const Text& technicianDutyName) {
    const std::string conductorLabel(kConductorLabel), hostLabel(kHostLabel);
    // Tied to the catalogue's order: position 24 must remain the technician duty.
    const std::string& technicianLabel = entities::StandardDutyCatalog::Items()[24].Name;
    const std::string conductor = conductorDutyName.value_or(conductorLabel);
    const std::string technician = technicianDutyName.value_or(technicianLabel);

    life_and_ministry::PersonAssignments byPerson;
    for (const auto& a : assignments) {
        life_and_ministry::AddEntry(byPerson, a.ConductorId, {a.Date, conductor, conductorLabel});
        // The host has no replaceable duty name, so the label fills both places.
        life_and_ministry::AddEntry(byPerson, a.HostId, {a.Date, hostLabel, hostLabel});
        life_and_ministry::AddEntry(byPerson, a.TechnicianId, {a.Date, technician, technicianLabel});
    }
    return FieldServiceHistory(std::move(byPerson));
}

}  // namespace tavrel::core::field_service

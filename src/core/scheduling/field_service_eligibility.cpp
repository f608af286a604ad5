/*
 * Answers who holds three field-service duties from sets of person ids, and writes changes to
 * those duties through to the store. Load sorts the stored links into the sets by duty id; the
 * three setters go through Set, which calls the store before it touches the set. The sets are a
 * copy taken at load time, so links changed elsewhere show up only after another Load.
 */
#include "core/scheduling/field_service_eligibility.h"

#include <string>

#include "core/common/text_forms.h"
#include "core/common/types.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/storage/standard_duty_type_seeder.h"

namespace tavrel::core::scheduling {
namespace {

using core::entities::DutySection;
namespace names = core::entities::standard_duty_names;

// The ids under which the duty-type seeder stores the three standard duties.
Guid StandardDutyId(DutySection section, std::string_view name) {
    // Asking the seeder for the id keeps the links compared here in step with the duty types it
    // stores.
    return core::storage::StandardDutyTypeSeeder::DeterministicId(section, name);
}

struct DutyIds {
    // Computed in this order on first use.
    Guid conductor = StandardDutyId(DutySection::FieldService, names::kFieldServiceConductor);
    Guid technician = StandardDutyId(DutySection::FieldService, names::kTechnician);
    Guid publicWitnessing = StandardDutyId(DutySection::FieldService, names::kPublicWitnessing);
};

const DutyIds& Ids() {
    // Built on the first call, once even with several threads, and kept until the program ends, so
    // the references handed out stay valid.
    static const DutyIds ids;
    return ids;
}

}  // namespace

const Guid& FieldServiceEligibility::ConductorDutyId() { return Ids().conductor; }
const Guid& FieldServiceEligibility::TechnicianDutyId() { return Ids().technician; }
const Guid& FieldServiceEligibility::PublicWitnessingDutyId() { return Ids().publicWitnessing; }

FieldServiceEligibility FieldServiceEligibility::Load(Store& store, std::stop_token stop) {
    FieldServiceEligibility result;
    for (const auto& link : store.GetAllPersonDutyTypeAssignments(stop)) {
        // A link names one duty, so a person with two duties comes by twice and lands in two sets;
        // a repeated link changes nothing.
        if (link.DutyTypeId == ConductorDutyId())
            result.conductors_.insert(link.PersonId);
        else if (link.DutyTypeId == TechnicianDutyId())
            result.technicians_.insert(link.PersonId);
        else if (link.DutyTypeId == PublicWitnessingDutyId())
            result.publicWitnessing_.insert(link.PersonId);
    }
    return result;
}

void FieldServiceEligibility::SetConductor(Store& store, const Guid& personId, bool value, std::stop_token stop) {
    Set(store, conductors_, ConductorDutyId(), personId, value, stop);
}

void FieldServiceEligibility::SetTechnician(Store& store, const Guid& personId, bool value, std::stop_token stop) {
    Set(store, technicians_, TechnicianDutyId(), personId, value, stop);
}

void FieldServiceEligibility::SetPublicWitnessing(Store& store, const Guid& personId, bool value,
                                                  std::stop_token stop) {
    Set(store, publicWitnessing_, PublicWitnessingDutyId(), personId, value, stop);
}

// The set and the duty id must belong together: a mismatched pair would store one duty and change
// the answer for another.
void FieldServiceEligibility::Set(Store& store, std::unordered_set<Guid>& set, const Guid& dutyTypeId,
                                  const Guid& personId, bool value, std::stop_token stop) {
    if (value) {
        core::entities::PersonDutyTypeAssignment link;
        link.PersonId = personId;
        link.DutyTypeId = dutyTypeId;
        // The store comes first, so an exception from it skips the insert and the set doesn't
        // claim a link that was not saved.
        store.SavePersonDutyTypeAssignment(link, stop);
        set.insert(personId);
    } else {
        store.DeletePersonDutyTypeAssignment(personId, dutyTypeId, stop);
        // Erasing a person who is not in the set does nothing, so clearing a duty twice is
        // harmless here.
        set.erase(personId);
    }
}

}  // namespace tavrel::core::scheduling

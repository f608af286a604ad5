#pragma once
// Who may conduct a meeting for field service, serve as its technician, or take part in public witnessing:
// each is a person's link to one fixed standard duty type, read once and changed one link at a time.
#include <stop_token>
#include <unordered_set>

#include "core/common/guid.h"
#include "core/storage/field_service_schedule_store.h"

namespace tavrel::core::scheduling {

class FieldServiceEligibility {
public:
    using Store = core::storage::IFieldServiceScheduleStore;

    // The standard field-service duties' ids, the same on every installation.
    static const Guid& ConductorDutyId();
    static const Guid& TechnicianDutyId();
    static const Guid& PublicWitnessingDutyId();

    FieldServiceEligibility() = default;

    // Reads every person-duty link; links of other duty types are passed over.
    static FieldServiceEligibility Load(Store& store, std::stop_token stop = {});

    bool IsConductor(const Guid& personId) const { return conductors_.contains(personId); }
    bool IsTechnician(const Guid& personId) const { return technicians_.contains(personId); }
    bool IsPublicWitnessingApproved(const Guid& personId) const { return publicWitnessing_.contains(personId); }

    // Saves (true) or deletes (false) the link whatever it holds now, then updates the answer; a failed store
    // call leaves the answer as it was.
    void SetConductor(Store& store, const Guid& personId, bool value, std::stop_token stop = {});
    void SetTechnician(Store& store, const Guid& personId, bool value, std::stop_token stop = {});
    void SetPublicWitnessing(Store& store, const Guid& personId, bool value, std::stop_token stop = {});

private:
    static void Set(Store& store, std::unordered_set<Guid>& set, const Guid& dutyTypeId, const Guid& personId,
                    bool value, std::stop_token stop);

    std::unordered_set<Guid> conductors_;
    std::unordered_set<Guid> technicians_;
    std::unordered_set<Guid> publicWitnessing_;
};

}  // namespace tavrel::core::scheduling

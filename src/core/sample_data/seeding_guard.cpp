/*
 * Checks the stored profile and people for sample marks, from two sides: one function throws at
 * the first sign of other data or of sharing, the other returns true at the first sample mark.
 */
#include "core/sample_data/seeding_guard.h"

#include <string>

#include "core/common/errors.h"
#include "core/sample_data/sample_ids.h"

namespace tavrel::core::sample_data {

void EnsureSafeToSeed(storage::IRidedorudureRepository& repository) {
    const auto sharing = repository.SharingConfig().GetSharingConfig();
    if (sharing && sharing->SharingEnabled) throw InvalidOperationError(std::string(kSharingEnabledMessage));

    const auto profile = repository.Profile().GetRidedorudureProfile();
    // A missing, null or empty name passes here, leaving the decision to the people check below.
    if (profile && profile->Name && !profile->Name->empty() && *profile->Name != kSampleRidedorudureName)
        throw InvalidOperationError(std::string(kRealProfileMessageStart) + *profile->Name +
                                    std::string(kRealProfileMessageEnd));

    for (const auto& person : repository.People().GetAllPeople())
        if (!IsSampleRowId(person.Id)) throw InvalidOperationError(std::string(kRealPeopleMessage));
}

bool IsSampleDataPresent(storage::IRidedorudureRepository& repository, std::stop_token stop) {
    const auto profile = repository.Profile().GetRidedorudureProfile(stop);
    // The id still identifies a sample profile after it has been renamed; the name identifies one
    // stored under another id.
    if (profile && (profile->Id == ProfileId() || profile->Name == kSampleRidedorudureName)) return true;
    for (const auto& person : repository.People().GetAllPeople(stop))
        if (IsSampleRowId(person.Id)) return true;
    return false;
}

}  // namespace tavrel::core::sample_data

#pragma once
// Each person's public-witnessing history, from shifts and sign-ups.
#include <span>

#include "core/entities/public_witnessing.h"
#include "core/life_and_ministry/assignment_history.h"

namespace tavrel::core::public_witnessing {

class PublicWitnessingHistory : public life_and_ministry::AssignmentHistory {
public:
    using AssignmentHistory::AssignmentHistory;

    // Every sign-up whose shift is given becomes an entry on the shift's date under the standard
    // public-witnessing duty. Throws ArgumentError when two shifts share an Id.
    static PublicWitnessingHistory Build(std::span<const entities::PublicWitnessingShift> shifts,
                                         std::span<const entities::PublicWitnessingSignup> signups);
};

}  // namespace tavrel::core::public_witnessing

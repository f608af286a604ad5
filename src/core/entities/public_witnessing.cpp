/*
 * Builds a sign-up's key text from both ids, since neither shift nor person alone identifies it.
 */
#include "core/entities/public_witnessing.h"

#include "core/common/text_forms.h"

namespace tavrel::core::entities {

std::string KeyText(const PublicWitnessingSignup& signup) {
    std::string key = signup.ShiftId.ToString();
    key += kKeySeparator;
    key += signup.PersonId.ToString();
    return key;
}

}  // namespace tavrel::core::entities

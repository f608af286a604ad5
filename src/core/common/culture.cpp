#include "core/common/culture.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <cstring>
#include <memory>
#include <string>

namespace tavrel {
namespace {

// One collator per thread, rebuilt when the default locale changes; collators are not shared
// across threads.
icu::Collator* SecondaryCollator() {
    thread_local std::unique_ptr<icu::Collator> collator;
    thread_local std::string localeName;
    const icu::Locale& locale = icu::Locale::getDefault();
    if (!collator || localeName != locale.getName()) {
        // The C/POSIX locale (en_US_POSIX) collates case as a primary difference; like the invariant
        // culture it should only ignore case, so it takes the root collation.
        bool posix = std::strcmp(locale.getVariant(), "POSIX") == 0;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> created(
            icu::Collator::createInstance(posix ? icu::Locale::getRoot() : locale, status));
        if (U_FAILURE(status) || !created) return nullptr;
        created->setStrength(icu::Collator::SECONDARY);
        collator = std::move(created);
        localeName = locale.getName();
    }
    return collator.get();
}

}  // namespace

bool CultureEqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    icu::Collator* collator = SecondaryCollator();
    if (!collator) return false;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    return U_SUCCESS(status) && r == UCOL_EQUAL;
}

}  // namespace tavrel

/*
 * Builds an ICU collator for a locale and uses it to compare UTF-8 names directly or turn them
 * into sort keys. Every constructor that takes a locale goes through one factory, so direct
 * comparison and keys share the same strength. Keys suit maps and indexes, but compare only with
 * keys made under the same locale.
 */
#include "core/interchange/name_matcher.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstring>

#include "core/common/errors.h"

namespace tavrel::core::interchange {

struct NameMatcher::Impl {
    std::unique_ptr<icu::Collator> collator;
};

namespace {

std::unique_ptr<icu::Collator> Create(icu::Locale locale) {
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) throw InvalidOperationError("No collation is available for the locale.");
    // Accents still count: "ann" equals "ANN" but not "änn".
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

}  // namespace

NameMatcher::NameMatcher() : impl_(new Impl{Create(icu::Locale::getDefault())}) {}
NameMatcher::NameMatcher(const std::string& localeName)
    : impl_(new Impl{Create(icu::Locale::createCanonical(localeName.c_str()))}) {}
// Defaulted here because unique_ptr's deleter needs Impl complete. A moved-from matcher holds null
// and must be assigned again before use.
NameMatcher::~NameMatcher() = default;
NameMatcher::NameMatcher(NameMatcher&&) noexcept = default;
NameMatcher& NameMatcher::operator=(NameMatcher&&) noexcept = default;

bool NameMatcher::Equal(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    auto order = impl_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
                                              icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    // If the comparison fails, only byte-identical names are equal, so case then counts.
    return U_SUCCESS(status) ? order == UCOL_EQUAL : a == b;
}

std::string NameMatcher::Key(std::string_view name) const {
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
    // With no buffer this call only measures; the length includes the terminating zero byte,
    // dropped below.
    std::int32_t length = impl_->collator->getSortKey(text, nullptr, 0);
    std::string key(static_cast<std::size_t>(length), '\0');
    impl_->collator->getSortKey(text, reinterpret_cast<std::uint8_t*>(key.data()), length);
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

}  // namespace tavrel::core::interchange

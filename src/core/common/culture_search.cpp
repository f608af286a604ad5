#include "core/common/culture_search.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/common/culture.h"

namespace tavrel {
namespace {

// The searching collator of the default locale; the C/POSIX locale takes the root order, as CultureCollator
// does. None when the locale has no collation.
std::unique_ptr<icu::Collator> Create(CultureCollator::Strength strength) {
    icu::Locale locale = icu::Locale::getDefault();
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    collator->setStrength(strength == CultureCollator::Strength::IgnoreCase ? icu::Collator::SECONDARY
                                                                           : icu::Collator::TERTIARY);
    return collator;
}

// Per thread: one searching collator per strength and the searches made with them, all rebuilt when the
// default locale changes. A search keeps its pattern's collation elements, so reusing it for the next text
// is much cheaper than building a new one.
struct SearchCache {
    struct Entry {
        icu::UnicodeString pattern;
        CultureCollator::Strength strength;
        std::unique_ptr<icu::StringSearch> search;
    };
    std::string localeName;
    std::unique_ptr<icu::Collator> collators[2];
    std::vector<Entry> entries;  // newest last
};

constexpr std::size_t kMaxCachedSearches = 16;

// A plain search when the culture gives no searching collator: case folded when case is ignored.
std::int32_t PlainFind(const icu::UnicodeString& text, const icu::UnicodeString& part,
                       CultureCollator::Strength strength) {
    if (strength == CultureCollator::Strength::Full) return text.indexOf(part);
    icu::UnicodeString t(text), p(part);
    return t.foldCase().indexOf(p.foldCase());
}

// The index of the first match of the part in the text, -1 when there is none.
std::int32_t CultureFind(const icu::UnicodeString& text, const icu::UnicodeString& part,
                         CultureCollator::Strength strength) {
    if (part.isEmpty()) return 0;
    if (text.isEmpty()) return -1;
    thread_local SearchCache cache;
    const char* current = icu::Locale::getDefault().getName();
    if (cache.localeName != current) {
        cache.entries.clear();  // before the collators they point to
        cache.collators[0].reset();
        cache.collators[1].reset();
        cache.localeName = current;
    }
    std::unique_ptr<icu::Collator>& collator = cache.collators[strength == CultureCollator::Strength::IgnoreCase];
    if (!collator) collator = Create(strength);
    auto* ruleBased = collator ? dynamic_cast<icu::RuleBasedCollator*>(collator.get()) : nullptr;
    if (!ruleBased) return PlainFind(text, part, strength);

    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch* search = nullptr;
    for (auto& entry : cache.entries)
        if (entry.strength == strength && entry.pattern == part) search = entry.search.get();
    if (search) {
        search->setText(text, status);
        search->reset();
    } else {
        auto made = std::make_unique<icu::StringSearch>(part, text, ruleBased, nullptr, status);
        if (U_FAILURE(status)) return PlainFind(text, part, strength);
        if (cache.entries.size() >= kMaxCachedSearches) cache.entries.erase(cache.entries.begin());
        search = made.get();
        cache.entries.push_back({part, strength, std::move(made)});
    }
    std::int32_t at = search->first(status);
    if (U_FAILURE(status)) return PlainFind(text, part, strength);
    return at == USEARCH_DONE ? -1 : at;
}

icu::UnicodeString FromUtf16(std::u16string_view s) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.data()), static_cast<std::int32_t>(s.size()));
}

}  // namespace

bool CultureContainsIgnoreCase(std::string_view text, std::string_view part) {
    return CultureFind(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size()))),
                       icu::UnicodeString::fromUTF8(icu::StringPiece(part.data(), static_cast<std::int32_t>(part.size()))),
                       CultureCollator::Strength::IgnoreCase) >= 0;
}

bool CultureContainsIgnoreCase(std::u16string_view text, std::u16string_view part) {
    return CultureFind(FromUtf16(text), FromUtf16(part), CultureCollator::Strength::IgnoreCase) >= 0;
}

bool CultureStartsWith(std::u16string_view text, std::u16string_view prefix) {
    return CultureFind(FromUtf16(text), FromUtf16(prefix), CultureCollator::Strength::Full) == 0;
}

}  // namespace tavrel

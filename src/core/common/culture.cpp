#include "core/common/culture.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <cstring>
#include <vector>

#include "core/common/errors.h"

namespace tavrel {

struct CultureCollator::Impl {
    std::unique_ptr<icu::Collator> collator;
};

namespace {

std::unique_ptr<icu::Collator> Create(icu::Locale locale, CultureCollator::Strength strength) {
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) throw InvalidOperationError("No collation is available for the locale.");
    collator->setStrength(strength == CultureCollator::Strength::IgnoreCase ? icu::Collator::SECONDARY
                                                                           : icu::Collator::TERTIARY);
    return collator;
}

icu::StringPiece Piece(std::string_view s) { return icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())); }

// One collator per thread and strength, rebuilt when the default locale changes.
const CultureCollator& ThreadCollator(CultureCollator::Strength strength) {
    struct Slot {
        std::unique_ptr<CultureCollator> collator;
        std::string localeName;
    };
    thread_local Slot slots[2];
    Slot& slot = slots[strength == CultureCollator::Strength::IgnoreCase ? 1 : 0];
    const char* current = icu::Locale::getDefault().getName();
    if (!slot.collator || slot.localeName != current) {
        slot.collator = std::make_unique<CultureCollator>(strength);
        slot.localeName = current;
    }
    return *slot.collator;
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
    if (strength == CultureCollator::Strength::Full) return PlainFind(text, part, strength);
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
    if (!collator) collator = Create(icu::Locale::getDefault(), strength);
    auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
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

CultureCollator::CultureCollator(Strength strength) : impl_(new Impl{Create(icu::Locale::getDefault(), strength)}) {}
CultureCollator::CultureCollator(const std::string& localeName, Strength strength)
    : impl_(new Impl{Create(icu::Locale::createCanonical(localeName.c_str()), strength)}) {}
CultureCollator::~CultureCollator() = default;
CultureCollator::CultureCollator(CultureCollator&&) noexcept = default;
CultureCollator& CultureCollator::operator=(CultureCollator&&) noexcept = default;

int CultureCollator::Compare(std::string_view a, std::string_view b) const {
    if (a == b) return 0;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = impl_->collator->compareUTF8(Piece(a), Piece(b), status);
    if (U_FAILURE(status)) return a < b ? -1 : 1;
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string CultureCollator::Key(std::string_view text) const {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(Piece(text));
    std::int32_t length = impl_->collator->getSortKey(u, nullptr, 0);
    std::string key(static_cast<std::size_t>(length), '\0');
    impl_->collator->getSortKey(u, reinterpret_cast<std::uint8_t*>(key.data()), length);
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

bool CultureEqualsIgnoreCase(std::string_view a, std::string_view b) {
    return ThreadCollator(CultureCollator::Strength::IgnoreCase).Equal(a, b);
}

int CultureCompareIgnoreCase(std::string_view a, std::string_view b) {
    return ThreadCollator(CultureCollator::Strength::IgnoreCase).Compare(a, b);
}

bool CultureLess(std::string_view a, std::string_view b) {
    int c = ThreadCollator(CultureCollator::Strength::Full).Compare(a, b);
    return c != 0 ? c < 0 : a < b;
}

bool CultureContainsIgnoreCase(std::string_view text, std::string_view part) {
    return CultureFind(icu::UnicodeString::fromUTF8(Piece(text)), icu::UnicodeString::fromUTF8(Piece(part)),
                       CultureCollator::Strength::IgnoreCase) >= 0;
}

bool CultureContainsIgnoreCase(std::u16string_view text, std::u16string_view part) {
    return CultureFind(FromUtf16(text), FromUtf16(part), CultureCollator::Strength::IgnoreCase) >= 0;
}

bool CultureStartsWith(std::u16string_view text, std::u16string_view prefix) {
    return CultureFind(FromUtf16(text), FromUtf16(prefix), CultureCollator::Strength::Full) == 0;
}

}  // namespace tavrel

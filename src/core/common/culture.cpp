#include "core/common/culture.h"

#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <cstring>
#include <utility>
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

// The searches of one thread: one collator, rebuilt when the default locale changes, and the searches of the
// patterns last looked for (preparing a pattern costs far more than a search).
class ThreadSearches {
public:
    static ThreadSearches& Get() {
        thread_local ThreadSearches searches;
        return searches;
    }

    // A search for the pattern, or none when the locale has no tailorable collator.
    icu::StringSearch* For(const icu::UnicodeString& pattern, const icu::UnicodeString& text) {
        const char* current = icu::Locale::getDefault().getName();
        if (!collator_ || localeName_ != current) {
            searches_.clear();
            collator_ = Create(icu::Locale::getDefault(), CultureCollator::Strength::IgnoreCase);
            localeName_ = current;
        }
        auto* rules = dynamic_cast<icu::RuleBasedCollator*>(collator_.get());
        if (!rules) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        for (auto& [p, search] : searches_)
            if (p == pattern) {
                search->setText(text, status);
                return U_SUCCESS(status) ? search.get() : nullptr;
            }
        if (searches_.size() >= kKept) searches_.erase(searches_.begin());
        auto search = std::make_unique<icu::StringSearch>(pattern, text, rules, nullptr, status);
        if (U_FAILURE(status)) return nullptr;
        searches_.emplace_back(pattern, std::move(search));
        return searches_.back().second.get();
    }

private:
    static constexpr std::size_t kKept = 8;
    std::unique_ptr<icu::Collator> collator_;
    std::string localeName_;
    std::vector<std::pair<icu::UnicodeString, std::unique_ptr<icu::StringSearch>>> searches_;
};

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
    if (part.empty()) return true;
    if (text.empty()) return false;
    icu::UnicodeString t = icu::UnicodeString::fromUTF8(Piece(text));
    icu::UnicodeString p = icu::UnicodeString::fromUTF8(Piece(part));
    if (icu::StringSearch* search = ThreadSearches::Get().For(p, t)) {
        UErrorCode status = U_ZERO_ERROR;
        std::int32_t at = search->first(status);
        if (U_SUCCESS(status)) return at != USEARCH_DONE;
    }
    // Without a tailored collator: case folding and a plain search.
    return t.foldCase().indexOf(p.foldCase()) >= 0;
}

std::string ToLowerInvariant(std::string_view text) {
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(Piece(text));
    icu::UnicodeString out;
    for (std::int32_t i = 0; i < in.length();) {
        UChar32 c = in.char32At(i);
        out.append(static_cast<UChar32>(u_tolower(c)));
        i += U16_LENGTH(c);
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace tavrel

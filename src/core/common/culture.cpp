/*
 * Compares, orders and keys UTF-8 text through ICU collators, and changes case one code point at a
 * time. A CultureCollator owns one ICU collator, which Create sets up for a locale and strength.
 * The free comparison functions borrow a collator from ThreadCollator, so they don't open one on
 * every call.
 */
#include "core/common/culture.h"

#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unicode/uiter.h>

#include <algorithm>

#include <cstring>
#include <utility>
#include <vector>

#include "core/common/errors.h"

namespace tavrel {

struct CollatorClose {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

struct CultureCollator::Impl {
    std::unique_ptr<UCollator, CollatorClose> collator;
};

namespace {

std::unique_ptr<UCollator, CollatorClose> Create(icu::Locale locale, CultureCollator::Strength strength) {
    // A name such as en_US_POSIX carries POSIX as its variant, so the test catches it whatever the
    // language and region.
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorClose> collator(ucol_open(locale.getName(), &status));
    if (U_FAILURE(status) || !collator) throw InvalidOperationError("No collation is available for the locale.");
    // Secondary strength stops before the level that weighs case, so "a" equals "A" but not "á";
    // tertiary strength includes that level.
    ucol_setStrength(collator.get(),
                     strength == CultureCollator::Strength::IgnoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    return collator;
}

icu::StringPiece Piece(std::string_view s) { return icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())); }

// One collator per thread and strength, rebuilt when the default locale changes.
const CultureCollator& ThreadCollator(CultureCollator::Strength strength) {
    struct Slot {
        std::unique_ptr<CultureCollator> collator;
        std::string localeName;
    };
    // Each thread has its own pair, so no lock is needed. The returned reference lasts until the
    // same thread asks for that strength again under another default locale.
    thread_local Slot slots[2];
    Slot& slot = slots[strength == CultureCollator::Strength::IgnoreCase ? 1 : 0];
    const char* current = icu::Locale::getDefault().getName();
    if (!slot.collator || slot.localeName != current) {
        // The name is stored only after the collator is built: if building throws, the old name
        // stays and the next call tries again.
        slot.collator = std::make_unique<CultureCollator>(strength);
        slot.localeName = current;
    }
    return *slot.collator;
}


}  // namespace

CultureCollator::CultureCollator(Strength strength) : impl_(new Impl{Create(icu::Locale::getDefault(), strength)}) {}
CultureCollator::CultureCollator(const std::string& localeName, Strength strength)
    : impl_(new Impl{Create(icu::Locale::createCanonical(localeName.c_str()), strength)}) {}
CultureCollator::~CultureCollator() = default;
// A moved-from collator has no Impl left, so it may only be destroyed or assigned to.
CultureCollator::CultureCollator(CultureCollator&&) noexcept = default;
CultureCollator& CultureCollator::operator=(CultureCollator&&) noexcept = default;

int CultureCollator::Compare(std::string_view a, std::string_view b) const {
    if (a == b) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(impl_->collator.get(), a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                         static_cast<std::int32_t>(b.size()), &status);
    // Equal bytes have already returned 0, so this fallback to byte order reports two different
    // texts as unequal.
    if (U_FAILURE(status)) return a < b ? -1 : 1;
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Read from the UTF-8 text a part at a time, so that a long text is neither copied into UTF-16 nor keyed twice
// to learn its key's length; the key holds no more room than it takes.
std::string CultureCollator::Key(std::string_view text) const { return Key(text, SIZE_MAX); }

std::string CultureCollator::Key(std::string_view text, std::size_t most) const {
    UCharIterator it;
    uiter_setUTF8(&it, text.data(), static_cast<std::int32_t>(text.size()));
    // ICU keeps its place in the key in this state and in the iterator. The state starts at zero,
    // and both must pass untouched from one part to the next.
    std::uint32_t state[2] = {0, 0};
    auto next = [&](char* to, std::size_t count) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t n =
            ucol_nextSortKeyPart(impl_->collator.get(), &it, state, reinterpret_cast<std::uint8_t*>(to),
                                 static_cast<std::int32_t>(count), &status);
        if (U_FAILURE(status)) throw InvalidOperationError("The text could not be keyed for sorting.");
        return static_cast<std::size_t>(n);
    };
    char first[256];
    std::size_t n = next(first, std::min(sizeof first, most));
    // Fewer bytes than the buffer holds means that the key ended or a smaller limit was reached; n
    // == most covers a limit of exactly 256.
    if (n < sizeof first || n == most) return std::string(first, n);
    std::string key(first, n);
    // Most keys take about a byte per byte of text at the first level and little more for the others.
    for (std::size_t part = std::max(sizeof first, text.size() + 64);; part = std::max(part, key.size() / 2)) {
        // With a limit of 300 and 256 bytes already read, a 1,000-byte text asks for 44 more here
        // instead of 1,064.
        part = std::min(part, most - key.size());
        const std::size_t at = key.size();
        key.resize(at + part);
        n = next(key.data() + at, part);
        key.resize(at + n);
        if (n < part || key.size() == most) break;
    }
    // Gives back room when more than an eighth is spare: a 1,100-byte key in a buffer of 1,320 is
    // shrunk, since 1,100 + 137 is less.
    if (key.capacity() > key.size() + key.size() / 8) key.shrink_to_fit();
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
    // Different texts can compare as 0; the byte order then keeps their places in a sorted list
    // fixed.
    return c != 0 ? c < 0 : a < b;
}

namespace {

template <class Map>
std::string MapCodePoints(std::string_view text, Map map) {
    icu::UnicodeString in = icu::UnicodeString::fromUTF8(Piece(text));
    icu::UnicodeString out;
    for (std::int32_t i = 0; i < in.length();) {
        UChar32 c = in.char32At(i);
        out.append(static_cast<UChar32>(map(c)));
        // Two units for a code point above U+FFFF, so a surrogate pair is mapped once, as a whole.
        i += U16_LENGTH(c);
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace

// u_tolower knows no locale, so "I" becomes "i" even when the default locale is Turkish.
std::string ToLowerInvariant(std::string_view text) { return MapCodePoints(text, [](UChar32 c) { return u_tolower(c); }); }

std::string ToUpperInvariant(std::string_view text) { return MapCodePoints(text, [](UChar32 c) { return u_toupper(c); }); }

}  // namespace tavrel

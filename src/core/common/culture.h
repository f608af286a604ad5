#pragma once
// Text comparison under the current culture (the ICU default locale, or a named one).
// The C/POSIX locale collates case as a letter of its own, so it takes the root order instead.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tavrel {

class CultureCollator {
public:
    enum class Strength { Full, IgnoreCase };  // IgnoreCase still tells accents apart

    explicit CultureCollator(Strength strength = Strength::Full);
    CultureCollator(const std::string& localeName, Strength strength);
    ~CultureCollator();
    CultureCollator(CultureCollator&&) noexcept;
    CultureCollator& operator=(CultureCollator&&) noexcept;

    int Compare(std::string_view a, std::string_view b) const;  // <0, 0, >0
    bool Equal(std::string_view a, std::string_view b) const { return Compare(a, b) == 0; }
    // A key that is the same for exactly the texts that Equal holds equal.
    std::string Key(std::string_view text) const;
    // The first `most` bytes of Key(text), all of it when it is shorter: equal for texts that Equal holds
    // equal.
    std::string Key(std::string_view text, std::size_t most) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Equal under the current culture's rules, ignoring case (accents still count).
bool CultureEqualsIgnoreCase(std::string_view a, std::string_view b);
// Compares under the current culture's rules ignoring case: <0, 0 (equal ignoring case), >0.
int CultureCompareIgnoreCase(std::string_view a, std::string_view b);
// Order of names in lists under the current culture; ties broken by the code-unit order.
bool CultureLess(std::string_view a, std::string_view b);
// Whether `text` holds `part` under the current culture's rules, ignoring case (accents still count); an
// empty part is held by every text.
bool CultureContainsIgnoreCase(std::string_view text, std::string_view part);
// The text lower-cased code point by code point under the invariant culture's rules.
std::string ToLowerInvariant(std::string_view text);
// The text upper-cased code point by code point under the invariant culture's rules ("ß" stays).
std::string ToUpperInvariant(std::string_view text);

}  // namespace tavrel

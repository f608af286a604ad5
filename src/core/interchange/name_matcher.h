#pragma once
// Name equality in the current culture's order with letter case ignored (ICU collation, secondary strength).
#include <memory>
#include <string>
#include <string_view>

namespace tavrel::core::interchange {

class NameMatcher {
public:
    // The process's default locale; the POSIX locale (which orders case as a letter difference) uses the root order.
    NameMatcher();
    explicit NameMatcher(const std::string& localeName);
    ~NameMatcher();
    NameMatcher(NameMatcher&&) noexcept;
    NameMatcher& operator=(NameMatcher&&) noexcept;

    bool Equal(std::string_view a, std::string_view b) const;
    // A key that is the same for exactly the names that Equal holds equal.
    std::string Key(std::string_view name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavrel::core::interchange

#pragma once
// A compiled PCRE2 pattern for text from outside (UTF-8 in and out), with limits on the work one match may do,
// so that no input can make a match run away.
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_16;

namespace tavrel {

class TextPattern {
public:
    enum class Case { Sensitive, Ignore };

    // InvalidOperationError when the pattern does not compile.
    explicit TextPattern(std::u16string_view pattern, Case letterCase = Case::Sensitive);
    ~TextPattern();
    TextPattern(const TextPattern&) = delete;
    TextPattern& operator=(const TextPattern&) = delete;

    // The first match: group 0 and every capturing group ("" for a group that took no part); false without
    // one. InvalidOperationError when the match exceeds its limits.
    bool Match(std::string_view subject, std::vector<std::string>& groups) const;
    // Every match replaced by the replacement ($1 or ${1} for a group, $$ for a dollar sign).
    std::string ReplaceAll(std::string_view subject, std::u16string_view replacement) const;

private:
    pcre2_real_code_16* code_;
};

}  // namespace tavrel

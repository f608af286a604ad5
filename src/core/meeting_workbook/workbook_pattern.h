#pragma once
// A compiled PCRE2 pattern over UTF-16 text (UTF and Unicode properties on; lone surrogates in the subject
// are tolerated and never match).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_16;

namespace tavrel::core::meeting_workbook {

class WorkbookPattern {
public:
    // InvalidOperationError when the pattern does not compile.
    explicit WorkbookPattern(std::u16string_view pattern);
    ~WorkbookPattern();
    WorkbookPattern(const WorkbookPattern&) = delete;
    WorkbookPattern& operator=(const WorkbookPattern&) = delete;

    // Finds the first match anywhere in the subject (unless the pattern anchors it). On a match, groups holds
    // the text of group 0 and of every capturing group (empty for a group that took no part).
    bool Match(std::u16string_view subject, std::vector<std::u16string_view>& groups) const;
    bool Matches(std::u16string_view subject) const;
    // The subject with every match deleted.
    std::u16string RemoveAll(std::u16string_view subject) const;

private:
    pcre2_real_code_16* code_;
};

}  // namespace tavrel::core::meeting_workbook

/*
 * Compiles a UTF-16 pattern once and then searches, tests or strips text with it. The compiled
 * code belongs to the pattern object, while the match results go into one buffer per thread that
 * all patterns share. Each method therefore has to take its results out of that buffer before
 * another match runs on the same thread.
 */
#include "core/meeting_workbook/workbook_pattern.h"

// Must be defined before pcre2.h is included, as the header picks its unsuffixed names by this
// width.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

#include "core/common/errors.h"

namespace tavrel::core::meeting_workbook {
namespace {

static_assert(sizeof(PCRE2_UCHAR16) == sizeof(char16_t));

// The view need not end in a zero, so callers always pass its size along.
PCRE2_SPTR16 Units(std::u16string_view s) { return reinterpret_cast<PCRE2_SPTR16>(s.data()); }

// Match data shared by every pattern on one thread; large enough for the groups the workbook patterns have.
pcre2_match_data_16* ThreadMatchData() {
    struct Holder {
        // Room for 16 offset pairs: the whole match and up to 15 groups.
        pcre2_match_data_16* data = pcre2_match_data_create_16(16, nullptr);
        ~Holder() { pcre2_match_data_free_16(data); }
    };
    thread_local Holder holder;
    if (!holder.data) throw std::bad_alloc();
    return holder.data;
}

}  // namespace

WorkbookPattern::WorkbookPattern(std::u16string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile_16(Units(pattern), pattern.size(), PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error,
                             &offset, nullptr);
    if (!code_) throw InvalidOperationError("A workbook pattern does not compile.");
    pcre2_jit_compile_16(code_, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when JIT is unavailable
}

WorkbookPattern::~WorkbookPattern() { pcre2_code_free_16(code_); }

bool WorkbookPattern::Match(std::u16string_view subject, std::vector<std::u16string_view>& groups) const {
    pcre2_match_data_16* data = ThreadMatchData();
    int rc = pcre2_match_16(code_, Units(subject), subject.size(), 0, 0, data, nullptr);
    if (rc < 0) return false;
    std::uint32_t count = 0;
    pcre2_pattern_info_16(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data);
    // The views point into the subject, which must outlive them. For (a)|(b) on "a", rc is 2 and
    // group 2 keeps its empty view; on "b", rc is 3 and group 1 is caught by the unset test.
    groups.assign(count + 1, std::u16string_view());
    for (std::uint32_t i = 0; i <= count && static_cast<int>(i) < rc; ++i) {
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        groups[i] = subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]);
    }
    return true;
}

bool WorkbookPattern::Matches(std::u16string_view subject) const {
    return pcre2_match_16(code_, Units(subject), subject.size(), 0, 0, ThreadMatchData(), nullptr) >= 0;
}

std::u16string WorkbookPattern::RemoveAll(std::u16string_view subject) const {
    pcre2_match_data_16* data = ThreadMatchData();
    std::u16string out;
    std::size_t from = 0;
    while (from <= subject.size()) {
        int rc = pcre2_match_16(code_, Units(subject), subject.size(), from, 0, data, nullptr);
        if (rc < 0) break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data);
        out.append(subject.substr(from, ovector[0] - from));
        // An empty match must still advance by one unit, or the loop would never end; the unit
        // stepped over is copied below. Removing x* from "axb" thus gives "ab".
        from = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
        if (ovector[1] == ovector[0] && ovector[0] < subject.size()) out += subject[ovector[0]];
    }
    if (from < subject.size()) out.append(subject.substr(from));
    return out;
}

}  // namespace tavrel::core::meeting_workbook

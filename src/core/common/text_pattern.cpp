/*
 * Runs PCRE2's 16-bit functions on UTF-8 text: the constructor compiles the pattern once, and each
 * match or replacement converts its subject to UTF-16, runs under the calling thread's limits and
 * converts the result back. Matching leaves the compiled code unchanged, and match data belongs to
 * a single call, so threads can share one pattern. A failure other than "no match" ends in an
 * exception through Fail.
 */
#include "core/common/text_pattern.h"

// Must come before pcre2.h, which requires the width to be chosen first.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <new>

#include "core/common/errors.h"
#include "core/common/utf16_text.h"

namespace tavrel {
namespace {

// Units and ReplaceAll cast between pointers to these two types, which needs units of equal size.
static_assert(sizeof(PCRE2_UCHAR16) == sizeof(char16_t));

constexpr std::uint32_t kMatchLimit = 100'000;
constexpr std::uint32_t kDepthLimit = 1'000;

PCRE2_SPTR16 Units(std::u16string_view s) { return reinterpret_cast<PCRE2_SPTR16>(s.data()); }

// The limits every match and substitution runs under; one context per thread.
pcre2_match_context_16* LimitedContext() {
    struct Holder {
        pcre2_match_context_16* context = [] {
            pcre2_match_context_16* c = pcre2_match_context_create_16(nullptr);
            if (c) {
                pcre2_set_match_limit_16(c, kMatchLimit);
                pcre2_set_depth_limit_16(c, kDepthLimit);
            }
            return c;
        }();
        // Runs when the thread ends, so each thread frees the context it created.
        ~Holder() { pcre2_match_context_free_16(context); }
    };
    thread_local Holder holder;
    if (!holder.context) throw std::bad_alloc();
    return holder.context;
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data_16* d) const { pcre2_match_data_free_16(d); }
};

[[noreturn]] void Fail(int rc) {
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        throw InvalidOperationError("The text is too involved to be read.");
    throw InvalidOperationError("A text pattern could not be applied.");
}

}  // namespace

TextPattern::TextPattern(std::u16string_view pattern, Case letterCase) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Classes such as \d and \w follow Unicode properties. A subject with a lone surrogate is
    // still searched around the invalid unit instead of failing the call.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (letterCase == Case::Ignore) options |= PCRE2_CASELESS;
    code_ = pcre2_compile_16(Units(pattern), pattern.size(), options, &error, &offset, nullptr);
    if (!code_) throw InvalidOperationError("A text pattern does not compile.");
}

TextPattern::~TextPattern() { pcre2_code_free_16(code_); }

bool TextPattern::Match(std::string_view subject, std::vector<std::string>& groups) const {
    std::u16string text = Utf8ToUtf16(subject);
    std::unique_ptr<pcre2_match_data_16, MatchDataDeleter> data(pcre2_match_data_create_from_pattern_16(code_, nullptr));
    if (!data) throw std::bad_alloc();
    int rc = pcre2_match_16(code_, Units(text), text.size(), 0, 0, data.get(), LimitedContext());
    // Tested before the general error check, since "no match" is also a negative code; groups is
    // left as it was.
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) Fail(rc);
    std::uint32_t count = pcre2_get_ovector_count_16(data.get());
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data.get());
    groups.assign(count, std::string());
    // count covers all groups of the pattern, while rc is one more than the highest group that
    // took part. For (a)|(b) on "a", count is 3 and rc is 2, so the third entry stays empty.
    for (std::uint32_t i = 0; i < count && static_cast<int>(i) < rc; ++i) {
        // A skipped group can come before one that matched: on "b" the same pattern leaves group 1
        // unset.
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        groups[i] = Utf16ToUtf8(std::u16string_view(text).substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
    }
    return true;
}

std::string TextPattern::ReplaceAll(std::string_view subject, std::u16string_view replacement) const {
    std::u16string text = Utf8ToUtf16(subject);
    std::u16string out(text.size() + 64, u'\0');
    for (;;) {
        // Set afresh on each pass, because the call takes the capacity in it and overwrites it
        // with the resulting length.
        PCRE2_SIZE length = out.size();
        int rc = pcre2_substitute_16(code_, Units(text), text.size(), 0,
                                     PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
                                     LimitedContext(), Units(replacement), replacement.size(),
                                     reinterpret_cast<PCRE2_UCHAR16*>(out.data()), &length);
        if (rc == PCRE2_ERROR_NOMEMORY) {
            out.assign(length + 1, u'\0');  // the length needed, with room for the terminator
            continue;
        }
        if (rc < 0) Fail(rc);
        // On success length leaves out the terminating zero, so this cuts off both it and the
        // spare room.
        out.resize(length);
        return Utf16ToUtf8(out);
    }
}

}  // namespace tavrel

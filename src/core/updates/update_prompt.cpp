/*
 * Builds the message that offers an update, keeping feed text within fixed line and length limits.
 * UpdatePromptText sends both versions through PromptLine and the notes through PromptNotes. Both
 * convert to UTF-16 with Shown, then shorten with Cut and add break points with Breakable, and
 * return UTF-8. That order matters: Shown would drop the zero-width breaks as hidden controls, and
 * Cut would count them.
 */
#include "core/updates/update_prompt.h"

#include <fmt/format.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/common/utf16_text.h"
#include "core/common/utf8_text.h"

namespace tavrel::core::updates {

namespace {

bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029'; }
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The text in UTF-16 without its hidden controls, a sequence that is not UTF-8 as U+FFFD; read no further
// than the first `limit` code units that are kept.
std::u16string Shown(std::string_view text, std::size_t limit = std::u16string::npos) {
    std::u16string out;
    // The limit is tested between code points, so a surrogate pair may end one unit past it but is
    // never split.
    for (std::size_t i = 0; i < text.size() && out.size() < limit;) {
        std::int32_t c = NextCodePoint(text, i);
        if (c < 0) c = 0xFFFD;
        if (IsHiddenControl(c)) continue;
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    return out;
}

std::u16string Cut(std::u16string_view text, std::size_t length) {
    // Without this, length - 1 below would wrap around.
    if (length == 0) return {};
    std::u16string out;
    out.reserve(std::min(text.size(), length + 1));
    // Takes one unit more than allowed, just to learn whether the text is too long. Replacement is
    // one for one, so the count stays true.
    for (char16_t c : text.substr(0, length + 1)) out.push_back(IsControl(c) || IsLineBreak(c) ? u' ' : c);
    if (out.size() <= length) return out;
    // Leaves room for the one-unit ellipsis: at length 40, a longer text keeps 39 units. If the
    // last of them is the first half of a pair, it goes too.
    out.resize(length - 1);
    if (!out.empty() && IsHighSurrogate(out.back())) out.pop_back();
    return out + Utf8ToUtf16(kPromptEllipsis);
}

// A word longer than kPromptWordLength gets a zero-width break after every kPromptWordLength characters, so
// that the box can wrap it instead of growing to its width or clipping it.
std::u16string Breakable(std::u16string_view text) {
    std::u16string out;
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        run = c == u' ' || c == u'\u00A0' || c == u'\u3000' ? 0 : run + 1;
        out.push_back(c);
        // Uses >= because a pair straddling the 30th unit delays the break until its second half
        // is out. A 70-letter word gets breaks after 30 and 60, and none at its end.
        if (run >= kPromptWordLength && !IsHighSurrogate(c) && i + 1 < text.size()) {
            out += kZeroWidthBreak;
            run = 0;
        }
    }
    return out;
}

std::u16string Line(std::u16string_view text, std::size_t length) { return Breakable(Cut(text, length)); }

}  // namespace

// Asking Shown for length + 1 units lets Cut see that there is more and add the ellipsis.
std::string PromptLine(std::string_view text, std::size_t length) {
    // Only what can be shown is converted: a long text is read no further than its first characters.
    return Utf16ToUtf8(Line(Shown(text, length + 1), length));
}

std::string PromptNotes(std::string_view notes) {
    const std::u16string text = Shown(notes);
    const std::u16string_view all = text;
    std::vector<std::u16string> kept;
    bool blankBefore = false, more = false;
    // Running up to and including all.size() visits an empty last line too; the step past it ends
    // the loop.
    for (std::size_t pos = 0; pos <= all.size();) {
        std::size_t end = pos;
        while (end < all.size() && !IsLineBreak(all[end])) ++end;
        const std::u16string_view line = all.substr(pos, end - pos);
        // A CR LF pair is one break: in "a\r\nb" end is 1 and the next line starts at 3.
        pos = end + (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n' ? 2 : 1);
        if (TrimUtf16(line).empty()) {
            // The blank is only remembered here and written once a later line with text is kept,
            // which drops leading and trailing blanks and merges runs.
            blankBefore = !kept.empty();
            continue;
        }
        // A pending blank uses up a line as well: with 7 lines kept and a blank waiting, the next
        // text line no longer fits.
        if (kept.size() + (blankBefore ? 1 : 0) >= kPromptNotesLines) {
            more = true;
            break;
        }
        if (blankBefore) kept.emplace_back();
        blankBefore = false;
        kept.push_back(Line(line, kPromptNotesLineLength));
    }
    std::u16string out;
    for (const std::u16string& line : kept) {
        // Compares addresses, not text, so a later line equal to the first still gets its
        // separator.
        if (&line != &kept.front()) out += u'\n';
        out += line;
    }
    if (more) out += u'\n' + Utf8ToUtf16(kPromptEllipsis);
    return Utf16ToUtf8(out);
}

std::string UpdatePromptText(const UpdateInfo& info, std::string_view host) {
    std::string text = fmt::format("Tavrel {} is available; you have {}.\n\nDownload it from {}?",
                                   PromptLine(info.LatestVersion, kPromptVersionLength),
                                   PromptLine(info.CurrentVersion, kPromptVersionLength), host);
    const std::string notes = info.Notes ? PromptNotes(*info.Notes) : std::string();
    // Absent and blank notes both end up empty here, so the heading never stands alone.
    if (!notes.empty()) text += "\n\nWhat is new:\n" + notes;
    return text;
}

}  // namespace tavrel::core::updates

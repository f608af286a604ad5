/*
 * Checks that the update prompt stays small and readable whatever text the offer carries.
 * PromptNotes shortens the notes, PromptLine a single line, and UpdatePromptText joins versions,
 * host and notes into the final message. Long words receive zero-width breaks so that they can
 * wrap; the helpers here remove or count those breaks, which lets expected texts be written as a
 * reader sees them. Lengths are UTF-16 units, so a character outside the basic plane counts as
 * two.
 */
#include "core/updates/update_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/utf16_text.h"

namespace tavrel::core::updates {
namespace {

// The lines of the text without its zero-width breaks.
std::vector<std::u16string> Lines(const std::string& text) {
    // Starts with one line, so text without a newline gives one entry and a trailing newline adds
    // an empty last one.
    std::vector<std::u16string> lines(1);
    for (char16_t c : Utf8ToUtf16(text)) {
        if (c == u'\n') {
            lines.emplace_back();
        } else if (c != kZeroWidthBreak) {
            lines.back() += c;
        }
    }
    return lines;
}

std::string WithoutBreaks(const std::string& text) {
    std::u16string out;
    for (char16_t c : Utf8ToUtf16(text))
        if (c != kZeroWidthBreak) out += c;
    return Utf16ToUtf8(out);
}

// The longest run of characters between two places where a line may wrap.
std::size_t LongestWord(const std::string& text) {
    std::size_t longest = 0, run = 0;
    for (char16_t c : Utf8ToUtf16(text)) {
        // A break ends a run just as a space does: "ab", a break and "c" give 2, not 3.
        run = c == u' ' || c == u'\n' || c == kZeroWidthBreak ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Every line ends in a newline, so an ellipsis appended to Numbered(8) stands on a ninth line.
std::string Numbered(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += "Line " + std::to_string(i) + "\n";
    return out;
}

TEST(UpdatePromptNotes, KeepAFewShortLines) {
    const std::string x99(99, 'x');
    struct Case {
        const char* name;
        std::string notes;
        std::string shown;
    };
    const Case cases[] = {
        {"blank", " \n\t\r\n", ""},
        {"every line end", "Fixes\r\nFaster start\rNew look\u2028Dark theme",
         "Fixes\nFaster start\nNew look\nDark theme"},
        {"blank runs", "\n\nFirst\n \n\n\nSecond\n\n", "First\n\nSecond"},
        {"controls", std::string("a\tb\x01") + "c\x7f", "a b c "},
        {"many lines", Numbered(20), Numbered(8) + "\u2026"},
        {"a blank line at the limit", Numbered(7) + "\nLine 8", Numbered(7) + "\u2026"},
        {"the limit exactly", Numbered(8) + "\n\n", Numbered(8).substr(0, Numbered(8).size() - 1)},
        {"one long line", std::string(250'000, 'x'), x99 + "\u2026"},
        {"a line that fits", std::string(100, 'x'), std::string(100, 'x')},
        {"a pair at the cut", std::string(98, 'x') + "\U0001F600yyy", std::string(98, 'x') + "\u2026"},
    };
    for (const Case& c : cases) {
        const std::string shown = PromptNotes(c.notes);
        EXPECT_EQ(WithoutBreaks(shown), c.shown) << c.name;
        EXPECT_LE(LongestWord(shown), kPromptWordLength) << c.name;
    }
    // Breaks fall after 30 and 60 units, and the space ends the word. In the next case the place
    // after 30 units lies inside the emoji's pair, and the one after it is the end of the text.
    EXPECT_EQ(PromptNotes(std::string(61, 'x') + " ok"),
              std::string(30, 'x') + "\u200B" + std::string(30, 'x') + "\u200Bx ok");
    EXPECT_EQ(PromptNotes(std::string(29, 'x') + "\U0001F600"), std::string(29, 'x') + "\U0001F600")
        << "no break inside a character, none at the end";
}

// Whatever the feed holds within its cap, the prompt has a few short lines, the host and both versions in it.
// An offer built by hand, the running version's text too, shows no bidirectional, zero-width or tag character, and
// they take none of a line's room.
TEST(UpdatePromptText, ShowsNoHiddenControls) {
    std::string hidden;
    for (int i = 0; i < 50; ++i) hidden += "\u200B\u202E";
    // The second line of the notes turns blank only once its hidden characters are gone, so they
    // have to be removed before blank lines are merged and the last ones dropped.
    const UpdateInfo offer{true, hidden + "2.0\u202E\U000E0041" + "1", "1.0\u2066\u061C", std::nullopt,
                           "\u2067x\u2069\n\u200B\u200D\U000E0020\nz\n\uFEFF\U000E0001"};
    EXPECT_EQ(
        UpdatePromptText(offer, "h.example"),
        "Tavrel 2.01 is available; you have 1.0.\n\nDownload it from h.example?\n\nWhat is new:\nx\n\nz");
    // The 100 hidden characters come first; were they counted, none of the nines would fit within
    // 40.
    EXPECT_EQ(WithoutBreaks(PromptLine(hidden + std::string(60, '9'), 40)), std::string(39, '9') + "\u2026");
}

TEST(UpdatePromptText, StaysAFewShortLines) {
    std::string lines;
    while (lines.size() < 250'000) lines += "Fixed the export of the weekly schedule for long months.\n";
    const UpdateInfo offers[] = {
        {true, "2.0", "1.0", "https://downloads.example.org/x", lines},
        {true, "2.0", "1.0", "https://downloads.example.org/x", std::string(250'000, 'y')},
        {true, std::string(250'000, '9'), "1.0", "https://downloads.example.org/x", std::nullopt},
    };
    for (const UpdateInfo& offer : offers) {
        const std::string text = UpdatePromptText(offer, "downloads.example.org");
        const auto shown = Lines(text);
        // Five lines precede the notes: offer, blank, question, blank and heading. The notes' own
        // lines and one for the ellipsis follow, and the bound leaves one spare.
        EXPECT_LE(shown.size(), 4 + 2 + kPromptNotesLines + 1) << text;
        for (const auto& line : shown) EXPECT_LE(line.size(), kPromptNotesLineLength) << text;
        EXPECT_LE(LongestWord(text), kPromptVersionLength) << text;
        EXPECT_NE(text.find("Download it from downloads.example.org?"), std::string::npos) << text;
        EXPECT_NE(text.find("you have 1.0."), std::string::npos) << text;
    }
    const std::string notes = UpdatePromptText(offers[0], "h.example");
    EXPECT_NE(notes.find("\n\nWhat is new:\nFixed the export of the weekly schedule for long months.\n"),
              std::string::npos);
    EXPECT_TRUE(notes.ends_with("months.\n\u2026")) << notes;
    EXPECT_TRUE(WithoutBreaks(UpdatePromptText(offers[2], "h.example"))
                    .starts_with("Tavrel " + std::string(39, '9') + "\u2026 is"));
    // Blank notes drop the heading as well. The offer has no address here, yet the host is shown,
    // since it arrives as an argument.
    EXPECT_EQ(UpdatePromptText({true, "2.0", "1.0", std::nullopt, "  "}, "h.example"),
              "Tavrel 2.0 is available; you have 1.0.\n\nDownload it from h.example?");
}

}  // namespace
}  // namespace tavrel::core::updates

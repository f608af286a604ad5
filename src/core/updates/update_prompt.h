#pragma once
// The text of the update prompt: what the feed offers, cut to what a message box can show on any screen.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/updates/update_feed.h"

namespace tavrel::core::updates {

// Lengths in characters (UTF-16 code units, as the display counts them).
inline constexpr std::size_t kPromptVersionLength = 40;
inline constexpr std::size_t kPromptNotesLines = 8;
inline constexpr std::size_t kPromptNotesLineLength = 100;
inline constexpr std::size_t kPromptWordLength = 30;
inline constexpr std::string_view kPromptEllipsis = "\u2026";
inline constexpr char16_t kZeroWidthBreak = u'\u200B';

// One line of at most `length` characters: the hidden controls (IsHiddenControl) are dropped, line breaks,
// tabs and other control characters become spaces, a longer text is cut with an ellipsis (never inside a
// character), and a word longer than kPromptWordLength characters gets a zero-width break (not counted) after
// every kPromptWordLength of them.
std::string PromptLine(std::string_view text, std::size_t length);

// The first lines of the notes, each a PromptLine of kPromptNotesLineLength; leading and trailing blank lines
// (a line of hidden controls only is blank) left out and a run of blank lines kept as one; a last line of an
// ellipsis when lines were left out. Empty for blank notes.
std::string PromptNotes(std::string_view notes);

// The prompt for an offer whose download host is `host` (given in the form to show: plain ASCII).
std::string UpdatePromptText(const UpdateInfo& info, std::string_view host);

}  // namespace tavrel::core::updates

#pragma once
// What the first lines of a text show of each separator it may be split at, read as the record grammar reads
// them with that separator: the evidence that a CSV reader judges the separator of a file by.
#include <array>
#include <cstddef>
#include <string_view>

namespace tavrel::core::interchange::csv_evidence {

// The list separators that a file may use, then the colon and the space: a spreadsheet offers them too, but a
// file split at one is refused, naming it, rather than read at a character inside its cells.
inline constexpr std::array<char, 5> kSeparators = {',', ';', '\t', ':', ' '};
inline constexpr std::size_t kTaken = 3;  // the first three are read
inline constexpr std::size_t kColon = 3;
inline constexpr std::size_t kSpace = 4;

// The place of a separator in kSeparators; of none ('\0'), their count.
std::size_t PlaceOf(char separator);

// What the first lines show of each separator, outside quotation marks as the record grammar reads them
// with that separator; the last place is none (a file of one column).
struct SeparatorEvidence {
    std::array<std::size_t, 5> HeaderCounts{};  // in the header
    // One is followed by a space, which a spreadsheet never writes after the separator it saves with; and one
    // is not, so that a separator with a space after it throughout, as a comma inside names is, shows.
    std::array<bool, 5> Spaced{};
    std::array<bool, 5> Unspaced{};
    // No line holds more than the header (a shorter one is a line whose last cells are empty, and counts
    // against no reading).
    std::array<bool, 5> Fits{true, true, true, true, true};
    // The sampled lines as wide as the header, as a writer writes every line of a table.
    std::array<std::size_t, 5> Matching{};
    // Where the header and the sampled lines end, read with each separator and with none.
    std::array<std::size_t, 6> HeaderEnd{};
    std::array<std::size_t, 6> SampleEnd{};
};

// What the first lines show of one separator ('\0': none), read as the record grammar reads them with it.
struct OneSample {
    std::size_t HeaderCount = 0;
    bool Spaced = false, Unspaced = false, Fits = true;
    std::size_t Matching = 0;
    std::size_t HeaderEnd = 0, SampleEnd = 0;
};

OneSample SampleOf(std::string_view text, char separator);
// What the first lines show of every separator; a header longer than headerBytes is read no further.
SeparatorEvidence Sample(std::string_view text, std::size_t headerBytes);

}  // namespace tavrel::core::interchange::csv_evidence

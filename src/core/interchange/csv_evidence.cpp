/*
 * Counts how often each separator splits the header and up to twenty lines after it, so that the
 * separator of a file can be judged without parsing the whole text. Sample keeps one Sampling per
 * separator and one for none, and walks them together to the first quotation mark; from there each
 * goes on alone through ReadFrom, since whether a mark opens a cell depends on the separator.
 * SampleOf runs a single Sampling from the start, for any character. The counts are of separators,
 * not cells: "a,b,c" counts 2.
 */
#include "core/interchange/csv_evidence.h"

#include <algorithm>
#include <vector>

#include "core/interchange/csv_forms.h"

namespace tavrel::core::interchange::csv_evidence {

namespace {

// Each byte's place in kSeparators, or its size.
constexpr std::array<std::size_t, 256> kPlaceOf = [] {
    std::array<std::size_t, 256> places{};
    places.fill(kSeparators.size());
    for (std::size_t k = 0; k < kSeparators.size(); ++k)
        places[static_cast<unsigned char>(kSeparators[k])] = k;
    return places;
}();
// The lines after the header that the separator is checked against.
constexpr std::size_t kSampledLines = 20;

// One separator's look at the first lines as it goes.
struct Sampling {
    explicit Sampling(char separator, std::size_t size) : Separator(separator) { Seen.HeaderEnd = size; }
    void EndRecord(std::size_t at) {
        // The first record is the header, even an empty one. Later empty lines leave Fits and
        // Matching alone but still use up a sampled line.
        if (Records == 0) {
            Seen.HeaderCount = Count;
            Seen.HeaderEnd = at;
        } else if (!Blank) {
            Seen.Fits = Seen.Fits && Count <= Seen.HeaderCount;
            if (Count == Seen.HeaderCount) ++Seen.Matching;
        }
        Count = 0;
        Open = false;
        Blank = true;
        Opens = true;
        ++Records;
    }
    void SeparatorAt(std::string_view text, std::size_t i) {
        ++Count;
        // A separator that ends the text counts as unspaced.
        const bool spaced = i + 1 < text.size() && text[i + 1] == ' ';
        Seen.Spaced = Seen.Spaced || spaced;
        Seen.Unspaced = Seen.Unspaced || !spaced;
        Opens = true;
    }
    bool Done() const { return Records > kSampledLines; }
    // Reads on from i to the end of the sampled lines.
    void ReadFrom(std::string_view text, std::size_t i) {
        const std::size_t n = text.size();
        while (i < n && !Done()) {
            if (Records == 0 && i > HeaderBytes) {  // refused by its length: no need to read on
                Seen.HeaderCount = Count;
                Seen.HeaderEnd = i;
                break;
            }
            const char c = text[i];
            Open = true;
            if (Quoted) {
                const std::size_t q = text.find('"', i);
                if (q == std::string_view::npos) {
                    i = n;
                } else if (q + 1 < n && text[q + 1] == '"') {
                    // A doubled mark is text, so the part stays open. In "a""b",c with its marks,
                    // the search stops at 2, skips to 4, closes at 5, and the comma at 6 is
                    // counted.
                    i = q + 2;
                } else {
                    Quoted = false;
                    i = q + 1;
                }
                continue;
            }
            if (c == '\n' || c == '\r') {
                EndRecord(i);
                // CR LF is one line end; stepping by 1 would end a second, empty record at the LF.
                i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
                continue;
            }
            Blank = false;
            if (c == '"' && Opens) {
                Quoted = true;
                Opens = false;
            } else if (c == Separator && Separator != '\0') {
                SeparatorAt(text, i);
            } else if (c != ' ') {
                Opens = false;
            }
            ++i;
        }
        // A last line without a line end is still a record; after a final line end Open is false
        // and none is added.
        if (Open && !Done()) EndRecord(n);
        Seen.SampleEnd = std::min(i, n);
    }

    char Separator;
    std::size_t HeaderBytes = std::string_view::npos;  // the longest header read
    OneSample Seen;
    std::size_t Count = 0, Records = 0;
    // A quotation mark opens a quoted part only as the first character of a cell, after any spaces.
    bool Quoted = false, Open = false, Blank = true, Opens = true;
};

}  // namespace

std::size_t PlaceOf(char separator) {
    const auto at = std::find(kSeparators.begin(), kSeparators.end(), separator);
    return static_cast<std::size_t>(at - kSeparators.begin());
}

// Sets no limit on the header's length, so its separators are counted whole.
OneSample SampleOf(std::string_view text, char separator) {
    Sampling s(separator, text.size());
    s.ReadFrom(text, 0);
    return s.Seen;
}

// Up to the first quotation mark, every separator reads the same lines, so they are looked at together; from
// there on, each reads as its grammar does.
SeparatorEvidence Sample(std::string_view text, std::size_t headerBytes) {
    std::vector<Sampling> each;
    for (const char separator : kSeparators) each.emplace_back(separator, text.size());
    each.emplace_back('\0', text.size());
    for (Sampling& s : each) s.HeaderBytes = headerBytes;
    // Taken only after the last emplace_back, as a growing vector would leave the reference
    // dangling. Up to the first quotation mark all readings end their records together, so this
    // one's Done() speaks for all.
    Sampling& none = each.back();
    const std::size_t quote = std::min(text.find('"'), text.size());
    bool open = false, blank = true;
    // The line's state is the same for every reading here, so it is kept once and copied in only
    // where a reading needs it.
    auto share = [&] {
        for (Sampling& s : each) {
            s.Open = open;
            s.Blank = blank;
        }
    };
    std::size_t i = 0;
    while (i < quote && !none.Done()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            open = true;
            share();
            for (Sampling& s : each) s.EndRecord(i);
            open = false;
            blank = true;
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        const std::size_t k = kPlaceOf[static_cast<unsigned char>(c)];
        if (k < kSeparators.size()) each[k].SeparatorAt(text, i);
        open = true;
        blank = false;
        ++i;
    }
    share();
    SeparatorEvidence e;
    for (std::size_t k = 0; k < each.size(); ++k) {
        Sampling& s = each[k];
        if (i == quote && i < text.size()) {
            // The shared walk does not follow cell starts, so this is worked out by looking back.
            // In a, "b" the mark opens a cell for the comma but is plain text for the semicolon.
            s.Opens = csv_forms::StartsCell(text, i, s.Separator);
            s.ReadFrom(text, i);
        } else {
            if (s.Open && !s.Done()) s.EndRecord(text.size());
            s.Seen.SampleEnd = i;
        }
        e.HeaderEnd[k] = s.Seen.HeaderEnd;
        e.SampleEnd[k] = s.Seen.SampleEnd;
        // None has a place only in the two arrays of six; writing its counts would run past the
        // arrays of five.
        if (k == kSeparators.size()) break;
        e.HeaderCounts[k] = s.Seen.HeaderCount;
        e.Spaced[k] = s.Seen.Spaced;
        e.Unspaced[k] = s.Seen.Unspaced;
        e.Fits[k] = s.Seen.Fits;
        e.Matching[k] = s.Seen.Matching;
    }
    return e;
}

}  // namespace tavrel::core::interchange::csv_evidence

/*
 * Reads one week's text in a single pass over its lines. ParseWeek first picks the week label,
 * then takes each line as a heading, a song, a numbered part or an unnumbered part; a heading sets
 * the section for the numbered parts after it. Songs get their places only after the last line,
 * and the label gives the dates and the Bible reading. ParseDateRange also serves as the test of
 * whether a line is a week label. Lines that fit no pattern are passed over.
 */
#include "core/meeting_workbook/meeting_workbook_parser.h"

#include <unicode/uchar.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/culture.h"
#include "core/common/culture_search.h"
#include "core/common/errors.h"
#include "core/common/text_scan.h"
#include "core/common/utf16_text.h"
#include "core/meeting_workbook/workbook_pattern.h"
#include "core/meeting_workbook/workbook_texts.h"

namespace tavrel::core::meeting_workbook {
namespace {

using entities::MeetingSection;

// Dashes between the days of a range: hyphen-minus, en dash, em dash.
#define TAVREL_DASH u"[-\\x{2013}\\x{2014}]"

struct Patterns {
    // Line patterns, tried in this order.
    WorkbookPattern song{u"(?i)^ének\\s*:?\\s*([0-9]+)"};
    // "3. Bibliaolvasás (4 perc)" gives 3, "Bibliaolvasás" and 4. The title is matched lazily up
    // to the first bracket that holds minutes, so an earlier bracket stays in it: "1. Cím (a) (10
    // perc)" has the title "Cím (a)".
    WorkbookPattern numberedPart{u"^([0-9]+)\\.\\s*(.+?)\\s*\\(\\s*([0-9]+)\\s*perc[^)]*\\)"};
    // The title must start with a letter and hold no brackets, so a line that starts with a number
    // cannot match.
    WorkbookPattern unnumberedPart{u"^(\\p{L}[^()]*?)\\s*\\(\\s*([0-9]+)\\s*perc[^)]*\\)"};
    // Label patterns.
    WorkbookPattern bibleReading{u"\\|\\s*(.+)$"};
    // Drops everything from the first bar on, and every full stop: "JANUÁR 6–12. | ÉZSAIÁS 1"
    // becomes "JANUÁR 6–12" once trimmed.
    WorkbookPattern dateCleanUp{u"\\|.*$|\\."};
    // Digits must follow the dash, so "DECEMBER 29–JANUÁR 4" does not match here and is left to
    // crossMonth.
    WorkbookPattern sameMonth{u"(\\p{L}+)\\s+([0-9]+)\\s*" TAVREL_DASH u"\\s*([0-9]+)"};
    WorkbookPattern crossMonth{u"(\\p{L}+)\\s+([0-9]+)\\s*" TAVREL_DASH u"\\s*(\\p{L}+)\\s+([0-9]+)"};
};

const Patterns& P() {
    // Built at the first call and then shared, so the patterns are not compiled again for each
    // line.
    static const Patterns patterns;
    return patterns;
}

// The month names as the workbook writes them in its week labels (compared ignoring case).
constexpr std::array<std::string_view, 12> kMonthNames = {
    "január", "február", "március",   "április", "május",    "június",
    "július", "augusztus", "szeptember", "október", "november", "december"};

// The section headings, in lower case: Treasures, Ministry, Living.
constexpr std::array<std::u16string_view, 3> kHeadings = {u"kincsek isten szavából", u"fordíts gondot a szolgálatodra",
                                                          u"életünk keresztényként"};
// Measured on the normalized key in UTF-16 units; the longest heading has 30. A longer line that
// merely begins with heading words does not switch the section.
constexpr std::size_t kMaxHeadingLength = 40;

// The title of the unnumbered opening part begins with it.
constexpr std::u16string_view kOpeningMarker = u"bevezető";

constexpr char16_t kSoftHyphen = 0x00AD;

std::int32_t ReadNumber(std::u16string_view digits) {
    std::string ascii(digits.begin(), digits.end());  // the groups hold ASCII digits only
    std::int32_t value = 0;
    if (ScanInt32(ascii, value) != IntegerScan::Ok)
        throw FormatError("A number in the workbook text does not fit 32 bits.");
    return value;
}

// White-space runs become one space and soft hyphens go; then trimmed.
std::u16string NormalizeWhitespace(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    bool lastWasSpace = false;
    for (char16_t c : text) {
        // A soft hyphen leaves lastWasSpace as it was, so spaces on both sides of one still
        // collapse into a single space.
        if (c == kSoftHyphen) continue;
        if (u_isUWhiteSpace(c)) {
            if (!lastWasSpace) out += u' ';
            lastWasSpace = true;
        } else {
            out += c;
            lastWasSpace = false;
        }
    }
    return std::u16string(TrimUtf16(out));
}

// Lower case by culture-independent rules, code point by code point.
std::u16string LowerInvariant(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        // Advances i by one or two units, so a surrogate pair is lowered as one code point and
        // written back as a pair below.
        U16_NEXT(text.data(), i, text.size(), c);
        UChar32 lower = u_tolower(c);
        if (U_IS_BMP(lower)) {
            out += static_cast<char16_t>(lower);
        } else {
            out += static_cast<char16_t>(U16_LEAD(lower));
            out += static_cast<char16_t>(U16_TRAIL(lower));
        }
    }
    return out;
}

// Makes case, spacing and soft hyphens irrelevant to the heading test; HeadingOf expects a key in
// this form.
std::u16string HeadingKey(std::u16string_view trimmedLine) { return LowerInvariant(NormalizeWhitespace(trimmedLine)); }

// The section whose heading the key begins with (1 to 3), 0 when none.
int HeadingOf(std::u16string_view key) {
    // A prefix is enough, so text may follow the heading. The order of the table matters:
    // ParseWeek casts the index plus one straight to MeetingSection.
    for (std::size_t i = 0; i < kHeadings.size(); ++i)
        if (CultureStartsWith(key, kHeadings[i])) return static_cast<int>(i) + 1;
    return 0;
}

bool StartsWithOrdinalIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (u_toupper(text[i]) != u_toupper(prefix[i])) return false;
    return true;
}

// The days from a week's first to its last.
constexpr std::int32_t kWeekDays = 6;

// Checks before building, so a day that does not exist, such as 30 February, gives an absent date.
Optional<Date> SafeDate(std::int32_t year, std::int32_t month, std::int32_t day) {
    if (!Date::IsValid(year, month, day)) return std::nullopt;
    return Date(year, month, day);
}

// 1 to 12 for a month name of the table, 0 otherwise.
int MonthNumber(std::u16string_view name) {
    std::string utf8 = Utf16ToUtf8(name);
    for (std::size_t i = 0; i < kMonthNames.size(); ++i)
        if (CultureEqualsIgnoreCase(utf8, kMonthNames[i])) return static_cast<int>(i) + 1;
    return 0;
}

bool HoldsWeek(std::u16string_view candidate) {
    // Only the start date counts, and the year serves the test alone. 2000 is a leap year, so a
    // label that starts on 29 February passes whatever year is being read.
    return MeetingWorkbookParser::ParseDateRange(candidate, 2000).first.has_value();
}

// Tries the title, then the first line, then every line. When none holds a week, the first line is
// still returned, so the week keeps a label but gets no dates. The result is a view into the title
// or the text, and both must outlive it.
std::u16string_view ChooseWeekLabel(const std::u16string* title, const std::vector<std::u16string_view>& lines) {
    if (title) {
        std::u16string_view trimmed = TrimUtf16(*title);
        if (!trimmed.empty() && HoldsWeek(trimmed)) return trimmed;
    }
    std::u16string_view first = lines.empty() ? std::u16string_view() : TrimUtf16(lines.front());
    if (HoldsWeek(first)) return first;
    for (std::u16string_view line : lines) {
        std::u16string_view trimmed = TrimUtf16(line);
        if (!trimmed.empty() && HoldsWeek(trimmed)) return trimmed;
    }
    return first;
}

Text ExtractBibleReading(std::u16string_view label) {
    std::vector<std::u16string_view> g;
    // Takes what follows the first bar: "JANUÁR 6–12. | ÉZSAIÁS 1" gives "ÉZSAIÁS 1". A label
    // without a bar has no reading.
    if (!P().bibleReading.Match(label, g)) return std::nullopt;
    return Utf16ToUtf8(TrimUtf16(g[1]));
}

bool IsPartOrSongLine(std::u16string_view line) {
    const Patterns& p = P();
    return p.song.Matches(line) || p.numberedPart.Matches(line) || p.unnumberedPart.Matches(line);
}

// The first non-empty line after the index, when it is neither a programme line nor a heading.
Text NextContentLine(const std::vector<std::u16string_view>& lines, std::size_t index) {
    for (std::size_t i = index + 1; i < lines.size(); ++i) {
        std::u16string_view line = TrimUtf16(lines[i]);
        if (line.empty()) continue;
        if (IsPartOrSongLine(line) || HeadingOf(HeadingKey(line)) != 0) return std::nullopt;
        return Utf16ToUtf8(line);
    }
    return std::nullopt;
}

// Gives at least one line, an empty one for empty text. The views borrow from the text, and only
// the line feed is cut off; the callers trim the rest.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

WorkbookWeek MeetingWorkbookParser::ParseWeek(std::u16string_view text, std::int32_t year, const Text& title) {
    const Patterns& p = P();
    std::vector<std::u16string_view> lines = SplitLines(text);
    // Has to live as long as label, which may point into it.
    std::u16string title16 = title ? Utf8ToUtf16(*title) : std::u16string();
    std::u16string_view label = ChooseWeekLabel(title ? &title16 : nullptr, lines);

    WorkbookWeek week;
    // Numbered parts before the first heading count as opening parts.
    MeetingSection section = MeetingSection::Opening;
    std::vector<std::int32_t> songs;
    std::vector<std::u16string_view> g;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::u16string_view line = TrimUtf16(lines[index]);
        if (line.empty()) continue;
        std::u16string key = HeadingKey(line);
        if (key.size() <= kMaxHeadingLength) {
            if (int heading = HeadingOf(key)) {
                section = static_cast<MeetingSection>(heading);
                continue;
            }
        }
        if (p.song.Match(line, g)) {
            songs.push_back(ReadNumber(g[1]));
        } else if (p.numberedPart.Match(line, g)) {
            std::int32_t number = ReadNumber(g[1]);
            std::u16string_view partTitle = TrimUtf16(g[2]);
            std::int32_t minutes = ReadNumber(g[3]);
            Text detail;
            // Looks ahead without moving index. The loop meets the detail line again, but it fits
            // no heading or pattern, so it adds nothing.
            if (CultureContainsIgnoreCase(partTitle, kStudyMarker16)) detail = NextContentLine(lines, index);
            week.Parts.push_back({number, section, Utf16ToUtf8(partTitle), minutes, std::move(detail)});
        } else if (p.unnumberedPart.Match(line, g)) {
            // An unnumbered part ignores the current section: "Bevezető szavak (1 perc)" is an
            // opening part even after a heading, and any other title is a closing part.
            MeetingSection partSection =
                StartsWithOrdinalIgnoreCase(g[1], kOpeningMarker) ? MeetingSection::Opening : MeetingSection::Closing;
            week.Parts.push_back({std::nullopt, partSection, Utf16ToUtf8(g[1]), ReadNumber(g[2]), std::nullopt});
        }
    }
    // The places go by order in the text. One song is only the opening song and two have no middle
    // one; of four, the second is the middle song and the third is left out.
    if (!songs.empty()) week.OpeningSong = songs.front();
    if (songs.size() >= 2) week.ClosingSong = songs.back();
    if (songs.size() >= 3) week.MiddleSong = songs[1];
    std::tie(week.StartDate, week.EndDate) = ParseDateRange(label, year);
    week.BibleReading = ExtractBibleReading(label);
    week.WeekLabel = Utf16ToUtf8(label);
    return week;
}

DateRange MeetingWorkbookParser::ParseDateRange(const Text& label, std::int32_t year) {
    if (!label) return {};
    return ParseDateRange(Utf8ToUtf16(*label), year);
}

DateRange MeetingWorkbookParser::ParseDateRange(std::u16string_view label, std::int32_t year) {
    if (TrimUtf16(label).empty()) return {};
    const Patterns& p = P();
    std::u16string cleaned = p.dateCleanUp.RemoveAll(label);
    std::u16string_view text = TrimUtf16(cleaned);
    std::vector<std::u16string_view> g;
    // A range that runs backwards ends in the next month, within a week of its start ("DECEMBER 29–4."), and
    // one that ends in another month than the next is no week: neither gives a range.
    const auto nextMonth = [](int month) { return month % 12 + 1; };
    if (p.sameMonth.Match(text, g)) {
        // An unknown month name does not end the search; the cross-month pattern still gets its
        // try.
        if (int month = MonthNumber(g[1])) {
            const std::int32_t firstDay = ReadNumber(g[2]), lastDay = ReadNumber(g[3]);
            // Each end is checked on its own: "FEBRUÁR 24–30" has a start but no end.
            if (lastDay >= firstDay) return {SafeDate(year, month, firstDay), SafeDate(year, month, lastDay)};
            const Optional<Date> start = SafeDate(year, month, firstDay);
            const Optional<Date> end = SafeDate(month == 12 ? year + 1 : year, nextMonth(month), lastDay);
            // "DECEMBER 29–4" spans 6 days and is accepted, ending in January of the next year;
            // "DECEMBER 20–4" would span 15 and is refused.
            if (start && end && end->DayNumber() - start->DayNumber() <= kWeekDays) return {start, end};
            return {};
        }
    }
    if (p.crossMonth.Match(text, g)) {
        int first = MonthNumber(g[1]);
        int second = MonthNumber(g[3]);
        if (first && second) {
            if (second != nextMonth(first)) return {};
            // Past the check above, the second month is the smaller one only from December to
            // January, the one case that changes the year.
            std::int32_t endYear = second < first ? year + 1 : year;
            return {SafeDate(year, first, ReadNumber(g[2])), SafeDate(endYear, second, ReadNumber(g[4]))};
        }
    }
    return {};
}

}  // namespace tavrel::core::meeting_workbook

/*
 * Measures text, escapes it, wraps it in cells and divides tables into pages. There are two
 * measures: Lines and HostLines count characters against a column width, while WrappedLines adds
 * up letter widths and follows word wrapping. PagedTable keeps its pages in a RunningPages object:
 * its constructor opens the first page, AddRow breaks when needed, and WriteTo closes the last
 * table and appends everything to the document.
 */
#include "core/printing/report_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/common/date_format.h"
#include "core/common/display_formats.h"
#include "core/common/utf8_text.h"

namespace tavrel::core::printing {
namespace {

// UTF-16 code units of UTF-8 text: four-byte sequences are two units, every other sequence one.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        // Continuation bytes (binary 10xxxxxx) are skipped, so a sequence is counted once, at its
        // lead byte.
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Row estimates depend on these rules: the 11pt line height is the figure Paginate uses per line,
// and overflow-wrap breaks long words as WrappedLines assumes. The last-child rule prevents a
// blank sheet after the final page.
constexpr std::string_view kBaseCss =
    "*{box-sizing:border-box}"
    "html,body{margin:0;padding:0}"
    "body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:8.5pt;line-height:11pt;color:#222;"
    "-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    ".page{break-after:page}"
    ".page:last-child{break-after:auto}"
    "table{width:100%;border-collapse:collapse;table-layout:fixed}"
    "th,td{padding:2.5pt 4pt;border-bottom:0.5pt solid #bbb;vertical-align:top;text-align:left;"
    "overflow-wrap:anywhere}"
    "th{font-weight:bold;background:#e6efe9;padding-top:6pt;padding-bottom:6.5pt}"
    ".addr{color:#555}"
    "h1{font-size:14pt;line-height:18pt;margin:0}"
    ".subtitle{font-size:9pt;line-height:13pt;margin:0 0 7pt 0;color:#555}"
    ".nodata{font-size:11pt;line-height:15pt;padding:12pt 0}";

}  // namespace

int Lines(std::string_view text, int charsPerLine) {
    if (text.empty()) return 1;
    // Divides as floating point so that a remainder survives to be rounded up: at 26 characters
    // per line, 26 units give 1 line and 27 give 2. The width must be above zero.
    double n = std::ceil(static_cast<double>(Utf16Length(text)) / static_cast<double>(charsPerLine));
    return std::max(1, static_cast<int>(n));
}

namespace {

// Advance widths of DejaVu Sans in thousandths of an em, from ' ' to '~'.
constexpr unsigned short kAsciiWidths[] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337, 636, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632, 575, 775,
    752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390,
    337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};

// An upper bound of a letter's width in ems: accented Latin letters are as wide as their base letter, and
// only a few (Æ, œ) are wider than 0.8 em; combining marks take no room; other scripts up to a full em.
double LetterEm(std::int32_t cp) {
    if (cp >= 0x20 && cp <= 0x7E) return kAsciiWidths[cp - 0x20] / 1000.0;
    if (cp >= 0x300 && cp <= 0x36F) return 0;
    // Has to come before the range test below, which would give these wide letters only 0.8.
    if (cp == 0xC6 || cp == 0xE6 || cp == 0x152 || cp == 0x153) return 1.03;
    if (cp >= 0xA0 && cp <= 0x24F) return 0.8;
    if (cp >= 0x1C4 && cp <= 0x1CC) return 1.43;  // the two-letter ligatures
    return 1.2;
}

}  // namespace

int WrappedLines(std::string_view text, double widthPt, double fontPt) {
    // Letter widths are in ems, so the column is converted once: 118pt at 8.5pt gives about 13.88
    // ems. Fifteen capital W at 0.989 need 14.84, so the last one goes to a second line.
    const double room = widthPt / fontPt;  // in ems
    const double space = kAsciiWidths[0] / 1000.0;
    int lines = 1;
    double line = 0;  // ems used on the current line
    bool lineHasWord = false;
    std::vector<double> word;  // the letters of the word being read, in ems
    auto place = [&] {
        // Leading, trailing and repeated spaces produce empty words, which take no room, just as
        // HTML collapses them.
        if (word.empty()) return;
        double total = 0;
        for (double em : word) total += em;
        // The space counts only between two words on the same line, not at a line's start.
        if (lineHasWord && line + space + total <= room) {
            line += space + total;
        } else if (lineHasWord && total <= room) {
            ++lines;
            line = total;
        } else {
            // Too wide for a line: it starts a line and is broken between letters wherever one is full.
            if (lineHasWord) {
                ++lines;
                line = 0;
            }
            for (double em : word) {
                // The check on the used width stops a letter wider than the whole column from
                // adding an empty line before itself.
                if (line + em > room && line > 0) {
                    ++lines;
                    line = 0;
                }
                line += em;
            }
        }
        // After a broken word the line holds its tail, and the next word may still join it.
        lineHasWord = true;
        word.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        // The loop has no increment of its own; NextCodePoint moves the index on. A negative
        // result is counted as a wide letter.
        const std::int32_t cp = NextCodePoint(text, i);
        if (cp == ' ') place();
        else word.push_back(cp < 0 ? 1.2 : LetterEm(cp));
    }
    // The last word has no space after it, so it is placed here.
    place();
    return lines;
}

int HostLines(std::string_view name, std::string_view address, int nameChars, int addressChars) {
    if (name.empty() && address.empty()) return 1;
    // An empty part must count as 0, since Lines would return 1 for it. A name of two lines with
    // an address of one gives 3.
    int a = name.empty() ? 0 : Lines(name, nameChars);
    int b = address.empty() ? 0 : Lines(address, addressChars);
    return std::max(1, a + b);
}

// A single pass over the input, so the ampersands it inserts are not escaped again. Quotes are
// left as they are, which suits element text but not attribute values.
std::string Html(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Html(const Text& value) { return value ? Html(*value) : std::string(); }

std::string PersonName(const entities::Person& person) {
    // Also guards the dereferences below, which need both names to be present.
    if (IsBlank(person.LastName) || IsBlank(person.FirstName)) return person.DisplayName.value_or("");
    return *person.LastName + std::string(kNameSeparator) + *person.FirstName;
}

std::string CommonDate(Date date) { return FormatDate(date, kDateFormat, kInvariantLocale); }

std::string DateLabel(Date date) { return CommonDate(date) + " " + FormatDate(date, "EEEEEE", kPrintingCulture); }

// Both parts are padded to two digits, so five past seven reads 07:05.
std::string CommonTime(TimeOfDay time) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", time.Hour(), time.Minute());
    return buf;
}

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its
// entities.
std::string Cell(std::string_view text) {
    if (text.empty()) return std::string(kEmptyCell);
    return std::string(kCellOpen) + Html(text) + std::string(kCellClose);
}

std::string HostCell(std::string_view name, std::string_view address) {
    if (name.empty() && address.empty()) return std::string(kEmptyCell);
    std::string out(kCellOpen);
    if (!name.empty()) out += Html(name);
    if (!address.empty()) out += std::string(kAddressOpen) + Html(address) + std::string(kClose);
    return out + std::string(kCellClose);
}

// The report's rules follow the shared ones and so win at equal specificity. The body is left open
// for kDocumentEnd to close, and the style text is inserted without escaping.
std::string DocumentHead(std::string_view title, std::string_view reportCss) {
    std::string out = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>";
    out += Html(title);
    out += "</title><style>";
    out += kBaseCss;
    out += reportCss;
    out += "</style></head><body>";
    return out;
}

void RunningPages::WriteTo(std::string& document) const {
    for (const std::string& page : pages_) {
        document += kPageOpen;
        document += page;
        document += kClose;
    }
}

}  // namespace tavrel::core::printing

namespace tavrel::core::printing {

std::string HeadingDate(Date date) { return FormatDate(date, kHeadingDatePattern, kPrintingCulture); }

// StartPage reads the heading, the table opening and both heights, so it runs in the body, after
// all members are set. The guard is off, so a page's first row is tested like the others.
PagedTable::PagedTable(double budget, std::string heading, double headingHeight, std::string tableOpen,
                       std::string tableClose, double headerHeight)
    : pages_(budget, false),
      heading_(std::move(heading)),
      headingHeight_(headingHeight),
      tableOpen_(std::move(tableOpen)),
      tableClose_(std::move(tableClose)),
      headerHeight_(headerHeight) {
    StartPage();
}

void PagedTable::StartPage() {
    // Must be read before a page is added, since it decides whether there is an old table to close
    // and whether the heading is due.
    const bool first = pages_.Empty();
    if (!first) pages_.Current() += tableClose_;
    std::string& page = pages_.StartPage();
    if (first) {
        page += heading_;
        pages_.AddFixed(headingHeight_);
    }
    page += tableOpen_;
    pages_.AddFixed(headerHeight_);
}

// Breaks at most once per row, so a row taller than a page is still placed. With a budget of 100
// and 30 used, a row of 70 fits and one of 71 starts a new page.
void PagedTable::AddRow(std::string_view rowHtml, double height) {
    if (pages_.NeedsBreak(height)) StartPage();
    pages_.Current() += rowHtml;
    pages_.Add(height);
}

// Call it once, after the last row: it adds the closing markup to the stored page, and a second
// call would add it again.
void PagedTable::WriteTo(std::string& document) {
    pages_.Current() += tableClose_;
    pages_.WriteTo(document);
}

// Works from the floor, so negative halves also go to the even side: -2.5 has floor -3 and rest
// 0.5, and becomes -2. The result must fit in 32 bits.
std::int32_t RoundHalfToEven(double value) {
    double whole = std::floor(value);
    double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return static_cast<std::int32_t>(whole);
}

}  // namespace tavrel::core::printing

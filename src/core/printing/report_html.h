#pragma once
// What every report builder shares: the measuring, escaping and cell helpers, the document frame, and the
// two ways of dividing a report into printed pages (a running page, and rows split ahead of time).
//
// A page of the document is one `<div class="page">` wrapper; the printer counts them. A document without
// wrappers prints as one page sized to its content.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/types.h"
#include "core/entities/people.h"

namespace tavrel::core::printing {

// The culture of the second part of a date label, the same in every builder.
inline constexpr std::string_view kPrintingCulture = "en_GB";

inline constexpr std::string_view kPageOpen = "<div class=\"page\">";
inline constexpr std::string_view kClose = "</div>";
inline constexpr std::string_view kEmptyCell = "<td></td>";
inline constexpr std::string_view kCellOpen = "<td>";
inline constexpr std::string_view kCellClose = "</td>";
inline constexpr std::string_view kAddressOpen = "<div class=\"addr\">";
inline constexpr std::string_view kNameSeparator = ", ";
inline constexpr std::string_view kRangeSeparator = " \u2013 ";

// Lines of text at the column width: 1 for an empty text, else the length in UTF-16 units over the width,
// rounded up.
int Lines(std::string_view text, int charsPerLine);
// Lines of a name with its address below it: 1 when both are empty.
int HostLines(std::string_view name, std::string_view address, int nameChars, int addressChars);
// Lines that the text takes in the printouts' letters (DejaVu Sans, or a narrower fallback) at `fontPt` in a
// column `widthPt` wide: words wrapped at spaces, a word wider than the column broken anywhere. Each letter
// is given at least its own width, so the count is never below what the page shows.
int WrappedLines(std::string_view text, double widthPt, double fontPt);
// The value as element text: & first, then < and >.
std::string Html(std::string_view value);
std::string Html(const Text& value);
inline std::string Html(const std::string& value) { return Html(std::string_view(value)); }
inline std::string Html(const char* value) { return Html(std::string_view(value)); }
// Last name, separator, first name; the display name when either is blank.
std::string PersonName(const entities::Person& person);
// The date in the common format, then the short weekday in the printing culture.
std::string DateLabel(Date date);
std::string CommonDate(Date date);
std::string CommonTime(TimeOfDay time);
std::string Cell(std::string_view text);
std::string HostCell(std::string_view name, std::string_view address);

// The document head with the shared style sheet and the report's own rules, and the document end.
std::string DocumentHead(std::string_view title, std::string_view reportCss);
inline constexpr std::string_view kDocumentEnd = "</body></html>\n";

// The running page: items are placed in order, a new page starts before an item that would pass the budget
// (an item that exactly fills it still fits). With the guard, a page that holds no item yet never breaks.
class RunningPages {
public:
    RunningPages(double budget, bool guard) : budget_(budget), guard_(guard) {}
    // True when the item must go on a new page first.
    bool NeedsBreak(double height) const {
        if (guard_ && items_ == 0) return false;
        return used_ + height > budget_;
    }
    // Starts a page; the first page's title block and every page's header are written by the caller.
    std::string& StartPage() {
        pages_.emplace_back();
        used_ = 0;
        items_ = 0;
        return pages_.back();
    }
    void Add(double height) {
        used_ += height;
        ++items_;
    }
    void AddFixed(double height) { used_ += height; }
    std::string& Current() { return pages_.back(); }
    bool Empty() const { return pages_.empty(); }
    double Used() const { return used_; }
    // Each page in its wrapper.
    void WriteTo(std::string& document) const;

private:
    double budget_;
    bool guard_;
    double used_ = 0;
    int items_ = 0;
    std::vector<std::string> pages_;
};

}  // namespace tavrel::core::printing

namespace tavrel::core::printing {

// The heading date of the talk schedule and the events list, in the printing culture.
inline constexpr std::string_view kHeadingDatePattern = "d MMMM yyyy";
std::string HeadingDate(Date date);

// The rows of one table on running pages where every row is tested, also the first of a page: at each break
// the table is closed and opened again with its column heads; the heading stands on the first page only.
class PagedTable {
public:
    PagedTable(double budget, std::string heading, double headingHeight, std::string tableOpen,
               std::string tableClose, double headerHeight);
    void AddRow(std::string_view rowHtml, double height);
    // The pages in their wrappers, the last table closed.
    void WriteTo(std::string& document);

private:
    void StartPage();

    RunningPages pages_;
    std::string heading_;
    double headingHeight_;
    std::string tableOpen_;
    std::string tableClose_;
    double headerHeight_;
};

// The nearest whole number, a half going to the even neighbour (82.5 gives 82, 83.5 gives 84).
std::int32_t RoundHalfToEven(double value);

// The heading line of the service-year printouts and its style.
inline constexpr std::string_view kHeadingOpen = "<div class=\"heading\">";
inline constexpr std::string_view kHeadingCss = ".heading{font-size:14pt;line-height:18pt;font-weight:bold;margin:0}";

}  // namespace tavrel::core::printing

#include "core/printing/report_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/common/date_format.h"
#include "core/common/display_formats.h"

namespace tavrel::core::printing {
namespace {

// UTF-16 code units of UTF-8 text: four-byte sequences are two units, every other sequence one.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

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
    double n = std::ceil(static_cast<double>(Utf16Length(text)) / static_cast<double>(charsPerLine));
    return std::max(1, static_cast<int>(n));
}

int HostLines(std::string_view name, std::string_view address, int nameChars, int addressChars) {
    if (name.empty() && address.empty()) return 1;
    int a = name.empty() ? 0 : Lines(name, nameChars);
    int b = address.empty() ? 0 : Lines(address, addressChars);
    return std::max(1, a + b);
}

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
    if (IsBlank(person.LastName) || IsBlank(person.FirstName)) return person.DisplayName.value_or("");
    return *person.LastName + std::string(kNameSeparator) + *person.FirstName;
}

std::string CommonDate(Date date) { return FormatDate(date, kDateFormat, kInvariantLocale); }

std::string DateLabel(Date date) { return CommonDate(date) + " " + FormatDate(date, "EEEEEE", kPrintingCulture); }

std::string CommonTime(TimeOfDay time) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", time.Hour(), time.Minute());
    return buf;
}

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

void PagedTable::AddRow(std::string_view rowHtml, double height) {
    if (pages_.NeedsBreak(height)) StartPage();
    pages_.Current() += rowHtml;
    pages_.Add(height);
}

void PagedTable::WriteTo(std::string& document) {
    pages_.Current() += tableClose_;
    pages_.WriteTo(document);
}

std::int32_t RoundHalfToEven(double value) {
    double whole = std::floor(value);
    double rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return static_cast<std::int32_t>(whole);
}

}  // namespace tavrel::core::printing

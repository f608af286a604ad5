#pragma once
// A sheet of cells saved as CSV the way spreadsheet programs save it: Excel's "CSV UTF-8" (a byte-order
// mark, CRLF line ends, the regional list separator, which is a semicolon in decimal-comma locales) and
// LibreOffice's text CSV (no mark, LF, the separator chosen in its dialog, optionally every text cell
// quoted).
#include <string>
#include <vector>

namespace tavrel::test {

using Sheet = std::vector<std::vector<std::string>>;

struct SpreadsheetCsvForm {
    const char* Name;
    char Separator;
    bool ByteOrderMark;
    bool CrLf;
    bool QuoteEveryText;  // else a cell is quoted only when it holds the separator, a quotation mark or a
                          // line end
};

inline const std::vector<SpreadsheetCsvForm>& SpreadsheetCsvForms() {
    static const std::vector<SpreadsheetCsvForm> forms = {
        {"Excel CSV UTF-8, comma list separator", ',', true, true, false},
        {"Excel CSV UTF-8, semicolon list separator", ';', true, true, false},
        {"LibreOffice, comma", ',', false, false, false},
        {"LibreOffice, semicolon, every text cell quoted", ';', false, false, true},
        {"LibreOffice, tab", '\t', false, false, false},
    };
    return forms;
}

// The sheet's bytes in the form: quotation marks inside a quoted cell doubled, a line end inside a cell kept
// as LF, every row ended.
inline std::string SpreadsheetCsv(const Sheet& sheet, const SpreadsheetCsvForm& form) {
    std::string out = form.ByteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const auto& row : sheet) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out += form.Separator;
            const std::string& cell = row[i];
            const bool number = !cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos;
            const bool quote =
                (form.QuoteEveryText && !cell.empty() && !number) ||
                cell.find_first_of(std::string{form.Separator, '"', '\n', '\r'}) != std::string::npos;
            if (!quote) {
                out += cell;
                continue;
            }
            out += '"';
            for (char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
            out += '"';
        }
        out += form.CrLf ? "\r\n" : "\n";
    }
    return out;
}

}  // namespace tavrel::test

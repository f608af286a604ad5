#pragma once
// The one comma-separated-values layer: records, header-keyed rows, alias lookup and the guarded field
// writer. Every reader goes through one record grammar, which drops the UTF-8 byte-order marks at the start,
// ends a record at LF, CR LF or a CR alone (old Mac files), opens a quoted part only at a field's first
// character (after any spaces: a quotation mark anywhere else is text, as in 24" or Johann "Hans"), and takes
// the separator from what the file holds: of comma, semicolon (which spreadsheets in decimal-comma locales
// write), tab and none, the one under which the header names columns that the reader knows, weighed by the
// evidence a spreadsheet leaves (no other separator in an unquoted heading, no space after its separator, no
// line wider than the header). A header that reads two ways equally is refused, and so is a file saved with a
// colon, a space or another mark between its columns or with apostrophes quoting its cells (csv_forms.h), as
// the FormatError's kind tells. A header of one column makes every line one value. The writers always
// separate with commas.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/types.h"

namespace tavrel::core::interchange {

// Orders column names by code point with simple Unicode case folding, independent of the user's culture,
// and without a colon at a name's end. The one comparer of every header dictionary, so "phone", "Phone" and
// "Phone:" name the same column.
struct CsvKeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

using CsvRecord = std::vector<std::string>;
// One data record keyed by the trimmed header names; values are the fields as parsed, untrimmed.
using CsvRow = std::map<std::string, std::string, CsvKeyLess>;
using CsvAliases = std::span<const std::string_view>;
// The column names that one reader looks its values up under, one alias list per value.
using CsvKnownColumns = std::span<const CsvAliases>;

// A value without which a reader reads no record: its header must name a column of one of the lists.
struct CsvNeededColumn {
    std::string_view What;  // what a refusal calls the column, e.g. "territory number"
    std::span<const CsvAliases> Lists;
};

// A heading that joins two headings with a comma, such as "Last Name, First Name": it names one column, whose
// cells hold both values as written ("Kovács, Anna"). A file of that one column is one only with the comma
// and a space, as a spreadsheet writes the heading; "Last Name,First Name" there is two columns.
struct CsvJoinedHeading {
    CsvAliases First;
    CsvAliases Second;
    CsvAliases Column;  // the aliases of the column it names, one of the layout's known lists
};

// What a reader knows of its files: the columns it reads (they decide the separator), those it needs and the
// joined headings that name one of them. The spans must outlive every read.
struct CsvLayout {
    CsvKnownColumns Known;
    std::span<const CsvNeededColumn> Needed;
    std::span<const CsvJoinedHeading> Joined;
    // Whether a name of the header names the column of the aliases: one of them, or a joined heading of it.
    bool Names(std::string_view name, CsvAliases aliases) const;
    // Whether a name of the header names any known column.
    bool Knows(std::string_view name) const;
};

// The most that a reader takes of one file; a file beyond any of them is refused as soon as that shows.
struct CsvLimits {
    std::size_t Bytes = std::string_view::npos;
    std::size_t Records = std::string_view::npos;  // records after the header that are not blank
    // Fields of the header, split at any list separator, or of a record.
    std::size_t Columns = std::string_view::npos;
};

// Where a record stands in a text: the line (from 1) on which it starts, and its bytes from At up to End,
// before the line end that closes it.
struct CsvRecordPlace {
    std::size_t Line = 0;
    std::size_t At = 0;
    std::size_t End = 0;
};

// What a read found of a text as a whole: the separator it was read with, and the last line of each run of
// lines shorter than the header that together make one line of its width (a cell broken by a line break
// outside quotation marks), in file order.
struct CsvRead {
    char Separator = '\0';
    std::vector<std::size_t> BrokenLines;
};

// A record together with the file line (from 1) on which it starts.
struct CsvNumberedRecord {
    std::size_t Line = 0;
    CsvRecord Fields;
};

// The rows of one CSV text. Lazy: the text is parsed when an enumeration starts, again for every enumeration.
class CsvRows {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = CsvRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const CsvRow*;
        using reference = const CsvRow&;

        Iterator() = default;
        const CsvRow& operator*() const { return row_; }
        const CsvRow* operator->() const { return &row_; }
        Iterator& operator++();
        void operator++(int) { ++*this; }
        // The file line on which the current row's record starts.
        std::size_t Line() const;
        // The header's column names; empty when the text has no records.
        const std::vector<std::string>& Columns() const;
        friend bool operator==(const Iterator& it, std::default_sentinel_t) { return it.AtEnd(); }

    private:
        friend class CsvRows;
        struct State;
        explicit Iterator(std::shared_ptr<const State> state);
        bool AtEnd() const;
        void Advance();

        std::shared_ptr<const State> state_;
        std::size_t next_ = 0;     // index of the record after the current one
        std::size_t current_ = 0;  // index of the current record
        std::size_t line_ = 1;     // the line on which the current record starts
        std::size_t from_ = 0;     // where it starts in the text
        CsvRow row_;
    };

    explicit CsvRows(std::string text, const CsvLayout& layout = {}, const CsvLimits& limits = {})
        : text_(std::make_shared<const std::string>(std::move(text))), layout_(layout), limits_(limits) {}
    // Parses the text. FormatError when the header lacks a column that the layout needs, or for a text beyond
    // the limits, as CsvUtil::ForEachRow.
    Iterator begin() const;
    std::default_sentinel_t end() const { return {}; }

private:
    std::shared_ptr<const std::string> text_;
    CsvLayout layout_;
    CsvLimits limits_;
};

// The columns of one header that a list of aliases names, looked up once per file, so that a record's value
// is found by position. A name that the header repeats stands, as in CsvRow, for its last column that the
// record reaches.
class CsvColumn {
public:
    CsvColumn() = default;
    // The header's names, trimmed. The joined headings of the layout that name the aliases' column come after
    // the aliases.
    CsvColumn(std::span<const std::string> header, CsvAliases aliases, const CsvLayout& layout = {});
    // Whether any alias names a column of the header.
    bool InHeader() const { return !places_.empty(); }
    // As CsvUtil::Get: the value of the first alias whose value is not blank, trimmed; the empty text when
    // none has one. It points into the record.
    std::string_view Get(std::span<const std::string> fields) const;
    std::string_view Get(std::span<const std::string_view> fields) const;

private:
    std::vector<std::vector<std::size_t>>
        places_;  // per alias found, in alias order: its columns, last first
};

class CsvUtil final {
public:
    CsvUtil() = delete;

    // The most that a list reader takes of one file unless it says otherwise: far more than any list of a
    // ridedorudure holds, and few enough that a refusal costs no more than a read.
    static constexpr CsvLimits kListLimits{16u * 1024u * 1024u, 100000, 1000};
    static_assert(kListLimits.Bytes <= UINT32_MAX, "a record's place fits the rows' entries");

    // The text put in front of a written value that a spreadsheet would run as a formula.
    static constexpr std::string_view kGuardPrefix = "'";

    // Splits the text into records, with the separator that the known columns decide. Stray and unclosed
    // quotation marks give data; FormatError only under the known columns (never without them), for a header
    // that reads two ways equally or a file in a form not read (a colon or a space between the columns,
    // apostrophes quoting the cells).
    static std::vector<CsvRecord> ParseRecords(std::string_view text, CsvKnownColumns known = {});
    // The same records, each with the line on which it starts.
    static std::vector<CsvNumberedRecord> ParseNumberedRecords(std::string_view text,
                                                               CsvKnownColumns known = {});
    // A reader's file: every record after the first as a row keyed by the first record's trimmed fields;
    // blank lines give no row. A first line "sep=;" (as a spreadsheet writes it) names the separator, and
    // the header follows it. FormatError at once for a text that CheckText refuses (not UTF-8), and when
    // the enumeration starts for a header that reads two ways equally, a file in a form not read, a
    // quotation mark that opens a cell and is never closed (which would run the rest of the file into that
    // cell), a file whose every line shorter than the header is a piece of a cell broken over lines (see
    // CsvRead), a header that lacks a column the layout needs or a text beyond the limits (at once for its
    // bytes).
    static CsvRows ReadCsv(std::string text, const CsvLayout& layout = {},
                           const CsvLimits& limits = kListLimits);
    // The same records without rows: onHeader once with the first record's trimmed fields, then onRow for
    // every later record that is not blank, with the line on which it starts. A record lives until onRow
    // returns. The same failures, before onHeader but for a quotation mark never closed and broken lines
    // (after the records before the one it opens, or after every record), and for a text beyond the limits:
    // at once for its bytes and its header, at the first record beyond them for the records, and for a
    // record's fields at the first field past them, before the rest of its line is read.
    static void ForEachRow(std::string_view text, const CsvLayout& layout,
                           const std::function<void(std::vector<std::string>&&)>& onHeader,
                           const std::function<void(std::size_t line, const CsvRecord& fields)>& onRow,
                           const CsvLimits& limits = {});
    // ForEachRow with each record's fields as views that live until onRow returns: into the text where a
    // field stands there as it reads (plain, or quoted with no doubled quotation mark), else into a copy.
    // onRow is told where the record stands in the text. Returns the separator the text was read with and
    // the broken lines.
    static CsvRead ForEachRowView(std::string_view text, const CsvLayout& layout,
                                  const std::function<void(std::vector<std::string>&&)>& onHeader,
                                  const std::function<void(const CsvRecordPlace& place,
                                                           std::span<const std::string_view> fields)>& onRow,
                                  const CsvLimits& limits = {});
    // The fields of one record that ForEachRowView placed (the text from its At to its End), read again with
    // the separator it returned, as views that live until onFields returns.
    static void ReadRecord(std::string_view record, char separator,
                           const std::function<void(std::span<const std::string_view> fields)>& onFields);
    static void ForEachRow(std::string_view text,
                           const std::function<void(std::vector<std::string>&&)>& onHeader,
                           const std::function<void(std::size_t line, const CsvRecord& fields)>& onRow) {
        ForEachRow(text, {}, onHeader, onRow);
    }
    // Whether a name of the header is one of the aliases, compared as the rows compare their keys.
    static bool Names(std::string_view name, CsvAliases aliases);
    // A column name of a file as a message quotes it, cut after a few dozen characters.
    static std::string QuotedColumn(std::string_view name);

    // The first alias whose value is not blank, trimmed; the empty text when none has one.
    static std::string Get(const CsvRow& row, CsvAliases aliases);
    static std::string Get(const CsvRow& row, std::initializer_list<std::string_view> aliases) {
        return Get(row, CsvAliases(aliases.begin(), aliases.size()));
    }
    static bool Has(const CsvRow& row, CsvAliases aliases) { return !Get(row, aliases).empty(); }
    static bool Has(const CsvRow& row, std::initializer_list<std::string_view> aliases) {
        return !Get(row, aliases).empty();
    }
    // Blank text becomes absent; anything else is kept as it is.
    static Text NullIf(const Text& text);

    // One value ready to stand between the commas of a written line: trimmed (as every reader trims what it
    // reads, so that the value reads back as it would written plain), guarded, then quoted when it holds a
    // quotation mark, a line end or any list separator (comma, semicolon, tab). A spreadsheet in a
    // decimal-comma locale splits a line at semicolons and may honour a quotation mark only at the start of
    // a cell, so a cell may start after any semicolon, tab or line end inside a value too: the guard goes in
    // front of the value and after each of those wherever the text there would start a formula.
    static std::string Field(const Text& value);
    // True when the value starts with a character that a spreadsheet would run as a formula.
    static bool StartsWithTrigger(std::string_view value);
    // True when Field puts the guard prefix in front of the value: it starts with a trigger character, or
    // with guard prefixes and then one (so that a value that itself looks guarded keeps its own prefixes).
    static bool NeedsGuard(std::string_view value);
    // Undoes the guards of Field: a leading guard prefix is dropped when the rest is a value that Field
    // guards (and the rest trimmed, as every read value is), and so is one after a semicolon, tab or line end
    // inside the value. Any other text is returned as it is. An apostrophe that a user typed in such a place
    // (";'+49", a cell starting "'=") cannot be told from a guard and is dropped too: the price of guarding
    // every place where a spreadsheet may start a cell. One anywhere else is kept (";'abc", "; '+49").
    static std::string Unguard(std::string_view value);

    // The one check of a file's encoding, made by every reader: well-formed UTF-8 without NUL bytes (which
    // UTF-16 text without a byte-order mark holds between its ASCII letters) or other C0 control characters
    // than tab and line ends, and no byte-order mark but at its start. Returns the text without the marks at
    // its start. Throws FormatError naming the line.
    static std::string_view CheckEncoding(std::string_view bytes);
    // Checks raw file content before it is read: at most maxBytes bytes, and CheckEncoding. Returns the text
    // without a leading byte-order mark. Throws FormatError naming the line.
    static std::string_view CheckText(std::string_view bytes, std::size_t maxBytes);
};

}  // namespace tavrel::core::interchange

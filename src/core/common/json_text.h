#pragma once
// A strict, compact JSON writer and a strict pull reader over UTF-8 bytes. They know JSON only; the entity
// forms on top of them are in entity_json.h.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"

namespace tavrel::json {

inline constexpr int kDefaultMaxDepth = 64;

// Writes one value without any white space. Strings are escaped strictly: the quotation mark, & ' + < > and the
// grave accent as \u00XX, the usual short escapes for \b \f \n \r \t, other control characters and DEL as \u00XX,
// and every character outside ASCII as the \uXXXX escapes of its UTF-16 code units (upper-case hex). A byte
// sequence that is not UTF-8 is written as U+FFFD.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out, int maxDepth = kDefaultMaxDepth) : out_(out), maxDepth_(maxDepth) {}

    void BeginObject();  // InvalidOperationError past the depth limit
    void EndObject();
    void BeginArray();
    void EndArray();
    // A member name already escaped and quoted, with its colon (see EscapedName).
    void RawName(std::string_view quotedNameWithColon);
    void Name(std::string_view name);

    void Null();
    void Bool(bool value);
    void Integer(std::int64_t value);
    void Double(double value);  // ArgumentError for not-a-number and infinities
    void String(std::string_view utf8);
    // A formatted value (Guid, date, time, instant, Base64) quoted as it is: these forms are plain ASCII
    // and are not escaped, so the + of an offset or of Base64 stays a +.
    void FormattedString(std::string_view ascii);

    // "name": with the name escaped, for writers that prepare their member names once.
    static std::string EscapedName(std::string_view name);

private:
    void BeforeValue();
    std::vector<std::uint8_t>& out_;
    int maxDepth_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterName_ = false;
};

// Appends the strict escaped form of a UTF-8 text, without quotation marks.
void AppendEscaped(std::vector<std::uint8_t>& out, std::string_view utf8);

// Reads one JSON document (RFC 8259) token by token, rejecting what the format rejects: a byte-order mark,
// comments, trailing commas, single quotes, invalid UTF-8, raw control characters in strings, lone surrogate
// escapes, and nesting deeper than the limit. Every failure is a FormatError naming the byte offset.
class Reader {
public:
    enum class Kind { Object, Array, String, Number, True, False, Null };

    Reader(std::span<const std::uint8_t> bytes, int maxDepth = kDefaultMaxDepth);

    Kind Peek();  // the kind of the next value; FormatError when no value starts here
    bool TryNull();  // consumes null when it is next

    void BeginObject();
    // Moves to the next member and decodes its name; false at the closing brace, which it consumes.
    bool NextMember(std::string& name);
    void BeginArray();
    // True when another element follows; false at the closing bracket, which it consumes.
    bool NextElement();

    std::string String();
    bool Bool();
    // The number token as written, validated against the JSON grammar.
    std::string_view Number();
    std::int64_t Integer(std::int64_t min, std::int64_t max);  // a whole number token within [min, max]
    double Double();  // any number with a finite value

    void Skip();  // one whole value of any shape
    void End();   // only white space may follow
    // The byte offset of the next unread byte: after Peek, where the next value starts; after a value, just
    // past its last byte.
    std::size_t Offset() const { return pos_; }

    [[noreturn]] void Fail(std::string_view what) const;
    std::size_t Position() const { return pos_; }  // the byte offset reached

private:
    void SkipSpace();
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    std::uint8_t Byte() const { return bytes_[pos_]; }
    void Expect(char c);
    void Enter();
    // Moves past the separator before the open container's next item; false at its closing bracket, which
    // it consumes and leaves the container by.
    bool NextItem(char close, std::string_view unterminated);
    std::uint32_t Hex4();

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    int maxDepth_;
    std::vector<bool> first_;
};

// Value texts of the JSON forms.
std::string GuidText(const Guid& g);          // 36 lower-case characters
std::string DateText(Date d);                  // yyyy-MM-dd
std::string TimeText(TimeOfDay t);             // HH:mm:ss, with .fffffff when there is a fraction
std::string InstantText(const Instant& i);     // yyyy-MM-ddTHH:mm:ss[.f trimmed]+hh:mm, never Z
std::string Base64Text(std::span<const std::uint8_t> bytes);

// Parsers of the accepted forms; each returns false when the text is not in its form.
bool ParseGuidText(std::string_view s, Guid& out);  // exactly 8-4-4-4-12, hex digits of either case
bool ParseDateText(std::string_view s, Date& out);  // exactly yyyy-MM-dd
bool ParseTimeText(std::string_view s, TimeOfDay& out);  // H:mm or HH:mm, optional :ss and .f to .fffffff
// A date alone, or with THH:mm, THH:mm:ss or THH:mm:ss.f(1-7), then Z, +hh:mm, -hh:mm or nothing (then the
// local offset of this machine at that local time).
bool ParseInstantText(std::string_view s, Instant& out);
bool ParseBase64Text(std::string_view s, std::vector<std::uint8_t>& out);  // standard alphabet, padded

}  // namespace tavrel::json

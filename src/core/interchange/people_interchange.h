#pragma once
// The people, ridedorudures and speakers CSV formats: lenient readers and writers.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/interchange/csv_util.h"
#include "core/interchange/record_text.h"

namespace tavrel::core::interchange {

#define TAVREL_FIELDS_CsvPerson(X)             \
    X(std::string, DisplayName)                \
    X(Text, FullName)                          \
    X(Text, LastName)                          \
    X(Text, FirstName)                         \
    X(Text, Gender)                            \
    X(Text, Phone)                             \
    X(Text, Mobile)                            \
    X(Text, Email)                             \
    X(Text, Address)                           \
    X(Text, Privilege)                         \
    X(Text, PioneerStatus)                     \
    X(Text, BaptismDate)                       \
    X(Text, DateOfBirth)                       \
    X(Text, Group)                             \
    X(Text, GroupResponsibility)               \
    X(Text, PublicTalkNumbers)                 \
    X(Text, Notes)                             \
    X(std::optional<bool>, Active)             \
    X(std::optional<bool>, Moved)              \
    X(bool, RegularPublisher)                  \
    X(bool, ClmStudent)                        \
    X(bool, Removed)                           \
    X(Text, RemovedDate)                       \
    X(bool, Elderly)                           \
    X(bool, Child)                             \
    X(bool, Blind)                             \
    X(bool, Deaf)                              \
    X(bool, Incarcerated)

// One line of a people file. Values stay the texts of the file; a parsed text is absent or trimmed and non-blank.
struct CsvPerson {
    TAVREL_FIELDS_CsvPerson(TAVREL_MEMBER)
    friend bool operator==(const CsvPerson&, const CsvPerson&) = default;
};

#define TAVREL_FIELDS_CsvRidedorudure(X) X(std::string, Name)

// One line of a ridedorudures file.
struct CsvRidedorudure {
    TAVREL_FIELDS_CsvRidedorudure(TAVREL_MEMBER)
    friend bool operator==(const CsvRidedorudure&, const CsvRidedorudure&) = default;
};

#define TAVREL_FIELDS_CsvSpeaker(X) \
    X(std::string, Name)            \
    X(Text, RidedorudureName)       \
    X(Text, Phone)                  \
    X(Text, Mobile)                 \
    X(Text, Email)                  \
    X(Text, Privilege)              \
    X(Text, TalkNumbers)            \
    X(Text, Notes)

// One line of a visiting-speakers file.
struct CsvSpeaker {
    TAVREL_FIELDS_CsvSpeaker(TAVREL_MEMBER)
    friend bool operator==(const CsvSpeaker&, const CsvSpeaker&) = default;
};

// The columns of a people file's header, looked up once; the file's records are then read by position.
class PeopleColumns {
public:
    // The header's names, trimmed.
    explicit PeopleColumns(std::span<const std::string> header);
    // The columns of a people file: every value's aliases, and a display-name, last-name or first-name
    // column needed.
    static const CsvLayout& Layout();
    // Reads the person one record names into p (every member); false, with p left as it was, when the record
    // yields no display name.
    bool Read(std::span<const std::string> fields, CsvPerson& p) const;
    bool Read(std::span<const std::string_view> fields, CsvPerson& p) const;
    // Whether Read finds a display name in the record.
    bool YieldsName(std::span<const std::string_view> fields) const;

private:
    std::vector<CsvColumn> columns_;  // one per value of a line
};

class PeopleInterchange final {
public:
    PeopleInterchange() = delete;

    static constexpr std::string_view kTrueWord = "true";
    static constexpr std::string_view kFalseWord = "false";

    // The readers give one record per data line that yields its required values, in file order. Each refuses
    // (FormatError) a text that is not UTF-8 and a header without a column of those values.
    //
    // One person per data line that yields a display name.
    static std::vector<CsvPerson> ParsePeopleCsv(std::string text);
    // The header line, then one line per person; every line ends with LF.
    static std::string WritePeopleCsv(const std::vector<CsvPerson>& people);
    // The header line of the people file, without its line end.
    static std::string_view PeopleHeader();

    static std::optional<bool> TriBool(const CsvRow& row, CsvAliases aliases);
    static bool Flag(const CsvRow& row, CsvAliases aliases);
    // One of the true words, ignoring surrounding white space and ASCII letter case.
    static bool IsTrue(std::string_view text);
    // The written form of a tri-state: absent, the true word or the false word.
    static Text Bool(std::optional<bool> value);

    static std::vector<CsvRidedorudure> ParseRidedoruduresCsv(std::string text);
    static std::string WriteRidedoruduresCsv(const std::vector<CsvRidedorudure>& ridedorudures);
    static std::vector<CsvSpeaker> ParseSpeakersCsv(std::string text);
    static std::string WriteSpeakersCsv(const std::vector<CsvSpeaker>& speakers);
};

namespace detail {
// A read value as the formats with a writer keep it: trimmed, with a guard prefix of the writer dropped.
std::string ReadText(const CsvRow& row, CsvAliases aliases);
// ReadText, absent when blank.
Text ReadValue(const CsvRow& row, CsvAliases aliases);
// Family name and given name joined by one space, leaving out an empty part.
std::string ComposeName(const std::string& lastName, const std::string& firstName);
// Joins fields with commas and ends the line with LF.
void AppendLine(std::string& out, const std::vector<Text>& values);
}  // namespace detail

}  // namespace tavrel::core::interchange

TAVREL_REFLECT(tavrel::core::interchange, CsvPerson)
TAVREL_REFLECT(tavrel::core::interchange, CsvRidedorudure)
TAVREL_REFLECT(tavrel::core::interchange, CsvSpeaker)

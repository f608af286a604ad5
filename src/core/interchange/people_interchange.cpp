/*
 * Turns the rows of a people CSV into CsvPerson records and writes such records back as CSV. A
 * header is resolved once into a PeopleColumns, which holds one column per value. Every later row
 * is then read by position in that list, with its name settled first, because a row that gives no
 * name gives no person. Reading accepts the aliases of each column in whatever order the header
 * has them, while writing uses one fixed order that the header text and the value list must share.
 * Blank cells become null where a value is optional, and the words for yes are recognised in one
 * place for every flag.
 */
#include "core/interchange/people_interchange.h"

#include <algorithm>
#include <array>

#include "core/interchange/csv_aliases.h"

namespace tavrel::core::interchange {
namespace {

namespace a = aliases;

// Compared after trimming and lower-casing, so they are lower-case texts.
constexpr std::array<std::string_view, 5> kTrueWords{PeopleInterchange::kTrueWord, "1", "yes", "y", "x"};

// The columns of a written line, in writer order: each is the first alias of its value or another alias.
constexpr std::string_view kPeopleHeader =
    "DisplayName,FullName,LastName,FirstName,Gender,Phone,Mobile,Email,Address,Privilege,PioneerStatus,"
    "BaptismDate,DateOfBirth,Group,GroupResponsibility,PublicTalkNumbers,Active,RegularPublisher,ClmStudent,"
    "Removed,RemovedDate,Moved,Elderly,Child,Blind,Deaf,Incarcerated,Notes";

// Gives a word for false as well as for true, so a plain flag is written out explicitly and is
// never null.
Text FlagWord(bool value) {
    return std::string(value ? PeopleInterchange::kTrueWord : PeopleInterchange::kFalseWord);
}

}  // namespace

namespace detail {

// Text cells go through Unguard here, while the flag readers compare the cell as Get returns it.
std::string ReadText(const CsvRow& row, CsvAliases aliases) {
    return CsvUtil::Unguard(CsvUtil::Get(row, aliases));
}

Text ReadValue(const CsvRow& row, CsvAliases aliases) { return CsvUtil::NullIf(ReadText(row, aliases)); }

// Last name first: "Novak" and "Jana" give "Novak Jana". With one part empty the other is returned
// without a stray space, and with both empty the result is empty, which callers test to go on to
// their next fallback.
std::string ComposeName(const std::string& lastName, const std::string& firstName) {
    if (lastName.empty()) return firstName;
    if (firstName.empty()) return lastName;
    return lastName + " " + firstName;
}

// The comma is written for a null value too, so n values always give n - 1 separators and later
// cells stay under their headings. The first cell is tracked by a flag because `out` already holds
// the earlier lines.
void AppendLine(std::string& out, const std::vector<Text>& values) {
    bool first = true;
    for (const Text& value : values) {
        if (!first) out += ',';
        out += CsvUtil::Field(value);
        first = false;
    }
    out += '\n';
}

}  // namespace detail

namespace {

// The values of a line, in the order of the column list below.
enum Value : std::size_t {
    // Each enumerator is an index into kValueAliases and into the columns built from it, so an
    // entry added or moved here must be added or moved there at the same place.
    kLastName,
    kFirstName,
    kDisplayName,
    kFullName,
    kGender,
    kPhone,
    kMobile,
    kEmail,
    kAddress,
    kPrivilege,
    kPioneerStatus,
    kBaptismDate,
    kDateOfBirth,
    kGroup,
    kGroupResponsibility,
    kPublicTalkNumbers,
    kNotes,
    kActive,
    kMoved,
    kRegularPublisher,
    kClmStudent,
    kRemoved,
    kRemovedDate,
    kElderly,
    kChild,
    kBlind,
    kDeaf,
    kIncarcerated,
    // Must stay last: its value, 28 now, is the number of entries before it and sizes the alias
    // list.
    kValueCount
};

// Two entries swapped here would still compile, but each value would then be read from the other's
// column.
constexpr std::array<CsvAliases, kValueCount> kValueAliases{a::LastName,
                                                            a::FirstName,
                                                            a::DisplayName,
                                                            a::FullName,
                                                            a::Gender,
                                                            a::Phone,
                                                            a::Mobile,
                                                            a::Email,
                                                            a::Address,
                                                            a::Privilege,
                                                            a::PioneerStatus,
                                                            a::BaptismDate,
                                                            a::DateOfBirth,
                                                            a::Group,
                                                            a::GroupResponsibility,
                                                            a::PublicTalkNumbers,
                                                            a::Notes,
                                                            a::Active,
                                                            a::Moved,
                                                            a::RegularPublisher,
                                                            a::ClmStudent,
                                                            a::Removed,
                                                            a::RemovedDate,
                                                            a::Elderly,
                                                            a::Child,
                                                            a::Blind,
                                                            a::Deaf,
                                                            a::Incarcerated};

}  // namespace

// Builds the columns in the order of Value, which is what lets the readers use columns_[v]
// directly without searching the header for every row.
PeopleColumns::PeopleColumns(std::span<const std::string> header) {
    columns_.reserve(kValueCount);
    for (CsvAliases aliases : kValueAliases) columns_.emplace_back(header, aliases, Layout());
}

// The pieces are static because the function returns a reference and the layout must outlive the
// call. Any one of the four name columns meets the single need called "name".
const CsvLayout& PeopleColumns::Layout() {
    static constexpr std::array<CsvAliases, 4> kNames{a::DisplayName, a::LastName, a::FirstName, a::FullName};
    static constexpr std::array<CsvNeededColumn, 1> kNeeded{{{"name", kNames}}};
    // "Nachname, Vorname", "Last Name, First Name": one column of whole names, as a display name.
    static constexpr std::array<CsvJoinedHeading, 1> kJoined{{{a::LastName, a::FirstName, a::DisplayName}}};
    static constexpr CsvLayout kLayout{kValueAliases, kNeeded, kJoined};
    return kLayout;
}

namespace {

// The display name of a line: its own, else last and first name joined, else its full name; and the last and
// first name, unguarded.
struct LineNames {
    // Initialised by position in NamesOf, so the order of these members matters. Display is empty
    // only if all four name cells are.
    std::string Display, Last, First;
};

template <class Field>
LineNames NamesOf(const std::vector<CsvColumn>& columns, std::span<const Field> fields) {
    auto text = [&](Value v) { return CsvUtil::Unguard(columns[v].Get(fields)); };
    LineNames n{text(kDisplayName), text(kLastName), text(kFirstName)};
    // The full name comes last: a line with last name "Novak", first name "Jana" and full name
    // "Jana Maria Novak" but no display name is shown as "Novak Jana".
    if (n.Display.empty()) n.Display = detail::ComposeName(n.Last, n.First);
    if (n.Display.empty()) n.Display = text(kFullName);
    return n;
}

template <class Field>
bool ReadPerson(const std::vector<CsvColumn>& columns_, std::span<const Field> fields, CsvPerson& p) {
    auto text = [&](Value v) { return CsvUtil::Unguard(columns_[v].Get(fields)); };
    auto value = [&](Value v) -> Text {
        std::string t = text(v);
        if (t.empty()) return std::nullopt;
        return t;
    };
    auto flag = [&](Value v) { return PeopleInterchange::IsTrue(columns_[v].Get(fields)); };
    // Keeps three states: an empty cell is null, a yes word is true, and other text is false.
    // `flag` has no null, so it cannot tell an empty cell from a no.
    auto tri = [&](Value v) -> std::optional<bool> {
        std::string_view t = columns_[v].Get(fields);
        if (t.empty()) return std::nullopt;
        return PeopleInterchange::IsTrue(t);
    };

    LineNames names = NamesOf(columns_, fields);
    const std::string &lastName = names.Last, &firstName = names.First;
    std::string& displayName = names.Display;
    // Returns before anything is written to `p`, so a refused line leaves the caller's person as
    // it was.
    if (displayName.empty()) return false;

    p.FullName = value(kFullName);
    // Without a full name cell, last and first name are joined, and failing that the display name
    // is used. A line with only the display name "Jana N." gets it as both names. This copies
    // displayName, so it has to come before the move below.
    if (!p.FullName) {
        std::string composed = detail::ComposeName(lastName, firstName);
        p.FullName = composed.empty() ? displayName : std::move(composed);
    }
    p.DisplayName = std::move(displayName);
    // Read from the cells again rather than taken from `names`, since an absent part must be null
    // here, not an empty string. A full name is never split to fill these two.
    p.LastName = value(kLastName);
    p.FirstName = value(kFirstName);
    p.Gender = value(kGender);
    p.Phone = value(kPhone);
    p.Mobile = value(kMobile);
    p.Email = value(kEmail);
    p.Address = value(kAddress);
    p.Privilege = value(kPrivilege);
    p.PioneerStatus = value(kPioneerStatus);
    p.BaptismDate = value(kBaptismDate);
    p.DateOfBirth = value(kDateOfBirth);
    p.Group = value(kGroup);
    p.GroupResponsibility = value(kGroupResponsibility);
    p.PublicTalkNumbers = value(kPublicTalkNumbers);
    p.Notes = value(kNotes);
    // These two keep "not stated" apart from "no"; the flags after them do not.
    p.Active = tri(kActive);
    p.Moved = tri(kMoved);
    p.RegularPublisher = flag(kRegularPublisher);
    p.ClmStudent = flag(kClmStudent);
    p.Removed = flag(kRemoved);
    p.RemovedDate = value(kRemovedDate);
    p.Elderly = flag(kElderly);
    p.Child = flag(kChild);
    p.Blind = flag(kBlind);
    p.Deaf = flag(kDeaf);
    p.Incarcerated = flag(kIncarcerated);
    return true;
}

}  // namespace

bool PeopleColumns::Read(std::span<const std::string> fields, CsvPerson& p) const {
    return ReadPerson(columns_, fields, p);
}

// The same reading for cells held as views; both overloads share one template, so they cannot come
// to differ.
bool PeopleColumns::Read(std::span<const std::string_view> fields, CsvPerson& p) const {
    return ReadPerson(columns_, fields, p);
}

// Uses the same name rule as Read, so it is true exactly for the lines Read accepts, without
// filling a person.
bool PeopleColumns::YieldsName(std::span<const std::string_view> fields) const {
    return !NamesOf(columns_, fields).Display.empty();
}

std::vector<CsvPerson> PeopleInterchange::ParsePeopleCsv(std::string text) {
    std::vector<CsvPerson> people;
    std::optional<PeopleColumns> columns;
    // The header callback has to run before the first row, as the row callback dereferences
    // `columns` without a check.
    CsvUtil::ForEachRow(
        text, PeopleColumns::Layout(), [&](std::vector<std::string>&& header) { columns.emplace(header); },
        [&](std::size_t, const CsvRecord& fields) {
            // Reads straight into a new last element and takes it off again when the line has no
            // name. Such lines vanish from the result without being reported.
            if (!columns->Read(fields, people.emplace_back())) people.pop_back();
        });
    return people;
}

std::string_view PeopleInterchange::PeopleHeader() { return kPeopleHeader; }

// An empty list still gives the header line.
std::string PeopleInterchange::WritePeopleCsv(const std::vector<CsvPerson>& people) {
    std::string out(kPeopleHeader);
    out += '\n';
    for (const CsvPerson& p : people) {
        // Matched to kPeopleHeader by position alone: a column added or moved there needs the same
        // change here. Active and Moved go through Bool so that null is not written as a no.
        detail::AppendLine(out, {p.DisplayName,
                                 p.FullName,
                                 p.LastName,
                                 p.FirstName,
                                 p.Gender,
                                 p.Phone,
                                 p.Mobile,
                                 p.Email,
                                 p.Address,
                                 p.Privilege,
                                 p.PioneerStatus,
                                 p.BaptismDate,
                                 p.DateOfBirth,
                                 p.Group,
                                 p.GroupResponsibility,
                                 p.PublicTalkNumbers,
                                 Bool(p.Active),
                                 FlagWord(p.RegularPublisher),
                                 FlagWord(p.ClmStudent),
                                 FlagWord(p.Removed),
                                 p.RemovedDate,
                                 Bool(p.Moved),
                                 FlagWord(p.Elderly),
                                 FlagWord(p.Child),
                                 FlagWord(p.Blind),
                                 FlagWord(p.Deaf),
                                 FlagWord(p.Incarcerated),
                                 p.Notes});
    }
    return out;
}

// The counterpart of `tri` for a row looked up by aliases, with the same three outcomes.
std::optional<bool> PeopleInterchange::TriBool(const CsvRow& row, CsvAliases aliases) {
    std::string value = CsvUtil::Get(row, aliases);
    if (value.empty()) return std::nullopt;
    return IsTrue(value);
}

bool PeopleInterchange::Flag(const CsvRow& row, CsvAliases aliases) {
    return IsTrue(CsvUtil::Get(row, aliases));
}

// " YES " matches "yes" after trimming and lower-casing. Both lengths are compared, so "ye" does
// not match it. Text that matches no word is false, not an error.
bool PeopleInterchange::IsTrue(std::string_view text) {
    const std::string_view word = TrimmedView(text);
    // Changes only A to Z, so the result does not depend on the locale and bytes of non-ASCII
    // characters pass through unchanged.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::string_view t : kTrueWords)
        if (std::equal(word.begin(), word.end(), t.begin(), t.end(),
                       [&](char x, char y) { return lower(x) == y; }))
            return true;
    return false;
}

// Null stays null, so a person whose state is unknown does not read back as a definite false.
Text PeopleInterchange::Bool(std::optional<bool> value) {
    if (!value) return std::nullopt;
    return FlagWord(*value);
}

}  // namespace tavrel::core::interchange

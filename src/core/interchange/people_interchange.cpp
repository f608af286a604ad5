#include "core/interchange/people_interchange.h"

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

Text FlagWord(bool value) { return std::string(value ? PeopleInterchange::kTrueWord : PeopleInterchange::kFalseWord); }

}  // namespace

namespace detail {

std::string ReadText(const CsvRow& row, CsvAliases aliases) { return CsvUtil::Unguard(CsvUtil::Get(row, aliases)); }

Text ReadValue(const CsvRow& row, CsvAliases aliases) { return CsvUtil::NullIf(ReadText(row, aliases)); }

std::string ComposeName(const std::string& lastName, const std::string& firstName) {
    if (lastName.empty()) return firstName;
    if (firstName.empty()) return lastName;
    return lastName + " " + firstName;
}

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

std::optional<CsvPerson> PeopleInterchange::ReadPerson(const CsvRow& row) {
    std::string lastName = detail::ReadText(row, a::LastName);
    std::string firstName = detail::ReadText(row, a::FirstName);
    std::string displayName = detail::ReadText(row, a::DisplayName);
    if (displayName.empty()) displayName = detail::ComposeName(lastName, firstName);
    if (displayName.empty()) return std::nullopt;
    std::string fullName = detail::ReadText(row, a::FullName);
    if (fullName.empty()) fullName = detail::ComposeName(lastName, firstName);
    if (fullName.empty()) fullName = displayName;

    CsvPerson p;
    p.DisplayName = displayName;
    p.FullName = CsvUtil::NullIf(fullName);
    p.LastName = CsvUtil::NullIf(lastName);
    p.FirstName = CsvUtil::NullIf(firstName);
    p.Gender = detail::ReadValue(row, a::Gender);
    p.Phone = detail::ReadValue(row, a::Phone);
    p.Mobile = detail::ReadValue(row, a::Mobile);
    p.Email = detail::ReadValue(row, a::Email);
    p.Address = detail::ReadValue(row, a::Address);
    p.Privilege = detail::ReadValue(row, a::Privilege);
    p.PioneerStatus = detail::ReadValue(row, a::PioneerStatus);
    p.BaptismDate = detail::ReadValue(row, a::BaptismDate);
    p.DateOfBirth = detail::ReadValue(row, a::DateOfBirth);
    p.Group = detail::ReadValue(row, a::Group);
    p.GroupResponsibility = detail::ReadValue(row, a::GroupResponsibility);
    p.PublicTalkNumbers = detail::ReadValue(row, a::PublicTalkNumbers);
    p.Notes = detail::ReadValue(row, a::Notes);
    p.Active = TriBool(row, a::Active);
    p.Moved = TriBool(row, a::Moved);
    p.RegularPublisher = Flag(row, a::RegularPublisher);
    p.ClmStudent = Flag(row, a::ClmStudent);
    p.Removed = Flag(row, a::Removed);
    p.RemovedDate = detail::ReadValue(row, a::RemovedDate);
    p.Elderly = Flag(row, a::Elderly);
    p.Child = Flag(row, a::Child);
    p.Blind = Flag(row, a::Blind);
    p.Deaf = Flag(row, a::Deaf);
    p.Incarcerated = Flag(row, a::Incarcerated);
    return p;
}

std::vector<CsvPerson> PeopleInterchange::ParsePeopleCsv(std::string text) {
    std::vector<CsvPerson> people;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text)))
        if (auto person = ReadPerson(row)) people.push_back(std::move(*person));
    return people;
}

std::string_view PeopleInterchange::PeopleHeader() { return kPeopleHeader; }

std::string PeopleInterchange::WritePeopleCsv(const std::vector<CsvPerson>& people) {
    std::string out(kPeopleHeader);
    out += '\n';
    for (const CsvPerson& p : people) {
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

std::optional<bool> PeopleInterchange::TriBool(const CsvRow& row, CsvAliases aliases) {
    std::string value = CsvUtil::Get(row, aliases);
    if (value.empty()) return std::nullopt;
    return IsTrue(value);
}

bool PeopleInterchange::Flag(const CsvRow& row, CsvAliases aliases) { return IsTrue(CsvUtil::Get(row, aliases)); }

bool PeopleInterchange::IsTrue(std::string_view text) {
    std::string word = Trim(text);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view t : kTrueWords)
        if (word == t) return true;
    return false;
}

Text PeopleInterchange::Bool(std::optional<bool> value) {
    if (!value) return std::nullopt;
    return FlagWord(*value);
}

}  // namespace tavrel::core::interchange

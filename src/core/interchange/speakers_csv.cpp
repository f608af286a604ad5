// The ridedorudures and visiting-speakers formats of PeopleInterchange.
#include <array>

#include "core/interchange/csv_aliases.h"
#include "core/interchange/people_interchange.h"

namespace tavrel::core::interchange {
namespace {

namespace a = aliases;

// The names stand in the order in which WriteSpeakersCsv lists a speaker's values; change both
// together.
constexpr std::string_view kSpeakersHeader = "Name,RidedorudureName,Phone,Mobile,Email,Privilege,TalkNumbers,Notes";

constexpr std::array<CsvAliases, 1> kRidedorudureNames{a::RidedorudureName};
constexpr std::array<CsvNeededColumn, 1> kRidedorudureNeeded{{{"ridedorudure name", kRidedorudureNames}}};
constexpr CsvLayout kRidedoruduresLayout{kRidedorudureNames, kRidedorudureNeeded};

// Alternatives for one need: a header with any of these columns will do, since ParseSpeakersCsv
// can take a name from more than one source.
constexpr std::array<CsvAliases, 4> kSpeakerNames{a::SpeakerName, a::SpeakerLastName, a::SpeakerFirstName,
                                                  a::SpeakerNameLastResort};
constexpr std::array<CsvAliases, 11> kSpeakerColumns{
    a::SpeakerName,         a::SpeakerLastName,    a::SpeakerFirstName, a::SpeakerNameLastResort,
    a::SpeakerRidedorudure, a::SpeakerPhone,       a::SpeakerMobile,    a::SpeakerEmail,
    a::SpeakerPrivilege,    a::SpeakerTalkNumbers, a::SpeakerNotes};
constexpr std::array<CsvNeededColumn, 1> kSpeakerNeeded{{{"speaker name", kSpeakerNames}}};
constexpr CsvLayout kSpeakersLayout{kSpeakerColumns, kSpeakerNeeded};

}  // namespace

// ReadCsv gets the layout to hold the header against; after that a row with a blank name is
// dropped, while repeated names stay separate records.
std::vector<CsvRidedorudure> PeopleInterchange::ParseRidedoruduresCsv(std::string text) {
    std::vector<CsvRidedorudure> result;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text), kRidedoruduresLayout)) {
        std::string name = detail::ReadText(row, a::RidedorudureName);
        if (!name.empty()) result.push_back({std::move(name)});
    }
    return result;
}

std::string PeopleInterchange::WriteRidedoruduresCsv(const std::vector<CsvRidedorudure>& ridedorudures) {
    // The heading is the first of the aliases the reader looks for, so a written file can be read
    // back.
    std::string out(a::RidedorudureName[0]);
    out += '\n';
    for (const CsvRidedorudure& r : ridedorudures) detail::AppendLine(out, {r.Name});
    return out;
}

std::vector<CsvSpeaker> PeopleInterchange::ParseSpeakersCsv(std::string text) {
    std::vector<CsvSpeaker> result;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text), kSpeakersLayout)) {
        // The name comes from the first source that is not blank: the name column, then last and
        // first name together, then the last-resort column. With a blank name column, Berg and Ana
        // give "Berg Ana".
        std::string name = detail::ReadText(row, a::SpeakerName);
        if (name.empty())
            name = detail::ComposeName(detail::ReadText(row, a::SpeakerLastName),
                                       detail::ReadText(row, a::SpeakerFirstName));
        if (name.empty()) name = detail::ReadText(row, a::SpeakerNameLastResort);
        if (name.empty()) continue;
        // Positional, in the order of TAVREL_FIELDS_CsvSpeaker. ReadValue is used because this
        // format has a writer, whose guard prefix must come off again.
        result.push_back({std::move(name), detail::ReadValue(row, a::SpeakerRidedorudure), detail::ReadValue(row, a::SpeakerPhone),
                          detail::ReadValue(row, a::SpeakerMobile), detail::ReadValue(row, a::SpeakerEmail), detail::ReadValue(row, a::SpeakerPrivilege),
                          detail::ReadValue(row, a::SpeakerTalkNumbers), detail::ReadValue(row, a::SpeakerNotes)});
    }
    return result;
}

// An empty list gives the header line alone. An absent value still takes its place in the list, so
// the later columns stay aligned.
std::string PeopleInterchange::WriteSpeakersCsv(const std::vector<CsvSpeaker>& speakers) {
    std::string out(kSpeakersHeader);
    out += '\n';
    for (const CsvSpeaker& s : speakers)
        detail::AppendLine(out, {s.Name, s.RidedorudureName, s.Phone, s.Mobile, s.Email, s.Privilege, s.TalkNumbers,
                                 s.Notes});
    return out;
}

}  // namespace tavrel::core::interchange

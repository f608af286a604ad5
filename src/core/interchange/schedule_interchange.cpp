/*
 * Turns the CSV text of a talk schedule or a part list into records. Each parser hands its text to
 * CsvUtil::ReadCsv with a layout of the columns it reads and those the header must have, then
 * walks the rows and skips those whose required cells are empty. The other cells become optional
 * values, so a gap in them costs no line. No state is kept between calls.
 */
#include "core/interchange/schedule_interchange.h"

#include <array>
#include <limits>

#include "core/interchange/csv_aliases.h"
#include "core/interchange/csv_util.h"

namespace tavrel::core::interchange {
namespace {

namespace a = aliases;

Text Value(const CsvRow& row, CsvAliases aliases) { return CsvUtil::NullIf(CsvUtil::Get(row, aliases)); }

constexpr std::array<CsvAliases, 1> kDates{a::ScheduleDate};
constexpr std::array<CsvAliases, 1> kPartTypes{a::PartType};

constexpr std::array<CsvAliases, 10> kTalkColumns{
    a::ScheduleDate, a::TalkRidedorudure, a::TalkSpeaker, a::OutlineNumber, a::OutlineName,
    a::Song,         a::Chairman,         a::Reader,      a::Hospitality,   a::TalkNotes};
constexpr std::array<CsvNeededColumn, 1> kTalkNeeded{{{"date", kDates}}};
constexpr CsvLayout kTalksLayout{kTalkColumns, kTalkNeeded};

constexpr std::array<CsvAliases, 5> kLamColumns{a::ScheduleDate, a::LamPerson, a::PartType, a::Assignment,
                                                a::School};
// Two entries, so a header needs both a date and a part type column; alias sets inside one entry
// would be alternatives.
constexpr std::array<CsvNeededColumn, 2> kLamNeeded{{{"date", kDates}, {"part type", kPartTypes}}};
constexpr CsvLayout kLamLayout{kLamColumns, kLamNeeded};

}  // namespace

std::vector<CsvPublicTalk> ScheduleInterchange::ParsePublicTalksCsv(std::string text) {
    std::vector<CsvPublicTalk> result;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text), kTalksLayout)) {
        std::string date = CsvUtil::Get(row, a::ScheduleDate);
        if (date.empty()) continue;
        // Filled by position in the order of TAVREL_FIELDS_CsvPublicTalk; the nine Text members
        // could be swapped without a compile error.
        result.push_back({std::move(date), Value(row, a::TalkRidedorudure), Value(row, a::TalkSpeaker),
                          Value(row, a::OutlineNumber), Value(row, a::OutlineName), Value(row, a::Song),
                          Value(row, a::Chairman), Value(row, a::Reader), Value(row, a::Hospitality),
                          Value(row, a::TalkNotes)});
    }
    return result;
}

std::vector<CsvLamRow> ScheduleInterchange::ParseLamCsv(std::string text) {
    std::vector<CsvLamRow> result;
    for (const CsvRow& row : CsvUtil::ReadCsv(std::move(text), kLamLayout)) {
        std::string date = CsvUtil::Get(row, a::ScheduleDate);
        std::string partType = CsvUtil::Get(row, a::PartType);
        if (date.empty() || partType.empty()) continue;
        // A school that is not a number leaves School absent and still keeps the line.
        result.push_back({std::move(date), Value(row, a::LamPerson), std::move(partType), Value(row, a::Assignment),
                          ParseInt32(CsvUtil::Get(row, a::School))});
    }
    return result;
}

std::optional<std::int32_t> ScheduleInterchange::ParseInt32(std::string_view text) {
    std::string s = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Empty text and a lone sign hold no digit.
    if (i == s.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        value = value * 10 + (s[i] - '0');
        // One above the maximum passes here because -2147483648 is valid; stopping beyond it keeps
        // the 64-bit value from overflowing on long runs of digits.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Now the sign decides: 2147483648 is refused, -2147483648 accepted.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace tavrel::core::interchange

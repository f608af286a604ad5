#pragma once
// Readers of the public-talk schedule and the midweek-meeting part list; there are no writers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/interchange/record_text.h"

namespace tavrel::core::interchange {

#define TAVREL_FIELDS_CsvPublicTalk(X) \
    X(std::string, Date)               \
    X(Text, Ridedorudure)              \
    X(Text, Speaker)                   \
    X(Text, OutlineNumber)             \
    X(Text, OutlineName)               \
    X(Text, Song)                      \
    X(Text, Chairman)                  \
    X(Text, Reader)                    \
    X(Text, Hospitality)               \
    X(Text, Notes)

// One weekend talk of a schedule file; all values stay texts.
struct CsvPublicTalk {
    TAVREL_FIELDS_CsvPublicTalk(TAVREL_MEMBER)
    friend bool operator==(const CsvPublicTalk&, const CsvPublicTalk&) = default;
};

#define TAVREL_FIELDS_CsvLamRow(X) \
    X(std::string, Date)           \
    X(Text, Person)                \
    X(std::string, PartType)       \
    X(Text, Assignment)            \
    X(Optional<std::int32_t>, School)

// One assigned part of a midweek-meeting part list.
struct CsvLamRow {
    TAVREL_FIELDS_CsvLamRow(TAVREL_MEMBER)
    friend bool operator==(const CsvLamRow&, const CsvLamRow&) = default;
};

class ScheduleInterchange final {
public:
    ScheduleInterchange() = delete;

    // Each reader refuses (FormatError) a text that is not UTF-8 and a header without a column of the
    // values that a line needs.
    // One talk per data line that has a date, in file order.
    static std::vector<CsvPublicTalk> ParsePublicTalksCsv(std::string text);
    // One part per data line that has a date and a part type, in file order.
    static std::vector<CsvLamRow> ParseLamCsv(std::string text);
    // A whole decimal 32-bit number with an optional sign and surrounding white space, else none.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
};

}  // namespace tavrel::core::interchange

TAVREL_REFLECT(tavrel::core::interchange, CsvPublicTalk)
TAVREL_REFLECT(tavrel::core::interchange, CsvLamRow)

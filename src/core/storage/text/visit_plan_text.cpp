/*
 * Turns visit plans into tab- and line-feed-separated text and back. For writing, a line function
 * per slot type joins the formatted fields and EncodeList joins the lines. For reading, DecodeList
 * splits by line and then by tab, and hands the fields to a slot reader that answers with a slot
 * or nothing. Writer and reader agree by field position alone, so a new order in one needs the
 * same order in the other, and text already stored keeps the old one.
 */
#include "core/storage/text/visit_plan_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/text_scan.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::CoEldersMeetingSlot;
using entities::CoFieldServiceSlot;
using entities::CoLunchSlot;
using entities::CoOutreachSlot;
using entities::CoPioneerMeetingSlot;

constexpr char kFieldSeparator = '\t';
constexpr char kLineSeparator = '\n';

// ---- Writing ----

std::string NumberField(std::int32_t n) { return std::to_string(n); }

// The enumerator's number is what gets stored, so renumbering an enumeration changes the meaning
// of existing plans.
template <class E>
std::string CodeField(E code) {
    return NumberField(static_cast<std::int32_t>(code));
}

// An absent and an all-zero id give the same empty field, so a round trip cannot tell them apart.
std::string IdField(const Optional<Guid>& id) { return id && !id->IsEmpty() ? ToText(*id) : std::string(); }

std::string FlagField(bool flag) { return std::string(flag ? kPlanTrueText : kPlanFalseText); }

std::string JoinFields(std::initializer_list<std::string> fields) {
    std::string line;
    // A flag rather than a test for an empty line, because an empty first field must still be
    // followed by its tab. The fields "6", "" and "1" give "6\t\t1", which keeps the last one in
    // its position.
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) line += kFieldSeparator;
        line += f;
        first = false;
    }
    return line;
}

// Shared by field-service and meeting slots, which carry the same four members.
template <class Slot>
std::string HostedLine(const Slot& s) {
    return JoinFields({CodeField(s.Day), FormatTime(s.Time), IdField(s.HostId), FlagField(s.HostIsKingdomHall)});
}

std::string LunchLine(const CoLunchSlot& s) { return JoinFields({CodeField(s.Day), IdField(s.PersonId)}); }

std::string OutreachLine(const CoOutreachSlot& s) {
    return JoinFields({CodeField(s.Day), FormatTime(s.Time), CodeField(s.With), CodeField(s.Type),
                       IdField(s.CompanionId), IdField(s.TargetId)});
}

template <class Slot, class Line>
Text EncodeList(const List<Slot>& plan, Line line) {
    // Null and empty lists both become an absent text, which decodes to an empty list, so a null
    // list does not come back as null.
    if (plan.IsNull() || plan.empty()) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (i > 0) text += kLineSeparator;
        text += line(plan[i]);
    }
    return text;
}

// ---- Reading ----

std::vector<std::string_view> Split(std::string_view text, char separator) {
    // The parts are views into the text, which must outlive them. Empty parts are kept: "2\t"
    // gives "2" and "", and a text without the separator gives itself as the single part.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// An optional sign and decimal digits, white space around them allowed; none outside 32 bits.
std::optional<std::int32_t> ParseInteger(std::string_view s) {
    std::int32_t value = 0;
    if (ScanInt32(s, value) != IntegerScan::Ok) return std::nullopt;
    return value;
}

// The number is not checked against the enumerators: a day of 9 is kept and written back as 9.
template <class E>
std::optional<E> ParseCode(std::string_view field) {
    auto n = ParseInteger(field);
    if (!n) return std::nullopt;
    return static_cast<E>(*n);
}

// Any time-of-day form the lenient reading knows, the written one included.
std::optional<TimeOfDay> ParsePlanTime(std::string_view field) { return TryParseTimeLenient(field); }

// The field at the position when the line has it and it reads as an id; otherwise absent.
Optional<Guid> IdAt(const std::vector<std::string_view>& fields, std::size_t index) {
    if (index >= fields.size()) return std::nullopt;
    return Guid::TryParse(fields[index]);
}

// The match is exact, so a field of "1\r", left by a carriage return before the line feed, reads
// as false, as does a line that ends before the flag.
bool FlagAt(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() && fields[index] == kPlanTrueText;
}

template <class Slot>
std::optional<Slot> HostedSlot(const std::vector<std::string_view>& fields) {
    // Only day and time are required. A line of two fields still gives a slot, with no host and
    // the flag false; fields past the fourth are ignored.
    if (fields.size() < 2) return std::nullopt;
    auto day = ParseCode<DayOfWeek>(fields[0]);
    if (!day) return std::nullopt;
    auto time = ParsePlanTime(fields[1]);
    if (!time) return std::nullopt;
    return Slot(*day, *time, IdAt(fields, 2), FlagAt(fields, 3));
}

// The day alone is enough: "3" gives a slot without a person.
std::optional<CoLunchSlot> LunchSlot(const std::vector<std::string_view>& fields) {
    if (fields.empty()) return std::nullopt;
    auto day = ParseCode<DayOfWeek>(fields[0]);
    if (!day) return std::nullopt;
    return CoLunchSlot(*day, IdAt(fields, 1));
}

std::optional<CoOutreachSlot> OutreachSlot(const std::vector<std::string_view>& fields) {
    // Day, time, With and Type must all be there and readable; the two ids may be missing from the
    // end of the line.
    if (fields.size() < 4) return std::nullopt;
    auto day = ParseCode<DayOfWeek>(fields[0]);
    if (!day) return std::nullopt;
    auto time = ParsePlanTime(fields[1]);
    if (!time) return std::nullopt;
    auto with = ParseCode<entities::CoOutreachWith>(fields[2]);
    if (!with) return std::nullopt;
    auto type = ParseCode<entities::CoOutreachType>(fields[3]);
    if (!type) return std::nullopt;
    return CoOutreachSlot(*day, *time, *with, *type, IdAt(fields, 4), IdAt(fields, 5));
}

template <class Slot, class Read>
List<Slot> DecodeList(const Text& text, Read read) {
    List<Slot> plan;
    // Comes before the split because an absent text has nothing to dereference.
    if (IsBlank(text)) return plan;
    for (std::string_view line : Split(*text, kLineSeparator)) {
        if (line.empty()) continue;
        // A line the reader rejects is left out and the rest keep their order, so encoding the
        // result again loses that line for good.
        if (auto slot = read(Split(line, kFieldSeparator))) plan.push_back(*slot);
    }
    return plan;
}

// For "6\t09:30:00.0000000\t\t1" the fields are the day 6, the time, an empty host and the flag,
// giving a slot at 09:30 with no host and the flag true.
template <class Slot>
Optional<Slot> DecodeMeeting(const Text& text) {
    if (IsBlank(text)) return std::nullopt;
    // One line: line feeds are not separators here and stay inside the field they fall in.
    return HostedSlot<Slot>(Split(*text, kFieldSeparator));
}

template <class Slot>
Text EncodeMeeting(const Optional<Slot>& meeting) {
    if (!meeting) return std::nullopt;
    return HostedLine(*meeting);
}

}  // namespace

Text EncodeFieldServicePlan(const List<CoFieldServiceSlot>& plan) {
    return EncodeList(plan, HostedLine<CoFieldServiceSlot>);
}
Text EncodeLunchPlan(const List<CoLunchSlot>& plan) { return EncodeList(plan, LunchLine); }
Text EncodeOutreachPlan(const List<CoOutreachSlot>& plan) { return EncodeList(plan, OutreachLine); }
Text EncodePioneerMeeting(const Optional<CoPioneerMeetingSlot>& meeting) { return EncodeMeeting(meeting); }
Text EncodeEldersMeeting(const Optional<CoEldersMeetingSlot>& meeting) { return EncodeMeeting(meeting); }

List<CoFieldServiceSlot> DecodeFieldServicePlan(const Text& text) {
    return DecodeList<CoFieldServiceSlot>(text, HostedSlot<CoFieldServiceSlot>);
}
List<CoLunchSlot> DecodeLunchPlan(const Text& text) { return DecodeList<CoLunchSlot>(text, LunchSlot); }
List<CoOutreachSlot> DecodeOutreachPlan(const Text& text) { return DecodeList<CoOutreachSlot>(text, OutreachSlot); }
Optional<CoPioneerMeetingSlot> DecodePioneerMeeting(const Text& text) {
    return DecodeMeeting<CoPioneerMeetingSlot>(text);
}
Optional<CoEldersMeetingSlot> DecodeEldersMeeting(const Text& text) {
    return DecodeMeeting<CoEldersMeetingSlot>(text);
}

}  // namespace tavrel::core::storage

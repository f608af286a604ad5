#pragma once
// The stored text of a circuit overseer's five visit plans, one text column each. A plan is lines joined
// by line feeds, one per slot in list order; a line is fields joined by tabs, with no quoting (no field can
// hold a tab or a line feed). A meeting is a single line.
//
//   field-service / meeting line   day  time  hostId  hostIsKingdomHall     e.g. "6\t09:30:00.0000000\t\t1"
//   lunch line                     day  personId
//   outreach line                  day  time  with  type  companionId  targetId
//
// Day, With and Type are decimal integers; the time is the stored time text (culture-invariant, so a plan
// reads alike under every regional setting); an id is its 36-character text, left empty when absent or all
// zero; the flag is kPlanTrueText or kPlanFalseText.
//
// Writers give no text (stored as NULL) for an absent or empty list and an absent meeting. Readers never
// fail: a line with too few fields or an unreadable day or time is skipped (a meeting reads as none), an
// unreadable id is absent and any flag text other than kPlanTrueText is false. A day number outside 0..6
// is kept as it is.
#include <string_view>

#include "core/common/types.h"
#include "core/entities/events.h"

namespace tavrel::core::storage {

inline constexpr std::string_view kPlanTrueText = "1";
inline constexpr std::string_view kPlanFalseText = "0";

Text EncodeFieldServicePlan(const List<entities::CoFieldServiceSlot>& plan);
Text EncodeLunchPlan(const List<entities::CoLunchSlot>& plan);
Text EncodeOutreachPlan(const List<entities::CoOutreachSlot>& plan);
Text EncodePioneerMeeting(const Optional<entities::CoPioneerMeetingSlot>& meeting);
Text EncodeEldersMeeting(const Optional<entities::CoEldersMeetingSlot>& meeting);

// A new list, empty (never null) for an absent or blank text.
List<entities::CoFieldServiceSlot> DecodeFieldServicePlan(const Text& text);
List<entities::CoLunchSlot> DecodeLunchPlan(const Text& text);
List<entities::CoOutreachSlot> DecodeOutreachPlan(const Text& text);
Optional<entities::CoPioneerMeetingSlot> DecodePioneerMeeting(const Text& text);
Optional<entities::CoEldersMeetingSlot> DecodeEldersMeeting(const Text& text);

}  // namespace tavrel::core::storage

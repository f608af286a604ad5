#pragma once
// The standard duty that a person performs in a midweek meeting, for the three role slots and for the
// assignee and assistant of each programme part, and the label of that share in a person's history. Every
// name but the pass-through of a part's own type is a name of the standard duty catalogue, so history rows
// can be matched with duty types by name.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/entities/meetings.h"
#include "core/meeting_workbook/workbook_texts.h"

namespace tavrel::core::life_and_ministry {

// The role slots of a midweek meeting.
enum class LamSlotKind : std::int32_t { Chairman = 0, OpeningPrayer = 1, ClosingPrayer = 2 };

class LifeAndMinistryDuties {
public:
    // The ridedorudure Bible study is recognised by this marker in its title or part type; the workbook parser
    // recognises the study's title by the same text.
    static constexpr std::string_view kStudyMarker = "Gyülekezeti bibliatanulmányozás";
    // The part type stored for the study by the workbook import.
    static constexpr std::string_view kStudyPartType = meeting_workbook::kStudyPartType;

    // Kinds 1 and 2 give the prayer duty; kind 0 and every other value the chairman.
    static std::string DutyNameForRole(LamSlotKind kind);
    // The duty of the part's assignee (assistant false) or assistant (true).
    static std::string DutyNameForPart(const entities::LifeAndMinistryPart& part, bool assistant);
    // The label of that share in a person's history.
    static std::string HistoryLabel(const entities::LifeAndMinistryPart& part, bool assistant);
    // Whether the part is the ridedorudure Bible study (culture rules, ignoring case).
    static bool IsCbs(const entities::LifeAndMinistryPart& part);
    // The duty of a first-section part and of a second-section part, by keywords of its type and title.
    static std::string TreasuresDutyName(const entities::LifeAndMinistryPart& part);
    static std::string MinistryDutyName(const entities::LifeAndMinistryPart& part);

private:
    friend class LifeAndMinistryHistory;  // decides IsCbs once per part for all four of its shares
    static std::string DutyNameForPart(const entities::LifeAndMinistryPart& part, bool assistant, bool study);
    static std::string HistoryLabel(const entities::LifeAndMinistryPart& part, bool assistant, bool study);
};

}  // namespace tavrel::core::life_and_ministry

/*
 * Picks duty names by position in the standard duty catalogue, from a role slot or from a part's
 * section, type and title. The public overloads without a study flag work out IsCbs and pass it to
 * the private ones that make the choice. The positions are plain indexes, so reordering the
 * catalogue changes the names given here.
 */
#include "core/life_and_ministry/life_and_ministry_duties.h"

#include "core/common/culture.h"
#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::life_and_ministry {
namespace {

using entities::LifeAndMinistryPart;
using entities::MeetingSection;

// Lower-case keywords of the workbook's part texts.
constexpr std::string_view kBibleReadingKeyword = "bibliaolvasás";
constexpr std::string_view kSpiritualGemsKeyword = "lelki kincsek";
constexpr std::string_view kTalkKeyword = "beszéd";
constexpr std::string_view kLectureKeyword = "előadás";
constexpr std::string_view kPartTextSeparator = " | ";
constexpr std::string_view kAssistantSuffix = " (Assistant)";

// The name of the catalogue entry at that position.
const std::string& CatalogueName(std::size_t position) { return entities::StandardDutyCatalog::Items()[position].Name; }

// Type and title joined and lower-cased, for the ordinal keyword tests.
std::string PartText(const LifeAndMinistryPart& part) {
    // An absent type or title counts as empty. The separator stops a keyword from arising across
    // the join: a type ending in "be" and a title starting with "széd" do not read as "beszéd".
    return ToLowerInvariant(part.PartType.value_or("") + std::string(kPartTextSeparator) + part.Title.value_or(""));
}

// The search is ordinal, so both sides must already be in lower case; a keyword with a capital
// would not be found.
bool Holds(const std::string& text, std::string_view keyword) { return text.find(keyword) != std::string::npos; }

}  // namespace

std::string LifeAndMinistryDuties::DutyNameForRole(LamSlotKind kind) {
    return CatalogueName(kind == LamSlotKind::OpeningPrayer || kind == LamSlotKind::ClosingPrayer ? 1 : 0);
}

bool LifeAndMinistryDuties::IsCbs(const LifeAndMinistryPart& part) {
    // An absent text contains nothing.
    auto contains = [](const Text& text, std::string_view part) {
        return text && CultureContainsIgnoreCase(*text, part);
    };
    return contains(part.Title, kStudyMarker) || contains(part.PartType, kStudyMarker) ||
           contains(part.PartType, kStudyPartType);
}

std::string LifeAndMinistryDuties::TreasuresDutyName(const LifeAndMinistryPart& part) {
    const std::string text = PartText(part);
    // The first match wins, so a text with both keywords is the Bible reading. A text with neither
    // falls through to position 4.
    if (Holds(text, kBibleReadingKeyword)) return CatalogueName(5);
    if (Holds(text, kSpiritualGemsKeyword)) return CatalogueName(2);
    return CatalogueName(4);
}

std::string LifeAndMinistryDuties::MinistryDutyName(const LifeAndMinistryPart& part) {
    const std::string text = PartText(part);
    return CatalogueName(Holds(text, kTalkKeyword) || Holds(text, kLectureKeyword) ? 12 : 6);
}

std::string LifeAndMinistryDuties::DutyNameForPart(const LifeAndMinistryPart& part, bool assistant) {
    return DutyNameForPart(part, assistant, IsCbs(part));
}

std::string LifeAndMinistryDuties::HistoryLabel(const LifeAndMinistryPart& part, bool assistant) {
    return HistoryLabel(part, assistant, IsCbs(part));
}

std::string LifeAndMinistryDuties::DutyNameForPart(const LifeAndMinistryPart& part, bool assistant, bool study) {
    // The assistant is settled before the section is looked at, so even a Treasures part gives its
    // assistant position 15 or 11.
    if (assistant) return CatalogueName(study ? 15 : 11);
    switch (part.Section) {
        case MeetingSection::Treasures: return TreasuresDutyName(part);
        case MeetingSection::Ministry: return MinistryDutyName(part);
        case MeetingSection::Living: return CatalogueName(study ? 14 : 13);
        // Opening and closing parts have no catalogue duty here and pass on their own type, empty
        // when it is absent.
        default: return part.PartType.value_or("");
    }
}

std::string LifeAndMinistryDuties::HistoryLabel(const LifeAndMinistryPart& part, bool assistant, bool study) {
    if (!assistant) return DutyNameForPart(part, false, study);
    if (study) return CatalogueName(15);
    // This label differs from the duty name of the same share: for a talk the duty is position 11,
    // the label the name at position 12 plus the suffix.
    return MinistryDutyName(part) + std::string(kAssistantSuffix);
}

}  // namespace tavrel::core::life_and_ministry

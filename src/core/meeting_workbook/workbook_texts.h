#pragma once
// Fixed Hungarian texts of the workbook that the parser, the importer and the duty names share.
#include <string_view>

namespace tavrel::core::meeting_workbook {

// Recognises the congregation Bible study in a part title (compared ignoring case); the midweek duty names
// recognise it by the same text.
inline constexpr std::u16string_view kStudyMarker16 = u"Gyülekezeti bibliatanulmányozás";

// The part types the importer stores for numbered parts of the living section.
inline constexpr std::string_view kStudyPartType = "Bibliatanulmányozás";
inline constexpr std::u16string_view kSecondLivingKeyword16 = u"helyi szükségletek";
inline constexpr std::string_view kSecondLivingPartType = "Helyi szükségletek";
inline constexpr std::string_view kDefaultLivingPartType = "Életünk keresztényként";

}  // namespace tavrel::core::meeting_workbook

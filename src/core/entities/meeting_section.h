#pragma once
// The sections of a midweek programme, as the workbook parser assigns them.
#include <cstdint>

namespace tavrel::core::entities {

enum class MeetingSection : std::int32_t {
    Opening = 0,    // unnumbered opening parts and numbered parts before the first heading
    Treasures = 1,  // first section heading
    Ministry = 2,   // second section heading; its parts have an assistant
    Living = 3,     // third section heading; holds the Bible study
    Closing = 4     // every other unnumbered part
};

}  // namespace tavrel::core::entities

#pragma once
// Duty sections, rights categories and menu access levels.
#include <cstdint>

namespace tavrel::core::entities {

enum class DutySection : std::int32_t {
    MidweekTreasures = 0,
    MidweekMinistry = 1,
    MidweekLiving = 2,
    Weekend = 3,
    FieldService = 4,
    MeetingTasks = 5,
    Cleaning = 6
};

enum class DutyCategory : std::int32_t { Program = 0, Cleaning = 1, FieldService = 2, MeetingTasks = 3 };

enum class MenuAccessLevel : std::int32_t { None = 0, View = 1, Edit = 2 };

}  // namespace tavrel::core::entities

#pragma once
// Service years: named by the calendar year they end in, September to August.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::core::reporting {

namespace ServiceYear {

constexpr char kLabelSeparator = '/';

constexpr std::int32_t FromMonth(std::int32_t year, std::int32_t month) {
    return month >= 9 ? year + 1 : year;
}
// The twelve (year, month) pairs, September of serviceYear - 1 first.
std::vector<std::pair<std::int32_t, std::int32_t>> MonthsOf(std::int32_t serviceYear);
// "2024/2025" for 2025.
std::string Label(std::int32_t serviceYear);

}  // namespace ServiceYear

}  // namespace tavrel::core::reporting

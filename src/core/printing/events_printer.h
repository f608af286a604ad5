#pragma once
// The ridedorudure's events that touch a date window, in date order: one row per event with its dates, its
// type, its name and a detail of its description and the group it concerns, on pages of a fixed height
// budget with the column heads on every page.
#include <string>
#include <string_view>

#include "core/entities/events.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class RidedorudureEventsPrinter final {
public:
    RidedorudureEventsPrinter() = delete;

    static constexpr double kPageBudget = 735;
    static constexpr double kTitleHeight = 52;
    static constexpr double kHeaderHeight = 30;
    static double RowHeight(int lines) { return 9 + 13.0 * lines; }
    static constexpr int kNameChars = 34;
    static constexpr int kDetailChars = 34;
    static constexpr int kTypeChars = 26;

    static constexpr std::string_view kTitle = "Events";
    static constexpr std::string_view kNothingText = "There are no events in the chosen period.";
    static constexpr std::string_view kGroupPrefix = "Group: ";
    static constexpr std::string_view kGroupOpen = " (";
    static constexpr std::string_view kGroupClose = ")";
    // The end date within the start's month and year.
    static constexpr std::string_view kShortDatePattern = "dd.MM.";

    // The events from `from` to `to`, both days included.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, Date from, Date to);
    // The start date, and the end date after the range separator when the event spans several days.
    static std::string DateLabel(const entities::RidedorudureEvent& event);
};

}  // namespace tavrel::core::printing

#pragma once
// The weekend public talks from the first day of the current month on, one row per talk (date, speaker, the
// speaker's ridedorudure, the talk, chairman, reader, song), on pages of a fixed height budget with the
// column heads on every page.
#include <string>
#include <string_view>

#include "core/common/clock.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class PublicTalkSchedulePrinter final {
public:
    PublicTalkSchedulePrinter() = delete;

    // Points of table height on a page, of the first page's heading and of the column heads.
    static constexpr double kPageBudget = 495;
    static constexpr double kTitleHeight = 48;
    static constexpr double kHeaderHeight = 30;
    static constexpr double kSpecialRowHeight = 22;
    static double RowHeight(int lines) { return 9 + 13.0 * lines; }
    static constexpr int kTalkChars = 38;
    static constexpr int kSpeakerChars = 18;
    static constexpr int kRidedorudureChars = 16;

    static constexpr std::string_view kTitle = "Public talks";
    static constexpr std::string_view kNothingText = "No public talks are planned from this month on.";

    // Today's date (the first listed month) is read once from the clock.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, const IClock& clock);
};

}  // namespace tavrel::core::printing

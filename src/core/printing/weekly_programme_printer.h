#pragma once
// The weekly meeting programme of one to four consecutive weeks, the weeks side by side as the columns of one
// grid: for every week the midweek meeting with its clock times, the weekend meeting, the meeting duties of
// both meeting days and the groups on cleaning, with the forms of a circuit overseer's visit and a
// convention.
#include <array>
#include <string>

#include "core/printing/weekly_programme_blocks.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class WeeklyProgramPrinter final {
public:
    WeeklyProgramPrinter() = delete;

    static constexpr int kMaxWeeks = 4;
    static constexpr int kBlockCount = 9;
    using WeekBlocks = std::array<std::string, kBlockCount>;

    struct Layout {
        bool Landscape;
        int FontSize;
        int PageWidth;
        int PageHeight;
    };
    // The weeks clamped to 1..4.
    static int WeekCount(int weeks);
    static Layout LayoutFor(int weeks);
    // Two or more weeks print in landscape; the caller hands this to the printer.
    static bool IsLandscape(int weeks) { return LayoutFor(weeks).Landscape; }

    // The document of the one week that starts on `date`.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, Date date);
    // The document of `weeks` weeks (clamped to 1..4) from `start`, which is used as it is.
    static std::string BuildMultiWeekHtml(storage::IRidedorudureRepository& repository, Date start,
                                          int weeks);

    // The nine blocks of the week from `week`: midweek header, the three programme sections, the midweek
    // duties, weekend header, public talk, weekend study, weekend duties. A convention week gives the
    // convention block and eight empty texts, and reads nothing.
    static WeekBlocks BuildWeekBlocks(storage::IRidedorudureRepository& repository, Date week,
                                      const WeekProgrammeInput& input);

    // "2024. December 2–8." within a month, "December 30. – January 5." across two.
    static std::string WeekLabel(Date monday);
};

}  // namespace tavrel::core::printing

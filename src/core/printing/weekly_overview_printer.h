#pragma once
// A compact overview of any number of weeks: for each week its date range and the ridedorudure's name, the
// midweek meeting's chairman, prayers and programme with assignees, the meeting duties of both meeting days,
// the weekend meeting, the groups on each cleaning duty, on request the meetings for field service of each
// day with their conductors, and the date the document was made. Portrait stacks the weeks; landscape lays
// them side by side, the same section of every week on one row.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/clock.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

struct WeeklyOverviewOptions {
    std::vector<Date> Weeks;  // the first day of each printed week, in print order, used as given
    bool IncludeFieldService = false;
    bool ShowMeetingPlaces = false;
    bool Landscape = false;
};

class WeeklyOverviewPrinter final {
public:
    WeeklyOverviewPrinter() = delete;

    // The orientation the caller hands to the printer.
    static bool IsLandscape(const WeeklyOverviewOptions& options) { return options.Landscape; }
    // ArgumentError when no week is given. Today's date (the footer) is read once from the clock.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository,
                                 const WeeklyOverviewOptions& options, const IClock& clock);

    // "December 2–8" within a month, "December 30 – January 5" across two; no year.
    static std::string WeekRange(Date first);

    static constexpr std::string_view kTitle = "Weekly overview";
    static constexpr std::string_view kMidweekDutiesTitle = "Midweek meeting duties";
    static constexpr std::string_view kWeekendTitle = "Weekend meeting";
    static constexpr std::string_view kWeekendDutiesTitle = "Weekend meeting duties";
    static constexpr std::string_view kFieldServiceTitle = "Meetings for field service";
    static constexpr std::string_view kTreasuresExtraRow = "Bible reading in the main hall";
    static constexpr std::string_view kMinistrySeparator = " / ";
    static constexpr std::string_view kTalkLabel = "Talk";
    static constexpr std::string_view kSpeakerLabel = "Speaker";
    static constexpr std::string_view kSpeakerOpen = " (";
    static constexpr std::string_view kSpeakerClose = ")";
    static constexpr std::string_view kNoCleaningDuties = "No cleaning duties are defined.";
    static constexpr std::string_view kPlaceOpen = " (";
    static constexpr std::string_view kPlaceClose = ")";
    static constexpr std::string_view kConductorLead = " \u2013 ";
    static constexpr std::string_view kFooterLead = "Made on ";
};

}  // namespace tavrel::core::printing

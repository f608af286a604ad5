#pragma once
// The rules of the print page that need no display: its four reports, the weeks of a month, the titles and
// orientations handed to the printer, the visit programme's range, and the PDF file name of a title.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.h"
#include "core/storage/failure_texts.h"

namespace tavrel::core::printing {

enum class PrintReport { FieldServiceSchedule = 0, GroupsSheet = 1, CircuitOverseerFieldSchedule = 2, PublicWitnessingApproved = 3 };

struct ReportRow {
    PrintReport Report;
    std::string Title;
    std::string Description;
    friend bool operator==(const ReportRow&, const ReportRow&) = default;
};

class PrintChoices final {
public:
    PrintChoices() = delete;

    // The groups sheet's title is the groups page's caption.
    static constexpr std::string_view kGroupsTitle = "Groups";
    static constexpr std::string_view kWorkingText = "Preparing the PDF\u2026";
    // While the PDF maker starts, which it does once per run.
    static constexpr std::string_view kStartingText =
        "Preparing the PDF\u2026 The first one takes longer while the PDF maker starts.";
    static constexpr std::string_view kNoWeekText = "Choose at least one week.";
    // How far the PDF is, as it is made.
    static std::string ProgressText(int percent) { return "Making the PDF\u2026 " + std::to_string(percent) + "% done."; }
    static constexpr std::string_view kDoneText = "Done.";
    // After a save: where the PDF went.
    static std::string SavedText(std::string_view file) { return "Saved to " + std::string(file) + "."; }
    static constexpr std::string_view kFailedText = "The PDF could not be made.";
    // After Cancel stopped the PDF being made.
    static constexpr std::string_view kStoppedText = "Stopped: no PDF was made.";
    // What a failed save of the PDF into the file the user chose tells: saved but not confirmed by the disk,
    // or not saved with the disk's own error and what is at that name now, and what to do.
    static std::string SaveFailureText(const std::exception_ptr& failure, const std::filesystem::path& target);
    static constexpr std::string_view kBusyText = "A PDF is being made; wait until it is ready.";
    static constexpr std::string_view kErrorPrefix = "Printing failed: ";

    // The four reports in value order.
    static const std::vector<ReportRow>& Reports();
    // The Mondays from the one on or before the 1st through the last day of the month.
    static std::vector<Date> WeekStarts(int year, int month);
    // Monday and Sunday of the week.
    static std::string WeekLabel(Date monday);
    static std::pair<Date, Date> MonthRange(int year, int month);
    static std::string ScheduleTitle(int year, int month);
    static std::string VisitProgrammeTitle(Date today);
    // Today through the same day twelve months later (29 February ends on 28 February).
    static std::pair<Date, Date> VisitProgrammeRange(Date today);
    // Without the full programme the visit programme always prints only the plan.
    static bool PlanOnly(bool fullProgramme, bool planOnlyChecked) { return fullProgramme ? planOnlyChecked : true; }
    static bool Landscape(PrintReport report, bool scheduleLandscape);
    // The prefix and what storage::FailureText says of the failure.
    static std::string StatusForError(const std::exception_ptr& failure) {
        return std::string(kErrorPrefix) + storage::FailureText(failure);
    }

    // Letters and decimal digits of any script, '-' and '_' kept, every other UTF-16 unit a '-'; '-' trimmed
    // from both ends; a default name when nothing is left; then ".pdf".
    static std::string SafeFileName(std::string_view title);
    static constexpr std::string_view kDefaultFileName = "report";
};

}  // namespace tavrel::core::printing

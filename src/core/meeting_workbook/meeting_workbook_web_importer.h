#pragma once
// Fills the midweek programme from the published meeting workbook: an issue's file list, one RTF file per
// week, and the import runs (one issue, every available issue, the weekly automatic run).
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/clock.h"
#include "core/common/http_client.h"
#include "core/common/sleeper.h"
#include "core/common/types.h"
#include "core/meeting_workbook/workbook_records.h"
#include "core/storage/app_preferences.h"
#include "core/storage/stores/midweek_meeting_store.h"

namespace tavrel::core::meeting_workbook {

// A workbook issue: two months from an odd first month.
struct WorkbookIssue {
    std::int32_t Year = 0;
    std::int32_t Month = 1;
    friend bool operator==(const WorkbookIssue&, const WorkbookIssue&) = default;
};

// What one issue's fetch gave: the weeks read (each with a start date), the titles of week files that gave
// none, and a message exactly when no week was read.
struct IssueFetch {
    std::vector<WorkbookWeek> Weeks;
    std::vector<std::string> Skipped;
    Text Message;
};

struct WorkbookImporterOptions {
    // The feed base address (a setting); the issue code is appended. https, or http to a loopback host when
    // AllowLoopbackHttp is set. Week files are fetched only from addresses of the same scheme.
    std::string FeedBaseAddress;
    bool AllowLoopbackHttp = false;  // test servers only
    std::shared_ptr<const IClock> Clock = SystemClock::Shared();
    std::shared_ptr<ISleeper> Sleeper = SystemSleeper::Shared();
};

class MeetingWorkbookWebImporter {
public:
    static constexpr std::string_view kUserAgent = "Tavrel/0.1.0";
    static constexpr std::string_view kLastAutoImportUtcKey = "MeetingWorkbook.LastAutoImportUtc";
    static constexpr std::string_view kLastAutoImportSummaryKey = "MeetingWorkbook.LastAutoImportSummary";
    static constexpr TimeSpan kAutoImportInterval = TimeSpan::FromDays(7);
    static constexpr int kDownloadAttempts = 4;
    static constexpr int kRetryStepMilliseconds = 400;
    static constexpr int kPaceMilliseconds = 150;

    // Without preferences nothing is remembered and the automatic run is always due. ArgumentError for a feed
    // base address the fetch rules refuse.
    MeetingWorkbookWebImporter(std::shared_ptr<storage::IAppPreferences> preferences, WorkbookImporterOptions options);

    // The issue that covers the date: its odd month, or the month before; always the date's year.
    static WorkbookIssue IssueFor(Date date);
    // The year's digits followed by the two-digit month: "202601".
    static std::string IssueCode(std::int32_t year, std::int32_t month);

    // Reads the issue's file list and every week file it lists (4 attempts each, 400, 800 and 1200 ms apart,
    // 150 ms after each file). Writes nothing. OperationCanceledError when the token is triggered.
    IssueFetch FetchIssue(std::int32_t year, std::int32_t month, std::stop_token stop = {}) const;
    // The RTF entries of a file list, in document order. FormatError for text that is not JSON (at most 64
    // levels deep) or an element of the wrong kind on the path.
    static std::vector<WeekFile> ParseRtfEntries(std::string_view json);

    WorkbookImportResult ImportIssue(storage::IMidweekMeetingStore& store, Date date,
                                     std::stop_token stop = {}) const;
    // The issue of the date and the ones after it, at most 8, up to the first without weeks.
    WorkbookImportResult ImportAllAvailable(storage::IMidweekMeetingStore& store, Date date,
                                            std::stop_token stop = {}) const;
    // ImportAllAvailable when forced or due; none when not due. A failure becomes a result that is not ok;
    // only an ok run moves the last import time.
    std::optional<WorkbookImportResult> AutoImportIfDue(storage::IMidweekMeetingStore& store, Date date,
                                                        bool force, std::stop_token stop = {});

    Optional<Instant> LastAutoImportUtc() const;
    void SetLastAutoImportUtc(const Optional<Instant>& value);
    std::string LastAutoImportSummary() const;
    void SetLastAutoImportSummary(const Text& value);
    // Due when never run, or at least 7 days after the last successful automatic run.
    bool IsAutoImportDue(const Instant& now) const;

    static std::string SkippedSuffix(const std::vector<std::string>& titles);
    // Writes the week (which must have a start date; InvalidOperationError otherwise) into the stored meeting
    // of its first day, keeping the people, notes and ids of the stored meeting and of the parts with the same
    // key. Returns the number of parts stored.
    static std::int32_t UpsertWeek(storage::IMidweekMeetingStore& store, const WorkbookWeek& week,
                                   const IClock& clock, std::stop_token stop = {});
    // Identifies a part within its week: the section, then the number or, without one, the title.
    static std::string PartKey(entities::MeetingSection section, const Optional<std::int32_t>& number,
                               std::string_view title);

private:
    void Pause(int milliseconds, std::stop_token stop) const;
    Optional<WorkbookWeek> DownloadWeek(const WeekFile& file, std::int32_t year, std::stop_token stop) const;

    std::shared_ptr<storage::IAppPreferences> preferences_;
    WorkbookImporterOptions options_;
    std::unique_ptr<http::IHttpClient> http_;
};

}  // namespace tavrel::core::meeting_workbook

#pragma once
// The values that pass between the week parser, the feed reader and the import runs.
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/types.h"
#include "core/entities/meeting_section.h"

namespace tavrel::core::meeting_workbook {

// One programme line of a parsed week.
struct WorkbookPart {
    Optional<std::int32_t> Number;  // as printed; absent for unnumbered parts
    entities::MeetingSection Section = entities::MeetingSection::Opening;
    std::string Title;
    Optional<std::int32_t> Minutes;
    Text Detail;  // the study material line of the Bible study; absent otherwise
    friend bool operator==(const WorkbookPart&, const WorkbookPart&) = default;
};

// One parsed week of the workbook.
struct WorkbookWeek {
    Optional<Date> StartDate;  // absent when the label holds no readable range or the day does not exist
    Optional<Date> EndDate;
    std::string WeekLabel;  // trimmed; empty when nothing was found
    Text BibleReading;
    Optional<std::int32_t> OpeningSong;
    Optional<std::int32_t> MiddleSong;
    Optional<std::int32_t> ClosingSong;
    std::vector<WorkbookPart> Parts;  // in the order of their lines
    friend bool operator==(const WorkbookWeek&, const WorkbookWeek&) = default;
};

// The outcome of an import run, with the summary shown to the user.
struct WorkbookImportResult {
    bool Ok = false;
    std::int32_t Weeks = 0;
    std::int32_t Parts = 0;
    std::string Message;
    std::vector<std::string> SkippedWeeks;  // titles of week files that yielded no week
    friend bool operator==(const WorkbookImportResult&, const WorkbookImportResult&) = default;
};

// One entry of an issue's file list.
struct WeekFile {
    std::string Url;
    std::string Title;
    friend bool operator==(const WeekFile&, const WeekFile&) = default;
};

}  // namespace tavrel::core::meeting_workbook

/*
 * Holds the text fragments that the fetching and import code joins with codes, counts and error
 * details; the spaces and punctuation at their ends are part of the joining, so changing one
 * affects the sentences built from it.
 */
#pragma once
// The importer's message texts.
#include <string_view>

namespace tavrel::core::meeting_workbook::messages {

inline constexpr std::string_view kDetailSeparator = ": ";
inline constexpr std::string_view kFeedFailureLead = "Could not download the workbook issue ";
inline constexpr std::string_view kFeedReadFailureLead = "Could not read the workbook file list: ";
inline constexpr std::string_view kEmptyIssueLead = "The workbook issue ";
inline constexpr std::string_view kEmptyIssueTail = " lists no week files.";
inline constexpr std::string_view kNoWeek = "No workbook week could be read.";
inline constexpr std::string_view kIssueFallback = "Nothing was imported from the workbook issue.";
// A run over several issues reads "Imported 2 issues, 9 weeks, 90 parts. No week was skipped."; a
// single-issue run leaves out the issue count.
inline constexpr std::string_view kSummaryLead = "Imported ";
inline constexpr std::string_view kIssues = " issues, ";
inline constexpr std::string_view kWeeks = " weeks, ";
inline constexpr std::string_view kParts = " parts.";
inline constexpr std::string_view kNothingImported = "No workbook weeks were imported.";
inline constexpr std::string_view kAutoFailureLead = "The automatic workbook import failed: ";
inline constexpr std::string_view kNoSkip = " No week was skipped.";
inline constexpr std::string_view kSkipLead = " Skipped weeks: ";

}  // namespace tavrel::core::meeting_workbook::messages

// The applying side of the importer: writing weeks into the stored midweek programme, the three runs and the
// automatic run's remembered time and summary.
#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

#include "core/common/culture_search.h"
#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/text_forms.h"
#include "core/common/utf16_text.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/meeting_workbook/workbook_messages.h"
#include "core/meeting_workbook/workbook_texts.h"

namespace tavrel::core::meeting_workbook {
namespace {

namespace msg = messages;
using entities::LifeAndMinistryMeeting;
using entities::LifeAndMinistryPart;
using entities::MeetingSection;
using storage::IMidweekMeetingStore;

// Keep a numbered key ("3#4") apart from a titled one ("3|#|Title").
constexpr std::string_view kNumberSeparator = "#";
constexpr std::string_view kTitleSeparator = "|#|";

// Both targets lead to ten parts in total, since the study is added after the nine beside it.
constexpr std::size_t kPartsWithoutStudy = 10;
constexpr std::size_t kPartsBesideStudy = 9;
// At two months per issue, a full run reaches at most sixteen months ahead.
constexpr int kMaxIssues = 8;

WorkbookImportResult Failed(std::string message) { return {false, 0, 0, std::move(message), {}}; }

}  // namespace

// A number takes precedence and the title is then left out of the key, so a numbered part is still
// recognised after its title changes. UpsertWeek looks up numbered parts only, so stored parts
// without a number, fillers included, are never matched.
std::string MeetingWorkbookWebImporter::PartKey(MeetingSection section, const Optional<std::int32_t>& number,
                                                std::string_view title) {
    std::string key = std::to_string(static_cast<std::int32_t>(section));
    if (number) return key.append(kNumberSeparator).append(std::to_string(*number));
    return key.append(kTitleSeparator).append(title);
}

// The text begins with a space because it is appended to a finished sentence. Two titles give "
// Skipped weeks: 2: " followed by the joined titles.
std::string MeetingWorkbookWebImporter::SkippedSuffix(const std::vector<std::string>& titles) {
    if (titles.empty()) return std::string(msg::kNoSkip);
    std::string joined;
    for (const std::string& title : titles) {
        if (!joined.empty()) joined += kListSeparator;
        joined += title;
    }
    return fmt::format("{}{}{}{}", msg::kSkipLead, titles.size(), msg::kDetailSeparator, joined);
}

// Builds a complete replacement for the week: programme data comes from the workbook, while
// people, notes and the draft flag come from the stored meeting. Returns the number of parts
// saved, fillers included, so the totals in the summaries count fillers too.
std::int32_t MeetingWorkbookWebImporter::UpsertWeek(IMidweekMeetingStore& store, const WorkbookWeek& week,
                                                    const IClock& clock, std::stop_token stop) {
    if (!week.StartDate) throw InvalidOperationError("A workbook week without a start date cannot be written.");
    const Date date = *week.StartDate;
    std::optional<LifeAndMinistryMeeting> stored = store.FindLifeAndMinistryMeeting(date, stop);

    // The later of two stored parts with one key wins.
    std::unordered_map<std::string, const LifeAndMinistryPart*> storedByKey;
    // The map holds pointers into stored->Parts, so the stored meeting must stay unchanged until
    // the new parts are built.
    if (stored)
        for (const LifeAndMinistryPart& part : stored->Parts)
            storedByKey[PartKey(part.Section, part.Number, part.Title.value_or(""))] = &part;

    LifeAndMinistryMeeting meeting;
    meeting.WeekStart = date;
    meeting.WeekLabel = week.WeekLabel;
    meeting.BibleReading = week.BibleReading;
    meeting.OpeningSong = week.OpeningSong;
    meeting.MiddleSong = week.MiddleSong;
    meeting.ClosingSong = week.ClosingSong;
    // Saving replaces the whole row, so a field that users maintain is lost unless it is copied
    // here. A new field of that kind needs a line in this block.
    if (stored) {
        meeting.ChairmanId = stored->ChairmanId;
        meeting.OpeningPrayerId = stored->OpeningPrayerId;
        meeting.ClosingPrayerId = stored->ClosingPrayerId;
        meeting.ChairmanNote = stored->ChairmanNote;
        meeting.OpeningPrayerNote = stored->OpeningPrayerNote;
        meeting.ClosingPrayerNote = stored->ClosingPrayerNote;
        meeting.IsDraft = stored->IsDraft;
    }
    meeting.UpdatedAt = clock.UtcNow();
    meeting.UpdatedBy = Guid::Empty();

    std::vector<LifeAndMinistryPart> parts;
    std::optional<LifeAndMinistryPart> study;
    std::unordered_set<std::string> idsGiven;  // keys whose stored id a part already took
    for (const WorkbookPart& source : week.Parts) {
        // Lines without a number do not become parts of the stored programme.
        if (!source.Number) continue;
        const std::u16string title16 = Utf8ToUtf16(source.Title);
        const bool isStudy = CultureContainsIgnoreCase(title16, kStudyMarker16);
        LifeAndMinistryPart part;
        part.Title = source.Title;
        // Outside the Living section the title itself serves as the part type. Inside it one of
        // three fixed types is chosen, and the study marker is tested before the second keyword,
        // so a title holding both counts as the study.
        if (source.Section != MeetingSection::Living) {
            part.PartType = source.Title;
        } else if (isStudy) {
            part.PartType = std::string(kStudyPartType);
            // The study shows its material line as the title; when that is blank, the printed
            // title stays.
            if (!IsBlank(source.Detail)) part.Title = *source.Detail;
        } else if (CultureContainsIgnoreCase(title16, kSecondLivingKeyword16)) {
            part.PartType = std::string(kSecondLivingPartType);
        } else {
            part.PartType = std::string(kDefaultLivingPartType);
        }
        const std::string key = PartKey(source.Section, source.Number, source.Title);
        auto match = storedByKey.find(key);
        // A matched part keeps its stored id, so references to it survive the import; a second match of the
        // same key gets a new one, so no two parts share an id.
        part.Id = match != storedByKey.end() && idsGiven.insert(key).second ? match->second->Id : Guid::NewGuid();
        part.WeekStart = date;
        part.Section = source.Section;
        part.Number = source.Number;
        part.Minutes = source.Minutes;
        // Assignments are copied to each part that matches the key, including a second one that
        // received a new id above.
        if (match != storedByKey.end()) {
            part.AssigneeId = match->second->AssigneeId;
            part.AssistantId = match->second->AssistantId;
            part.AssigneeNote = match->second->AssigneeNote;
            part.AssistantNote = match->second->AssistantNote;
        }
        // The study is held back so that the fillers can go in before it.
        if (isStudy) study = std::move(part);
        else parts.push_back(std::move(part));
    }

    // Seven parts and a study get two fillers, which makes nine, and the study becomes the tenth.
    // Eleven parts without a study get none; nothing is ever cut off.
    const std::size_t target = study ? kPartsBesideStudy : kPartsWithoutStudy;
    while (parts.size() < target) {
        LifeAndMinistryPart filler;
        filler.Id = Guid::NewGuid();
        filler.WeekStart = date;
        filler.Section = MeetingSection::Living;
        filler.PartType = std::string(kDefaultLivingPartType);
        filler.Title = std::string();
        parts.push_back(std::move(filler));
    }
    if (study) parts.push_back(std::move(*study));
    // Ordinals are given only now, when the order is final, and run from 0 without gaps.
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i].Ordinal = static_cast<std::int32_t>(i);
    meeting.Parts = std::move(parts);

    store.SaveLifeAndMinistryMeeting(meeting, stop);
    // The count is read from the meeting because parts has been moved from.
    return static_cast<std::int32_t>(meeting.Parts.size());
}

// The whole issue is fetched before the first write, so a failed fetch leaves the store untouched.
// Weeks are then saved one by one, and an exception from the store leaves the earlier ones saved.
WorkbookImportResult MeetingWorkbookWebImporter::ImportIssue(IMidweekMeetingStore& store, Date date,
                                                             std::stop_token stop) const {
    WorkbookIssue issue = IssueFor(date);
    IssueFetch fetch = FetchIssue(issue.Year, issue.Month, stop);
    if (fetch.Weeks.empty()) return Failed(fetch.Message.value_or(std::string(msg::kIssueFallback)));
    std::int32_t parts = 0;
    for (const WorkbookWeek& week : fetch.Weeks) parts += UpsertWeek(store, week, *options_.Clock, stop);
    const auto weeks = static_cast<std::int32_t>(fetch.Weeks.size());
    std::string message = fmt::format("{}{}{}{}{}{}", msg::kSummaryLead, weeks, msg::kWeeks, parts, msg::kParts,
                                      SkippedSuffix(fetch.Skipped));
    // The message is built before this line because the skipped titles are moved out of fetch
    // here.
    return {true, weeks, parts, std::move(message), std::move(fetch.Skipped)};
}

// Starts at the issue containing the date and goes forward, writing each issue before fetching the
// next. The first issue that yields no week ends the run, whatever the reason, and its own message
// is not passed on.
WorkbookImportResult MeetingWorkbookWebImporter::ImportAllAvailable(IMidweekMeetingStore& store, Date date,
                                                                    std::stop_token stop) const {
    WorkbookIssue issue = IssueFor(date);
    std::int32_t issues = 0, weeks = 0, parts = 0;
    std::vector<std::string> skipped;
    for (int i = 0; i < kMaxIssues; ++i) {
        IssueFetch fetch = FetchIssue(issue.Year, issue.Month, stop);
        if (fetch.Weeks.empty()) break;
        for (const WorkbookWeek& week : fetch.Weeks) {
            ++weeks;
            parts += UpsertWeek(store, week, *options_.Clock, stop);
        }
        skipped.insert(skipped.end(), fetch.Skipped.begin(), fetch.Skipped.end());
        ++issues;
        // Moves to the next odd month: 9 becomes 11, and 11 becomes 13, which wraps to 1 of the
        // following year.
        issue.Month += 2;
        if (issue.Month > 12) {
            issue.Month -= 12;
            ++issue.Year;
        }
    }
    // Weeks can only be zero when the very first issue gave none, since later empty issues just
    // end the loop.
    if (weeks == 0) return Failed(std::string(msg::kNothingImported));
    std::string message = fmt::format("{}{}{}{}{}{}{}{}", msg::kSummaryLead, issues, msg::kIssues, weeks, msg::kWeeks,
                                      parts, msg::kParts, SkippedSuffix(skipped));
    return {true, weeks, parts, std::move(message), std::move(skipped)};
}

// No result means that the run was not due; force skips that test. Exceptions from the import,
// apart from a cancellation, become a failed result whose message is also remembered as the
// summary.
std::optional<WorkbookImportResult> MeetingWorkbookWebImporter::AutoImportIfDue(IMidweekMeetingStore& store,
                                                                                Date date, bool force,
                                                                                std::stop_token stop) {
    if (!force && !IsAutoImportDue(options_.Clock->UtcNow())) return std::nullopt;
    try {
        WorkbookImportResult result = ImportAllAvailable(store, date, stop);
        // The time is stored after success only, so a failed run does not put off the next
        // attempt. The summary is stored in both cases.
        if (result.Ok) SetLastAutoImportUtc(options_.Clock->UtcNow());
        SetLastAutoImportSummary(result.Message);
        return result;
    } catch (const OperationCanceledError&) {
        throw;  // a cancellation ends the run at once
    } catch (const std::exception& e) {
        std::string message = fmt::format("{}{}", msg::kAutoFailureLead, e.what());
        SetLastAutoImportSummary(message);
        return Failed(std::move(message));
    }
}

// Text that does not parse counts as no earlier run, which makes the next automatic import due.
Optional<Instant> MeetingWorkbookWebImporter::LastAutoImportUtc() const {
    if (!preferences_) return std::nullopt;
    std::string text = preferences_->Get(kLastAutoImportUtcKey, std::string()).value_or("");
    Instant value;
    if (text.empty() || !json::ParseInstantText(text, value)) return std::nullopt;
    return value;
}

void MeetingWorkbookWebImporter::SetLastAutoImportUtc(const Optional<Instant>& value) {
    if (preferences_) preferences_->Set(kLastAutoImportUtcKey, value ? value->ToIsoString() : std::string());
}

std::string MeetingWorkbookWebImporter::LastAutoImportSummary() const {
    return preferences_ ? preferences_->Get(kLastAutoImportSummaryKey, std::string()).value_or("") : std::string();
}

void MeetingWorkbookWebImporter::SetLastAutoImportSummary(const Text& value) {
    if (preferences_) preferences_->Set(kLastAutoImportSummaryKey, value.value_or(""));
}

// Exactly one full interval is already enough. Without preferences there is no remembered time, so
// each check says due. A remembered time later than now gives a negative difference and is not
// due.
bool MeetingWorkbookWebImporter::IsAutoImportDue(const Instant& now) const {
    Optional<Instant> last = LastAutoImportUtc();
    return !last || now.UtcTicks() - last->UtcTicks() >= kAutoImportInterval.Ticks();
}

}  // namespace tavrel::core::meeting_workbook

/*
 * Ties each assignment to a confirmation request through a text key, and keeps those requests in
 * step with who is assigned. The key functions build the texts, and AreaForKey splits them again
 * to find the week and module. An instance is an in-memory lookup by key and person, read through
 * Status and changed by NoteAssigned; SetAssignment and the hold and release functions change
 * stored rows and leave loaded instances as they were. RequiresResponse is the shared switch:
 * while it is false a request is held and Status reports none.
 */
#include "core/scheduling/assignment_confirmations.h"

#include <fmt/format.h>

#include "core/common/clock.h"
#include "core/common/date_format.h"
#include "core/common/text_forms.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::scheduling {
namespace {

using entities::Notification;
using entities::NotificationKind;
using entities::NotificationResponse;
using entities::ScheduleModule;

// Key texts: stored in notification rows and compared across devices, so none may change.
constexpr std::string_view kLead = "confirm";
// These words are field 1 of a key, counted from 0. AreaForKey chooses the module by them.
constexpr std::string_view kTaskWord = "task";
constexpr std::string_view kWeekendWord = "weekend";
constexpr std::string_view kFieldWord = "field";
constexpr std::string_view kMidweekWord = "midweek";
constexpr std::string_view kLocalNeedsWord = "localneeds";
constexpr std::string_view kPartInfix = "|part:";  // begins with the separator, so the date stays field 2
constexpr std::string_view kFlagSeparator = "#";
constexpr std::string_view kAssigneeWord = "assignee";
constexpr std::string_view kAssistantWord = "assistant";

// Texts of a new request.
constexpr std::string_view kTitleLead = "Please confirm: ";
constexpr std::string_view kBodyOpening = "You have been given an assignment: ";
constexpr std::string_view kDatedBodyOpening = "You have been given the assignment ";
constexpr std::string_view kDateJoint = " on ";
constexpr std::string_view kBodyClosing = ". Please confirm that you can take it, or decline.";
constexpr std::string_view kResponseOptions = "Confirm,Decline";

// Gives the first three fields, such as confirm|weekend|date. AreaForKey reads the date back with
// storage::TryParseDate, so both must use the same storage format.
std::string Head(std::string_view kind, Date date) {
    return fmt::format("{}{}{}{}{}", kLead, kKeySeparator, kind, kKeySeparator, storage::FormatDate(date));
}
// Two digits each, so 9:05 becomes 09:05. Seconds do not enter the key.
std::string KeyTime(TimeOfDay time) { return fmt::format("{:02}:{:02}", time.Hour(), time.Minute()); }
// Shared by KeyField and SetFieldOccurrenceActive, so that all roles of one occurrence are found
// by the text their keys begin with.
std::string FieldPrefix(Date date, TimeOfDay startTime) {
    return fmt::format("{}{}{}{}", Head(kFieldWord, date), kKeySeparator, KeyTime(startTime), kKeySeparator);
}

// Returns at least one field, and keeps empty ones: an empty key gives one empty field, and a||b
// gives three. The views point into the key, which must outlive them.
std::vector<std::string_view> Fields(std::string_view key) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = key.find(kKeySeparator, start);
        fields.push_back(
            key.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

// Holds or releases each request in store order; only requests that change are saved.
void Switch(storage::IRidedorudureRepository& repository, const std::vector<Notification>& requests,
            bool active, const Guid& actorId, std::stop_token stop) {
    for (Notification n : requests) {
        // A request already in the wanted state is not saved, so its UpdatedAt and UpdatedBy stay
        // as they are.
        if (n.RequiresResponse == active) continue;
        if (!active && n.ResponseChoice) continue;  // an answered request is never held back
        n.RequiresResponse = active;
        n.UpdatedAt = SystemClock().UtcNow();
        n.UpdatedBy = actorId;
        repository.Notifications().SaveNotification(n, stop);
    }
}

}  // namespace

AssignmentConfirmations::AssignmentConfirmations(std::span<const Notification> notifications) {
    for (const Notification& n : notifications) {
        // Other kinds of notification, and requests without a key, cannot be looked up and are
        // left out.
        if (n.Kind != NotificationKind::AssignmentConfirmation || !n.Link || n.Link->empty()) continue;
        // For several requests with the same key and person the latest created one wins; on equal
        // times the first in the list stays.
        auto [it, added] = entries_.try_emplace({*n.Link, n.RecipientPersonId}, n);
        if (!added && n.CreatedAt.UtcTicks() > it->second.CreatedAt.UtcTicks()) it->second = n;
    }
}

AssignmentConfirmations& AssignmentConfirmations::Empty() {
    static AssignmentConfirmations empty;
    return empty;
}

AssignmentConfirmations AssignmentConfirmations::Load(storage::IRidedorudureRepository& repository,
                                                      const Text& keyPrefix, std::stop_token stop) {
    return AssignmentConfirmations(repository.Notifications().GetAssignmentNotifications(keyPrefix, stop));
}

// None stands for an empty person, no request, or a held request alike. Once a choice is stored,
// any response other than Accepted counts as declined.
ConfirmState AssignmentConfirmations::Status(std::string_view key, const Guid& personId) const {
    if (personId.IsEmpty()) return ConfirmState::None;
    const auto it = entries_.find({std::string(key), personId});
    if (it == entries_.end() || !it->second.RequiresResponse) return ConfirmState::None;
    if (!it->second.ResponseChoice) return ConfirmState::Pending;
    return it->second.Response == NotificationResponse::Accepted ? ConfirmState::Confirmed
                                                                 : ConfirmState::Declined;
}

std::pair<std::string_view, std::string_view> AssignmentConfirmations::Marker(ConfirmState state) {
    switch (state) {
        case ConfirmState::Pending:
            return {"?", "Awaiting confirmation"};
        case ConfirmState::Confirmed:
            return {"\u2713", "Confirmed"};
        case ConfirmState::Declined:
            return {"\u2717", "Declined"};
        // Leaves the switch for the shared return below. Without a default label, a compiler can
        // warn when a new state has no case.
        case ConfirmState::None:
            break;
    }
    return {"", "No confirmation asked"};
}

// Changes only this lookup and stores nothing. Entries of other people under the key go first,
// then the person gets one; with an empty person the key is left unassigned.
void AssignmentConfirmations::NoteAssigned(std::string_view key, const Guid& personId, bool active) {
    // The keys are collected first because erasing an entry inside the range loop would invalidate
    // the iterator it stands on.
    std::vector<std::pair<std::string, Guid>> others;
    for (const auto& [entry, n] : entries_)
        if (entry.first == key && entry.second != personId) others.push_back(entry);
    for (const auto& entry : others) entries_.erase(entry);
    if (personId.IsEmpty()) return;
    if (auto it = entries_.find({std::string(key), personId}); it != entries_.end()) {
        // An answer already given is kept, so an active entry goes on showing as confirmed or
        // declined.
        it->second.RequiresResponse = active;
        return;
    }
    Notification n;
    n.Id = Guid::NewGuid();
    n.RecipientPersonId = personId;
    n.Kind = NotificationKind::AssignmentConfirmation;
    n.Title = std::string();
    n.Link = std::string(key);
    n.RequiresResponse = active;
    n.CreatedAt = SystemClock().UtcNow();
    n.UpdatedAt = SystemClock().UtcNow();
    entries_.emplace(std::make_pair(std::string(key), personId), std::move(n));
}

// Being held has no field of its own; it is read from RequiresResponse, which Switch sets.
bool AssignmentConfirmations::IsHeld(const Notification& notification) {
    return notification.Kind == NotificationKind::AssignmentConfirmation && !notification.RequiresResponse;
}

// The duty id must stay field 3, where AreaForKey looks for it. The position separates several
// places of the same duty on one day.
std::string AssignmentConfirmations::KeyTask(Date date, const Guid& dutyTypeId, std::int32_t position) {
    return fmt::format("{}{}{}{}{}", Head(kTaskWord, date), kKeySeparator, dutyTypeId.ToString(),
                       kKeySeparator, std::to_string(position));
}
// A null role gives a key that ends with the separator, the same as an empty role.
std::string AssignmentConfirmations::KeyWeekend(Date date, const Text& role) {
    return fmt::format("{}{}{}", Head(kWeekendWord, date), kKeySeparator, role.value_or(std::string()));
}
std::string AssignmentConfirmations::KeyField(Date date, TimeOfDay startTime, const Text& role) {
    return FieldPrefix(date, startTime) + role.value_or(std::string());
}
std::string AssignmentConfirmations::KeyEletunkRole(Date date, const Text& role) {
    return fmt::format("{}{}{}", Head(kMidweekWord, date), kKeySeparator, role.value_or(std::string()));
}
// Assignee and assistant of one part get different keys, so replacing one of them leaves the
// other's request alone.
std::string AssignmentConfirmations::KeyEletunkPart(Date date, const Guid& partId, bool assistant) {
    return fmt::format("{}{}{}{}{}", Head(kMidweekWord, date), kPartInfix, partId.ToString(), kFlagSeparator,
                       assistant ? kAssistantWord : kAssigneeWord);
}
// Has its own kind word, yet AreaForKey counts it as part of the midweek module.
std::string AssignmentConfirmations::KeyHelyiSzukseglet(Date date, const Guid& id) {
    return fmt::format("{}{}{}", Head(kLocalNeedsWord, date), kPartInfix, id.ToString());
}

// Returns the Monday of the key's week and the module it belongs to. A missing or unreadable date
// leaves the default date. Field service keys and unknown kinds have no module, so they are not
// switched with a week's schedule.
std::pair<Date, Optional<ScheduleModule>> AssignmentConfirmations::AreaForKey(
    const Text& key, std::span<const entities::DutyType> dutyTypes) {
    // This copy must live until the function returns, because the fields are views into it.
    const std::string text = key.value_or(std::string());
    const std::vector<std::string_view> fields = Fields(text);
    Date date;
    if (fields.size() >= 3)
        if (auto parsed = storage::TryParseDate(fields[2])) date = *parsed;
    const Date week = entities::WeekPublishState::MondayOf(date);
    const std::string_view kind = fields.size() >= 2 ? fields[1] : std::string_view();
    if (kind == kMidweekWord || kind == kLocalNeedsWord) return {week, ScheduleModule::Midweek};
    if (kind == kWeekendWord) return {week, ScheduleModule::Weekend};
    if (kind != kTaskWord) return {week, std::nullopt};
    // A missing or malformed id becomes the empty Guid. When no duty matches, the area is the one
    // TaskAreaForDuty gives for an empty name.
    const Guid dutyId = fields.size() >= 4 ? Guid::TryParseExact(fields[3]).value_or(Guid()) : Guid();
    for (const entities::DutyType& d : dutyTypes)
        if (d.Id == dutyId)
            return {week, entities::WeekPublishState::TaskAreaForDuty(d.Name.value_or(std::string()))};
    return {week, entities::WeekPublishState::TaskAreaForDuty(std::string())};
}

// Brings the stored requests for one key in line with its assignee. Requests to anyone else are
// deleted, answered or not; an existing request to the same person is left untouched, so assigning
// them again neither asks twice nor loses the answer.
void AssignmentConfirmations::SetAssignment(storage::IRidedorudureRepository& repository,
                                            std::string_view key, const Guid& personId, const Text& label,
                                            const Optional<Date>& date, const Guid& actorId, bool active,
                                            std::stop_token stop) {
    bool personHasOne = false;
    for (const Notification& n :
         repository.Notifications().GetAssignmentNotifications(std::string(key), stop)) {
        // The query takes a key prefix, so the exact key is compared here: the task key for
        // position 1 is also the beginning of the one for position 10, whose requests must stay.
        if (n.Link != key) continue;
        if (personId.IsEmpty() || n.RecipientPersonId != personId)
            repository.Notifications().DeleteNotification(n.Id, stop);
        else
            personHasOne = true;
    }
    // The deletions come before the profile setting is read, so outdated requests go even when
    // confirmations are not required. A missing profile counts as not required.
    if (personId.IsEmpty() || personHasOne) return;
    const auto profile = repository.Profile().GetRidedorudureProfile(stop);
    if (!profile || !profile->RequireAssignmentConfirmations) return;

    const Instant now = SystemClock().UtcNow();
    const std::string dateText = date ? tavrel::FormatDate(*date, kDateLabelPattern) : std::string();
    const std::string what = label.value_or(std::string());
    Notification n;
    n.Id = Guid::NewGuid();
    n.RecipientPersonId = personId;
    n.Kind = NotificationKind::AssignmentConfirmation;
    n.Link = std::string(key);
    n.Title = fmt::format("{}{}", kTitleLead, what);
    if (!dateText.empty()) *n.Title += fmt::format("{}{}", kDateRangeSeparator, dateText);
    // For the label Chairman, the body begins "You have been given an assignment: Chairman."
    // without a date, and "You have been given the assignment Chairman on", then the date, with
    // one.
    n.Body = dateText.empty()
                 ? fmt::format("{}{}{}", kBodyOpening, what, kBodyClosing)
                 : fmt::format("{}{}{}{}{}", kDatedBodyOpening, what, kDateJoint, dateText, kBodyClosing);
    // With active false the request is stored as held, until a release sets the flag.
    n.RequiresResponse = active;
    n.ResponseOptions = std::string(kResponseOptions);
    n.CreatedAt = now;
    n.UpdatedAt = now;
    n.CreatedBy = actorId;
    n.UpdatedBy = actorId;
    repository.Notifications().SaveNotification(n, stop);
}

// Deletes unanswered requests, held ones included; answered ones stay.
void AssignmentConfirmations::ClearAllPending(storage::IRidedorudureRepository& repository,
                                              std::stop_token stop) {
    for (const Notification& n : repository.Notifications().GetAssignmentNotifications(std::nullopt, stop))
        if (n.Kind == NotificationKind::AssignmentConfirmation && !n.ResponseChoice)
            repository.Notifications().DeleteNotification(n.Id, stop);
}

// Reads the assignment notifications without a key prefix, since one week spans several dates and
// kinds, and picks the matching ones through AreaForKey.
void AssignmentConfirmations::SetModuleActive(storage::IRidedorudureRepository& repository, Date weekStart,
                                              ScheduleModule module,
                                              std::span<const entities::DutyType> dutyTypes, bool active,
                                              const Guid& actorId, std::stop_token stop) {
    std::vector<Notification> selected;
    for (Notification& n : repository.Notifications().GetAssignmentNotifications(std::nullopt, stop)) {
        if (!n.Link || n.Link->empty()) continue;
        // The week start is compared as given: only a Monday can match.
        const auto [week, area] = AreaForKey(n.Link, dutyTypes);
        if (area && *area == module && week == weekStart) selected.push_back(std::move(n));
    }
    Switch(repository, selected, active, actorId, stop);
}

void AssignmentConfirmations::HoldForModule(storage::IRidedorudureRepository& repository, Date weekStart,
                                            ScheduleModule module,
                                            std::span<const entities::DutyType> dutyTypes,
                                            const Guid& actorId, std::stop_token stop) {
    SetModuleActive(repository, weekStart, module, dutyTypes, false, actorId, stop);
}

// Also opens requests that SetAssignment stored as held, not only those held by HoldForModule.
void AssignmentConfirmations::ReleaseForModule(storage::IRidedorudureRepository& repository, Date weekStart,
                                               ScheduleModule module,
                                               std::span<const entities::DutyType> dutyTypes,
                                               const Guid& actorId, std::stop_token stop) {
    SetModuleActive(repository, weekStart, module, dutyTypes, true, actorId, stop);
}

// Works on one occurrence instead of a week, as field service keys have no module. The start time
// must equal the one in the keys to the minute; requests made under another time are not found.
void AssignmentConfirmations::SetFieldOccurrenceActive(storage::IRidedorudureRepository& repository,
                                                       Date date, TimeOfDay startTime, bool active,
                                                       const Guid& actorId, std::stop_token stop) {
    const std::string prefix = FieldPrefix(date, startTime);
    std::vector<Notification> selected;
    for (Notification& n : repository.Notifications().GetAssignmentNotifications(prefix, stop))
        if (n.Link && n.Link->starts_with(prefix)) selected.push_back(std::move(n));
    Switch(repository, selected, active, actorId, stop);
}

}  // namespace tavrel::core::scheduling

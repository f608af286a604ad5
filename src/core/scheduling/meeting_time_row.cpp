/*
 * Backs the editing of the weekly meeting times: ordering them, finding and merging those that
 * share a weekday and start, and holding each one as an editable row. FindMeetingTimesAtOneStart
 * supplies the groups of positions that the merge and the texts work from. A row keeps its time as
 * text, so half-typed input survives. RereadMeetingTimeRows brings the rows in line with the store
 * again without losing edits that are not saved yet.
 */
#include "core/scheduling/meeting_time_row.h"

#include <algorithm>

#include "core/common/number_text.h"
#include "core/common/text_scan.h"
#include "core/common/types.h"
#include "core/scheduling/field_service_schedule.h"

namespace tavrel::core::scheduling {

// Orders by the weekday's number, then by start. Being stable, it leaves times at one start in
// their earlier order, which decides which of them a later merge keeps.
void SortMeetingTimes(std::vector<entities::FieldServiceMeetingTime>& times) {
    std::stable_sort(times.begin(), times.end(), [](const auto& a, const auto& b) {
        if (a.DayOfWeek != b.DayOfWeek) return static_cast<int>(a.DayOfWeek) < static_cast<int>(b.DayOfWeek);
        return a.StartTime < b.StartTime;
    });
}

// Positions are zero-based indexes into the given list. For Monday 09:30, Tuesday 09:30, Monday
// 09:30 and Monday 09:30 the result is one entry with positions 0, 2 and 3. An entry is made only
// at the second occurrence, so it has at least two positions, in ascending order.
std::vector<MeetingTimesAtOneStart> FindMeetingTimesAtOneStart(
    std::span<const entities::FieldServiceMeetingTime> times) {
    std::vector<MeetingTimesAtOneStart> found;
    std::map<std::pair<int, std::int64_t>, std::size_t> firstAt;  // weekday and start to its entry of found
    std::map<std::pair<int, std::int64_t>, std::size_t> seenAt;   // to the first position holding them
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::pair<int, std::int64_t> key{static_cast<int>(times[i].DayOfWeek), times[i].StartTime.Ticks()};
        auto [seen, fresh] = seenAt.try_emplace(key, i);
        if (fresh) continue;
        // found.size() is the index the new entry gets from the push_back that follows, so the two
        // must stay together.
        auto [entry, first] = firstAt.try_emplace(key, found.size());
        if (first) found.push_back({times[i].DayOfWeek, times[i].StartTime, {seen->second}});
        found[entry->second].Positions.push_back(i);
    }
    return found;
}

// The first time of each set keeps its place and id and takes over the groups of the rest. Groups
// {A, B} and {B, C} become {A, B, C}; if one of the times lists no group, the result lists none.
std::vector<entities::FieldServiceMeetingTime> MergeMeetingTimesAtOneStart(
    std::vector<entities::FieldServiceMeetingTime> times) {
    const auto same = FindMeetingTimesAtOneStart(times);
    if (same.empty()) return times;
    std::vector<bool> merged(times.size(), false);
    for (const MeetingTimesAtOneStart& s : same) {
        auto& first = times[s.Positions.front()];
        // A time that lists no group is open to everybody, and so is the meeting.
        const bool everybody = std::any_of(s.Positions.begin(), s.Positions.end(),
                                           [&](std::size_t i) { return times[i].GroupIds.empty(); });
        // Starts at 1 because position 0 is the time that stays. The others are only flagged here:
        // erasing them now would shift the positions still to be used.
        for (std::size_t k = 1; k < s.Positions.size(); ++k) {
            merged[s.Positions[k]] = true;
            if (everybody) continue;
            for (const Guid& g : times[s.Positions[k]].GroupIds)
                if (std::find(first.GroupIds.begin(), first.GroupIds.end(), g) == first.GroupIds.end())
                    first.GroupIds.push_back(g);
        }
        // Has to empty the list, since groups left in it would narrow a meeting that is open to
        // everybody.
        if (everybody) first.GroupIds.clear();
    }
    std::vector<entities::FieldServiceMeetingTime> out;
    out.reserve(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        if (!merged[i]) out.push_back(std::move(times[i]));
    return out;
}

namespace {

std::string RowsText(const MeetingTimesAtOneStart& same) {
    std::vector<std::string> numbers;
    // Rows are numbered from 1 for the reader, so positions 0 and 2 appear as 1 and 3.
    for (std::size_t p : same.Positions) numbers.push_back(std::to_string(p + 1));
    return "Rows " + AndList(numbers) + " are both " + FieldServiceSchedule::DayName(static_cast<int>(same.Day)) +
           " " + FieldServiceSchedule::FormatTime(same.Start);
}

}  // namespace

std::string SameStartRefusalText(const MeetingTimesAtOneStart& same) {
    return RowsText(same) + ". A meeting has one row: choose the groups of both in one of them and remove the other.";
}

// Gives empty text when nothing shares a start; the closing advice is added once, after all sets.
std::string SameStartMergeText(std::span<const MeetingTimesAtOneStart> same) {
    std::string text;
    for (const MeetingTimesAtOneStart& s : same) {
        if (!text.empty()) text += " ";
        text += RowsText(s) + ": one meeting, filled and shown once with the groups of both.";
    }
    if (!text.empty()) text += " Put their groups in one row, remove the others and save.";
    return text;
}

// Built once, in kDayOrder, so a position in this list is the same number that SetDayIndex takes.
const std::vector<std::string>& MeetingTimeRow::DayNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (DayOfWeek d : kDayOrder) n.push_back(FieldServiceSchedule::DayName(static_cast<int>(d)));
        return n;
    }();
    return names;
}

// A null group list is replaced by an empty one, so the other methods can read groups_ without a
// check. A weekday missing from kDayOrder falls back to the first day.
MeetingTimeRow::MeetingTimeRow(Guid id, DayOfWeek day, TimeOfDay time, std::vector<Guid> groupIds,
                               std::shared_ptr<const Groups> groups)
    : id_(id),
      timeText_(FieldServiceSchedule::FormatTime(time)),
      groupIds_(std::move(groupIds)),
      groups_(groups ? std::move(groups) : std::make_shared<const Groups>()) {
    auto it = std::find(kDayOrder.begin(), kDayOrder.end(), day);
    dayIndex_ = it == kDayOrder.end() ? 0 : static_cast<int>(it - kDayOrder.begin());
}

// True only when the value really changed; an index out of range is ignored and the old day stays.
bool MeetingTimeRow::SetDayIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kDayOrder.size()) || index == dayIndex_) return false;
    dayIndex_ = index;
    return true;
}

// Stores the text as typed, without checking that it is a time.
bool MeetingTimeRow::SetTimeText(std::string text) {
    if (text == timeText_) return false;
    timeText_ = std::move(text);
    return true;
}

// Names follow the order of the group list, not the order of choosing. The flag, rather than an
// empty label, tells whether something was chosen, because a group may have no name.
std::string MeetingTimeRow::GroupsLabel() const {
    std::string label;
    bool any = false;
    for (const auto& g : *groups_) {
        if (std::find(groupIds_.begin(), groupIds_.end(), g.Id) == groupIds_.end()) continue;
        if (any) label += kGroupNameSeparator;
        label += g.Name.value_or("");
        any = true;
    }
    return any ? label : std::string(kNoGroupsChosenText);
}

// Compares the time as text, so 9:30 typed over 09:30 counts as a change. The group ids are
// compared in order too: the same groups in another order also differ.
bool MeetingTimeRow::ChangedFrom(const entities::FieldServiceMeetingTime& read) const {
    return Day() != read.DayOfWeek || timeText_ != FieldServiceSchedule::FormatTime(read.StartTime) ||
           groupIds_ != static_cast<const std::vector<Guid>&>(read.GroupIds);
}

// Three states meet here: the rows on screen, the times as they were read before, and the times
// stored now. Untouched rows follow the store, edited and new ones are kept, and stored times not
// on screen are added at the end. Pending tells whether something is left to save: a removal or a
// kept row.
RereadRows RereadMeetingTimeRows(const std::vector<MeetingTimeRow>& rows,
                                 const std::map<Guid, entities::FieldServiceMeetingTime>& read,
                                 const std::vector<entities::FieldServiceMeetingTime>& stored,
                                 const std::vector<Guid>& removed,
                                 std::shared_ptr<const MeetingTimeRow::Groups> groups) {
    if (!groups) groups = std::make_shared<const MeetingTimeRow::Groups>();
    std::map<Guid, const entities::FieldServiceMeetingTime*> now;
    for (const auto& t : stored) now.emplace(t.Id, &t);
    auto fromStored = [&](const entities::FieldServiceMeetingTime& t) {
        return MeetingTimeRow(t.Id, t.DayOfWeek, t.StartTime, t.GroupIds, groups);
    };

    RereadRows out;
    out.Pending = !removed.empty();
    std::vector<Guid> shown;
    for (const MeetingTimeRow& row : rows) {
        auto before = read.find(row.Id());
        auto current = now.find(row.Id());
        // A row that is not in the earlier reading is new and goes on to be kept. An untouched row
        // whose time has left the store is dropped, while an edited one stays even then.
        if (before != read.end() && !row.ChangedFrom(before->second)) {
            if (current != now.end()) {
                out.Rows.push_back(fromStored(*current->second));
                shown.push_back(row.Id());
            }
            continue;
        }
        // A choice of a group deleted meanwhile would be written back by the next save.
        std::vector<Guid> ids;
        for (const Guid& id : row.GroupIds()) {
            if (std::any_of(groups->begin(), groups->end(), [&](const auto& g) { return g.Id == id; }))
                ids.push_back(id);
        }
        // Midnight is only a filler for the constructor; the next line puts the typed text in its
        // place, which need not be a valid time.
        MeetingTimeRow kept(row.Id(), row.Day(), TimeOfDay(0, 0), std::move(ids), groups);
        kept.SetTimeText(row.TimeText());
        out.Rows.push_back(std::move(kept));
        shown.push_back(row.Id());
        out.Pending = true;
    }
    // Adds times that were stored meanwhile. Those already shown are skipped to avoid duplicates,
    // and those removed on screen so that they do not come back before the save.
    for (const auto& t : stored) {
        if (std::find(shown.begin(), shown.end(), t.Id) != shown.end()) continue;
        if (std::find(removed.begin(), removed.end(), t.Id) != removed.end()) continue;
        out.Rows.push_back(fromStored(t));
    }
    return out;
}

}  // namespace tavrel::core::scheduling

#pragma once
// One editable weekly meeting time of the meeting-times page: its weekday as a position in the picker's day
// order, its start time as typed, and the groups that meet; the groups label and the typed time's parse.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/time_entry.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"

namespace tavrel::core::scheduling {

// The label of a meeting time without groups, and the separator of the group names.
inline constexpr std::string_view kNoGroupsChosenText = "No groups";
inline constexpr std::string_view kGroupNameSeparator = ", ";

// Sunday first, then by start time; stable.
void SortMeetingTimes(std::vector<entities::FieldServiceMeetingTime>& times);

// Meeting times that share one weekday and start. A dated meeting is kept by its date and start, so they are one
// meeting: a save refuses them, and a schedule that holds them (from a sync, a restore or an older version)
// takes them as one.
struct MeetingTimesAtOneStart {
    DayOfWeek Day = DayOfWeek::Sunday;
    TimeOfDay Start;
    std::vector<std::size_t> Positions;  // in the given list, ascending; two or more
    friend bool operator==(const MeetingTimesAtOneStart&, const MeetingTimesAtOneStart&) = default;
};
// Every weekday and start held by more than one of the times, in the order of their first position.
std::vector<MeetingTimesAtOneStart> FindMeetingTimesAtOneStart(
    std::span<const entities::FieldServiceMeetingTime> times);
// One meeting time per weekday and start, in the order of the first of each: a later one at the same start
// gives its groups to the first (none listed by either stands for everybody, and so does the union).
std::vector<entities::FieldServiceMeetingTime> MergeMeetingTimesAtOneStart(
    std::vector<entities::FieldServiceMeetingTime> times);
// The page's rows (counted from 1) that a save refuses: "Rows 2 and 3 are both Saturday 09:00. ..."
std::string SameStartRefusalText(const MeetingTimesAtOneStart& same);
// What a page that read such rows says of each pair, that the user merges them.
std::string SameStartMergeText(std::span<const MeetingTimesAtOneStart> same);

class MeetingTimeRow {
public:
    using Groups = std::vector<entities::ServiceGroup>;

    // The order of the day picker: Monday to Sunday, as weeks run.
    static constexpr std::array<DayOfWeek, 7> kDayOrder = {DayOfWeek::Monday,   DayOfWeek::Tuesday, DayOfWeek::Wednesday,
                                                           DayOfWeek::Thursday, DayOfWeek::Friday,  DayOfWeek::Saturday,
                                                           DayOfWeek::Sunday};
    static const std::vector<std::string>& DayNames();

    // `groups` is the page's sorted list, shared by every row of one load; a day outside the table starts at 0.
    MeetingTimeRow(Guid id, DayOfWeek day, TimeOfDay time, std::vector<Guid> groupIds,
                   std::shared_ptr<const Groups> groups);

    const Guid& Id() const { return id_; }
    int DayIndex() const { return dayIndex_; }
    // False when nothing changed; a position outside the table (a picker that lost its selection) is ignored.
    bool SetDayIndex(int index);
    DayOfWeek Day() const { return kDayOrder[static_cast<std::size_t>(dayIndex_)]; }
    const std::string& TimeText() const { return timeText_; }
    bool SetTimeText(std::string text);
    const std::vector<Guid>& GroupIds() const { return groupIds_; }
    void SetGroups(std::vector<Guid> ids) { groupIds_ = std::move(ids); }
    // The chosen groups' names in the group list's order; the no-groups text when none of them is known.
    std::string GroupsLabel() const;
    std::optional<TimeOfDay> ParseTime() const { return ParseTimeEntry(timeText_); }
    // Whether the day, the time as typed or the groups differ from the meeting time the row was read from.
    bool ChangedFrom(const entities::FieldServiceMeetingTime& read) const;

private:
    Guid id_;
    int dayIndex_ = 0;
    std::string timeText_;
    std::vector<Guid> groupIds_;
    std::shared_ptr<const Groups> groups_;
};

// The meeting-times page's rows once groups and meeting times are read again while the page may hold edits.
struct RereadRows {
    std::vector<MeetingTimeRow> Rows;
    bool Pending = false;  // a row added or changed, or a removal, still waits for Save
};

// `read` holds the meeting times of the page's last read by id, `stored` those stored now in display order,
// `groups` the stored groups (given to every row). A row added since the last read, or changed since, stays
// as typed, but without the groups that are no longer stored; a row unchanged since shows what is stored, or
// goes when nothing is stored under its id any more; a stored meeting time that the page neither shows nor
// had removed joins at the end. Removed ids stay removed.
RereadRows RereadMeetingTimeRows(const std::vector<MeetingTimeRow>& rows,
                                 const std::map<Guid, entities::FieldServiceMeetingTime>& read,
                                 const std::vector<entities::FieldServiceMeetingTime>& stored,
                                 const std::vector<Guid>& removed,
                                 std::shared_ptr<const MeetingTimeRow::Groups> groups);

}  // namespace tavrel::core::scheduling

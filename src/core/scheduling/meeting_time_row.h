#pragma once
// One editable weekly meeting time of the meeting-times page: its weekday as a position in the picker's day
// order, its start time as typed, and the groups that meet; the groups label and the typed time's parse.
#include <array>
#include <memory>
#include <optional>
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

private:
    Guid id_;
    int dayIndex_ = 0;
    std::string timeText_;
    std::vector<Guid> groupIds_;
    std::shared_ptr<const Groups> groups_;
};

}  // namespace tavrel::core::scheduling

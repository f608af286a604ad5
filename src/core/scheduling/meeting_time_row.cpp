#include "core/scheduling/meeting_time_row.h"

#include <algorithm>

#include "core/common/text_scan.h"
#include "core/common/types.h"
#include "core/scheduling/field_service_schedule.h"

namespace tavrel::core::scheduling {

void SortMeetingTimes(std::vector<entities::FieldServiceMeetingTime>& times) {
    std::stable_sort(times.begin(), times.end(), [](const auto& a, const auto& b) {
        if (a.DayOfWeek != b.DayOfWeek) return static_cast<int>(a.DayOfWeek) < static_cast<int>(b.DayOfWeek);
        return a.StartTime < b.StartTime;
    });
}

const std::vector<std::string>& MeetingTimeRow::DayNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (DayOfWeek d : kDayOrder) n.push_back(FieldServiceSchedule::DayName(static_cast<int>(d)));
        return n;
    }();
    return names;
}

MeetingTimeRow::MeetingTimeRow(Guid id, DayOfWeek day, TimeOfDay time, std::vector<Guid> groupIds,
                               std::shared_ptr<const Groups> groups)
    : id_(id),
      timeText_(FieldServiceSchedule::FormatTime(time)),
      groupIds_(std::move(groupIds)),
      groups_(groups ? std::move(groups) : std::make_shared<const Groups>()) {
    auto it = std::find(kDayOrder.begin(), kDayOrder.end(), day);
    dayIndex_ = it == kDayOrder.end() ? 0 : static_cast<int>(it - kDayOrder.begin());
}

bool MeetingTimeRow::SetDayIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kDayOrder.size()) || index == dayIndex_) return false;
    dayIndex_ = index;
    return true;
}

bool MeetingTimeRow::SetTimeText(std::string text) {
    if (text == timeText_) return false;
    timeText_ = std::move(text);
    return true;
}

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

}  // namespace tavrel::core::scheduling

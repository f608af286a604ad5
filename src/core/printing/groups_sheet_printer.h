#pragma once
// The sheet of the field-service groups: one column per group with its members (role, privilege and pioneer
// marks), an optional line of counts, and the group's weekly meetings; the meetings of all groups together
// stand once in a line under the last table. Up to kGroupsPerSheet groups make one table written as one flow;
// more are divided evenly over landscape pages, one table each.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"
#include "core/storage/field_service_schedule_store.h"

namespace tavrel::core::printing {

struct GroupsSheetInput {
    std::vector<entities::Person> People;
    std::vector<entities::ServiceGroup> Groups;
    std::vector<entities::FieldServiceMeetingTime> MeetingTimes;
    std::optional<entities::RidedorudureProfile> Profile;
};

struct GroupsSheetOptions {
    bool ShowPrivileges = true;
    bool ShowSummary = true;
    bool IncludeInactive = false;
};

class GroupsSheetPrinter final {
public:
    GroupsSheetPrinter() = delete;

    static constexpr std::string_view kNoMeetingText = "No meeting for field service";
    // Between the meetings of all groups together in their line, which the all-groups text opens.
    static constexpr std::string_view kCombinedSeparator = "; ";
    static constexpr std::string_view kLabelSeparator = ": ";
    static constexpr std::size_t kGroupsPerSheet = 6;

    // Reads people, groups, meeting times and the profile, in this order.
    static GroupsSheetInput Read(storage::IFieldServiceScheduleStore& store, std::stop_token stop = {});
    static std::string BuildHtml(const GroupsSheetInput& input, const GroupsSheetOptions& options, Date today);

    // The group's number for ordering: its leading decimal digits, or the greatest 32-bit value when there are
    // none or they do not fit.
    static std::int32_t LeadingNumber(std::string_view name);
};

struct FieldServiceGroupsInput {
    std::vector<entities::Person> People;
    std::vector<entities::ServiceGroup> Groups;
    std::optional<entities::RidedorudureProfile> Profile;
};

// The library's copy of the groups sheet, without meeting times: no idle mark and no idle count, the marks
// after the name separator.
class FieldServiceGroupsPrinter final {
public:
    FieldServiceGroupsPrinter() = delete;
    // Reads people, groups and the profile, in this order.
    static FieldServiceGroupsInput Read(storage::IFieldServiceScheduleStore& store, std::stop_token stop = {});
    static std::string BuildHtml(const FieldServiceGroupsInput& input, const GroupsSheetOptions& options, Date today);
};

}  // namespace tavrel::core::printing

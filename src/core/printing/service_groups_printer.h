#pragma once
// The field-service groups with their members, one block per group (people of no existing group in a last
// block), each block's table scaled by its own font size so that a long group still fits. The labels, the
// phone and the row-height rules are shared with the people list.
#include <optional>
#include <string>
#include <string_view>

#include "core/entities/people.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

class GroupsListPrinter final {
public:
    GroupsListPrinter() = delete;

    static constexpr std::string_view kTitle = "Field service groups";
    static constexpr std::string_view kUnassignedName = "Without a group";
    static constexpr std::string_view kActiveOnlyNote = "<div class=\"note\">Active people only</div>";
    // Around a group role label: in the printed name cell, and in the text whose lines are estimated.
    static constexpr std::string_view kRoleLabelOpen = " <span class=\"grouprole\">(";
    static constexpr std::string_view kRoleLabelClose = ")</span>";
    static constexpr std::string_view kEstimateOpen = " (";
    static constexpr std::string_view kEstimateClose = ")";
    // Ends a group's table and its block.
    static constexpr std::string_view kSectionClose = "</tbody></table></div>";
    // Font sizes of a block's table, in points.
    static constexpr double kMinFontSize = 8;
    static constexpr double kMaxFontSize = 12.5;

    // Labels of privileges 1 to 4 and pioneer statuses 1 to 3; the empty text for any other code.
    static std::string_view PrivilegeLabel(entities::RidedorudurePrivilege privilege);
    static std::string_view PioneerLabel(entities::PioneerStatus status);
    // The labels of the two leading roles of a group; none for any other code.
    static std::optional<std::string_view> GroupRoleLabel(entities::GroupRole role);
    // The mobile phone when not blank, else the other phone when not blank, else empty; unchanged.
    static std::string Phone(const entities::Person& person);
    // Order of group names and territory numbers: by the leading number (none last), then by the text in the
    // current culture ignoring case.
    static bool NumberedLess(const Text& a, const Text& b);
    // Who is listed: never a removed person, an idle one only with includeInactive.
    static bool Keep(const entities::Person& person, bool includeInactive);
    // The display name with the group role label as the row-height estimate counts it.
    static std::string EstimatedName(const entities::Person& person);
    // 250 over the block's lines (at least 1), clamped to the font sizes.
    static double FontSize(int lines);
    // The font size in points with two decimals and a point.
    static std::string FontSizeText(double size);

    // Reads all people, then all groups. Idle people only with includeInactive; removed people never.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository, bool showPrivileges,
                                 bool includeInactive);
};

}  // namespace tavrel::core::printing

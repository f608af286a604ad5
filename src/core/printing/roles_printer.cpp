/*
 * Prints a fixed catalogue of roles filled in from the stored assignments. BuildHtml indexes
 * people by id and assignments by role key, then walks the catalogue, so the order of the page
 * comes from the catalogue and not from the store. For each group it first collects the rows worth
 * showing and then writes a heading and table if there are any. An assignment whose key is not in
 * the catalogue does not appear.
 */
#include "core/printing/roles_printer.h"

#include <optional>
#include <unordered_map>

#include "core/permissions/appointment_keys.h"
#include "core/printing/report_html.h"

namespace tavrel::core::printing {
namespace {

namespace keys = permissions::appointment_keys;
namespace titles = permissions::appointment_titles;
using Role = RidedorudureRolesPrinter::Role;
using Group = RidedorudureRolesPrinter::Group;

constexpr std::string_view kCss =
    "h1{margin-bottom:6pt}"
    "h2{font-size:11pt;line-height:15pt;margin:12pt 0 4pt 0;color:#297552}"
    "table.roles th:first-child,table.roles td:first-child{width:40%}"
    "td.role{font-weight:bold}";

constexpr std::string_view kGroupHeadingOpen = "<h2>";
constexpr std::string_view kGroupHeadingClose = "</h2>";
constexpr std::string_view kTableOpen =
    "<table class=\"roles\"><thead><tr><th>Role</th><th>Holder</th><th>Helpers</th></tr></thead><tbody>";
constexpr std::string_view kRowOpen = "<tr><td class=\"role\">";
constexpr std::string_view kRowClose = "</tr>";
constexpr std::string_view kTableClose = "</tbody></table>";

// Built-in roles carry their printed title; custom ones start with an empty title that BuildHtml
// takes from the assignment.
Role BuiltIn(std::string_view key, std::string_view title) { return {std::string(key), std::string(title), false}; }
Role CustomRole(std::string_view key) { return {std::string(key), std::string(), true}; }

// The order here is the order on paper. A key must equal the RoleKey of the stored assignments, so
// changing one leaves its role without holders until the stored rows change as well.
std::vector<Group> MakeGroups() {
    constexpr std::string_view kElders = "Coordinator of the Body of Elders";
    return {
        {"\u2605", std::string(kElders),
         {BuiltIn(keys::kCoordinator, kElders), BuiltIn(keys::kSecretary, "Secretary"),
          BuiltIn(keys::kAttendantOverseer, "Attendant Overseer"),
          BuiltIn(keys::kAudioVideoOverseer, "Audio and Video Overseer")}},
        {"\u270E", std::string(titles::kLifeAndMinistryOverseer),
         {BuiltIn(keys::kLifeAndMinistryOverseer, titles::kLifeAndMinistryOverseer),
          BuiltIn(keys::kLifeAndMinistryAssistant, "Assistant to the Life and Ministry Overseer"),
          BuiltIn(keys::kAuxiliaryCounselor, "Auxiliary Counselor")}},
        {"\u27A4", std::string(titles::kServiceOverseer),
         {BuiltIn(keys::kServiceOverseer, titles::kServiceOverseer), BuiltIn(keys::kPioneerServant, "Pioneer Servant"),
          BuiltIn(keys::kTerritoryServant, titles::kTerritoryServant)}},
        {"\u2630", "Schedules and Accounts",
         {BuiltIn(keys::kDutyScheduler, "Duty Scheduler"), BuiltIn(keys::kAccountsServant, "Accounts Servant"),
          BuiltIn(keys::kAccountsAuditor, "Accounts Auditor")}},
        {"\u2692", "Literature and Maintenance",
         {BuiltIn("literature-servant", "Literature Servant"), BuiltIn("maintenance-servant", "Maintenance Servant"),
          BuiltIn("cleaning-coordinator", "Cleaning Coordinator")}},
        {"\u271A", "Further Roles", {CustomRole("custom-role-1"), CustomRole("custom-role-2"), CustomRole("custom-role-3")}},
    };
}

// Holds ids and not names; they are looked up when the row is written.
struct SectionRow {
    std::string Title;
    Optional<Guid> Holder, Helper1, Helper2;
};

}  // namespace

const std::vector<Group>& RidedorudureRolesPrinter::Groups() {
    // Built on the first call, with initialization that the language makes thread-safe. The
    // returned reference stays valid afterwards, so callers may keep it.
    static const std::vector<Group> groups = MakeGroups();
    return groups;
}

std::string RidedorudureRolesPrinter::BuildHtml(storage::IRidedorudureRepository& repository) {
    std::unordered_map<Guid, std::string> names;
    for (const auto& p : repository.People().GetAllPeople()) names.emplace(p.Id, p.DisplayName.value_or(""));
    const auto assignments = repository.RoleAssignments().GetAllRidedorudureRoleAssignments();
    // The map points into the assignments above, which must stay alive and unchanged until the
    // last group is written.
    std::unordered_map<std::string, const entities::RidedorudureRoleAssignment*> byKey;
    for (const auto& a : assignments)
        if (a.RoleKey) byKey.emplace(*a.RoleKey, &a);  // the first row of a key counts
    // An unset id and an id with no matching person both give an empty name, so the row is still
    // printed with an empty cell.
    auto name = [&](const Optional<Guid>& id) -> std::string {
        if (!id) return {};
        auto it = names.find(*id);
        return it == names.end() ? std::string() : it->second;
    };

    std::string doc = DocumentHead(kTitle, kCss);
    doc += "<h1>";
    doc += Html(kTitle);
    doc += "</h1>";
    for (const Group& group : Groups()) {
        std::vector<SectionRow> rows;
        for (const Role& role : group.Roles) {
            auto it = byKey.find(role.Key);
            const entities::RidedorudureRoleAssignment* a = it == byKey.end() ? nullptr : it->second;
            // Trimming makes a custom title of nothing but spaces count as empty in the test
            // below.
            std::string title = role.Custom ? (a && a->CustomTitle ? Trim(*a->CustomTitle) : std::string()) : role.Title;
            const bool held = a && (a->PersonId || a->Helper1Id || a->Helper2Id);
            // A custom role is left out only if it has neither a title nor anyone assigned; with a
            // holder but no title it prints with an empty role cell. Built-in roles are listed
            // even when vacant.
            if (role.Custom && title.empty() && !held) continue;
            if (a)
                rows.push_back({std::move(title), a->PersonId, a->Helper1Id, a->Helper2Id});
            else
                rows.push_back({std::move(title), {}, {}, {}});
        }
        // Only the group made up of custom roles can end up empty, since the others contain
        // built-in ones. Skipping it here avoids a heading over an empty table.
        if (rows.empty()) continue;
        doc += kGroupHeadingOpen;
        // The icon goes in unescaped, so it has to remain plain symbol text or valid markup.
        doc += group.Icon;
        doc += ' ';
        doc += Html(group.Title);
        doc += kGroupHeadingClose;
        doc += kTableOpen;
        for (const SectionRow& row : rows) {
            doc += kRowOpen;
            // The row opening has already opened the role cell, so only the text and the closing
            // tag follow.
            doc += Html(row.Title);
            doc += kCellClose;
            doc += Cell(name(row.Holder));
            std::string helpers;
            for (const auto& helper : {name(row.Helper1), name(row.Helper2)}) {
                // Skipping empty names before adding the separator means that a lone second helper
                // prints without a leading comma.
                if (helper.empty()) continue;
                if (!helpers.empty()) helpers += kNameSeparator;
                helpers += helper;
            }
            doc += Cell(helpers);
            doc += kRowClose;
        }
        doc += kTableClose;
    }
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

/*
 * Prints the assignment history of the territories as a paged HTML form. BuildHtml first turns the
 * stored data into one RecordRow of finished text per territory, already sorted, and then lays the
 * rows out page by page, so the second half deals only with strings and positions. The history
 * lists hold pointers into the assignments vector, which has to stay unchanged until the rows are
 * built. The head, the filled rows and the empty rows must all keep the same columns: number, last
 * completion and kSlotsPerRow slots.
 */
#include "core/printing/territory_record_printer.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "core/printing/report_html.h"
#include "core/printing/service_groups_printer.h"
#include "core/reporting/service_year.h"

namespace tavrel::core::printing {
namespace {

using entities::TerritoryAssignment;

// A page holds 18 rows of at least 34pt, 612pt in all, so this height and kRowsPerPage have to be
// weighed together. The fixed height and hidden overflow of .who cut a long name instead of
// letting it wrap and stretch the row.
constexpr std::string_view kCss =
    "table.record th,table.record td{border:0.5pt solid #666;padding:1.5pt 3pt;overflow-wrap:normal}"
    "table.record th{font-size:7.5pt;line-height:9pt;padding-top:3pt;padding-bottom:3pt}"
    "table.record td{height:34pt}"
    "table.record th.number,table.record td.number{width:48pt}"
    "table.record th.done,table.record td.done{width:58pt}"
    ".who{height:14pt;overflow:hidden;white-space:nowrap}"
    ".dates{display:flex;border-top:0.5pt dotted #999;font-size:7pt;line-height:12pt}"
    ".dates span{flex:1;white-space:nowrap}"
    ".dates span+span{border-left:0.5pt dotted #999;padding-left:2pt}"
    ".footer{margin-top:4pt;font-size:7.5pt;color:#666;text-align:right}";

constexpr std::string_view kTitleText = "<h1>Territory assignment record</h1>";
constexpr std::string_view kYearOpen = "<div class=\"subtitle\">Service year: ";
constexpr std::string_view kTableOpen = "<table class=\"record\"><thead><tr>";
constexpr std::string_view kNumberHead = "<th class=\"number\">Territory</th>";
constexpr std::string_view kDoneHead = "<th class=\"done\">Last completed</th>";
constexpr std::string_view kSlotHead =
    "<th>Assigned to<div class=\"dates\"><span>Date out</span><span>Returned</span></div></th>";
constexpr std::string_view kHeadClose = "</tr></thead><tbody>";
constexpr std::string_view kRowOpen = "<tr>";
constexpr std::string_view kNumberOpen = "<td class=\"number\">";
constexpr std::string_view kDoneOpen = "<td class=\"done\">";
constexpr std::string_view kSlotOpen = "<td><div class=\"who\">";
constexpr std::string_view kDatesOpen = "<div class=\"dates\"><span>";
constexpr std::string_view kBetweenDates = "</span><span>";
constexpr std::string_view kSlotClose = "</span></div></td>";
constexpr std::string_view kNamePlaceholder = "\u00a0";
constexpr std::string_view kEmptyStart = "<td class=\"number\"></td><td class=\"done\"></td>";
constexpr std::string_view kEmptySlot =
    "<td><div class=\"who\">\u00a0</div><div class=\"dates\"><span></span><span></span></div></td>";
constexpr std::string_view kRowClose = "</tr>";
constexpr std::string_view kTableClose = "</tbody></table>";
constexpr std::string_view kFooterOpen = "<div class=\"footer\">Page ";
constexpr char kPageSeparator = '/';

// Holds text ready for print. An empty Returned is an assignment without a return date; a slot
// with all three empty is unused.
struct Slot {
    std::string Name, Out, Returned;
};

struct RecordRow {
    std::string Number;
    std::string LastCompleted;
    std::array<Slot, TerritoryRecordPrinter::kSlotsPerRow> Slots;
};

}  // namespace

std::string TerritoryRecordPrinter::BuildHtml(storage::IRidedorudureRepository& repository, const IClock& clock) {
    auto territories = repository.Territories().GetAllTerritories();
    const auto assignments = repository.Territories().GetAllTerritoryAssignments();
    std::unordered_map<Guid, std::string> names;
    // A person without a display name gets an empty entry, which prints the same blank as an id
    // that is not found.
    for (const auto& p : repository.People().GetAllPeople()) names.emplace(p.Id, p.DisplayName.value_or(""));
    const Date today = clock.Today();

    std::unordered_map<Guid, std::vector<const TerritoryAssignment*>> history;
    for (const auto& a : assignments) history[a.TerritoryId].push_back(&a);
    // The leading number decides, so 2 comes before 10; territories that compare equal keep the
    // store's order.
    std::stable_sort(territories.begin(), territories.end(),
                     [](const auto& a, const auto& b) { return GroupsListPrinter::NumberedLess(a.Number, b.Number); });

    std::vector<RecordRow> rows;
    for (const auto& t : territories) {
        RecordRow row;
        row.Number = t.Number.value_or("");
        // The lookup adds an empty list for a territory that was never assigned, which then gets a
        // row with blank slots.
        std::vector<const TerritoryAssignment*> list = history[t.Id];
        std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) { return a->DateOut > b->DateOut; });
        Optional<Date> lastReturn;
        // Looks for the latest return in the whole list, not just in the assignments shown, so a
        // territory that is out now still shows its previous completion.
        for (const auto* a : list)
            if (a->DateReturned && (!lastReturn || *a->DateReturned > *lastReturn)) lastReturn = a->DateReturned;
        if (lastReturn) row.LastCompleted = CommonDate(*lastReturn);
        const std::size_t shown = std::min<std::size_t>(list.size(), kSlotsPerRow);
        for (std::size_t i = 0; i < shown; ++i) {
            // With six assignments, shown is 4 and the slots take list[3] down to list[0]; with
            // two, slots 0 and 1 take list[1] and list[0] and the other two stay blank.
            const TerritoryAssignment& a = *list[shown - 1 - i];  // the oldest of the latest four first
            auto name = names.find(a.PersonId);
            row.Slots[i] = {name == names.end() ? std::string() : name->second, CommonDate(a.DateOut),
                            a.DateReturned ? CommonDate(*a.DateReturned) : std::string()};
        }
        rows.push_back(std::move(row));
    }
    // Rounds up: 18 rows give 35 / 18 = 1 page, 19 give 36 / 18 = 2. No territories give 0, raised
    // to 1 so that a blank form is still printed.
    const std::size_t pageCount = std::max<std::size_t>(1, (rows.size() + kRowsPerPage - 1) / kRowsPerPage);
    const std::string yearLabel = reporting::ServiceYear::Label(reporting::ServiceYear::FromMonth(today.Year(), today.Month()));

    std::string slotHead;
    for (int i = 0; i < kSlotsPerRow; ++i) slotHead += kSlotHead;
    std::string doc = DocumentHead(kTitle, kCss);
    for (std::size_t p = 0; p < pageCount; ++p) {
        doc += kPageOpen;
        doc += kTitleText;
        doc += kYearOpen;
        doc += Html(yearLabel);
        doc += kClose;
        doc += kTableOpen;
        doc += kNumberHead;
        doc += kDoneHead;
        doc += slotHead;
        doc += kHeadClose;
        for (std::size_t r = 0; r < static_cast<std::size_t>(kRowsPerPage); ++r) {
            // With 19 rows the second page starts at index 18, its only filled row; the 17 after
            // it are empty.
            const std::size_t index = p * kRowsPerPage + r;
            doc += kRowOpen;
            if (index < rows.size()) {
                const RecordRow& row = rows[index];
                doc += kNumberOpen;
                doc += Html(row.Number);
                doc += kCellClose;
                doc += kDoneOpen;
                doc += Html(row.LastCompleted);
                doc += kCellClose;
                // The array has a fixed size, so unused slots are written too and the row keeps
                // its columns.
                for (const Slot& slot : row.Slots) {
                    doc += kSlotOpen;
                    doc += slot.Name.empty() ? std::string(kNamePlaceholder) : Html(slot.Name);
                    doc += kClose;
                    doc += kDatesOpen;
                    doc += Html(slot.Out);
                    doc += kBetweenDates;
                    doc += Html(slot.Returned);
                    doc += kSlotClose;
                }
            } else {
                doc += kEmptyStart;
                for (int i = 0; i < kSlotsPerRow; ++i) doc += kEmptySlot;
            }
            doc += kRowClose;
        }
        doc += kTableClose;
        doc += kFooterOpen;
        doc += std::to_string(p + 1);
        doc += kPageSeparator;
        doc += std::to_string(pageCount);
        doc += kClose;
        // Ends the page block opened by kPageOpen; the kClose before it ended the footer.
        doc += kClose;
    }
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing

/*
 * Writes the talks from the current month on as a paged HTML table. BuildHtml loads all the lists
 * first, drops earlier talks, sorts the rest by date and hands PagedTable one finished row at a
 * time with its estimated height. Since the table text is produced only by WriteTo at the end,
 * rows must be added in their final order before that call.
 */
#include "core/printing/public_talk_schedule_printer.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "core/common/date_format.h"
#include "core/common/number_text.h"
#include "core/common/text_forms.h"
#include "core/entities/public_talks.h"
#include "core/printing/report_html.h"

namespace tavrel::core::printing {
namespace {

using P = PublicTalkSchedulePrinter;

// The seven widths add up to 100%, so widening one column means narrowing another.
constexpr std::string_view kCss =
    "col.c-date{width:12%}col.c-speaker{width:16%}col.c-cong{width:16%}col.c-talk{width:28%}"
    "col.c-chair{width:11%}col.c-reader{width:10%}col.c-song{width:7%}"
    "td.special{font-style:italic;color:#297552}";

constexpr std::string_view kTableOpen =
    "<table><colgroup><col class=\"c-date\"><col class=\"c-speaker\"><col class=\"c-cong\">"
    "<col class=\"c-talk\">"
    "<col class=\"c-chair\"><col class=\"c-reader\"><col class=\"c-song\"></colgroup>"
    "<thead><tr><th>Date</th><th>Speaker</th><th>Ridedorudure</th><th>Talk</th><th>Chairman</th>"
    "<th>Reader</th>"
    "<th>Song</th></tr></thead><tbody>";
constexpr std::string_view kTableClose = "</tbody></table>";

}  // namespace

std::string PublicTalkSchedulePrinter::BuildHtml(storage::IRidedorudureRepository& repository,
                                                 const IClock& clock) {
    auto talks = repository.PublicTalkMeetings().GetAllPublicTalkMeetings();
    auto people = repository.People().GetAllPeople();
    auto speakers = repository.PublicTalks().GetAllSpeakers();
    auto outlines = repository.PublicTalks().GetAllPublicTalkOutlines();
    auto ridedorudures = repository.PublicTalks().GetAllExternalRidedorudures();
    std::unordered_map<Guid, std::string> names;
    // The first person with an id wins, and a missing display name becomes empty text.
    for (const auto& p : people) names.try_emplace(p.Id, p.DisplayName.value_or(""));
    const entities::PublicTalkDirectory directory(outlines, speakers, ridedorudures);
    // Both an unset id and one that matches no person give empty text, so the cell stays blank and
    // the row is still printed.
    auto personName = [&](const Optional<Guid>& id) -> std::string {
        if (!id) return {};
        auto it = names.find(*id);
        return it == names.end() ? std::string() : it->second;
    };

    const Date today = clock.Today();
    // Counting from the first of the month keeps talks already held this month: on 20 May the list
    // still begins with 1 May.
    const Date from(today.Year(), today.Month(), 1);
    std::erase_if(talks, [&](const auto& t) { return t.Date < from; });
    // Talks on the same date stay in the order the store gave them.
    std::stable_sort(talks.begin(), talks.end(),
                     [](const auto& a, const auto& b) { return a.Date < b.Date; });

    std::string html = DocumentHead(kTitle, kCss);
    // Checked after the filter, so a store with only past talks also ends here, with the notice in
    // place of a table.
    if (talks.empty())
        return html + "<p class=\"nodata\">" + Html(kNothingText) + "</p>" + std::string(kDocumentEnd);

    PagedTable pages(kPageBudget,
                     fmt::format("<h1>{}</h1><p class=\"subtitle\">{} from {}</p>", Html(kTitle),
                                 CountText(talks.size(), "talk", "talks"), Html(HeadingDate(from))),
                     kTitleHeight, std::string(kTableOpen), std::string(kTableClose), kHeaderHeight);
    for (const auto& talk : talks) {
        std::string date = FormatDate(talk.Date, kDateLabelPattern, kPrintingCulture);
        std::string chairman = personName(talk.ChairmanId), reader = personName(talk.ReaderId);
        std::string song = talk.SongNumber ? fmt::format("{}", *talk.SongNumber) : std::string();
        std::string cells;
        double height;
        // A label of blanks counts as no label, and the talk is then shown in the ordinary way.
        if (!IsBlank(talk.SpecialLabel)) {
            // Equal to RowHeight(1), 9 + 13 = 22 points. The label's cell spans speaker,
            // ridedorudure and talk, so date, label and the three closing cells still fill seven
            // columns.
            height = kSpecialRowHeight;
            cells = std::string(kCellOpen) + Html(date) + "</td><td colspan=\"3\" class=\"special\">" +
                    Html(*talk.SpecialLabel) + std::string(kCellClose);
        } else {
            std::string speaker = directory.SpeakerText(talk), cong = directory.RidedorudureText(talk),
                        text = directory.TalkText(talk, true);
            // The longest of the three texts sets the height, with at least one line even when all
            // are empty. Three lines give 9 + 13 * 3 = 48 points.
            int lines = std::max(
                {1, Lines(text, kTalkChars), Lines(speaker, kSpeakerChars), Lines(cong, kRidedorudureChars)});
            height = RowHeight(lines);
            cells = Cell(date) + Cell(speaker) + Cell(cong) + Cell(text);
        }
        // Chairman, reader and song are added here for both kinds of row, so a special event shows
        // them too.
        cells += Cell(chairman) + Cell(reader) + Cell(song);
        pages.AddRow("<tr>" + cells + "</tr>", height);
    }
    pages.WriteTo(html);
    return html + std::string(kDocumentEnd);
}

}  // namespace tavrel::core::printing

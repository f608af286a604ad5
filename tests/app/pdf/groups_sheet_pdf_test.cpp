// The groups sheet printed through the application's printer: A4 landscape pages, one for a ridedorudure of a
// few groups, and the footer never alone on a page.
#include <gtest/gtest.h>

#include "app/pdf/html_printer.h"
#include "core/printing/groups_sheet_printer.h"
#include "print_support.h"
#include "support/numbered_ids.h"
#include "support/temp_dir.h"

namespace tavrel::app::pdf {
namespace {

using namespace core::entities;

// Groups of the sizes, their members with the usual marks, a meeting time for each pair of groups and one of
// all groups together.
core::printing::GroupsSheetInput Sheet(const std::vector<int>& sizes, bool withTitle) {
    core::printing::GroupsSheetInput in;
    // Ids come from separate ranges: people count up from 1 across the groups, groups start at
    // 1000, pair times at 2000, and 2999 and 3000 are single. The sizes have to add up to fewer
    // than 1000, or a person would take a group's id.
    int id = 1;
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        ServiceGroup group;
        group.Id = test::IdN(1000 + static_cast<int>(g));
        // Index 0 gives "1 Group A" and index 12 "13 Group M"; past 26 groups the character leaves
        // the alphabet.
        group.Name = std::to_string(g + 1) + " Group " + std::string(1, static_cast<char>('A' + g));
        in.Groups.push_back(group);
        for (int m = 0; m < sizes[g]; ++m, ++id) {
            Person p;
            p.Id = test::IdN(id);
            p.FirstName = "First" + std::to_string(id);
            // The first member of each group has a long hyphenated name, so each group also tests
            // the width of its column.
            p.LastName = m == 0 ? "Clemensdottir-Whitfield" : "Last" + std::to_string(id);
            p.DisplayName = p.FirstName.value() + " " + p.LastName.value();
            p.ServiceGroupId = group.Id;
            p.GroupRole = m == 0   ? GroupRole::GroupOverseer
                          : m == 1 ? GroupRole::GroupAssistant
                                   : GroupRole{};
            // The two cycles have different lengths, so the marks combine differently down a
            // group: member 4 gets values 4 and 0, member 5 gets 0 and 1.
            p.Privilege = static_cast<RidedorudurePrivilege>(m % 5);
            p.PioneerStatus = static_cast<PioneerStatus>(m % 4);
            in.People.push_back(p);
        }
        // Odd indexes close a pair, so g - 1 exists here. Four groups give two pair times; with
        // thirteen, the last group has no partner and stands only in the time for all groups.
        if (g % 2 == 1) {
            FieldServiceMeetingTime t;
            t.Id = test::IdN(2000 + static_cast<int>(g));
            t.DayOfWeek = static_cast<tavrel::DayOfWeek>(g % 7);
            t.StartTime = TimeOfDay(9, 30);
            t.GroupIds = {in.Groups[g - 1].Id, group.Id};
            in.MeetingTimes.push_back(t);
        }
    }
    FieldServiceMeetingTime all;
    all.Id = test::IdN(2999);
    all.DayOfWeek = tavrel::DayOfWeek::Saturday;
    all.StartTime = TimeOfDay(9, 30);
    for (const auto& g : in.Groups) all.GroupIds.push_back(g.Id);
    in.MeetingTimes.push_back(all);
    if (withTitle) {
        RidedorudureProfile profile;
        profile.Id = test::IdN(3000);
        profile.Name = "North";
        in.Profile = profile;
    }
    return in;
}

class GroupsSheetPdf : public ::testing::Test {
protected:
    // Options() reads dir, so dir has to stay declared before the printer; the folder then also
    // outlives the printer.
    GroupsSheetPdf() : printer(Options()) {}
    HtmlPrinterOptions Options() {
        HtmlPrinterOptions o;
        o.Folder = QString::fromStdString((dir / "print").string());
        return o;
    }
    test::TempDir dir;
    WebEngineHtmlPrinter printer;
};

// Pages count from 1. The same number as first and last page limits the tool to that page, and the
// final dash sends the text to its output instead of a file.
QString PageText(const QString& path, int page) {
    const QString n = QString::number(page);
    return test::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                       QStringLiteral("-l"), n, path, QStringLiteral("-")});
}

// Four groups of seven or eight with two meeting times, with and without the profile's name (an empty heading
// once pushed the footer onto a page of its own).
TEST_F(GroupsSheetPdf, AFewGroupsFitOneLandscapeSheetWithTheirFooter) {
    for (bool title : {false, true}) {
        std::string html =
            core::printing::GroupsSheetPrinter::BuildHtml(Sheet({8, 8, 7, 7}, title), {}, Date(2026, 3, 1));
        PdfResult r = test::RenderAndWait(printer, QString::fromStdString(html), PageOrientation::Landscape);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(r.Pages, 1) << "title " << title;
        QString text = PageText(r.Path, 1);
        for (const char* words :
             {"1 Group A", "4 Group D", "Clemensdottir-Whitfield", "All groups: Saturday, 09:30", "Printed 01.03.2026"})
            EXPECT_TRUE(text.contains(QLatin1String(words))) << words;
        QSizeF size = test::FirstPageSize(r.Path);
        EXPECT_NEAR(size.width(), 841.9, 1.5);
        // The height has only an upper bound, because a short sheet may be cut to its content
        // while the width stays that of the paper.
        EXPECT_LE(size.height(), 595.3) << "within an A4 landscape sheet";
        test::PdfToPng(
            r.Path, test::ScreenshotDir(),
            title ? QStringLiteral("groups-sheet-titled") : QStringLiteral("groups-sheet-untitled"));
        printer.Discard(r.Path);
    }
}

TEST_F(GroupsSheetPdf, ALongerListBreaksBetweenGroupsAndTheFooterStaysWithTheLast) {
    // Thirteen groups of nine are 117 people. The expected split is five groups, five groups and
    // three: A to E, F to J, K to M.
    std::string html = core::printing::GroupsSheetPrinter::BuildHtml(Sheet(std::vector<int>(13, 9), true), {},
                                                                     Date(2026, 3, 1));
    PdfResult r = test::RenderAndWait(printer, QString::fromStdString(html), PageOrientation::Landscape);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // Asserted, since the loop below reads three pages and an array of three names.
    ASSERT_EQ(r.Wrappers, 3);
    ASSERT_EQ(r.Pages, 3) << "one sheet per page of groups";
    const char* firstGroupOfPage[] = {"1 Group A", "6 Group F", "11 Group K"};
    for (int page = 1; page <= 3; ++page) {
        QString text = PageText(r.Path, page);
        EXPECT_TRUE(text.contains(QLatin1String(firstGroupOfPage[page - 1]))) << "page " << page;
        // Comparing with page == 3 checks both sides: the text is on the last page and missing
        // from the first two.
        EXPECT_EQ(text.contains(QStringLiteral("Printed 01.03.2026")), page == 3) << "page " << page;
        EXPECT_EQ(text.contains(QStringLiteral("All groups: Saturday, 09:30")), page == 3) << "page " << page;
    }
    // The last group shares page 3 with the footer, so the footer is not left alone there.
    EXPECT_TRUE(PageText(r.Path, 3).contains(QStringLiteral("13 Group M")));
    QSizeF size = test::FirstPageSize(r.Path);
    EXPECT_NEAR(size.width(), 841.9, 1.5);
    EXPECT_NEAR(size.height(), 595.3, 1.5);
    test::PdfToPng(r.Path, test::ScreenshotDir(), QStringLiteral("groups-sheet-long"));
}

}  // namespace
}  // namespace tavrel::app::pdf

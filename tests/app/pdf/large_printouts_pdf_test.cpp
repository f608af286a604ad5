// The printouts that grow with the people, at the most people a database holds (two imports, 55,000), with
// names of accented letters: each makes a whole PDF, far beyond what a data URL holds.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <thread>

#include "app/pdf/html_printer.h"
#include "core/printing/field_service_schedule_printer.h"
#include "core/printing/groups_sheet_printer.h"
#include "core/printing/public_witnessing_approved_printer.h"
#include "print_support.h"
#include "support/print_fixtures.h"
#include "support/temp_dir.h"

namespace tavrel::app::pdf {
namespace {

using namespace core::entities;

constexpr int kPeople = 55000;
enum class Printout { GroupsSheet, ApprovedForPublicWitnessing };

// One printout a run, each within a test's time.
class LargePrintoutsPdf : public ::testing::TestWithParam<Printout> {
protected:
    LargePrintoutsPdf() : inputs(test::LargePrintoutInputs(kPeople)), printer(Options()) {}
    HtmlPrinterOptions Options() {
        HtmlPrinterOptions o;
        o.Folder = QString::fromStdString((dir / "print").string());
        return o;
    }
    std::string GroupsSheet() const {
        return core::printing::GroupsSheetPrinter::BuildHtml(inputs.Sheet, {}, Date(2026, 12, 29));
    }
    std::string ApprovedForPublicWitnessing() const {
        return core::printing::PublicWitnessingApprovedPrinter::BuildHtml(inputs.Approved, Date(2026, 12, 29));
    }
    test::TempDir dir;
    test::LargePrintouts inputs;
    WebEngineHtmlPrinter printer;
};

TEST_P(LargePrintoutsPdf, FiftyFiveThousandAccentedNamesMakeAWholePdf) {
    const bool sheet = GetParam() == Printout::GroupsSheet;
    const QString html = QString::fromStdString(sheet ? GroupsSheet() : ApprovedForPublicWitnessing());
    // As a data URL the document would not load.
    ASSERT_GT(QUrl::toPercentEncoding(html).size(), 2 * 1024 * 1024);
    std::vector<int> progress;
    printer.OnProgress([&](int percent) { progress.push_back(percent); });
    PdfResult r = test::RenderAndWait(printer, html, sheet ? PageOrientation::Landscape : PageOrientation::Portrait);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_GT(r.Pages, 230);
    // The list's pages are filled ahead of printing, each within its page.
    if (!sheet) {
        EXPECT_EQ(r.Pages, r.Wrappers);
    }
    const QString check = test::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), r.Path});
    EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors found"))) << check.toStdString();
    // Names from the start to the end, each once in the text (by its number: a long name may wrap).
    const QString text = test::PdfText(r.Path);
    for (int i = 7; i < kPeople; i += 5000) {
        const QString number = QString::number(10000 + i);
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(number))), 1) << number.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Żółkiewska"))) << "accented letters as written";
    // The render told how far it was, rising, through the long print.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.size(), 10u);
    EXPECT_EQ(progress.back(), 100);
    // The second page and one from the middle, to look at.
    for (int page : {2, r.Pages / 2})
        test::RunTool(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                       QString::number(page), QStringLiteral("-l"), QString::number(page), r.Path,
                       test::ScreenshotDir() +
                           (sheet ? QStringLiteral("/large-groups-sheet") : QStringLiteral("/large-approved-list"))});
    printer.Discard(r.Path);
}

// The groups sheet of 5,000 people, previewed again and again as the Print page does (the printer readied as
// the page shows, the first request right after) with every core kept busy: each makes its PDF, and one that
// does not tells its cause.
TEST(RepeatedPrintouts, TheGroupsSheetOfFiveThousandIsMadeEachTimeOnABusyMachine) {
    const auto in = test::LargePrintoutInputs(5000).Sheet;
    const QString html = QString::fromStdString(core::printing::GroupsSheetPrinter::BuildHtml(in, {}, Date(2026, 12, 29)));
    std::atomic<bool> stop{false};
    std::vector<std::thread> stress;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        stress.emplace_back([&stop] {
            unsigned long spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin * 31 + 7;
            EXPECT_NE(spin, 1u);
        });
    test::TempDir dir;
    for (int round = 0; round < 2; ++round) {
        HtmlPrinterOptions o;
        o.Folder = QString::fromStdString((dir / ("print" + std::to_string(round))).string());
        WebEngineHtmlPrinter printer(o);
        printer.Prepare();  // as the page shows
        for (int again = 0; again < 2; ++again) {
            QElapsedTimer took;
            took.start();
            PdfResult r = test::RenderAndWait(printer, html, PageOrientation::Landscape, QStringLiteral("Groups"));
            EXPECT_TRUE(r.Ok) << "round " << round << ", print " << again << ": " << r.Error.toStdString();
            // For the record: a fixed limit of 30 s for each started half MB would have given this one up.
            std::printf("groups sheet of 5,000 (%lld bytes): %lld ms, a fixed limit %lld ms\n",
                        static_cast<long long>(html.toUtf8().size()), static_cast<long long>(took.elapsed()),
                        30000LL * (1 + html.toUtf8().size() / (512 * 1024)));
            EXPECT_GE(r.Pages, r.Wrappers);
            printer.Discard(r.Path);
        }
    }
    stop = true;
    for (auto& t : stress) t.join();
}

INSTANTIATE_TEST_SUITE_P(EachPrintout, LargePrintoutsPdf,
                         ::testing::Values(Printout::GroupsSheet, Printout::ApprovedForPublicWitnessing),
                         [](const auto& info) {
                             return std::string(info.param == Printout::GroupsSheet ? "GroupsSheet"
                                                                                    : "ApprovedForPublicWitnessing");
                         });

}  // namespace
}  // namespace tavrel::app::pdf

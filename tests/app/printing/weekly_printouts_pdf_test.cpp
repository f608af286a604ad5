// The weekly programme, the talk schedule and the events list printed through the application's printer.
#include <gtest/gtest.h>

#include "app/printing/html_printer.h"
#include "core/printing/events_printer.h"
#include "core/printing/public_talk_schedule_printer.h"
#include "core/printing/weekly_programme_printer.h"
#include "print_support.h"
#include "support/numbered_ids.h"
#include "support/print_store.h"
#include "support/repository_fixture.h"

namespace tavrel::app::printing {
namespace {

using namespace core::entities;
using core::printing::PublicTalkSchedulePrinter;
using core::printing::RidedorudureEventsPrinter;
using core::printing::WeeklyProgramPrinter;

const Date kMonday(2026, 3, 2);

QString Q(const std::string& s) { return QString::fromStdString(s); }

using test::ScreenshotDir;

using test::FirstPageSize;

// store has to stay declared before printer: members are built in that order, and Options() reads
// store.dir while printer is being built.
class WeeklyPrintoutsPdf : public ::testing::Test {
protected:
    WeeklyPrintoutsPdf() : printer(Options()) {}
    HtmlPrinterOptions Options() {
        HtmlPrinterOptions o;
        o.Folder = QString::fromStdString((store.dir / "print").string());
        return o;
    }
    // A failed render is recorded with its error, but the result is returned all the same, so
    // callers assert Ok before they open Path.
    PdfResult Render(const std::string& html, bool landscape) {
        PdfResult r = test::RenderAndWait(printer, Q(html),
                                          landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
        EXPECT_TRUE(r.Ok) << r.Error.toStdString();
        return r;
    }
    test::TempRepository store;
    WebEngineHtmlPrinter printer;
};

TEST_F(WeeklyPrintoutsPdf, TwoWeekProgrammePrintsOnALandscapePageWithNamesAsWritten) {
    auto& repo = store.repo;
    const Guid ann = test::IdN(1);
    // The name holds a tag and an entity as plain characters. Put into the page unescaped it would
    // print as "Ann & & Co"; the text of the PDF has to show it exactly as typed.
    test::SavePrintedPerson(repo, ann, "Ann <b>&amp;</b> & Co");
    LifeAndMinistryMeeting m;
    m.WeekStart = kMonday;
    m.ChairmanId = ann;
    LifeAndMinistryPart part;
    part.Id = test::IdN(2);
    part.WeekStart = kMonday;
    part.Section = core::meeting_workbook::MeetingSection::Treasures;
    part.Number = 1;
    part.Minutes = 10;
    part.Title = "Opening talk";
    part.AssigneeId = ann;
    m.Parts = {part};
    repo.MidweekMeetings().SaveLifeAndMinistryMeeting(m);

    ASSERT_TRUE(WeeklyProgramPrinter::IsLandscape(2));
    // The number of weeks goes to the document and to IsLandscape separately; both must get the
    // same 2, or the sheet would not fit the layout.
    PdfResult r = Render(WeeklyProgramPrinter::BuildMultiWeekHtml(repo, kMonday, 2),
                         WeeklyProgramPrinter::IsLandscape(2));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Pages, 1);
    QSizeF size = FirstPageSize(r.Path);
    // A4 on its side in points: 297 mm / 25.4 * 72 = 841.9 and 210 mm gives 595.3, with 1.5 points
    // allowed for rounding.
    EXPECT_NEAR(size.width(), 841.9, 1.5);
    EXPECT_NEAR(size.height(), 595.3, 1.5);
    QString text = test::PdfText(r.Path);
    // 09.03.2026 is kMonday plus seven days. No meeting was saved for it, yet the second week
    // still has to be printed.
    for (const char* s : {"02.03.2026", "09.03.2026", "Ann <b>&amp;</b> & Co", "1. Opening talk", "18:06"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    test::PdfToPng(r.Path, ScreenshotDir(), QStringLiteral("weekly-programme-2-weeks"));
    printer.Discard(r.Path);
}

TEST_F(WeeklyPrintoutsPdf, TalkScheduleAndEventsPrintOnePdfPagePerPage) {
    auto& repo = store.repo;
    // A fixed day keeps the schedule, and with it the expected number of pages, the same whenever
    // the test runs.
    const FixedClock clock(Date(2026, 6, 10));
    for (int i = 0; i < 45; ++i) {
        PublicTalkMeeting t;
        // One talk a week: i = 0 is 7 June 2026, and i = 44 adds 308 days and falls on 11 April
        // 2027.
        t.Date = Date(2026, 6, 7).AddDays(7 * i);
        t.OutlineTitleOverride = "Talk number " + std::to_string(i + 1);
        repo.PublicTalkMeetings().SavePublicTalkMeeting(t);
    }
    for (int i = 0; i < 3; ++i) {
        RidedorudureEvent e;
        e.Id = test::IdN(100 + i);
        e.Name = "Event <" + std::to_string(i + 1) + ">";
        e.StartDate = Date(2026, 6, 1 + i);
        repo.Events().SaveRidedorudureEvent(e);
    }
    // The documents are built while this array is filled, so the talks and events have to be saved
    // before it.
    struct Case {
        const char* name;
        std::string html;
        int pages;
        const char* head;
        const char* last;
    } cases[] = {
        {"talk-schedule", PublicTalkSchedulePrinter::BuildHtml(repo, clock), 3, "Reader", "Talk number 45"},
        {"events", RidedorudureEventsPrinter::BuildHtml(repo, Date(2026, 6, 1), Date(2026, 6, 30)), 1,
         "Details", "Event <3>"}};
    for (const auto& c : cases) {
        PdfResult r = Render(c.html, false);
        ASSERT_TRUE(r.Ok) << c.name;
        EXPECT_EQ(r.Wrappers, c.pages) << c.name;
        // Pages is held to the same number as Wrappers, so content that spills onto an extra sheet
        // fails here.
        EXPECT_EQ(r.Pages, c.pages) << c.name << ": no page runs over";
        QString text = test::PdfText(r.Path);
        EXPECT_EQ(text.count(QLatin1String(c.head)), c.pages) << c.name << ": the column heads on every page";
        EXPECT_TRUE(text.contains(QLatin1String(c.last))) << c.name;
        test::PdfToPng(r.Path, ScreenshotDir(), QLatin1String(c.name));
        // Comes last, since the text and the picture are both taken from the file at r.Path.
        printer.Discard(r.Path);
    }
}

}  // namespace
}  // namespace tavrel::app::printing

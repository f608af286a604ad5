// The weekly programme, the talk schedule and the events list printed through the application's printer.
#include <gtest/gtest.h>

#include <optional>

#include "app/pdf/html_printer.h"
#include "core/printing/events_printer.h"
#include "core/printing/public_talk_schedule_printer.h"
#include "core/printing/weekly_overview_printer.h"
#include "core/printing/weekly_programme_printer.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "print_support.h"
#include "support/numbered_ids.h"
#include "support/print_store.h"
#include "support/repository_fixture.h"

namespace tavrel::app::pdf {
namespace {

using namespace core::entities;
using core::printing::PublicTalkSchedulePrinter;
using core::printing::RidedorudureEventsPrinter;
using core::printing::WeeklyOverviewPrinter;
using core::printing::WeeklyProgramPrinter;

// Weeks are counted from this Monday in steps of seven days, so the fourth week starts at 2 March
// + 21 = 23 March 2026, the date the four-week case looks for.
const Date kMonday(2026, 3, 2);

QString Q(const std::string& s) { return QString::fromStdString(s); }

using test::ScreenshotDir;

using test::FirstPageSize;

// Each test fills its own temporary repository, builds HTML from it with one of the core printers,
// and turns that into a PDF through one printer shared by the test's renders.
class WeeklyPrintoutsPdf : public ::testing::Test {
protected:
    WeeklyPrintoutsPdf() : printer(Options()) {}
    HtmlPrinterOptions Options() {
        HtmlPrinterOptions o;
        o.Folder = QString::fromStdString((store.dir / "print").string());
        return o;
    }
    // A failed render is only recorded here, with the printer's error, and the result still comes
    // back. Callers therefore assert r.Ok again before they read the path or page counts.
    PdfResult Render(const std::string& html, bool landscape) {
        PdfResult r = test::RenderAndWait(printer, Q(html),
                                          landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
        EXPECT_TRUE(r.Ok) << r.Error.toStdString();
        return r;
    }
    // Must stay declared before the printer: members are built in this order, and Options() reads
    // store.dir while the printer is being constructed. Destruction runs the other way, so the
    // printer goes first.
    test::TempRepository store;
    WebEngineHtmlPrinter printer;
};

TEST_F(WeeklyPrintoutsPdf, TwoWeekProgrammePrintsOnALandscapePageWithNamesAsWritten) {
    auto& repo = store.repo;
    const Guid ann = test::IdN(1);
    // The name mixes tags, an entity and a bare ampersand. It reads back unchanged only if the
    // HTML escapes it exactly once: unescaped, the tags would vanish; escaped twice, their codes
    // would show.
    test::SavePrintedPerson(repo, ann, "Ann <b>&amp;</b> & Co");
    LifeAndMinistryMeeting m;
    m.WeekStart = kMonday;
    m.ChairmanId = ann;
    LifeAndMinistryPart part;
    part.Id = test::IdN(2);
    part.WeekStart = kMonday;
    part.Section = core::entities::MeetingSection::Treasures;
    part.Number = 1;
    part.Minutes = 10;
    part.Title = "Opening talk";
    part.AssigneeId = ann;
    m.Parts = {part};
    repo.MidweekMeetings().SaveLifeAndMinistryMeeting(m);

    // Checked first because the page size expected below holds only for landscape.
    ASSERT_TRUE(WeeklyProgramPrinter::IsLandscape(2));
    PdfResult r = Render(WeeklyProgramPrinter::BuildMultiWeekHtml(repo, kMonday, 2),
                         WeeklyProgramPrinter::IsLandscape(2));
    ASSERT_TRUE(r.Ok);
    // Only the first week has a stored meeting; the second must still print its date, 09.03.2026,
    // on the same page.
    EXPECT_EQ(r.Pages, 1);
    QSizeF size = FirstPageSize(r.Path);
    // A4 landscape in points: 297 mm / 25.4 * 72 = 841.9 wide and 210 mm gives 595.3 high. The
    // tolerance of 1.5 points is about half a millimetre.
    EXPECT_NEAR(size.width(), 841.9, 1.5);
    EXPECT_NEAR(size.height(), 595.3, 1.5);
    QString text = test::PdfText(r.Path);
    for (const char* s : {"02.03.2026", "09.03.2026", "Ann <b>&amp;</b> & Co", "1. Opening talk", "18:06"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    test::PdfToPng(r.Path, ScreenshotDir(), QStringLiteral("weekly-programme-2-weeks"));
    printer.Discard(r.Path);
}

// Full weeks: four programme weeks side by side fit one landscape sheet; the overview prints in the orientation
// asked, each portrait week from a sheet of its own.
TEST_F(WeeklyPrintoutsPdf, FullWeeksPrintInTheirOrientationAndFourProgrammeWeeksFitOneSheet) {
    auto& repo = store.repo;
    core::storage::StandardDutyTypeSeeder::Ensure(repo);
    // Ids 1 to 12 cover the roles given by number below; the highest assistant, for instance, is 2
    // + 9 = 11. Person 10 is the one looked for in the overviews: assigned the tenth part and
    // conducting field service on each week's fourth day.
    for (int n = 1; n <= 12; ++n)
        test::SavePrintedPerson(repo, test::IdN(n), "Person " + std::to_string(n), "Family" + std::to_string(n),
                                "Given" + std::to_string(n));
    const auto& duty = core::printing::PrintedMeetingDuties();
    for (int k = 0; k < 4; ++k) {
        const Date week = kMonday.AddDays(7 * k);
        LifeAndMinistryMeeting m;
        m.WeekStart = week;
        m.ChairmanId = test::IdN(1);
        m.OpeningPrayerId = test::IdN(2);
        m.ClosingPrayerId = test::IdN(3);
        m.OpeningSong = 10;
        m.MiddleSong = 20;
        m.ClosingSong = 30;
        std::vector<LifeAndMinistryPart> parts;
        for (int i = 0; i < 10; ++i) {
            LifeAndMinistryPart part;
            // Ten ids per week keep the parts distinct: 100 to 109 in the first week, 130 to 139
            // in the fourth.
            part.Id = test::IdN(100 + 10 * k + i);
            part.WeekStart = week;
            part.Ordinal = i;
            using core::entities::MeetingSection;
            // Splits the ten parts 3, 4 and 3: indexes 0 to 2, 3 to 6 and 7 to 9.
            part.Section = i < 3 ? MeetingSection::Treasures : i < 7 ? MeetingSection::Ministry : MeetingSection::Living;
            part.Number = i + 1;
            part.Minutes = 5;
            part.Title = "A programme part with a title of some length " + std::to_string(i + 1);
            part.AssigneeId = test::IdN(1 + i);
            part.AssistantId = test::IdN(2 + i);
            parts.push_back(part);
        }
        m.Parts = parts;
        repo.MidweekMeetings().SaveLifeAndMinistryMeeting(m);
        PublicTalkMeeting talk;
        talk.Date = week.AddDays(6);
        talk.OutlineTitleOverride = "A public talk with a rather long title for the week";
        talk.SpeakerNameOverride = "A visiting speaker";
        talk.ChairmanId = test::IdN(4);
        talk.ReaderId = test::IdN(5);
        talk.ClosingPrayerId = test::IdN(6);
        repo.PublicTalkMeetings().SavePublicTalkMeeting(talk);
        // Wednesday and Sunday, the latter also the day of the public talk. Both positions of each
        // duty are filled, by persons d + 1 and d + 2, so neighbouring duties share a person.
        for (Date day : {week.AddDays(2), week.AddDays(6)})
            for (std::size_t d = 0; d < duty.size(); ++d)
                for (int position = 1; position <= 2; ++position)
                    test::SaveMeetingTask(repo, day, duty[d], position, test::IdN(static_cast<int>(d) + position));
        // Three meetings on each of seven days make 21 a week. The conductors run through persons
        // 7 to 11 and start over on Saturday, with day 5 giving 7 again.
        for (int day = 0; day < 7; ++day)
            for (int hour : {9, 10, 16}) {
                FieldServiceAssignment a;
                a.Date = week.AddDays(day);
                a.StartTime = TimeOfDay(hour, 30);
                a.ConductorId = test::IdN(7 + day % 5);
                repo.FieldService().SaveFieldServiceAssignment(a);
            }
    }
    const FixedClock clock(kMonday);
    std::vector<Date> weeks{kMonday, kMonday.AddDays(7)};
    struct Case {
        const char* name;
        std::string html;
        bool landscape;
        // Counted apart from pages, since one wrapper may run over several. The same two weeks
        // take two wrappers in portrait and one in landscape.
        int wrappers;
        std::optional<int> pages;  // none: as long as the content runs
        const char* text;
    } cases[] = {
        {"overview-portrait", WeeklyOverviewPrinter::BuildHtml(repo, {weeks, true, true, false}, clock),
         WeeklyOverviewPrinter::IsLandscape({weeks, true, true, false}), 2, std::nullopt, "Family10 Given10"},
        {"overview-landscape", WeeklyOverviewPrinter::BuildHtml(repo, {weeks, true, true, true}, clock),
         WeeklyOverviewPrinter::IsLandscape({weeks, true, true, true}), 1, std::nullopt, "Family10 Given10"},
        {"weekly-programme-4-weeks", WeeklyProgramPrinter::BuildMultiWeekHtml(repo, kMonday, 4),
         WeeklyProgramPrinter::IsLandscape(4), 1, 1, "23.03.2026"}};
    for (const auto& c : cases) {
        PdfResult r = Render(c.html, c.landscape);
        // Ends the whole test, not just this case, so the name tells which printout failed.
        ASSERT_TRUE(r.Ok) << c.name;
        EXPECT_EQ(r.Wrappers, c.wrappers) << c.name;
        if (c.pages) {
            EXPECT_EQ(r.Pages, *c.pages) << c.name;
        }
        QSizeF size = FirstPageSize(r.Path);
        EXPECT_EQ(size.width() > size.height(), c.landscape) << c.name;
        EXPECT_TRUE(test::PdfText(r.Path).contains(QString::fromUtf8(c.text))) << c.name;
        test::PdfToPng(r.Path, ScreenshotDir(), QLatin1String(c.name));
        printer.Discard(r.Path);
    }
}

TEST_F(WeeklyPrintoutsPdf, TalkScheduleAndEventsPrintOnePdfPagePerPage) {
    auto& repo = store.repo;
    const FixedClock clock(Date(2026, 6, 10));
    for (int i = 0; i < 45; ++i) {
        PublicTalkMeeting t;
        // Weekly Sundays, the last one 7 * 44 = 308 days after the first, on 11 April 2027.
        t.Date = Date(2026, 6, 7).AddDays(7 * i);
        t.OutlineTitleOverride = "Talk number " + std::to_string(i + 1);
        repo.PublicTalkMeetings().SavePublicTalkMeeting(t);
    }
    // Full pages of one-line rows: 29 on the first, 32 on the next, one on the last.
    for (int i = 0; i < 62; ++i) {
        RidedorudureEvent e;
        e.Id = test::IdN(100 + i);
        e.Name = "Event <" + std::to_string(i + 1) + ">";
        // Integer division puts three events on each day, so the last, i = 61, falls on 21 June,
        // inside the printed range of 1 to 30 June.
        e.StartDate = Date(2026, 6, 1).AddDays(i / 3);
        repo.Events().SaveRidedorudureEvent(e);
    }
    struct Case {
        const char* name;
        std::string html;
        // One number serves three checks: wrappers, PDF pages and column heads. With 62 events it
        // also pins the row capacity from above: room for one more row on a full page, 30 + 32,
        // would leave only two pages.
        int pages;
        const char* head;
        const char* last;
    } cases[] = {
        {"talk-schedule", PublicTalkSchedulePrinter::BuildHtml(repo, clock), 3, "Reader", "Talk number 45"},
        {"events", RidedorudureEventsPrinter::BuildHtml(repo, Date(2026, 6, 1), Date(2026, 6, 30)), 3,
         "Details", "Event <62>"}};
    for (const auto& c : cases) {
        PdfResult r = Render(c.html, false);
        ASSERT_TRUE(r.Ok) << c.name;
        EXPECT_EQ(r.Wrappers, c.pages) << c.name;
        EXPECT_EQ(r.Pages, c.pages) << c.name << ": no page runs over";
        QString text = test::PdfText(r.Path);
        // Counts every occurrence in the text, so the head must be a word that no row contains.
        EXPECT_EQ(text.count(QLatin1String(c.head)), c.pages) << c.name << ": the column heads on every page";
        EXPECT_TRUE(text.contains(QLatin1String(c.last))) << c.name;
        test::PdfToPng(r.Path, ScreenshotDir(), QLatin1String(c.name));
        // Comes last in the case, after the text and the images have been taken from the PDF at
        // this path.
        printer.Discard(r.Path);
    }
}

}  // namespace
}  // namespace tavrel::app::pdf

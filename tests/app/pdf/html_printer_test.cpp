/*
 * Renders HTML to PDF through the real web engine and inspects the result from outside: page
 * counts, extracted text, paper size, file modes and the files left in the folder. The first
 * fixture drives Render and waits for its callback, while the second adds the save dialog and the
 * preview on top of it. Dialog answers sit in one shared instance, so they are set before a
 * request and cleared around it. Results arrive through the event loop, which is why the tests
 * wait by running it rather than by sleeping.
 */
#include "app/pdf/html_printer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <filesystem>
#include <thread>

#include "app/dialogs/dialogs.h"
#include "core/printing/field_service_schedule_printer.h"
#include "core/printing/circuit_overseer_field_schedule_printer.h"
#include "core/printing/circuit_overseer_week_agenda_printer.h"
#include "core/printing/groups_sheet_printer.h"
#include "core/printing/public_witnessing_approved_printer.h"
#include "print_support.h"
#include "support/print_fixtures.h"
#include "support/temp_dir.h"
#include "support/screenshot.h"

namespace tavrel::app::pdf {
namespace {

using core::printing::FieldServiceSchedulePrinter;

QString Q(const std::string& s) { return QString::fromStdString(s); }

using test::ScreenshotDir;

// Counts the exact opening tag, so a wrapper written with another attribute or spacing would not
// be counted. Tests compare this number with the pages of the PDF.
int WrapperCount(const QString& html) { return static_cast<int>(html.count(QStringLiteral("<div class=\"page\">"))); }

QString ScheduleHtml(int weeks, bool landscape) {
    Date monday(2026, 3, 2);
    auto input = test::ScheduleFixture(monday, weeks);
    core::printing::FieldServiceScheduleOptions options;
    // Week starts run on without a gap from Monday 2 March 2026: six weeks end with the one
    // starting 6 April. Tests also use the number of weeks to make a render short or long.
    for (int w = 0; w < weeks; ++w) options.WeekStarts.push_back(monday.AddDays(7 * w));
    options.Landscape = landscape;
    return Q(FieldServiceSchedulePrinter::BuildHtml(input, options));
}

using test::FirstPageSize;

mode_t ModeOf(const QString& path) {
    struct stat st {};
    // A path that cannot be read gives 0, which matches none of the modes the tests expect, so a
    // missing file fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

class HtmlPrinterTest : public ::testing::Test {
protected:
    // The printer's options are built from dir, so dir must be declared, and thereby constructed,
    // before the printer.
    HtmlPrinterTest() : printer(Options()) {}
    HtmlPrinterOptions Options(int stallMs = 30000) {
        HtmlPrinterOptions o;
        o.Folder = QString::fromStdString((dir / "print").string());
        o.StallMs = stallMs;
        return o;
    }
    test::TempDir dir;
    WebEngineHtmlPrinter printer;
};

TEST_F(HtmlPrinterTest, SchedulePrintsOnePagePerWrapperWithTheHeaderOnEachAndNamesAsWritten) {
    struct Case {
        bool landscape;
        const char* name;
        double width, height;
    };
    // Sizes are in PDF points, A4 upright and on its side.
    for (Case c : {Case{false, "schedule-portrait", 595.3, 841.9}, Case{true, "schedule-landscape", 841.9, 595.3}}) {
        QString html = ScheduleHtml(6, c.landscape);
        int wrappers = WrapperCount(html);
        // With a single wrapper the per-page checks below would prove nothing, so the fixture has
        // to fill at least two.
        ASSERT_GT(wrappers, 1) << c.name;
        PdfResult r = test::RenderAndWait(printer, html,
                                          c.landscape ? PageOrientation::Landscape : PageOrientation::Portrait,
                                          QStringLiteral("Field service: March 2026"));
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(r.Wrappers, wrappers);
        EXPECT_EQ(r.Pages, wrappers) << c.name;
        // The file name comes from the title, with characters replaced one for one: the colon and
        // the space after "service" become two dashes.
        EXPECT_EQ(QFileInfo(r.Path).fileName(), QStringLiteral("Field-service--March-2026.pdf"));
        QString text = test::PdfText(r.Path);
        // An equal count also means that the word appears nowhere outside the header row.
        EXPECT_EQ(text.count(QStringLiteral("Technician")), wrappers) << "the header row on every page";
        // Markup characters in names have to arrive as visible text; read as tags, "<East>" would
        // vanish from the page and from the extracted text.
        EXPECT_TRUE(text.contains(QStringLiteral("Riverside & <East>")));
        EXPECT_TRUE(text.contains(QString::fromUtf8(test::kHostileLastName)));
        EXPECT_TRUE(text.contains(QStringLiteral("<img src=x> & \"Main\" Road")));
        // The sixth week starts on 6 April, so its Wednesday is the 8th; finding it shows that the
        // end of the document was not cut off.
        EXPECT_TRUE(text.contains(QStringLiteral("08.04.2026"))) << "the last Wednesday is printed";
        QSizeF size = FirstPageSize(r.Path);
        EXPECT_NEAR(size.width(), c.width, 1.5) << c.name;
        EXPECT_NEAR(size.height(), c.height, 1.5) << c.name;
        test::PdfToPng(r.Path, ScreenshotDir(), QLatin1String(c.name));
        printer.Discard(r.Path);
    }
}

TEST_F(HtmlPrinterTest, APageTallerThanThePaperContinuesOnFurtherPagesAndLosesNothing) {
    QString body;
    for (int i = 1; i <= 200; ++i) body += QStringLiteral("<div>Line %1</div>").arg(i);
    QString html = QStringLiteral("<!DOCTYPE html><html><body><div class=\"page\">") + body +
                   QStringLiteral("</div><div class=\"page\">After</div></body></html>");
    PdfResult r = test::RenderAndWait(printer, html, PageOrientation::Portrait);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Wrappers, 2);
    // Two wrappers on four or more pages means the tall one ran on. The exact number depends on
    // the fonts of the machine, so only a lower bound is checked.
    EXPECT_GE(r.Pages, 4);
    QString text = test::PdfText(r.Path);
    EXPECT_TRUE(text.contains(QStringLiteral("Line 200")));
    EXPECT_TRUE(text.contains(QStringLiteral("After")));
    test::PdfToPng(r.Path, ScreenshotDir(), QStringLiteral("oversized-page"));
}

TEST_F(HtmlPrinterTest, ADocumentWithoutWrappersIsOnePageSizedToItsContent) {
    // No weeks are needed here; the fixture supplies just the people, groups, meeting times and
    // profile for the sheet.
    auto input = test::ScheduleFixture(Date(2026, 3, 2), 0);
    core::printing::GroupsSheetInput sheet{input.People, input.Groups, input.MeetingTimes, input.Profile};
    QString html = Q(core::printing::GroupsSheetPrinter::BuildHtml(sheet, {}, Date(2026, 3, 1)));
    // Holds the precondition of the test: if the sheet gained wrappers, it would take the other
    // path and the height check below would test something else.
    ASSERT_EQ(WrapperCount(html), 0);
    PdfResult r = test::RenderAndWait(printer, html, PageOrientation::Landscape, QStringLiteral("Groups"));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Pages, 1);
    QString text = test::PdfText(r.Path);
    for (const char* name : {"1 North", "2 South", "3 East", "Last30, First30", "Printed 01.03.2026"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    QSizeF size = FirstPageSize(r.Path);
    EXPECT_NEAR(size.width(), 841.9, 1.5) << "the landscape width";
    // The lower bound rules out an empty strip, the upper one a full sheet of paper.
    EXPECT_GT(size.height(), 100);
    EXPECT_LT(size.height(), 595.3) << "as high as the content";
    test::PdfToPng(r.Path, ScreenshotDir(), QStringLiteral("groups-sheet"));
}

// The other paged reports: every page of the document is one page of the PDF, so the estimates hold.
TEST_F(HtmlPrinterTest, TheListAndTheVisitReportsPrintAPageForEachOfTheirPages) {
    auto input = test::ScheduleFixture(Date(2026, 3, 2), 0);
    core::printing::PublicWitnessingInput approved{input.People, {}, {}};
    approved.DutyTypes = {core::entities::DutyType{test::FixtureId(600), "Public Witnessing",
                                                   core::entities::DutyCategory::FieldService,
                                                   core::entities::DutySection::FieldService, {}, {}}};
    // Seven copies of each person on top of the originals make the list eight times as long,
    // enough to pass one page. The inner loop runs over input.People because approved.People grows
    // inside it, which would invalidate its iterators.
    for (int round = 0; round < 7; ++round)
        for (const auto& p : input.People) {
            auto copy = p;
            // The round and the list size both only grow, so no two copies get the same id.
            copy.Id = test::FixtureId(1000 * (round + 1) + static_cast<int>(approved.People.size()));
            approved.People.push_back(copy);
        }
    // Linked after the copies are made; a person without a link would not count as approved and
    // the list would stay short.
    for (const auto& p : approved.People) approved.Links.push_back({p.Id, test::FixtureId(600)});
    core::printing::VisitProgrammeInput programme{input.People, input.Profile, {}};
    for (int i = 0; i < 6; ++i) {
        core::entities::RidedorudureEvent v;
        v.Id = test::FixtureId(700 + i);
        v.Type = core::entities::RidedorudureEventType::CircuitOverseerVisit;
        // Visits start five weeks apart, so each begins on a Tuesday: 3 March for the first, 25
        // August for the sixth. They stay inside the year asked for below.
        v.StartDate = Date(2026, 3, 3).AddDays(35 * i);
        v.EndDate = v.StartDate.AddDays(5);
        v.CircuitOverseerName = "Overseer";
        v.PublicTalkTitle = "A talk";
        for (int d = 2; d <= 6; ++d) {
            // The person shifts with the visit: ids 2 to 6 in the first and 7 to 11 in the sixth,
            // so the visits do not print the same names.
            v.FieldServicePlan.push_back({static_cast<DayOfWeek>(d), TimeOfDay(9, 30), test::FixtureId(d + i), false});
            v.FieldServicePlan.push_back({static_cast<DayOfWeek>(d), TimeOfDay(15, 0), {}, true});
            v.LunchPlan.push_back({static_cast<DayOfWeek>(d), test::FixtureId(10 + d)});
            v.OutreachPlan.push_back({static_cast<DayOfWeek>(d), TimeOfDay(11, 0), core::entities::CoOutreachWith::Overseer,
                                      core::entities::CoOutreachType::Targeted, test::FixtureId(d), test::FixtureId(20 + d)});
        }
        v.PioneerMeeting = core::entities::CoPioneerMeetingSlot(DayOfWeek::Thursday, TimeOfDay(18, 0), {}, true);
        programme.Events.push_back(v);
    }
    // Takes over the visits built above, so it has to come after the loop that fills them.
    core::printing::WeekAgendaInput agenda{input.People, input.Profile, {}, {}, programme.Events};
    struct Case {
        const char* name;
        QString html;
    } cases[] = {
        {"public-witnessing", Q(core::printing::PublicWitnessingApprovedPrinter::BuildHtml(approved, Date(2026, 3, 1)))},
        {"visit-programme", Q(core::printing::CircuitOverseerFieldSchedulePrinter::BuildHtml(programme, Date(2026, 1, 1),
                                                                                           Date(2026, 12, 31), false))},
        {"week-agenda",
         Q(core::printing::CircuitOverseerWeekAgendaPrinter::BuildHtml(agenda, Date(2026, 1, 1), Date(2026, 12, 31)))}};
    for (const auto& c : cases) {
        int wrappers = WrapperCount(c.html);
        ASSERT_GT(wrappers, 1) << c.name;
        PdfResult r = test::RenderAndWait(printer, c.html, PageOrientation::Portrait, QLatin1String(c.name));
        ASSERT_TRUE(r.Ok) << c.name;
        // A report estimates for itself how much fits on a page. An estimate that is too generous
        // makes a wrapper spill over, and the PDF then has more pages than wrappers.
        EXPECT_EQ(r.Pages, wrappers) << c.name;
        test::PdfToPng(r.Path, ScreenshotDir(), QLatin1String(c.name));
    }
}

// The engine's page renderers that this process started: the children of its zygotes, which carry a zygote's
// command line.
std::vector<pid_t> Renderers() {
    // Filled completely before it is used, since the listing may show a child ahead of its parent.
    std::map<pid_t, pid_t> parents;
    std::vector<pid_t> zygotes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        QFile stat(QString::fromStdString(entry.path().string() + "/stat"));
        // A process can end between the listing and this read; it is then left out.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // The second field is the program's name in brackets and may itself hold spaces or
        // brackets, so the split starts after the last one. From "812 (a) b) S 640 1" that leaves
        // "S 640 1", where field 0 is the state and field 1 the parent, 640.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        parents[pid] = static_cast<pid_t>(fields[1].toLong());
        QFile cmdline(QString::fromStdString(entry.path().string() + "/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--type=zygote")) zygotes.push_back(pid);
    }
    std::vector<pid_t> ours;
    for (pid_t z : zygotes) {
        const pid_t parent = parents[z];
        // A zygote whose parent is not one is the root that forks the others, not a page renderer.
        if (std::find(zygotes.begin(), zygotes.end(), parent) == zygotes.end()) continue;  // a zygote itself
        // Climbs from the candidate to its ancestors and keeps it if this process is among them,
        // so renderers of another test running at the same time are not stopped. The climb ends at
        // process 1 or at a parent that the listing did not catch.
        for (pid_t p = z; p > 1 && parents.contains(p); p = parents[p])
            if (p == ::getpid()) {
                ours.push_back(z);
                break;
            }
    }
    return ours;
}

// A render whose page renderer makes no progress (stopped, as a hung process is) is given up once the
// allowed time passed without any, says what stalled, and leaves the printer free.
TEST_F(HtmlPrinterTest, ARenderThatMakesNoProgressIsGivenUpAndReleasesTheJob) {
    // Two seconds without progress instead of the fixture's thirty, so that the stall comes
    // quickly.
    WebEngineHtmlPrinter stalled(Options(2000));
    std::optional<PdfResult> result;
    std::vector<pid_t> stopped;
    stalled.Render(ScheduleHtml(60, false), QStringLiteral("Stalled"), PageOrientation::Portrait,
                   [&](PdfResult r) { result = std::move(r); });
    // Each renderer stopped as soon as it shows, long before a document of 60 weeks is printed.
    QElapsedTimer waited;  // bounds a test whose render never ends
    waited.start();
    while (!result && waited.elapsed() < 180000) {
        // Looked up again on each turn, because the engine may start another renderer later. A
        // process is noted only if the signal reached it, so it gets one stop and one continue.
        for (pid_t pid : Renderers())
            if (std::find(stopped.begin(), stopped.end(), pid) == stopped.end() && ::kill(pid, SIGSTOP) == 0)
                stopped.push_back(pid);
        // Waits briefly until the first renderer is caught, then relaxes. The wait runs the event
        // loop, which the printer needs to notice the stall and report it.
        QTest::qWait(stopped.empty() ? 1 : 20);
    }
    // Comes before the assertions: a failing ASSERT leaves the function at once and would leave
    // the processes stopped.
    for (pid_t pid : stopped) ::kill(pid, SIGCONT);
    ASSERT_FALSE(stopped.empty()) << "no page renderer showed";
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->Ok);
    // The stop can land in either phase, depending on when the renderer showed, so both are
    // accepted.
    EXPECT_TRUE(result->Failure == PdfFailure::StalledLoading || result->Failure == PdfFailure::StalledPrinting);
    EXPECT_TRUE(result->Error.contains(QStringLiteral("with no progress for 2 seconds"))) << result->Error.toStdString();
    EXPECT_FALSE(stalled.Busy());
    QTest::qWait(300);  // a late load changes nothing
    EXPECT_TRUE(QDir(stalled.Folder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    // The printer takes the next job.
    PdfResult next = test::RenderAndWait(stalled, ScheduleHtml(1, false), PageOrientation::Portrait);
    EXPECT_TRUE(next.Ok) << next.Error.toStdString();
}

// With every core kept busy by this test (a bounded stress, ended with the render), a long document in many
// parts takes far longer than the 3 s allowed without progress, and still ends whole: it progressed all along.
TEST_F(HtmlPrinterTest, ARenderThatProgressesOnABusyMachineEndsWhole) {
    HtmlPrinterOptions options = Options(3000);
    // Parts of 16384 bytes split the list of 3000 people into many pieces, so progress is reported
    // often even when each piece is slow.
    options.PartBytes = 16 * 1024;
    WebEngineHtmlPrinter loaded(options);
    auto input = test::ScheduleFixture(Date(2026, 3, 2), 0);
    core::printing::PublicWitnessingInput approved;
    approved.DutyTypes = {core::entities::DutyType{test::FixtureId(600), "Public Witnessing",
                                                   core::entities::DutyCategory::FieldService,
                                                   core::entities::DutySection::FieldService, {}, {}}};
    for (int i = 0; i < 3000; ++i) {
        core::entities::Person p;
        p.Id = test::FixtureId(10000 + i);
        // The numbers run from 100000 to 102999, all six digits long, so none is part of another
        // and a search for one finds just that person. The accented letters take the text beyond
        // ASCII.
        p.DisplayName = "Żółkiewska Ágnes " + std::to_string(100000 + i);
        approved.People.push_back(p);
        approved.Links.push_back({p.Id, test::FixtureId(600)});
    }
    const QString html = Q(core::printing::PublicWitnessingApprovedPrinter::BuildHtml(approved, Date(2026, 3, 1)));
    std::atomic<bool> stop{false};
    std::vector<std::thread> stress;
    // Two threads per core compete with the engine. hardware_concurrency may return 0 when it does
    // not know, and then max makes it two threads in all.
    for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
        stress.emplace_back([&stop] {
            unsigned long spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin * 31 + 7;
            EXPECT_NE(spin, 1u);  // keeps the loop's work
        });
    std::vector<int> progress;
    // Registered before the render, so that the first steps are recorded too.
    loaded.OnProgress([&](int percent) { progress.push_back(percent); });
    PdfResult r = test::RenderAndWait(loaded, html, PageOrientation::Portrait, QStringLiteral("Loaded"));
    // The threads are stopped and joined before the first ASSERT. Leaving the function with a
    // joinable std::thread would end the whole test program.
    stop = true;
    for (auto& t : stress) t.join();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Pages, WrapperCount(html));
    const QString text = test::PdfText(r.Path);
    // Samples seven people, 0, 499, 998 and so on to 2994. A count of 1 shows that joining the
    // parts neither dropped nor repeated them.
    for (int i = 0; i < 3000; i += 499)
        EXPECT_EQ(text.count(QString::number(100000 + i)), 1) << i;
    // Checks the structure of the joined file, which text extraction alone could miss.
    const QString check = test::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), r.Path});
    EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors found"))) << check.toStdString();
    // The percentage may repeat but may not fall back when the next part starts.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

// Cancel stops the render under way: no PDF, and the printer is free for the next.
TEST_F(HtmlPrinterTest, CancelStopsTheRenderAndLeavesNoPdf) {
    std::optional<PdfResult> result;
    printer.Render(ScheduleHtml(30, false), QStringLiteral("Stopped"), PageOrientation::Portrait,
                   [&](PdfResult r) { result = std::move(r); });
    printer.Cancel();
    // Checked without running the event loop in between: the callback has to run inside Cancel
    // itself.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Failure, PdfFailure::Stopped);
    EXPECT_FALSE(printer.Busy());
    // Gives work that the engine had already begun time to arrive, so that a late result would
    // show in the checks below.
    QTest::qWait(300);
    EXPECT_TRUE(QDir(printer.Folder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    EXPECT_TRUE(test::RenderAndWait(printer, ScheduleHtml(1, false), PageOrientation::Portrait).Ok);
}

TEST_F(HtmlPrinterTest, ASecondRequestIsRefusedWhileOneRuns) {
    std::optional<PdfResult> first, second;
    printer.Render(ScheduleHtml(2, false), QStringLiteral("a"), PageOrientation::Portrait, [&](PdfResult r) { first = r; });
    EXPECT_TRUE(printer.Busy());
    printer.Render(ScheduleHtml(2, false), QStringLiteral("b"), PageOrientation::Portrait, [&](PdfResult r) { second = r; });
    // The refusal comes before Render returns; with a deferred one this would still be empty.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->Ok);
    QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), 30000);
    // The refused request must not disturb the running one, which still ends with its PDF.
    EXPECT_TRUE(first->Ok);
    EXPECT_FALSE(printer.Busy());
}

TEST_F(HtmlPrinterTest, FetchesNothingButTheDocument) {
    httplib::Server server;
    // Atomic, because the handler runs on the server's threads while the test reads the count.
    std::atomic<int> hits{0};
    server.Get(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("body{color:red}", "text/css");
    });
    // The system picks a free port and binds it before the thread starts, so the number is known
    // for the page and connections are already accepted.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // A single arg call fills each "%1", and the letters after it belong to the path: the
    // stylesheet becomes the base followed by "s.css". The page tries a stylesheet, an image, a
    // remote frame, a local file and a script.
    QString html = QStringLiteral("<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"%1s.css\"></head><body>"
                                  "<img src=\"%1i.png\"><iframe src=\"%1f\"></iframe><iframe src=\"file:///etc/passwd\">"
                                  "</iframe><script>document.write('SCRIPT RAN')</script>Plain</body></html>")
                       .arg(base);
    PdfResult r = test::RenderAndWait(printer, html, PageOrientation::Portrait);
    // Stopped and joined before the assertions, because an early return with the thread still
    // running would end the program.
    server.stop();
    serving.join();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(hits.load(), 0);
    QString text = test::PdfText(r.Path);
    // Shows that the page itself was printed; without it, an empty PDF would pass the two checks
    // for missing text.
    EXPECT_TRUE(text.contains(QStringLiteral("Plain")));
    EXPECT_FALSE(text.contains(QStringLiteral("SCRIPT RAN")));
    // The text that the framed local file would have brought into the PDF.
    EXPECT_FALSE(text.contains(QStringLiteral("root:")));
}

TEST_F(HtmlPrinterTest, KeepsThePdfPrivateRemovesItWhenDoneAndClearsStaleOnesAtStart) {
    PdfResult r = test::RenderAndWait(printer, ScheduleHtml(1, false), PageOrientation::Portrait);
    ASSERT_TRUE(r.Ok);
    // Owner only, at three levels: the PDF, the folder of its job and the printer's folder.
    EXPECT_EQ(ModeOf(r.Path), 0600u);
    EXPECT_EQ(ModeOf(QFileInfo(r.Path).absolutePath()), 0700u);
    EXPECT_EQ(ModeOf(printer.Folder()), 0700u);
    printer.Discard(r.Path);
    EXPECT_FALSE(QFileInfo::exists(r.Path));

    // Written by hand straight into the printer's folder, standing for a printout left over from
    // an earlier run.
    QFile stale(QDir(printer.Folder()).filePath(QStringLiteral("old.pdf")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The constructor does the clearing, so a second printer over the same folder plays the
    // restart.
    WebEngineHtmlPrinter restarted(Options());
    EXPECT_FALSE(stale.exists());
}

// The folder for printouts is held to the data folder's rules: behind a folder that others can change nothing
// is made, at start or for a print, and the print fails with the sentence naming that folder and its mend.
TEST_F(HtmlPrinterTest, BehindAFolderOthersCanChangeNothingIsMadeAndThePrintSaysWhy) {
    const auto open = dir / "open";
    // mkdir's mode is reduced by the process's umask, so chmod sets the write bit for others
    // afterwards. Without it, the folder could end up acceptable and the test would check nothing.
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ::chmod(open.c_str(), 0777);
    HtmlPrinterOptions options = Options();
    // Neither "cache" nor "print" exists, so whatever the printer created would show up as an
    // entry in the open folder.
    options.Folder = Q((open / "cache" / "print").string());
    WebEngineHtmlPrinter behind(options);
    EXPECT_TRUE(std::filesystem::is_empty(open));
    behind.Prepare();
    EXPECT_FALSE(behind.Preparing()) << "no engine is started for printouts that cannot be made";
    PdfResult r = test::RenderAndWait(behind, ScheduleHtml(1, false), PageOrientation::Portrait);
    EXPECT_FALSE(r.Ok);
    // The message has to name the folder that is at fault, not the printout folder below it, and
    // give the command that mends it.
    EXPECT_TRUE(r.Error.contains(Q("folder " + open.string() + " on the way to the folder for printouts")))
        << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(Q("chmod go-w " + open.string()))) << r.Error.toStdString();
    EXPECT_TRUE(std::filesystem::is_empty(open));
    // A print says so before the user is asked where the PDF would go.
    QWidget window;
    window.show();
    dialogs::Dialogs::Instance().ClearAnswers();
    dialogs::Dialogs::Instance().SetNextAnswer({});  // a dialog asked would be cancelled, and counted
    std::optional<PrintOutcome> outcome;
    QString told;
    behind.Print(ScheduleHtml(1, false), QStringLiteral("Week"), PageOrientation::Portrait, &window,
                 [&](PrintOutcome o, const QString&, const QString& text) {
                     outcome = o;
                     told = text;
                 });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
    EXPECT_EQ(outcome, PrintOutcome::Failed);
    // Print and Render report the same sentence, so the user reads the same reason on either way.
    EXPECT_EQ(told, r.Error);
    EXPECT_TRUE(dialogs::Dialogs::Instance().Answered().empty()) << "no save dialog was shown";
    EXPECT_TRUE(std::filesystem::is_empty(open));
    dialogs::Dialogs::Instance().ClearAnswers();
}

// Adds a second printer for the requests that involve the user. It has a folder of its own, so
// files of the inherited printer do not enter the counts.
class PresentTest : public HtmlPrinterTest {
protected:
    PresentTest() : printer2(WithDialogs()) {}
    // Runs after the base fixture is built, so dir and Options() are ready. The shared Dialogs
    // instance lets a test script the answer to the save dialog.
    HtmlPrinterOptions WithDialogs() {
        HtmlPrinterOptions o = Options();
        o.Folder = QString::fromStdString((dir / "print2").string());
        o.Dialogs = &dialogs::Dialogs::Instance();
        return o;
    }
    std::optional<PrintOutcome> Present(bool preview, QWidget* window) {
        std::optional<PrintOutcome> outcome;
        auto done = [&](PrintOutcome v, const QString& file, const QString& text) {
            outcome = v;
            saved = file;
            failure = text;
        };
        if (preview) printer2.Preview(ScheduleHtml(1, false), QStringLiteral("Week"), PageOrientation::Portrait, window, done);
        else printer2.Print(ScheduleHtml(1, false), QStringLiteral("Week"), PageOrientation::Portrait, window, done);
        // Runs the event loop in steps of 50 ms, up to 600 times, so for about 30 seconds. If no
        // outcome came by then, the result is empty and equals no PrintOutcome.
        for (int i = 0; i < 600 && !outcome; ++i) QTest::qWait(50);
        return outcome;
    }
    // A cancelled, failed or unanswered request gives false alike; tests that need to tell them
    // apart call Present.
    bool Run(bool preview, QWidget* window) { return Present(preview, window) == PrintOutcome::Completed; }
    // Each as its job's folder and name.
    QStringList TempPdfs() {
        // Looks one level down, in the folders of the jobs. The folder is part of each entry, so
        // two PDFs both called "Week.pdf" from different jobs compare as different.
        QStringList out;
        QDir root(printer2.Folder());
        for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& pdf : QDir(root.filePath(sub)).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                out += sub + QLatin1Char('/') + pdf;
        return out;
    }
    WebEngineHtmlPrinter printer2;
    QString saved;    // the file the last request told
    QString failure;  // what it told of a failure
};

TEST_F(PresentTest, WithoutAWindowToPresentFromThePrintFails) {
    EXPECT_FALSE(Run(false, nullptr));
    EXPECT_FALSE(Run(true, nullptr));
}

// The save dialog comes first; the PDF made for it is the only one kept, for a later request of the same
// content.
TEST_F(PresentTest, PrintSavesACopyWhereTheUserChoseAndKeepsOnlyThePdfItMade) {
    QWidget window;
    window.resize(1100, 700);
    window.show();
    QString target = QString::fromStdString((dir / "saved.pdf").string());
    dialogs::Dialogs::Instance().ClearAnswers();
    // The scripted answer has to be in place before the request: accepted, with this file as the
    // choice.
    dialogs::Dialogs::Instance().SetNextAnswer({true, target});
    EXPECT_TRUE(Run(false, &window));
    EXPECT_EQ(saved, target);
    ASSERT_EQ(dialogs::Dialogs::Instance().Answered().size(), 1u);
    EXPECT_EQ(dialogs::Dialogs::Instance().Answered()[0].Kind, dialogs::DialogKind::SaveFile);
    // The name offered to the user is made from the title of the request.
    EXPECT_TRUE(dialogs::Dialogs::Instance().Answered()[0].Text.endsWith(QStringLiteral("Week.pdf")));
    EXPECT_TRUE(test::PdfText(target).contains(QStringLiteral("Technician")));
    // The copy at the chosen place is separate; the printer still holds its own PDF for a repeated
    // request.
    EXPECT_EQ(TempPdfs().size(), 1);
    dialogs::Dialogs::Instance().ClearAnswers();
}

// After a preview, a print of the same content asks where at once and saves the PDF already made; other
// content is made anew, and the one before goes.
TEST_F(PresentTest, APrintAfterThePreviewOfTheSameContentSavesThePdfAlreadyMade) {
    QWidget window;
    window.resize(1100, 700);
    window.show();
    ASSERT_TRUE(Run(true, &window));
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("pdfPreview"));
    ASSERT_TRUE(dialog);
    dialog->reject();
    // Noted after the preview is closed, which shows that closing it does not remove the PDF, and
    // kept to compare with the state after the print.
    const QStringList made = TempPdfs();
    ASSERT_EQ(made.size(), 1);
    int renders = 0;
    // Adds 1 when a render reports 100 percent, so the sum is the number of finished renders.
    printer2.OnProgress([&](int percent) { renders += percent == 100; });
    const QString target = QString::fromStdString((dir / "after-preview.pdf").string());
    dialogs::Dialogs::Instance().ClearAnswers();
    dialogs::Dialogs::Instance().SetNextAnswer({true, target});
    EXPECT_TRUE(Run(false, &window));
    EXPECT_EQ(saved, target);
    EXPECT_EQ(renders, 0) << "nothing rendered again";
    EXPECT_EQ(TempPdfs(), made);
    QFile copy(target), kept(QDir(printer2.Folder()).filePath(made.front()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    // The saved file is byte for byte the one made for the preview.
    EXPECT_EQ(copy.readAll(), kept.readAll());

    std::optional<PrintOutcome> other;
    // The title and orientation stay the same and only the content differs, two weeks instead of
    // one, so reuse cannot be decided by the title.
    printer2.Preview(ScheduleHtml(2, false), QStringLiteral("Week"), PageOrientation::Portrait, &window,
                     [&](PrintOutcome v, const QString&, const QString&) { other = v; });
    QTRY_VERIFY_WITH_TIMEOUT(other.has_value(), 60000);
    // Also shows that the counter works, which gives the zero above its meaning.
    EXPECT_EQ(renders, 1);
    ASSERT_EQ(TempPdfs().size(), 1);
    // One PDF again, but in another job's folder: the earlier one was replaced, not kept beside
    // it.
    EXPECT_NE(TempPdfs(), made);
    for (auto* d : window.findChildren<QDialog*>(QStringLiteral("pdfPreview"))) d->reject();
    dialogs::Dialogs::Instance().ClearAnswers();
}

// A save that fails tells it in the words of the disk's own error, with the file chosen.
TEST_F(PresentTest, APrintWhoseSaveFailsSaysWhyAndWhereItWasToGo) {
    QWidget window;
    window.resize(1100, 700);
    window.show();
    // The folder "gone" is never created, so the write to the chosen file has to fail.
    const QString target = QString::fromStdString((dir / "gone" / "saved.pdf").string());
    dialogs::Dialogs::Instance().ClearAnswers();
    dialogs::Dialogs::Instance().SetNextAnswer({true, target});
    EXPECT_EQ(Present(false, &window), PrintOutcome::Failed);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The PDF could not be saved to ") + target)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("No such file or directory"))) << failure.toStdString();
    dialogs::Dialogs::Instance().ClearAnswers();
}

TEST_F(PresentTest, ACancelledSaveDialogEndsThePrintAsCancelledAndRemovesThePdf) {
    QWidget window;
    window.resize(1100, 700);
    window.show();
    dialogs::Dialogs::Instance().ClearAnswers();
    // Not accepted and without a file, as when the user closes the dialog.
    dialogs::Dialogs::Instance().SetNextAnswer({false, {}});
    EXPECT_EQ(Present(false, &window), PrintOutcome::Cancelled);
    // No file is reported on cancelling; a path here would let the caller announce a copy that
    // does not exist.
    EXPECT_EQ(saved, QString());
    EXPECT_EQ(dialogs::Dialogs::Instance().Answered().size(), 1u);
    // Unlike after a completed print, nothing is kept for a later request.
    EXPECT_TRUE(TempPdfs().isEmpty());
    dialogs::Dialogs::Instance().ClearAnswers();
}

TEST_F(PresentTest, PreviewShowsThePdfAndKeepsItWhenClosedForAPrintOfTheSame) {
    QWidget window;
    window.resize(1100, 700);
    window.show();
    EXPECT_TRUE(Run(true, &window));
    // Finding it from the window shows that the preview belongs to it; a dialog without a parent
    // would not be found here.
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("pdfPreview"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Week"));
    EXPECT_LE(dialog->width(), window.width());
    EXPECT_EQ(TempPdfs().size(), 1);
    // Gives the preview time to draw its page before the picture is taken.
    QTest::qWait(200);
    EXPECT_TRUE(test::Screenshot(*dialog, "pdf-preview"));
    dialog->reject();
    // Runs the event loop once more, so that anything set off by closing has happened before the
    // PDFs are counted.
    QTest::qWait(50);
    EXPECT_EQ(TempPdfs().size(), 1);
}

}  // namespace
}  // namespace tavrel::app::pdf

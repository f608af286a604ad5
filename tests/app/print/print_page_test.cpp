/*
 * Drives the print page through its own widgets against a fake printer, which records what the
 * page hands over and ends a print only when the test says so. The fixture fills a database in a
 * temporary folder, and the page tests then show a page, click, wait for the request and complete
 * it before they read the status line and the buttons. That order matters, because the page builds
 * its document in the background and the request arrives some time after the click. The final test
 * puts the real WebEngine printer in the fake's place and opens the preview of a PDF.
 */
#include "app/print/print_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "app/groups/groups_page.h"
#include "app/pdf/html_printer.h"
#include "app/resources/theme.h"
#include "app/services/settings_app_preferences.h"
#include "support/fake_key_store.h"
#include "core/storage/repository_provider.h"
#include "core/common/clock.h"
#include "core/printing/print_choices.h"
#include "support/print_fixtures.h"
#include "support/temp_dir.h"
#include "support/screenshot.h"

namespace tavrel::app {
namespace {

using core::printing::PrintChoices;
using pdf::PageOrientation;

// A string_view need not end in a zero byte, so the length goes along with the pointer.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Records each request and completes it when told to.
class FakePrinter final : public pdf::IHtmlPrinter {
public:
    // Html and Title are copies, so a test can still read them after the page has let go of its
    // strings. Window is only borrowed; the tests compare it and do not use it.
    struct Request {
        bool Preview;
        QString Html, Title;
        PageOrientation Orientation;
        QWidget* Window;
    };
    bool CanPrint() const override { return true; }
    bool CanPreview() const override { return true; }
    // There is no flag to keep in step: the printer is busy from a Print or Preview until Complete
    // takes the stored Done out again.
    bool Busy() const override { return pending.has_value(); }
    // Nothing is printed and nothing is called back here. One Done is held at a time, so a request
    // has to be completed before the next one comes in.
    void Print(const QString& html, const QString& title, PageOrientation o, QWidget* w, Done done) override {
        requests.push_back({false, html, title, o, w});
        pending = std::move(done);
    }
    void Preview(const QString& html, const QString& title, PageOrientation o, QWidget* w, Done done) override {
        requests.push_back({true, html, title, o, w});
        pending = std::move(done);
    }
    // Here false means a failure without words of its own; the page then falls back on its general
    // failure text.
    void Complete(bool ok) {
        Complete(ok ? pdf::PrintOutcome::Completed : pdf::PrintOutcome::Failed);
    }
    // A completed save tells the file chosen; a preview, none.
    void Complete(pdf::PrintOutcome outcome, const QString& failure = {}) {
        // A request must be pending, as an empty optional may not be dereferenced. The callback is
        // moved out and pending emptied before it runs, so Busy() is already false inside it, and
        // a print asked from there would not have its Done wiped afterwards.
        auto done = std::move(*pending);
        pending.reset();
        bool saved = outcome == pdf::PrintOutcome::Completed && !requests.back().Preview;
        done(outcome, saved ? kSavedTo : QString(), failure);
    }
    static inline const QString kSavedTo = QStringLiteral("/home/someone/Documents/March.pdf");
    void Prepare() override { ++prepares; }
    bool Preparing() const override { return preparing; }
    // The callback stays set after a print has ended, which lets a test send a late report.
    void OnProgress(std::function<void(int)> p) override { progress = std::move(p); }
    // A render stops at once, as the real printer's does.
    void Cancel() override {
        ++cancels;
        // The page's callback runs inside this call, so the page has already settled when Cancel
        // returns and a test can check it without waiting. With nothing pending the call is only
        // counted.
        if (pending) Complete(pdf::PrintOutcome::Cancelled);
    }
    std::vector<Request> requests;
    int cancels = 0;
    std::optional<Done> pending;
    int prepares = 0;
    // Prepare() does not touch this; a test sets it to play a printer that is still starting.
    bool preparing = false;
    std::function<void(int)> progress;
};

// Keeps the preferences in a map that ends with the fixture, so no test sees what another one
// stored.
class MemoryPreferences final : public core::storage::IAppPreferences {
public:
    Text Get(std::string_view key, const Text& defaultValue) const override {
        auto it = values.find(std::string(key));
        // Only a missing key gives the default; an empty string that was stored counts as a value
        // and comes back as it is.
        return it == values.end() ? defaultValue : Text(it->second);
    }
    bool Set(std::string_view key, std::string_view value) override {
        values[std::string(key)] = std::string(value);
        return true;
    }
    bool Remove(std::string_view key) override {
        values.erase(std::string(key));
        return true;
    }
    bool OnlyThisUserCanWrite() const override { return true; }
    std::map<std::string, std::string> values;
};

// The order of the members matters: provider is built from keys and dir, and settings from
// preferences, so these come first and are destroyed last. A page made in a test body is gone
// before any of them.
class PrintPageTest : public ::testing::Test {
protected:
    PrintPageTest() : provider(keys, dir / "tavrel.db"), settings(preferences) {
        auto repo = provider.GetRepository();
        // The dates hang on the Monday of the current week because the page opens on the current
        // month; fixed dates would drop out of what it prints as time passes.
        auto input = test::ScheduleFixture(MondayOf(SystemClock().Today()), 0);
        for (const auto& g : input.Groups) repo->GroupsAndLinks().SaveServiceGroup(g);
        for (const auto& p : input.People) repo->People().SavePerson(p);
        for (const auto& t : input.MeetingTimes) repo->FieldService().SaveFieldServiceMeetingTime(t);
        repo->Profile().SaveRidedorudureProfile(*input.Profile);
    }
    void Show(PrintPage& page) {
        page.resize(1100, 700);
        page.show();
        QTest::qWait(20);
    }
    void Select(PrintPage& page, core::printing::PrintReport report) {
        // The enum value is used as the row number, so the list has to keep the order of the enum.
        page.ReportList()->setCurrentRow(static_cast<int>(report));
        QTest::qWait(10);
    }
    // Waits for the page's background build to reach the printer (or to end).
    void WaitForRequest(PrintPage& page, std::size_t count) {
        // Call this after a click: an idle page has its Print button enabled, which ends the loop
        // at once. Otherwise it ends on the count, on a button enabled again because the build
        // ended without a request, or after 400 turns of 10 ms, about 4 seconds. count is the
        // total since the test began, so the third print waits for 3. Nothing is asserted here;
        // the caller has to check what arrived.
        for (int i = 0; i < 400 && printer.requests.size() < count && !page.PrintButton()->isEnabled(); ++i)
            QTest::qWait(10);
    }
    static void Shoot(QWidget& w, const QString& name) { EXPECT_TRUE(test::Screenshot(w, name.toStdString())); }

    test::TempDir dir;
    test::FakeKeyStore keys;
    FieldServiceRepositoryProvider provider;
    MemoryPreferences preferences;
    AppSettings settings;
    FakePrinter printer;
};

TEST(PrintChoicesTitles, TheGroupsSheetIsNamedAsTheGroupsPageIs) {
    EXPECT_EQ(QString::fromUtf8(PrintChoices::kGroupsTitle.data(),
                                static_cast<qsizetype>(PrintChoices::kGroupsTitle.size())),
              groups::GroupsPage::kTitle);
}

TEST_F(PrintPageTest, ListsTheFourReportsWithTheScheduleSelectedAndTheMonthsWeeksChecked) {
    PrintPage page(provider, printer, settings);
    Show(page);
    ASSERT_EQ(page.ReportList()->count(), 4);
    EXPECT_EQ(page.ReportList()->currentRow(), 0);
    EXPECT_EQ(page.OptionsTitleLabel()->text(), Q(PrintChoices::Reports()[0].Title));
    Date today = SystemClock().Today();
    auto weeks = PrintChoices::WeekStarts(today.Year(), today.Month());
    ASSERT_EQ(page.WeekChecks().size(), weeks.size());
    for (const auto& [monday, box] : page.WeekChecks()) EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(page.StatusLabel()->textFormat(), Qt::PlainText);
    Shoot(page, QStringLiteral("print-page-schedule"));
    // These reports have no weeks to choose, so switching to one must empty the list of week
    // boxes, not leave those of the schedule in it.
    for (auto r : {core::printing::PrintReport::GroupsSheet, core::printing::PrintReport::CircuitOverseerFieldSchedule,
                   core::printing::PrintReport::PublicWitnessingApproved}) {
        Select(page, r);
        EXPECT_TRUE(page.WeekChecks().empty());
        Shoot(page, QStringLiteral("print-page-%1").arg(static_cast<int>(r)));
    }
    resources::ForceTheme(resources::Theme::Dark);
    Select(page, core::printing::PrintReport::FieldServiceSchedule);
    Shoot(page, QStringLiteral("print-page-schedule-dark"));
    // The theme is forced for the whole process and not for this page, so it is given back before
    // other tests run.
    resources::ForceTheme(std::nullopt);
}

// Tab walks the report list, then each report's options in the order they show (also those made again for
// another month), then Preview and Print.
TEST_F(PrintPageTest, TabWalksTheOptionsAsTheyShowBetweenTheReportListAndTheButtons) {
    PrintPage page(provider, printer, settings);
    Show(page);
    // Qt's focus chain is a ring that also holds widgets Tab passes over, so only those are kept
    // that take Tab, are visible and enabled, and lie inside the page. The walk ends when it is
    // back at the list; the limit of 60 stops is a second way out.
    auto stopsAfterTheList = [&] {
        std::vector<QWidget*> stops;
        for (QWidget* w = page.ReportList()->nextInFocusChain(); w && w != page.ReportList() && stops.size() < 60;
             w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && page.isAncestorOf(w))
                stops.push_back(w);
        return stops;
    };
    // Takes the expected order from the places on screen: top to bottom, then left to right.
    // Positions are mapped to the page, since each widget's own position is relative to its
    // parent. Only an equal y counts as the same row: (10, 40) comes before (200, 40), but (200,
    // 39) would come before both. The two buttons are added by hand at the end.
    auto shownOrder = [&] {
        std::vector<QWidget*> options;
        for (QWidget* w : page.OptionsPanel()->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible()) options.push_back(w);
        std::sort(options.begin(), options.end(), [&](QWidget* a, QWidget* b) {
            const QPoint pa = a->mapTo(&page, QPoint(0, 0)), pb = b->mapTo(&page, QPoint(0, 0));
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        options.push_back(page.PreviewButton());
        options.push_back(page.PrintButton());
        return options;
    };
    // The schedule comes twice, so its options are also checked after another report has taken
    // their place.
    for (auto report : {core::printing::PrintReport::FieldServiceSchedule, core::printing::PrintReport::GroupsSheet,
                        core::printing::PrintReport::FieldServiceSchedule}) {
        Select(page, report);
        QTest::qWait(10);
        const std::vector<QWidget*> expected = shownOrder();
        // Two entries are the buttons themselves, so a report that shows no options cannot pass.
        ASSERT_GT(expected.size(), 2u);
        std::vector<QWidget*> walked = stopsAfterTheList();
        // The chain may go on after the Print button, so only the expected number of stops is
        // compared. A walk that is too short keeps its length and fails the comparison.
        walked.resize(std::min(walked.size(), expected.size()));
        EXPECT_EQ(walked, expected) << "report " << static_cast<int>(report);
    }
    // Another month makes its weeks again.
    auto* month = page.OptionsPanel()->findChild<QComboBox*>(QStringLiteral("monthMenu"));
    ASSERT_TRUE(month);
    // The remainder wraps the last month to the first: index 11 gives 12 % 12 = 0, so the test
    // also runs in December.
    const int other = (month->currentIndex() + 1) % 12;
    month->setCurrentIndex(other);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it itself.
    Q_EMIT month->activated(other);
    QTest::qWait(10);
    const std::vector<QWidget*> expected = shownOrder();
    std::vector<QWidget*> walked = stopsAfterTheList();
    walked.resize(std::min(walked.size(), expected.size()));
    EXPECT_EQ(walked, expected) << "after another month";
}

TEST_F(PrintPageTest, PrintsTheScheduleOnceWhileBusyAndReportsTheOutcome) {
    PrintPage page(provider, printer, settings);
    Show(page);
    // The box is found by its place and not by a name: it has to stay the last check box of the
    // page, after those of the weeks.
    page.findChildren<QCheckBox*>().last()->setChecked(true);  // landscape
    QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
    // No events are processed between the click and these checks, so the page has to lock its
    // buttons in the click itself, before the background build has got anywhere.
    EXPECT_FALSE(page.PrintButton()->isEnabled());
    EXPECT_FALSE(page.PreviewButton()->isEnabled());
    EXPECT_TRUE(page.BusyIndicator()->isVisible());
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kWorkingText));
    QTest::mouseClick(page.PrintButton(), Qt::LeftButton);  // ignored while running
    WaitForRequest(page, 1);
    ASSERT_EQ(printer.requests.size(), 1u);
    // A copy, because the preview below adds to requests, which may move its elements, and r.Html
    // is compared after that.
    const FakePrinter::Request r = printer.requests[0];
    Date today = SystemClock().Today();
    EXPECT_FALSE(r.Preview);
    EXPECT_EQ(r.Title, QString::fromStdString(PrintChoices::ScheduleTitle(today.Year(), today.Month())));
    EXPECT_EQ(r.Orientation, PageOrientation::Landscape);
    EXPECT_EQ(r.Window, page.window());
    // The name holds an ampersand and angle brackets; they have to arrive escaped, or the browser
    // engine would take <East> for a tag.
    EXPECT_TRUE(r.Html.contains(QStringLiteral("Riverside &amp; &lt;East&gt;")));
    // Handing the document over is not the end; the page stays busy until the printer calls Done.
    EXPECT_TRUE(page.BusyIndicator()->isVisible());
    printer.Complete(true);
    EXPECT_EQ(page.StatusLabel()->text(), QStringLiteral("Saved to /home/someone/Documents/March.pdf."));
    EXPECT_TRUE(page.PrintButton()->isEnabled());
    EXPECT_FALSE(page.BusyIndicator()->isVisible());

    QTest::mouseClick(page.PreviewButton(), Qt::LeftButton);
    WaitForRequest(page, 2);
    ASSERT_EQ(printer.requests.size(), 2u);
    EXPECT_TRUE(printer.requests[1].Preview);
    EXPECT_EQ(printer.requests[1].Html, r.Html) << "preview and print build the same document";
    printer.Complete(false);
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kFailedText));

    // The save dialog closed without a choice: nothing was made, and no earlier status stays.
    QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
    WaitForRequest(page, 3);
    printer.Complete(pdf::PrintOutcome::Cancelled);
    EXPECT_EQ(page.StatusLabel()->text(), QString());
    EXPECT_TRUE(page.PrintButton()->isEnabled());
    EXPECT_FALSE(page.BusyIndicator()->isVisible());
}

// The printer readies itself once the page shows; a print asked before it is ready says why it takes longer,
// and a long one shows how far it is.
TEST_F(PrintPageTest, ThePrinterIsReadiedWhenThePageShowsAndAPrintTellsItsProgress) {
    PrintPage page(provider, printer, settings);
    EXPECT_EQ(printer.prepares, 0);
    Show(page);
    EXPECT_GE(printer.prepares, 1);
    // The page chooses its first status line at the click by asking Preparing(): the starting text
    // here, the ordinary working text once this is false again.
    printer.preparing = true;
    QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kStartingText));
    // With a maximum of 0 a QProgressBar shows movement without a percentage. The first report,
    // 40, gives it the range up to 100.
    EXPECT_EQ(page.BusyIndicator()->maximum(), 0) << "no known end yet";
    WaitForRequest(page, 1);
    ASSERT_TRUE(printer.progress);
    printer.progress(40);
    EXPECT_EQ(page.BusyIndicator()->maximum(), 100);
    EXPECT_EQ(page.BusyIndicator()->value(), 40);
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::ProgressText(40))) << "the line tells it too";
    printer.Complete(true);
    EXPECT_FALSE(page.BusyIndicator()->isVisible());
    printer.progress(90);  // a late report after the end changes nothing
    EXPECT_EQ(page.BusyIndicator()->value(), 40);

    printer.preparing = false;
    QTest::mouseClick(page.PreviewButton(), Qt::LeftButton);
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kWorkingText));
    EXPECT_EQ(page.BusyIndicator()->maximum(), 0) << "each print starts without a known end";
    WaitForRequest(page, 2);
    printer.Complete(true);
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kDoneText)) << "a preview names no file";
}

// A failure is told as the printer words it (what happened, why, what to do), not as one sentence for all.
TEST_F(PrintPageTest, AFailedPdfIsToldInThePrintersWords) {
    PrintPage page(provider, printer, settings);
    Show(page);
    for (const QString& told :
         {QStringLiteral("The PDF was saved to /home/someone/March.pdf, but the disk did not confirm the save, so a "
                         "power cut could still undo it. Check the disk, then save again."),
          QStringLiteral("The PDF could not be saved to /media/stick/March.pdf: No space left on device. Nothing "
                         "was saved there."),
          QStringLiteral("The PDF was not made: the PDF maker stopped while it printed the pages, with no progress "
                         "for 30 seconds. Try again; if it happens again, restart Tavrel.")}) {
        QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
        // The click only starts the build, so requests still has its old size here: 0, 1 and 2
        // over the three passes, which makes the wait one for 1, 2 and 3.
        WaitForRequest(page, printer.requests.size() + 1);
        ASSERT_TRUE(printer.pending);
        printer.Complete(pdf::PrintOutcome::Failed, told);
        EXPECT_EQ(page.StatusLabel()->text(), told);
        EXPECT_TRUE(page.PrintButton()->isEnabled());
    }
}

// While a PDF is made, Cancel shows beside the progress and stops it; the page says it stopped.
TEST_F(PrintPageTest, CancelStopsThePdfBeingMadeAndSaysSo) {
    PrintPage page(provider, printer, settings);
    Show(page);
    EXPECT_FALSE(page.CancelButton()->isVisible());
    page.activateWindow();
    page.PreviewButton()->setFocus();
    // Started by key and not by mouse, so that Preview holds the focus when the print begins and
    // its return can be checked after the cancel.
    QTest::keyClick(page.PreviewButton(), Qt::Key_Space);
    EXPECT_TRUE(page.CancelButton()->isVisible());
    EXPECT_TRUE(page.CancelButton()->isEnabled());
    // Read once, so both focus checks are made or left out together; focusWidget() is null while
    // no window of the application is active.
    const bool keys = page.isActiveWindow();  // offscreen a window may never be active
    if (keys) {
        EXPECT_EQ(QApplication::focusWidget(), page.CancelButton()) << "the keys go to Cancel";
    }
    WaitForRequest(page, 1);
    ASSERT_TRUE(printer.pending);
    printer.progress(30);
    Shoot(page, QStringLiteral("print-page-making-pdf"));
    resources::ForceTheme(resources::Theme::Dark);
    Shoot(page, QStringLiteral("print-page-making-pdf-dark"));
    resources::ForceTheme(std::nullopt);
    QTest::keyClick(page.CancelButton(), Qt::Key_Space);
    EXPECT_EQ(printer.cancels, 1);
    if (keys) {
        EXPECT_EQ(QApplication::focusWidget(), page.PreviewButton()) << "the keys back where they were";
    }
    // The same Cancelled outcome leaves the line empty when the save dialog was closed. Here the
    // stop was asked for on the page, so the page confirms it.
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kStoppedText));
    EXPECT_FALSE(page.CancelButton()->isVisible());
    EXPECT_FALSE(page.BusyIndicator()->isVisible());
    EXPECT_TRUE(page.PreviewButton()->isEnabled());
    // A print after it ends as before.
    QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
    WaitForRequest(page, 2);
    printer.Complete(true);
    EXPECT_EQ(page.StatusLabel()->text(), QStringLiteral("Saved to /home/someone/Documents/March.pdf."));
}

TEST_F(PrintPageTest, WithNoWeekCheckedNothingIsPrinted) {
    PrintPage page(provider, printer, settings);
    Show(page);
    for (const auto& [monday, box] : page.WeekChecks()) box->setChecked(false);
    QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
    // That no request came says something only when the run is over, so the wait is for the button
    // to come back.
    for (int i = 0; i < 400 && !page.PrintButton()->isEnabled(); ++i) QTest::qWait(10);
    EXPECT_TRUE(printer.requests.empty());
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kNoWeekText));
    EXPECT_TRUE(page.PreviewButton()->isEnabled());
}

TEST_F(PrintPageTest, EachReportGoesOutInItsOrientation) {
    PrintPage page(provider, printer, settings);
    Show(page);
    struct Case {
        core::printing::PrintReport report;
        PageOrientation orientation;
        // A piece of text from the report's own document, so the right orientation with the wrong
        // report still fails.
        const char* needle;
    };
    for (Case c : {Case{core::printing::PrintReport::GroupsSheet, PageOrientation::Landscape, "3 East"},
                   Case{core::printing::PrintReport::PublicWitnessingApproved, PageOrientation::Portrait, "public witnessing"},
                   Case{core::printing::PrintReport::CircuitOverseerFieldSchedule, PageOrientation::Portrait, "visit"}}) {
        Select(page, c.report);
        std::size_t before = printer.requests.size();
        QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
        WaitForRequest(page, before + 1);
        ASSERT_EQ(printer.requests.size(), before + 1);
        EXPECT_EQ(printer.requests.back().Orientation, c.orientation);
        EXPECT_TRUE(printer.requests.back().Html.contains(QLatin1String(c.needle))) << c.needle;
        // Without this the page would stay busy, and the click of the next pass would fall on a
        // disabled button.
        printer.Complete(true);
    }
}

// The key store refuses to be read, so opening the database fails during the build. The failure
// has to end as text in the status line with the buttons enabled again. The separate file keeps
// the fixture's own database out of it.
TEST_F(PrintPageTest, AFailureToOpenTheDatabaseShowsTheErrorAsText) {
    test::FakeKeyStore locked;
    locked.failReads = true;
    FieldServiceRepositoryProvider broken(locked, dir / "other.db");
    PrintPage page(broken, printer, settings);
    Show(page);
    QTest::mouseClick(page.PrintButton(), Qt::LeftButton);
    for (int i = 0; i < 400 && !page.PrintButton()->isEnabled(); ++i) QTest::qWait(10);
    EXPECT_TRUE(printer.requests.empty());
    EXPECT_TRUE(page.StatusLabel()->text().startsWith(Q(PrintChoices::kErrorPrefix))) << page.StatusLabel()->text().toStdString();
    EXPECT_TRUE(page.StatusLabel()->text().contains(QStringLiteral("the database could not be opened (the notice")))
        << "the window's notice says why";
}

TEST_F(PrintPageTest, PreviewThroughTheRealPrinterShowsThePdf) {
    pdf::HtmlPrinterOptions options;
    options.Folder = QString::fromStdString((dir / "print").string());
    // Declared before the page, so it is destroyed after the page that uses it.
    pdf::WebEngineHtmlPrinter real(options);
    PrintPage page(provider, real, settings);
    EXPECT_FALSE(real.Preparing());
    Show(page);
    EXPECT_TRUE(real.Preparing()) << "the engine is readied once the page shows";
    QTest::mouseClick(page.PreviewButton(), Qt::LeftButton);
    // Allows 1000 turns of 20 ms, about 20 seconds, because a real engine has to start and render
    // before the buttons come back.
    for (int i = 0; i < 1000 && !page.PrintButton()->isEnabled(); ++i) QTest::qWait(20);
    EXPECT_EQ(page.StatusLabel()->text(), Q(PrintChoices::kDoneText));
    auto* preview = page.findChild<QDialog*>(QStringLiteral("pdfPreview"));
    ASSERT_TRUE(preview);
    QTest::qWait(300);
    Shoot(*preview, QStringLiteral("print-page-preview"));
    preview->reject();
    // The printer goes away when the test ends, so preparation still under way gets up to 30
    // seconds to finish first.
    QTRY_VERIFY_WITH_TIMEOUT(!real.Preparing(), 30000);
}

}  // namespace
}  // namespace tavrel::app

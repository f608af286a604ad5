// A 4-page field-service schedule through the application's printer against the bare printToPdf of the same
// HTML on a plain page, alternately in one run; the ratio of the medians is the printer's overhead.
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/pdf/html_printer.h"
#include "core/printing/field_service_schedule_printer.h"
#include "support/print_fixtures.h"
#include "support/temp_dir.h"
#include "bench_support.h"

namespace {

using namespace tavrel;

// Tries 1, 2, 3 and up to 29 weeks from the Monday on and returns the first HTML holding exactly
// four page divs. If no length gives four, the result is an empty string, which main reports
// before it starts any printer.
QString FourPageSchedule() {
    Date monday(2026, 3, 2);
    for (int weeks = 1; weeks < 30; ++weeks) {
        core::printing::FieldServiceScheduleOptions options;
        for (int w = 0; w < weeks; ++w) options.WeekStarts.push_back(monday.AddDays(7 * w));
        QString html = QString::fromStdString(
            core::printing::FieldServiceSchedulePrinter::BuildHtml(test::ScheduleFixture(monday, weeks), options));
        if (html.count(QStringLiteral("<div class=\"page\">")) == 4) return html;
    }
    return {};
}

// Turns the callback of Render into a blocking call: the callback stores the result and quits the
// local event loop. The lambda writes to locals by reference, so the function must not return
// before it has run.
double OurPrinter(app::pdf::WebEngineHtmlPrinter& printer, const QString& html, int& pages) {
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    app::pdf::PdfResult result;
    printer.Render(html, QStringLiteral("Schedule"), app::pdf::PageOrientation::Portrait,
                   [&](app::pdf::PdfResult r) {
                       result = r;
                       loop.quit();
                   });
    loop.exec();
    double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    // A failed render gives -1, which can't be mistaken for the four pages main expects.
    pages = result.Ok ? result.Pages : -1;
    // Dropped after the clock is read, so removing the output is not counted in the printer's
    // time.
    printer.Discard(result.Path);
    return ms;
}

// Chains load, print and quit through signals on a new page, so the time includes creating the
// page. The profile is the caller's and is reused between calls.
double BarePrintToPdf(QWebEngineProfile& profile, const QString& html, qsizetype& bytes) {
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    auto* page = new QWebEnginePage(&profile);
    // Uses the printer's own margin, in points, so both sides lay the HTML out on the same A4
    // area.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(app::pdf::WebEngineHtmlPrinter::kMargin, app::pdf::WebEngineHtmlPrinter::kMargin,
                                 app::pdf::WebEngineHtmlPrinter::kMargin, app::pdf::WebEngineHtmlPrinter::kMargin),
                       QPageLayout::Point);
    // Connected before setHtml, so the end of the load can't be missed. The layout is captured by
    // reference and stays alive because loop.exec() below holds this function open.
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [&](bool) {
        page->printToPdf(
            [&](const QByteArray& pdf) {
                bytes = pdf.size();
                loop.quit();
            },
            layout);
    });
    page->setHtml(html, QUrl());
    loop.exec();
    double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    // Deleted by hand, outside the measured time, as a page must go before the profile it was made
    // with.
    delete page;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string flags = getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    // Appends to the caller's flags instead of replacing them, and must run before the engine
    // starts, which is when they are read.
    if (flags.find("--disable-gpu") == std::string::npos) setenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").c_str(), 1);
    test::TempDir dir;
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    app::pdf::WebEngineHtmlPrinter::PrepareProcess();
    QApplication app(argc, argv);
    QString html = FourPageSchedule();
    if (html.isEmpty()) {
        std::printf("html printer: no 4-page schedule could be built\n");
        return 1;
    }
    int rc = 0;
    {
        app::pdf::HtmlPrinterOptions options;
        options.Folder = QString::fromStdString((dir / "print").string());
        app::pdf::WebEngineHtmlPrinter printer(options);
        QWebEngineProfile bare;
        int pages = 0;
        qsizetype bytes = 0;
        OurPrinter(printer, html, pages);  // warm up both
        BarePrintToPdf(bare, html, bytes);
        std::vector<double> ours, plain;
        for (int i = 0; i < 9; ++i) {
            ours.push_back(OurPrinter(printer, html, pages));
            plain.push_back(BarePrintToPdf(bare, html, bytes));
        }
        // Both values come from the last round. A schedule that rendered but broke into other than
        // four pages also counts as failed, since the figures would then describe another
        // document.
        if (pages != 4 || bytes == 0) {
            std::printf("html printer: the render failed (pages %d)\n", pages);
            rc = 1;
        } else {
            double o = tavrel::bench::Median(ours), p = tavrel::bench::Median(plain);
            // The goal is printed, not enforced: 230 ms against 200 ms gives 1.15 and meets it,
            // but a ratio above 1.2 still exits with 0.
            std::printf("html printer: 4-page schedule %.1f ms, bare printToPdf %.1f ms; ratio %.2f (goal <= 1.2)\n", o, p,
                        o / p);
        }
    }
    return rc;
}

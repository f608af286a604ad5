// The list approved for public witnessing and the groups sheet at 1,000 and 55,000 people with accented
// names, through the application's printer against a bare printToPdf of the same HTML (served the same way,
// as a data URL holds 2 MB at most), alternately: the median time, the time per person, and the peak memory
// of the whole process tree (this process and the engine's processes under it, resident sets summed, sampled
// every 50 ms). Goals: at most 1 GiB at 55,000 people, and the time per person at 55,000 within x1.15 of that
// at 1,000. TAVREL_BENCH_REPS sets the repetitions (3).
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/pdf/html_printer.h"
#include "bench_support.h"
#include "core/printing/groups_sheet_printer.h"
#include "core/printing/public_witnessing_approved_printer.h"
#include "support/print_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::entities;

// The HTML of both printouts, made from the same inputs.
struct Documents {
    QString Approved, Sheet;
};

// Runs outside the timed functions, so building the HTML is in neither side's time. The fixed date
// keeps the documents the same from day to day.
Documents Build(int count) {
    const auto in = test::LargePrintoutInputs(count);
    Documents d;
    d.Approved = QString::fromStdString(
        core::printing::PublicWitnessingApprovedPrinter::BuildHtml(in.Approved, Date(2026, 12, 29)));
    d.Sheet =
        QString::fromStdString(core::printing::GroupsSheetPrinter::BuildHtml(in.Sheet, {}, Date(2026, 12, 29)));
    return d;
}

// Resident memory of this process and every process under it, in KiB.
long TreeKiB() {
    // Both maps are keyed by process id and filled in one pass; the tree is worked out afterwards,
    // because a child may be listed before its parent.
    std::map<long, long> parents, rss;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        QFile status(QString::fromStdString(entry.path().string() + "/status"));
        // A process can end between the listing and this open; it is then left out.
        if (!status.open(QIODevice::ReadOnly)) continue;
        long ppid = 0, kib = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:")) ppid = line.mid(5).trimmed().toLong();
            // The line reads like "VmRSS:   1234 kB": cutting six characters and trimming leaves
            // "1234 kB", and the first word is the number. Kernel threads have no such line and
            // stay at 0.
            if (line.startsWith("VmRSS:")) kib = line.mid(6).trimmed().split(' ').front().toLong();
        }
        parents[std::stol(name)] = ppid;
        rss[std::stol(name)] = kib;
    }
    long total = 0;
    const long self = ::getpid();
    // Walks up from each process until it meets this one. With this process as 500, its child 510
    // and grandchild 520, the walk 520, 510, 500 adds the grandchild's memory. A walk that reaches
    // process 1 or an unlisted parent ends without adding anything.
    for (const auto& [pid, kib] : rss)
        for (long p = pid; p > 1; p = parents.contains(p) ? parents[p] : 0)
            if (p == self) {
                total += kib;
                break;
            }
    return total;
}

// The peak of TreeKiB while it lives.
class PeakWatch {
public:
    // Samples on a thread of its own, because the caller's thread is busy in the event loop during
    // a render. Only this thread writes the peak, so the separate load and store can't lose an
    // update.
    PeakWatch()
        : thread_([this] {
              while (!stop_) {
                  peak_ = std::max(peak_.load(), TreeKiB());
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    // Must be called exactly once before the object ends: destroying a thread that was not joined
    // terminates the program, and joining twice throws. It may wait for the current sleep and scan
    // to finish.
    long StopKiB() {
        stop_ = true;
        thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_{0};
    // Declared last, so the flag and the peak are initialized before the thread starts reading
    // them.
    std::thread thread_;
};

// Answers each request with the same HTML, whatever the address asks for, so html must be set
// before the page loads.
class Serve final : public QWebEngineUrlSchemeHandler {
public:
    QByteArray html;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto* body = new QBuffer;
        body->setData(html);
        body->open(QIODevice::ReadOnly);
        // The engine reads the body after this method has returned, so the buffer lives until the
        // job is destroyed.
        connect(job, &QObject::destroyed, body, &QObject::deleteLater);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }
};

// The defaults describe a failed run; a result has to arrive to change them.
struct Run {
    double Ms = 0;
    long PeakKiB = 0;
    int Pages = 0;
    bool Ok = false;
};

// The counterpart of Bare, with the memory watch started before the clock and stopped after it.
Run Ours(app::pdf::WebEngineHtmlPrinter& printer, const QString& html, bool landscape) {
    Run run;
    PeakWatch watch;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    app::pdf::PdfResult result;
    printer.Render(html, QStringLiteral("Large"),
                   landscape ? app::pdf::PageOrientation::Landscape : app::pdf::PageOrientation::Portrait,
                   [&](app::pdf::PdfResult r) {
                       result = r;
                       loop.quit();
                   });
    // If the callback has already run inside Render, its quit() came before the loop started and
    // would have no effect; entering the loop then would wait forever.
    if (printer.Busy()) loop.exec();
    run.Ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    // Stopped after the time is taken, as joining the watch can take a further 50 ms or more.
    run.PeakKiB = watch.StopKiB();
    run.Ok = result.Ok;
    run.Pages = result.Pages;
    if (!result.Ok) std::printf("  our printer failed: %s\n", result.Error.toUtf8().constData());
    printer.Discard(result.Path);
    return run;
}

Run Bare(const QString& html, bool landscape) {
    Run run;
    PeakWatch watch;
    QElapsedTimer t;
    t.start();
    {
        // The profile is made and destroyed inside this scope, and the clock is read after it, so
        // each bare run also pays for setting up and ending its profile.
        QWebEngineProfile profile;
        Serve serve;
        serve.html = html.toUtf8();
        profile.installUrlSchemeHandler("tavrel-print", &serve);
        QEventLoop loop;
        auto* page = new QWebEnginePage(&profile);
        const double m = app::pdf::WebEngineHtmlPrinter::kMargin;
        QPageLayout layout(QPageSize(QPageSize::A4),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(m, m, m, m),
                           QPageLayout::Point);
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [&](bool) {
            page->printToPdf(
                [&](const QByteArray& pdf) {
                    run.Ok = !pdf.isEmpty();
                    // The first pattern also matches the "/Type /Pages" nodes of the page tree, so
                    // these are subtracted: 12 pages under one node count 13 - 1 = 12.
                    run.Pages = static_cast<int>(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
                    loop.quit();
                },
                layout);
        });
        page->load(QUrl(QStringLiteral("tavrel-print:document/bare")));
        loop.exec();
        // The page has to go before the profile, which ends with this scope.
        delete page;
    }
    run.Ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    run.PeakKiB = watch.StopKiB();
    return run;
}

// The first number in /proc/loadavg is the one-minute average. It is printed around each
// measurement to show how busy the machine was; 0 also stands for a file that can't be read.
double LoadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string flags = getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--disable-gpu") == std::string::npos)
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").c_str(), 1);
    test::TempDir dir;
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    app::pdf::WebEngineHtmlPrinter::PrepareProcess();
    QApplication app(argc, argv);
    // Unset gives 3; 0, a negative number or text that is no number gives 1, so the medians have
    // at least one sample.
    const int reps = std::max(1, getenv("TAVREL_BENCH_REPS") ? std::atoi(getenv("TAVREL_BENCH_REPS")) : 3);
    // Only the variable's presence counts: setting it to 0 also leaves out the bare runs.
    const bool withBare = !getenv("TAVREL_BENCH_NO_BARE");
    app::pdf::HtmlPrinterOptions options;
    options.Folder = QString::fromStdString((dir / "print").string());
    app::pdf::WebEngineHtmlPrinter printer(options);
    bool ok = true;
    {
        // The engine's start and its fonts are no part of any printout's cost.
        const Documents warm = Build(200);
        Ours(printer, warm.Approved, false);
        if (withBare) Bare(warm.Approved, false);
    }
    std::map<std::string, double> perPerson;
    long peak55 = 0;
    for (int people : {1000, 55000}) {
        const Documents docs = Build(people);
        for (bool sheet : {false, true}) {
            // The flag picks the document and its orientation together: the groups sheet is
            // printed landscape, the approved list portrait.
            const QString& html = sheet ? docs.Sheet : docs.Approved;
            const char* name = sheet ? "groups sheet" : "approved list";
            std::vector<double> ourMs, bareMs, ourKiB, bareKiB;
            int ourPages = 0, barePages = 0;
            const double loadBefore = LoadAverage();
            for (int r = 0; r < reps; ++r) {
                Run o = Ours(printer, html, sheet);
                // A failure of our printer doesn't stop the run, but it makes the exit code 1 at
                // the end.
                ok = ok && o.Ok;
                ourMs.push_back(o.Ms);
                ourKiB.push_back(static_cast<double>(o.PeakKiB));
                ourPages = o.Pages;
                if (withBare) {
                    Run b = Bare(html, sheet);
                    bareMs.push_back(b.Ms);
                    bareKiB.push_back(static_cast<double>(b.PeakKiB));
                    barePages = b.Pages;
                }
            }
            const double ms = bench::Median(ourMs), kib = bench::Median(ourKiB);
            // The time per person makes the two sizes comparable: 11,000 ms for 55,000 people is
            // 0.200 ms a person.
            std::printf("%s, %d people: ours %.0f ms (%.3f ms a person), %.0f MiB peak, %d pages", name,
                        people, ms, ms / people, kib / 1024, ourPages);
            if (withBare)
                std::printf("; bare printToPdf %.0f ms, %.0f MiB peak, %d pages", bench::Median(bareMs),
                            bench::Median(bareKiB) / 1024, barePages);
            std::printf("; load %.1f to %.1f\n", loadBefore, LoadAverage());
            // Shows each line as soon as it is measured, even when the output goes to a pipe or a
            // file.
            std::fflush(stdout);
            // The key is the printout's name plus its size, such as "groups sheet large"; the
            // growth loop below builds the same keys, so both must change together.
            perPerson[std::string(name) + (people == 1000 ? " small" : " large")] = ms / people;
            // The larger of the two printouts' median peaks, not the highest single sample.
            if (people == 55000) peak55 = std::max(peak55, static_cast<long>(kib));
        }
    }
    for (const char* name : {"approved list", "groups sheet"}) {
        // With 0.200 ms a person at 1,000 and 0.220 at 55,000 the growth is 1.10, within the goal.
        const double growth =
            perPerson[std::string(name) + " large"] / perPerson[std::string(name) + " small"];
        std::printf("%s: time a person at 55,000 / at 1,000 = %.2f (goal <= 1.15)\n", name, growth);
    }
    std::printf("large printouts: peak of the process tree at 55,000 people %.0f MiB (goal <= 1024)\n",
                static_cast<double>(peak55) / 1024);
    // Depends on our printer's renders alone; missing a goal is visible in the output but doesn't
    // change the exit code.
    return ok ? 0 : 1;
}

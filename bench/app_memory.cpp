// The application's memory with the largest ridedorudure: 55,000 people (two imports) in ten groups. The
// window opens each page in turn, then each again; printed: the resident memory after the start, after each
// page's first opening and after every page was opened once, beside an empty shown window's, and each page's
// reopening, from the sidebar's choice to its work done (the median of several rounds). Goals: at most 400 MB
// resident after every page was opened once, a page's reopening within 300 ms.
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/app_shell.h"
#include "app/shell/application.h"
#include "app/shell/start_up.h"
#include "bench_support.h"
#include "people_fixture.h"
#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/storage/repository_provider.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;

constexpr int kPeople = 55000;
constexpr int kRounds = 5;
const char* const kPageNames[] = {"Schedule",       "Meeting Times",    "People", "Groups",
                                  "Unavailability", "Circuit Overseer", "Print",  "Backup"};

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Turns the main loop until no work runs off the main thread and none is posted for a while.
void WaitQuiet() {
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (QThreadPool::globalInstance()->activeThreadCount() > 0) quiet.restart();
        usleep(2000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    test::TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    setenv("HOME", dir.Path().c_str(), 1);
    const std::string database = (dir / "tavrel.db").string();
    // Made in a child process, so that the import's own memory is not counted; the key reaches this process
    // through the key store's folder.
    const std::filesystem::path keyFolder = dir / "keys";
    std::filesystem::create_directories(keyFolder);
    {
        pid_t child = fork();
        if (child == 0) {
            test::FakeKeyStore keys(keyFolder);
            core::storage::FieldServiceRepositoryProvider provider(keys, database);
            bench::ImportPeople(*provider.GetRepository(), kPeople);
            _exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("app memory: the database could not be made\n");
            return 1;
        }
    }

    app::App application(argc, argv);
    double emptyWindow = 0;
    {
        QWidget window;
        window.resize(1100, 640);
        window.show();
        WaitQuiet();
        emptyWindow = ResidentMb();
    }
    app::AppServicesOptions options;
    options.DatabasePath = database;
    options.KeyStore = std::make_unique<test::FakeKeyStore>(keyFolder);
    app::RunningApp running = app::StartUp(std::move(options), false);
    running.Window->resize(1100, 640);
    running.Window->show();
    WaitQuiet();
    const double started = ResidentMb();
    std::printf("app memory, %d people: an empty window %.0f MB; the started window %.0f MB\n", kPeople, emptyWindow,
                started);
    for (int p = 0; p < app::kMainPageCount; ++p) {
        running.Window->ShowPage(static_cast<app::MainPage>(p));
        WaitQuiet();
        std::printf("app memory, %d people: after %s opened %.0f MB\n", kPeople, kPageNames[p], ResidentMb());
    }
    const double allOpened = ResidentMb();
    std::vector<std::vector<double>> reopen(app::kMainPageCount);
    for (int round = 0; round < kRounds; ++round) {
        for (int p = 0; p < app::kMainPageCount; ++p) {
            // From another page, as the sidebar is used.
            running.Window->ShowPage(static_cast<app::MainPage>((p + 1) % app::kMainPageCount));
            WaitQuiet();
            QElapsedTimer timer;
            timer.start();
            running.Window->ShowPage(static_cast<app::MainPage>(p));
            // The quiet that ends the wait is not the page's.
            WaitQuiet();
            reopen[static_cast<std::size_t>(p)].push_back(static_cast<double>(timer.elapsed()) - 100.0);
        }
    }
    double slowest = 0;
    for (int p = 0; p < app::kMainPageCount; ++p) {
        const double ms = std::max(0.0, bench::Median(reopen[static_cast<std::size_t>(p)]));
        slowest = std::max(slowest, ms);
        std::printf("app memory, %d people: %s reopened in %.0f ms (median)\n", kPeople, kPageNames[p], ms);
    }
    const double after = ResidentMb();
    running.Window.reset();
    running.Services.reset();
    std::printf("app memory, %d people: resident after every page was opened once %.0f MB (%.1fx an empty window), "
                "after %d rounds of reopening %.0f MB; the slowest reopening %.0f ms; ratio to goal %.2f; goal: at "
                "most 400 MB, a reopening within 300 ms\n",
                kPeople, allOpened, allOpened / emptyWindow, kRounds, after, slowest,
                std::max(allOpened / 400.0, slowest / 300.0));
    return 0;
}

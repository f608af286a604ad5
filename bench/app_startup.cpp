// Cold start to the first painted window with the database open, against an empty Qt window, each measured
// in a fresh process from its spawn to its first paint (the median of several runs). Also the window alone and
// the database's open alone (no window): the start runs the two side by side, so it should take about the
// longer of them, not their sum. Prints the ratio; goal: at most 3 times. Then the start with the largest
// ridedorudure, 55,000 people (two imports) in ten groups, to the first paint with the database open and to the
// first page painted with its rows (with an empty database too), beside the empty window; goal: the first page
// with its rows at most 6 times. Then the services' end while the start's open still asks the key store,
// beside their end once the open is done; goal: within two seconds.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/shell/application.h"
#include "app/services/background.h"
#include "app/schedule/schedule_page.h"
#include "app/shell/start_up.h"
#include "bench_support.h"
#include "people_fixture.h"
#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/storage/repository_provider.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace tavrel;

// A key store that always holds the same key.
class FixedKeyStore final : public core::storage::ISecureKeyStore {
public:
    void Store(std::string_view, std::span<const std::uint8_t>, std::stop_token) override {}
    std::optional<std::vector<std::uint8_t>> Retrieve(std::string_view, std::stop_token) override {
        return std::vector<std::uint8_t>(32, 0x5A);
    }
    void Remove(std::string_view, std::stop_token) override {}
};

int readyFd = -1;

void TellReady() {
    if (readyFd >= 0) [[maybe_unused]] auto n = write(readyFd, "R", 1);
    QCoreApplication::quit();
}

// Tells the parent and quits once the widget has painted and `ready` holds.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<bool()> ready) : ready_(std::move(ready)) {}
    bool painted = false;
    void Check() {
        if (!painted || !ready_() || done_) return;
        done_ = true;
        TellReady();
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            QTimer::singleShot(0, this, [this] { Check(); });
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<bool()> ready_;
    bool done_ = false;
};

int RunChild(int argc, char** argv, const std::string& mode, const std::string& database) {
    app::App application(argc, argv);
    if (mode == "empty") {
        QWidget window;
        window.resize(1100, 640);
        FirstPaint paint([] { return true; });
        window.installEventFilter(&paint);
        window.show();
        return app::App::exec();
    }
    app::AppServicesOptions options;
    options.DatabasePath = database;
    options.KeyStore = std::make_unique<FixedKeyStore>();
    if (mode == "open") {  // the services and the database's open, no window
        app::AppServices services(std::move(options));
        app::RunInBackground(&application, [&] { services.Provider().GetRepository(); }, [] { TellReady(); });
        return app::App::exec();
    }
    if (mode == "end" || mode == "end-opened") {
        app::RunningApp running = app::StartUp(std::move(options), false);
        if (mode == "end-opened") running.Services->Provider().GetRepository();
        running.Window.reset();
        auto start = std::chrono::steady_clock::now();
        running.Services.reset();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (readyFd >= 0) [[maybe_unused]] auto n = write(readyFd, &ms, sizeof ms);
        return 0;
    }
    app::RunningApp running = app::StartUp(std::move(options), false);
    if (mode == "rows") {  // the first page painted with its rows, as the user sees the start end
        bool loaded = false;
        FirstPaint paint([&] { return loaded; });
        auto* page = running.Window->findChild<app::schedule::SchedulePage*>();
        if (!page) return 1;
        QObject::connect(page, &app::schedule::SchedulePage::Loaded, [&] {
            loaded = true;
            QTimer::singleShot(0, [&] { paint.Check(); });
        });
        running.Window->installEventFilter(&paint);
        running.Window->show();
        return app::App::exec();
    }
    bool opened = mode == "window";  // "window": the shell's first paint alone, not waiting for the database
    FirstPaint paint([&] { return opened; });
    running.Window->installEventFilter(&paint);
    running.Window->show();
    if (opened) return app::App::exec();
    app::RunInBackground(running.Window.get(), [&] { running.Services->Provider().GetRepository(); }, [&] {
        opened = true;
        paint.Check();
    });
    return app::App::exec();
}

constexpr int kLargestPeople = 55000;

// The largest ridedorudure, made in a child process of its own so that the import leaves nothing behind.
bool MakeLargest(const std::string& database) {
    pid_t child = fork();
    if (child == 0) {
        FixedKeyStore keys;
        core::storage::FieldServiceRepositoryProvider provider(keys, database);
        bench::ImportPeople(*provider.GetRepository(), kLargestPeople);
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Spawns the child in `mode` and reads the `size` bytes it writes back once ready into `answer`; the time
// from the spawn to that answer (its exit is not counted), or -1 when the child failed.
double SpawnAndRead(const char* self, const std::string& mode, const std::string& database, void* answer,
                    std::size_t size) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::vector<std::string> args = {self, "--child=" + mode, "--database=" + database,
                                     "--ready-fd=" + std::to_string(fds[1])};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    close(fds[1]);
    ssize_t n = read(fds[0], answer, size);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != static_cast<ssize_t>(size) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms;
}

// From the spawn to the child's ready byte.
double RunOnce(const char* self, const std::string& mode, const std::string& database) {
    char byte = 0;
    return SpawnAndRead(self, mode, database, &byte, 1);
}

// The time the child measured itself and wrote in place of the ready byte.
double RunMeasured(const char* self, const std::string& mode, const std::string& database) {
    double ms = -1;
    return SpawnAndRead(self, mode, database, &ms, sizeof ms) < 0 ? -1 : ms;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::map<std::string, std::string> opts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) opts[a.substr(2, eq - 2)] = a.substr(eq + 1);
    }
    if (opts.count("ready-fd")) readyFd = std::atoi(opts["ready-fd"].c_str());
    if (opts.count("child")) return RunChild(argc, argv, opts["child"], opts["database"]);

    test::TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("HOME", dir.Path().c_str(), 1);
    const std::string database = (dir / "tavrel.db").string();
    const char* self = "/proc/self/exe";
    std::string exe = std::filesystem::read_symlink(self).string();
    // The first run creates the database; the measured runs open it as every later start does.
    if (RunOnce(exe.c_str(), "app", database) < 0 || RunOnce(exe.c_str(), "empty", database) < 0) {
        std::printf("app start: a child run failed\n");
        return 1;
    }
    const int runs = 7;
    std::vector<double> app, window, open, empty;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(RunOnce(exe.c_str(), "empty", database));
        window.push_back(RunOnce(exe.c_str(), "window", database));
        open.push_back(RunOnce(exe.c_str(), "open", database));
        app.push_back(RunOnce(exe.c_str(), "app", database));
    }
    double a = tavrel::bench::Median(app), w = tavrel::bench::Median(window), o = tavrel::bench::Median(open),
           e = tavrel::bench::Median(empty);
    std::printf("app start to first paint with the database open: %.1f ms (window alone %.1f ms, open alone %.1f "
                "ms); empty window: %.1f ms; ratio %.2f (goal <= 3)\n",
                a, w, o, e, a / e);
    const std::string largest = (dir / "largest.db").string();
    if (!MakeLargest(largest) || RunOnce(exe.c_str(), "app", largest) < 0) {
        std::printf("app start: the largest database could not be made\n");
        return 1;
    }
    std::vector<double> appLargest, rowsLargest, rowsEmpty, emptyLargest;
    for (int i = 0; i < runs; ++i) {
        emptyLargest.push_back(RunOnce(exe.c_str(), "empty", database));
        appLargest.push_back(RunOnce(exe.c_str(), "app", largest));
        rowsLargest.push_back(RunOnce(exe.c_str(), "rows", largest));
        rowsEmpty.push_back(RunOnce(exe.c_str(), "rows", database));
    }
    const double al = tavrel::bench::Median(appLargest), rl = tavrel::bench::Median(rowsLargest),
                 re = tavrel::bench::Median(rowsEmpty), el = tavrel::bench::Median(emptyLargest);
    std::printf("app start with %d people: to first paint with the database open %.1f ms (%.2fx); to the first page "
                "painted with its rows %.1f ms (with an empty database %.1f ms, %.2fx); empty window: %.1f ms; "
                "ratio %.2f; ratio to goal %.2f; goal: at most 6x\n",
                kLargestPeople, al, al / el, rl, re, re / el, el, rl / el, rl / el / 6);
    std::vector<double> end, endOpened;
    for (int i = 0; i < runs; ++i) {
        end.push_back(RunMeasured(exe.c_str(), "end", database));
        endOpened.push_back(RunMeasured(exe.c_str(), "end-opened", database));
    }
    double en = tavrel::bench::Median(end), eo = tavrel::bench::Median(endOpened);
    std::printf("the services' end during the start's open: %.1f ms; once the open is done: %.1f ms; ratio %.2f "
                "(goal: the end during the open <= 2000 ms)\n",
                en, eo, eo > 0 ? en / eo : 0.0);
    return 0;
}

// A later start on a data folder that another process holds: it brings that start's window to the front and
// ends, changing nothing on disk; when nothing answers, it says that Tavrel is already running. Only this
// user's listener, in a place only this user reaches, is asked, and its answer is capped.
#include "app/services/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <optional>

#include "core/storage/database/data_folder_lock.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

// Another process that holds the data folder's lock until it is ended.
class OtherHolder {
public:
    // The constructor forks a child that takes the lock and returns once the child has reported
    // through the pipe or ended without reporting, so Holds() is settled from then on. If pipe()
    // fails, nothing is forked and Holds() stays false.
    explicit OtherHolder(const std::filesystem::path& database) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            // The lock object lives inside this block, so it is held for as long as pause()
            // sleeps. A throwing Take falls through to _exit, which ends the child without running
            // the destructors and test code copied from the parent.
            try {
                auto lock = core::storage::DataFolderLock::Take(database);
                char c = 1;
                (void)!::write(ready[1], &c, 1);
                ::pause();
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        // The parent closes its own write end first. If the child ends without writing, no writer
        // is left, read() returns 0 instead of blocking, and Holds() reports false.
        char c = 0;
        holds_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    // waitpid returns only after the killed child is gone, so its lock has been released by the
    // time the destructor ends. The test that takes over a free folder right after the holder's
    // scope relies on this.
    ~OtherHolder() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would kill and wait for the same process a second time.
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    bool Holds() const { return holds_; }

private:
    // Stays -1 when nothing was forked. The destructor must not pass that on, since kill(-1) would
    // signal every process this user may signal.
    pid_t pid_ = -1;
    bool holds_ = false;
};

// A process listening at the data folder's listener name that answers every request its own way: as another
// user (`uid`, when given: the socket is bound as this user, then listened on as that one), with `shown`, or
// with an endless flood.
class FakeListener {
public:
    enum class Answer { Shown, Flood };
    // The child binds and listens at the name that InstanceListenerPath gives, and the parent
    // waits for its byte as OtherHolder does. The unlink beforehand matters because bind() fails
    // on a name that already exists.
    FakeListener(const std::filesystem::path& database, Answer answer,
                 std::optional<uid_t> uid = std::nullopt) {
        const std::string path = InstanceListenerPath(database).string();
        ::unlink(path.c_str());
        int ready[2];
        // A path as long as sun_path is refused too, because the terminating zero needs a byte:
        // with the 108 bytes of Linux, 107 characters is the longest that fits. In that case
        // Listens() stays false.
        if (path.size() >= sizeof(sockaddr_un::sun_path) || ::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::_exit(1);
            // The order counts. Binding comes first, while the process may still create the socket
            // file in the data folder; the group changes before the user, because a process that
            // has given up root can no longer change its group. On Linux, listen() then records
            // the new user as the one a connecting peer sees.
            if (uid && (::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(1);
            if (::listen(server, 8) != 0) ::_exit(1);
            // Reported only after listen(), so a client that connects once Listens() is true finds
            // a listening socket.
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            static const char shown[] = "shown\n";
            static char flood[65536];
            std::memset(flood, 'x', sizeof flood);
            // Serves one client at a time until the destructor kills the process.
            for (;;) {
                const int client = ::accept(server, nullptr, nullptr);
                if (client < 0) continue;
                // The request is read once and its content ignored; the answer depends only on the
                // mode chosen at construction.
                char request[16];
                (void)!::read(client, request, sizeof request);
                // "shown\n" goes out as 6 bytes, without the terminating zero. The flood sends 64
                // KiB blocks until send() fails because the client has closed; MSG_NOSIGNAL turns
                // that into an error, where SIGPIPE would end this process and its listener.
                if (answer == Answer::Shown)
                    (void)!::send(client, shown, sizeof shown - 1, MSG_NOSIGNAL);
                else
                    while (::send(client, flood, sizeof flood, MSG_NOSIGNAL) > 0) {
                    }
                ::close(client);
            }
        }
        ::close(ready[1]);
        char c = 0;
        listens_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~FakeListener() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    FakeListener(const FakeListener&) = delete;
    FakeListener& operator=(const FakeListener&) = delete;
    bool Listens() const { return listens_; }

private:
    pid_t pid_ = -1;
    bool listens_ = false;
};

// Sets an environment variable for the scope, and puts the earlier value back.
class ScopedEnvironment {
public:
    // A null value unsets the variable, while an empty string sets it to empty; the tests use
    // both.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because the pointer from getenv may not stay
        // valid after setenv. An unset variable leaves old_ empty, so the destructor unsets it
        // again and does not restore it as an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The claim runs beside the event loop, which answers for the listener.
StartClaim Claim(const std::filesystem::path& database, int waitMs,
                 std::shared_ptr<core::storage::DataFolderLock>& lock) {
    // ClaimDataFolder runs on a second thread while qWaitFor processes events on this one. Called
    // directly here, it would block the loop that has to answer it. Capturing by reference is fine
    // because get() waits for the thread before this function returns.
    auto claim = std::async(std::launch::async, [&] { return ClaimDataFolder(database, lock, waitMs); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    return claim.get();
}

TEST(SingleInstance, ALaterStartBringsTheFirstWindowToTheFrontAndChangesNothing) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    std::ofstream(db) << "the first start's database";
    // The first start is played by two parts: a child process holds the lock, while the listener
    // and its window live in this process.
    OtherHolder first(db);
    ASSERT_TRUE(first.Holds());
    QWidget window;
    window.showMinimized();
    int shown = 0;
    InstanceListener listener(db);
    listener.Serve([&] {
        ++shown;
        BringToFront(window);
    });
    ASSERT_TRUE(listener.IsListening());
    // Taken after the listener exists, so that its socket is in both snapshots and only changes
    // made by the later start can differ.
    const auto before = test::FolderFiles(dir.Path());

    std::shared_ptr<core::storage::DataFolderLock> lock;
    EXPECT_EQ(Claim(db, 60000, lock), StartClaim::HandedOver);
    EXPECT_FALSE(lock);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(test::FolderFiles(dir.Path()), before);
}

TEST(SingleInstance, AStartThatNobodyAnswersSaysTavrelIsAlreadyRunningAndAFreeFolderIsTaken) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    std::shared_ptr<core::storage::DataFolderLock> lock;
    {
        OtherHolder other(db);  // holds the folder, but listens for nobody
        ASSERT_TRUE(other.Holds());
        const auto before = test::FolderFiles(dir.Path());
        EXPECT_EQ(Claim(db, 300, lock), StartClaim::NoListener);
        EXPECT_FALSE(lock);
        EXPECT_EQ(test::FolderFiles(dir.Path()), before);
        // The text is built from the claim's result, and it names the folder that holds the
        // database, not the database file.
        const QString text = AlreadyRunningText(db, StartClaim::NoListener);
        EXPECT_TRUE(text.contains(QStringLiteral("does not listen"))) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Tavrel is already running with this data folder (") +
                                    QString::fromStdString(dir.Path().string()) + QStringLiteral(")")))
            << text.toStdString();
    }
    // Once that process has ended, its lock is taken over.
    EXPECT_EQ(Claim(db, 300, lock), StartClaim::First);
    // First is the one outcome in these tests that fills the lock; handing over and finding nobody
    // leave it empty.
    EXPECT_TRUE(lock);
    EXPECT_TRUE(core::storage::DataFolderLock::HeldHere(db));
}

// The listener sits beside the database, in the data folder whose lock every start takes, and only its user
// may reach it, whatever XDG_RUNTIME_DIR says.
TEST(SingleInstance, TheListenerLivesBesideTheDatabaseWhereOnlyTheUserReachesIt) {
    test::TempDir dir;
    const auto db = dir / "data" / "tavrel.db";
    std::filesystem::create_directories(db.parent_path());
    ::chmod(db.parent_path().c_str(), 0700);
    const auto open = dir / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    // In turn: unset, empty, a relative path, a folder open to everybody, and a missing folder
    // whose 150-character name is too long for a socket's address. None of them may change the
    // listener's path.
    const std::optional<std::string> runtimes[] = {std::nullopt, std::string(), "relative/run", open.string(),
                                                   (dir / std::string(150, 'r')).string()};
    // The expected path is resolved through canonical(), so it holds even if the temporary folder
    // is reached through a link.
    const auto expected = std::filesystem::canonical(db.parent_path()) / "tavrel.db.listener";
    for (const auto& runtime : runtimes) {
        SCOPED_TRACE(runtime.value_or("(unset)"));
        ScopedEnvironment env("XDG_RUNTIME_DIR", runtime ? runtime->c_str() : nullptr);
        EXPECT_EQ(InstanceListenerPath(db), expected);
        // Destroyed at the end of each round, so the next one binds the same name afresh.
        InstanceListener listener(db);
        ASSERT_TRUE(listener.IsListening());
        // lstat looks at the name itself and does not follow a link, so a link to a socket
        // elsewhere would not pass.
        struct stat socket {};
        ASSERT_EQ(::lstat(expected.c_str(), &socket), 0);
        EXPECT_TRUE(S_ISSOCK(socket.st_mode));
        EXPECT_EQ(socket.st_uid, ::geteuid());
        EXPECT_EQ(socket.st_mode & 0777, 0600u);
    }
    // Gone with its listener.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(expected)));
}

// Whatever another user made first at the name an earlier listener used in /tmp (a folder, a file, a link to
// a folder or to nothing), and whatever runtime folder each start sees (none, two different ones, one too
// long for a socket's name), a later start hands over to the first.
TEST(SingleInstance, ALaterStartHandsOverWhateverStandsInTmpAndWhicheverRuntimeFolderEachSees) {
    // Only root can give a folder to another user. Without root, the folders below still belong to
    // this user, though the squatting one is open to everybody.
    const bool root = ::geteuid() == 0;
    const std::filesystem::path squat = "/tmp/tavrel-" + std::to_string(::geteuid());
    // An earlier run's folder of this user's is set aside for the test and put back after it.
    const std::filesystem::path aside = squat.string() + ".aside-" + std::to_string(::getpid());
    // symlink_status does not follow links, so a link that points to nothing also counts as
    // present and is set aside.
    const bool hadOne = std::filesystem::exists(std::filesystem::symlink_status(squat));
    if (hadOne) {
        ASSERT_EQ(::rename(squat.c_str(), aside.c_str()), 0);
    }
    test::TempDir dir;
    const auto strangers = dir / "strangers";
    std::filesystem::create_directory(strangers);
    if (root) {
        ASSERT_EQ(::chown(strangers.c_str(), 54321, 54321), 0);
    }
    const std::map<std::string, std::function<void()>> squats = {
        {"nothing", [] {}},
        {"another user's folder",
         [&] {
             std::filesystem::create_directory(squat);
             ::chmod(squat.c_str(), 0777);
             if (root) (void)!::chown(squat.c_str(), 54321, 54321);
         }},
        {"a file", [&] { std::ofstream(squat) << "taken"; }},
        {"a link to another user's folder",
         [&] { std::filesystem::create_directory_symlink(strangers, squat); }},
        {"a link to nothing", [&] { std::filesystem::create_symlink(dir / "missing", squat); }},
    };
    // A name of 110 characters already exceeds a socket address's 108 bytes on Linux, before the
    // folders above it are counted.
    const auto first = dir / "first-run", second = dir / "second-run", tooLong = dir / std::string(110, 'r');
    for (const auto& folder : {first, second, tooLong}) {
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
    }
    const std::pair<std::optional<std::string>, std::optional<std::string>> runtimes[] = {
        {std::nullopt, std::nullopt},
        {first.string(), second.string()},
        {tooLong.string(), std::nullopt},
        {std::nullopt, first.string()}};
    int round = 0;
    // Five forms times four pairs of runtime folders make 20 rounds.
    for (const auto& [form, make] : squats) {
        for (const auto& [firstRuntime, laterRuntime] : runtimes) {
            SCOPED_TRACE(form + ", runtime " + firstRuntime.value_or("(unset)") + " then " +
                         laterRuntime.value_or("(unset)"));
            // Clears the previous round's form. For a link, remove_all deletes the link and not
            // its target, so the strangers folder survives for later rounds.
            std::filesystem::remove_all(squat);
            make();
            // Each round gets its own data folder, data-1 to data-20, so no lock or socket of one
            // round can affect the next.
            const auto db = dir / ("data-" + std::to_string(++round)) / "tavrel.db";
            std::filesystem::create_directories(db.parent_path());
            ::chmod(db.parent_path().c_str(), 0700);
            OtherHolder holder(db);
            ASSERT_TRUE(holder.Holds());
            int shown = 0;
            // Optional, so that the listener can be built while the first start's environment is
            // set and still outlive that inner scope. The later start then claims under its own
            // environment.
            std::optional<InstanceListener> listener;
            {
                ScopedEnvironment env("XDG_RUNTIME_DIR", firstRuntime ? firstRuntime->c_str() : nullptr);
                listener.emplace(db);
            }
            listener->Serve([&] { ++shown; });
            ASSERT_TRUE(listener->IsListening());
            ScopedEnvironment env("XDG_RUNTIME_DIR", laterRuntime ? laterRuntime->c_str() : nullptr);
            std::shared_ptr<core::storage::DataFolderLock> lock;
            EXPECT_EQ(Claim(db, 60000, lock), StartClaim::HandedOver);
            EXPECT_EQ(shown, 1);
        }
    }
    std::filesystem::remove_all(squat);
    if (hadOne) ::rename(aside.c_str(), squat.c_str());
}

// However long the data folder's path, and whether or not a private runtime folder is there (a long one
// too), the first start listens and a later one hands over to it.
TEST(SingleInstance, ALaterStartHandsOverWhateverTheLengthOfTheDataFoldersPath) {
    test::TempDir dir;
    const auto runtime = dir / std::string(100, 'r');
    std::filesystem::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    const std::optional<std::string> runtimes[] = {std::nullopt, dir.Path().string(), runtime.string()};
    // A folder name of 200 bytes makes the listener's full path longer than the 108 bytes of a
    // socket address on Linux; the first start must listen there all the same.
    for (const std::size_t length : {std::size_t{10}, std::size_t{90}, std::size_t{200}}) {
        for (const auto& place : runtimes) {
            SCOPED_TRACE(std::to_string(length) + " bytes, runtime " + place.value_or("(unset)"));
            ::chmod(dir.Path().c_str(), 0700);
            ScopedEnvironment env("XDG_RUNTIME_DIR", place ? place->c_str() : nullptr);
            // The length of the runtime path keeps the folders apart: with 10 bytes and no runtime
            // folder this is data-10-0, and the two set paths differ in length because one lies
            // inside the other.
            const auto folder = dir / ("data-" + std::to_string(length) + "-" +
                                       std::to_string(place ? place->size() : 0));
            const auto db = folder / std::string(length, 'd') / "tavrel.db";
            std::filesystem::create_directories(db.parent_path());
            OtherHolder first(db);
            ASSERT_TRUE(first.Holds());
            int shown = 0;
            InstanceListener listener(db);
            listener.Serve([&] { ++shown; });
            ASSERT_TRUE(listener.IsListening()) << InstanceListenerPath(db);
            std::shared_ptr<core::storage::DataFolderLock> lock;
            EXPECT_EQ(Claim(db, 60000, lock), StartClaim::HandedOver);
            EXPECT_EQ(shown, 1);
        }
    }
}

// Global because qInstallMessageHandler takes a plain function pointer, so the lambda passed to it
// cannot capture anything.
std::vector<QString> gLogged;

TEST(SingleInstance, AListenerThatCannotListenSaysSoOnTheLog) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    ::chmod(dir.Path().c_str(), 0700);
    // A folder stands where the listener would be: no stale socket to remove, and nothing can listen there.
    std::filesystem::create_directory(InstanceListenerPath(db));
    gLogged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) gLogged.push_back(text);
        });
    // The handler is installed only around this construction, so the one warning expected below
    // has to come from the constructor. The previous handler is back before the first ASSERT can
    // leave the test.
    InstanceListener listener(db);
    qInstallMessageHandler(previous);
    EXPECT_FALSE(listener.IsListening());
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_TRUE(gLogged.front().contains(QString::fromStdString(InstanceListenerPath(db).string())))
        << gLogged.front().toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(InstanceListenerPath(db)));
}

TEST(SingleInstance, AStrangersListenerIsNotTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "binding a listener as another user needs root";
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    OtherHolder holder(db);
    ASSERT_TRUE(holder.Holds());
    // It sends the same "shown" that a genuine hand-over gets, so a refusal can rest only on who
    // is listening, not on what is said.
    FakeListener stranger(db, FakeListener::Answer::Shown, 54321);
    ASSERT_TRUE(stranger.Listens());
    std::shared_ptr<core::storage::DataFolderLock> lock;
    EXPECT_EQ(Claim(db, 300, lock), StartClaim::Stranger);
    EXPECT_FALSE(lock);
}

TEST(SingleInstance, AFloodingAnswerIsCappedAndTheReadEndsAtTheDeadline) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    OtherHolder holder(db);
    ASSERT_TRUE(holder.Holds());
    FakeListener flood(db, FakeListener::Answer::Flood);
    ASSERT_TRUE(flood.Listens());
    // On Linux ru_maxrss is this process's peak memory in KiB. The flooding child is not counted
    // in RUSAGE_SELF, so the difference shows what the reading side added.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    std::shared_ptr<core::storage::DataFolderLock> lock;
    EXPECT_EQ(Claim(db, 500, lock), StartClaim::NoAnswer);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // 32 * 1024 KiB is 32 MiB, which 512 of the flood's 64 KiB blocks would fill if the answer
    // were kept whole.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "KiB more at the peak";
}

TEST(SingleInstance, ARequestDuringTheStartIsAnsweredOnlyOnceTheWindowShows) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    OtherHolder first(db);
    ASSERT_TRUE(first.Holds());
    InstanceListener listener(db);
    ASSERT_TRUE(listener.IsListening());
    std::shared_ptr<core::storage::DataFolderLock> lock;
    // Started directly and not through Claim(), which would wait for the end, because the test has
    // to look at the state in between. The future is declared after the lock and its destructor
    // waits for the task, so the references stay valid even if an ASSERT returns early.
    auto claim = std::async(std::launch::async, [&] { return ClaimDataFolder(db, lock, 60000); });
    // Waiting() reaching 1 shows that the request has arrived and is being held. Without this
    // wait, the next check could pass merely because the other thread had not connected yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.Waiting() == 1; }, 60000));
    EXPECT_EQ(claim.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    QWidget window;
    window.show();
    int shown = 0;
    // Serve runs the callback for the held request before it returns: shown is checked right after
    // it, with no event processing in between.
    listener.Serve([&] {
        ++shown;
        BringToFront(window);
    });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    EXPECT_EQ(claim.get(), StartClaim::HandedOver);
    EXPECT_EQ(listener.Waiting(), 0);
}

// The top-level windows of the display, bottom first.
std::vector<xcb_window_t> StackingOrder() {
    // The X11 interface exists only on the xcb platform, so the caller has to check the platform
    // first; elsewhere this pointer would be null.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // Takes the first screen's root window. Only direct children of the root are listed, so a
    // window placed inside a window manager's frame would not be found by its own id.
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::vector<xcb_window_t> order;
    // The children array lies inside the reply, so it is copied before the reply is freed; xcb
    // leaves freeing to the caller. A failed query gives an empty list.
    if (auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return order;
}

TEST(SingleInstance, AHandOverWhileADialogIsOpenKeepsTheDialogOverTheWindow) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "reads the X stacking order";
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    OtherHolder first(db);
    ASSERT_TRUE(first.Holds());
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window is the dialog's parent, which ties the two together for stacking. Both are
    // exposed before the hand-over, so the order read later includes them.
    QDialog dialog(&window);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    InstanceListener listener(db);
    listener.Serve([&] { BringToFront(window); });

    std::shared_ptr<core::storage::DataFolderLock> lock;
    ASSERT_EQ(Claim(db, 60000, lock), StartClaim::HandedOver);
    const auto order = StackingOrder();
    // Gives a window's index from the bottom, or order.size() when it is absent. The two ASSERT_LT
    // checks rule that out first; otherwise a missing dialog would count as topmost. With the
    // window at 3 and the dialog at 4, the dialog is above and the test passes.
    const auto at = [&](const QWidget& w) {
        return std::find(order.begin(), order.end(), static_cast<xcb_window_t>(w.winId())) - order.begin();
    };
    ASSERT_LT(at(window), static_cast<std::ptrdiff_t>(order.size()));
    ASSERT_LT(at(dialog), static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_GT(at(dialog), at(window));
}

}  // namespace
}  // namespace tavrel::app

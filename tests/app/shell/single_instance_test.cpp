// A later start on a data folder that another process holds: it brings that start's window to the front and
// ends, changing nothing on disk; when nothing answers, it says that Tavrel is already running.
#include "app/shell/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <future>
#include <iterator>
#include <map>

#include "core/storage/database/data_folder_lock.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

// Another process that holds the data folder's lock until it is ended.
class OtherHolder {
public:
    explicit OtherHolder(const std::filesystem::path& database) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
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
        char c = 0;
        holds_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherHolder() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    bool Holds() const { return holds_; }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

// The claim runs beside the event loop, which answers for the listener.
StartClaim Claim(const std::filesystem::path& database, int waitMs,
                 std::shared_ptr<core::storage::DataFolderLock>& lock) {
    auto claim = std::async(std::launch::async, [&] { return ClaimDataFolder(database, lock, waitMs); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    return claim.get();
}

TEST(SingleInstance, ALaterStartBringsTheFirstWindowToTheFrontAndChangesNothing) {
    test::TempDir dir;
    const auto db = dir / "tavrel.db";
    std::ofstream(db) << "the first start's database";
    OtherHolder first(db);
    ASSERT_TRUE(first.Holds());
    QWidget window;
    window.showMinimized();
    int shown = 0;
    InstanceListener listener(db, [&] {
        ++shown;
        BringToFront(window);
    });
    ASSERT_TRUE(listener.IsListening());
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
        EXPECT_EQ(Claim(db, 300, lock), StartClaim::NoAnswer);
        EXPECT_FALSE(lock);
        EXPECT_EQ(test::FolderFiles(dir.Path()), before);
        const QString text = AlreadyRunningText(db);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Tavrel is already running with this data folder (") +
                                    QString::fromStdString(dir.Path().string()) + QStringLiteral(")")))
            << text.toStdString();
    }
    // Once that process has ended, its lock is taken over.
    EXPECT_EQ(Claim(db, 300, lock), StartClaim::First);
    EXPECT_TRUE(lock);
    EXPECT_TRUE(core::storage::DataFolderLock::HeldHere(db));
}

}  // namespace
}  // namespace tavrel::app

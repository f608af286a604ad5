#pragma once
// The one window: a sidebar locked open (230 wide) with the eight main pages, and the page area. A page is
// made the first time its item is selected and kept while the window lives.
//
// Plugging a page in takes one line in app_shell.cpp, in PageFactories(): replace the page's `nullptr` by
//     [](AppServices& s) -> QWidget* { return new SchedulePage(s.Provider()); },
// An item whose factory is still null shows its title and nothing else.
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/widgets/failed_saves.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace tavrel::app::widgets {
class ElidedLabel;
}

namespace tavrel::app {

class AppServices;

enum class MainPage { Schedule, MeetingTimes, People, Groups, Unavailability, CircuitOverseer, Print, Backup };
inline constexpr int kMainPageCount = 8;

using PageFactory = std::function<QWidget*(AppServices&)>;
// The factory of each main page, in sidebar order.
std::array<PageFactory, kMainPageCount> PageFactories();

class AppShell final : public QMainWindow {
public:
    static constexpr int kSidebarWidth = 230;
    static constexpr int kMinimumWidth = 1100;
    static constexpr int kMinimumHeight = 640;

    explicit AppShell(AppServices& services, std::array<PageFactory, kMainPageCount> factories = PageFactories(),
                      QWidget* parent = nullptr);
    ~AppShell() override;

    QListWidget* Sidebar() const { return sidebar_; }
    // The page of the item, or null while it has not been shown.
    QWidget* PageAt(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    QWidget* CurrentPage() const;
    // Shown above the pages while the latest open of the database failed: that it failed and, on one line cut
    // at its end, why and what to do; the whole detail in a dialog behind its Details button. Meanwhile every
    // page's lists but the backup page's take no input: nothing they show could be saved.
    static inline const QString kNoticeTitle = QStringLiteral("The database could not be opened");
    static inline const QString kDetailsText = QStringLiteral("Details\u2026");
    // The title of the message that tells, after a restore was cut short, which data the start kept.
    static inline const QString kRecoveryTitle = QStringLiteral("The last restore was interrupted");
    // The title of the message that tells, once, that an import of people did not finish the last time.
    static inline const QString kUnfinishedImportTitle = QStringLiteral("The last import did not finish");
    // The title of the message that tells, once, that a new database was made where the keyring's database
    // was not found.
    static inline const QString kMissingDatabaseTitle = QStringLiteral("No database was found");
    QWidget* DatabaseNotice() const { return notice_; }
    widgets::ElidedLabel* DatabaseNoticeDetail() const { return noticeDetail_; }
    QPushButton* DatabaseNoticeDetailsButton() const { return noticeDetails_; }
    void ShowPage(MainPage page);

    // How long a close waits for the pages' queued saves before the window goes all the same (a lock that
    // another program holds keeps a save waiting for up to 30 seconds): then the saves still waiting stop, so
    // that the process ends with the window, the window goes, and the message left on the screen names them.
    static constexpr int kCloseWaitMs = 10000;
    void SetCloseWait(int ms) { closeWaitMs_ = ms; }  // for tests
    static inline const QString kNotSavedTitle = QStringLiteral("Not every change was saved");
    // Told once the window has gone, with the pages whose saves were still waiting named under it.
    static inline const QString kCloseWaitText = QStringLiteral(
        "The window has closed without the last changes made on these pages: the database did not answer "
        "within 10 seconds (another program may be using it), so they were not saved.");
    static inline const QString kCloseWaitAfter =
        QStringLiteral("Look at them, and make them again, when Tavrel starts again.");
    static QString CloseWaitText(const QStringList& pages);

    static inline const QString kUnsavedTitle = QStringLiteral("Save changes before closing?");
    static inline const QString kUnsavedOpening = QStringLiteral("Some changes are not saved yet:");
    static inline const QString kUnsavedClosing = QStringLiteral("Save them before the window closes?");

protected:
    // Asks first when a page holds input not saved (save it, leave it, or keep the window); then stops long
    // work and lets the pages' queued saves finish; the window closes once they have, and a save that failed
    // meanwhile is told first.
    void closeEvent(QCloseEvent* event) override;
    // The window asks for the keys when it first shows.
    void showEvent(QShowEvent* event) override;

private:
    enum class Closing { No, Asking, Waiting, Done };
    QListWidget* MakeSidebar(QWidget* central);
    QWidget* MakeNotice(QWidget* central);
    void FollowTheServices();
    void Select(int index);
    void ShowOpenOutcome(std::exception_ptr failure);
    void TellUnfinishedImport();
    void HoldRows(QWidget* page) const;
    bool SettleUnsaved();
    // A page's work stopped for the close (-1: every page was asked).
    void PageStopped(int index, const std::vector<widgets::FailedSave>& failures);
    void EndClose(bool late);
    AppServices& services_;
    std::array<PageFactory, kMainPageCount> factories_;
    std::array<QWidget*, kMainPageCount> pages_{};
    QListWidget* sidebar_;
    QStackedWidget* stack_;
    QWidget* notice_;
    widgets::ElidedLabel* noticeDetail_;
    QPushButton* noticeDetails_;
    bool databaseFailed_ = false;
    bool unfinishedImportLooked_ = false;  // the start looked for an import that did not finish
    Closing closing_ = Closing::No;
    int closeWaits_ = 0;  // pages still stopping
    std::array<bool, kMainPageCount> stopping_{};  // which they are
    bool shown_ = false;
    std::vector<widgets::FailedSave> closeFailures_;
    std::stop_source closeEnd_;  // stops the saves that the close no longer waits for
    QTimer* closeWait_;
    int closeWaitMs_ = kCloseWaitMs;
};

}  // namespace tavrel::app

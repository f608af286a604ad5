#include "app/shell/app_shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoopLocker>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/backup/backup_page.h"
#include "app/circuit_overseer/circuit_overseer_page.h"
#include "app/groups/groups_page.h"
#include "app/meeting_times/meeting_times_page.h"
#include "app/people/people_page.h"
#include "app/print/print_page.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/schedule/schedule_page.h"
#include "app/services/app_services.h"
#include "app/unavailability/unavailability_page.h"
#include "app/services/failure_report.h"
#include "app/services/crash_log.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/list_tab_stop.h"
#include "app/widgets/return_presses_buttons.h"
#include "app/widgets/shell_page.h"
#include "app/services/background.h"
#include "core/interchange/unfinished_import.h"
#include "core/storage/failure_texts.h"
#include "core/storage/keys/keyring_texts.h"

namespace tavrel::app {

namespace {

// The sidebar's titles, in its order: each page's own title.
QString TitleOf(int index) {
    static const std::array<QString, kMainPageCount> titles = {
        schedule::SchedulePage::kTitle,       meeting_times::MeetingTimesPage::kTitle,
        people::PeoplePage::kTitle,           groups::GroupsPage::kTitle,
        unavailability::UnavailabilityPage::kTitle, circuit_overseer::CircuitOverseerPage::kTitle,
        PrintPage::kTitle,                    BackupPage::kTitle};
    return titles[static_cast<std::size_t>(index)];
}

// A page whose issue has not landed: its title and nothing else.
QWidget* TitleOnlyPage(const QString& title) {
    auto* page = new QWidget;
    page->setWindowTitle(title);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

}  // namespace

std::array<PageFactory, kMainPageCount> PageFactories() {
    return {
        [](AppServices& s) -> QWidget* { return new schedule::SchedulePage(s.Provider()); },
        [](AppServices& s) -> QWidget* { return new meeting_times::MeetingTimesPage(s.Provider()); },
        [](AppServices& s) -> QWidget* { return new people::PeoplePage(s.Provider(), s.Dialogs()); },
        [](AppServices& s) -> QWidget* { return new groups::GroupsPage(s.Provider(), s.Dialogs()); },
        [](AppServices& s) -> QWidget* { return new unavailability::UnavailabilityPage(s.Provider()); },
        [](AppServices& s) -> QWidget* { return new circuit_overseer::CircuitOverseerPage(s.Provider(), s.Settings(), s.Dialogs()); },
        [](AppServices& s) -> QWidget* { return new PrintPage(s.Provider(), s.Printer(), s.Settings()); },
        [](AppServices& s) -> QWidget* { return new BackupPage(s.Provider(), s.Dialogs()); },
    };
}

AppShell::AppShell(AppServices& services, std::array<PageFactory, kMainPageCount> factories, QWidget* parent)
    : QMainWindow(parent), services_(services), factories_(std::move(factories)) {
    setWindowTitle(QStringLiteral("Tavrel"));  // also the window's name to assistive technology
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    new widgets::ReturnPressesButtons(this);
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Made in the order of the keys: the sidebar, the notice's button, the pages.
    layout->addWidget(MakeSidebar(central));
    auto* pageArea = new QVBoxLayout;
    pageArea->setContentsMargins(0, 0, 0, 0);
    pageArea->setSpacing(0);
    pageArea->addWidget(MakeNotice(central));
    stack_ = new QStackedWidget(central);
    stack_->setObjectName(QStringLiteral("pages"));
    pageArea->addWidget(stack_, 1);
    layout->addLayout(pageArea, 1);
    setCentralWidget(central);
    FollowTheServices();
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) { Select(row); });
    sidebar_->setCurrentRow(0);
}

QListWidget* AppShell::MakeSidebar(QWidget* central) {
    sidebar_ = new QListWidget(central);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setFixedWidth(kSidebarWidth);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < kMainPageCount; ++i) sidebar_->addItem(TitleOf(i));
    // Reached by Tab, it says the page it stands on, not only the list with its count.
    widgets::TellCurrentOnFocus(sidebar_);
    resources::MarkAs(sidebar_, resources::Target::Shell);
    // Items a finger's height apart, the selected one on the accent colour; with the keys in the sidebar, a
    // ring around it in the text's colour of the theme, in room the item keeps for it so that its text stays
    // in place.
    constexpr int kRing = 2;
    sidebar_->setStyleSheet(QStringLiteral("QListWidget#sidebar{padding-top:%1px;font-size:%2px;outline:0;}"
                                           "QListWidget#sidebar::item{padding:%3px %4px;border:%6px solid transparent;"
                                           "background:transparent;}"
                                           "QListWidget#sidebar::item:selected{background:%5;color:white;}"
                                           "QListWidget#sidebar::item:selected:focus{border-color:palette(window-text);}")
                                .arg(resources::Size("SpacingStep3"))
                                .arg(resources::Size("FontStep8"))
                                .arg(resources::Size("SpacingStep2") - kRing)
                                .arg(resources::Size("SpacingStep4") - kRing)
                                .arg(resources::Color("AccentGreen").name())
                                .arg(kRing));
    return sidebar_;
}

QWidget* AppShell::MakeNotice(QWidget* central) {
    notice_ = new QFrame(central);
    notice_->setObjectName(QStringLiteral("databaseNotice"));
    // Two lines whatever the window's width: the title with the Details button, and the detail cut at its
    // end.
    auto* noticeLayout = new QGridLayout(notice_);
    const int across = static_cast<int>(resources::Size("SpacingStep4"));
    const int down = static_cast<int>(resources::Size("SpacingStep2"));
    noticeLayout->setContentsMargins(across, down, across, down);
    noticeLayout->setVerticalSpacing(static_cast<int>(resources::Size("SpacingStep1")));
    noticeLayout->setHorizontalSpacing(across);
    auto* noticeTitle = new QLabel(kNoticeTitle, notice_);
    noticeTitle->setObjectName(QStringLiteral("noticeTitle"));
    noticeTitle->setTextFormat(Qt::PlainText);
    noticeDetail_ = new widgets::ElidedLabel(notice_);
    noticeDetail_->setObjectName(QStringLiteral("noticeDetail"));
    noticeDetails_ = new QPushButton(kDetailsText, notice_);
    noticeDetails_->setObjectName(QStringLiteral("noticeDetails"));
    noticeDetails_->setAutoDefault(false);
    noticeLayout->addWidget(noticeTitle, 0, 0);
    noticeLayout->addWidget(noticeDetail_, 1, 0);
    noticeLayout->addWidget(noticeDetails_, 0, 1, 2, 1, Qt::AlignVCenter);
    noticeLayout->setColumnStretch(0, 1);
    connect(noticeDetails_, &QPushButton::clicked, this,
            [this] { services_.Dialogs().ShowMessage(this, kNoticeTitle, noticeDetail_->FullText()); });
    // White on the danger colour reads the same in both themes.
    notice_->setStyleSheet(
        QStringLiteral("QFrame#databaseNotice{background:%1;}"
                       "QFrame#databaseNotice QLabel{color:white;background:transparent;font-size:%2px;}"
                       "QLabel#noticeTitle{font-size:%3px;font-weight:bold;}"
                       "QPushButton#noticeDetails{color:white;background:transparent;"
                       "border:1px solid white;border-radius:6px;padding:4px 12px;"
                       "font-size:%2px;min-height:0px;}"
                       "QPushButton#noticeDetails:hover{background:rgba(255,255,255,40);}"
                       // The keys' ring: a border three times as thick, in room the padding gives up.
                       "QPushButton#noticeDetails:focus{border-width:3px;padding:2px 10px;}")
            .arg(resources::Color("DangerRed").name())
            .arg(resources::Size("FontStep5"))
            .arg(resources::Size("FontStep8")));
    notice_->hide();
    return notice_;
}

// What the window hears beside its pages: every open that ends, and the close's wait for the queued saves.
void AppShell::FollowTheServices() {
    // Every open that ends tells the notice, from the thread that ran it.
    services_.Provider().SetOpenListener([self = QPointer<AppShell>(this)](std::exception_ptr failure) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, failure] {
                if (self) self->ShowOpenOutcome(failure);
            },
            Qt::QueuedConnection);
    });

    closeWait_ = new QTimer(this);
    closeWait_->setSingleShot(true);
    connect(closeWait_, &QTimer::timeout, this, [this] {
        if (closing_ != Closing::Waiting) return;
        // A page is telling what its stopped work kept: the wait is the reader's, not the database's.
        if (QApplication::activeModalWidget()) {
            closeWait_->start(closeWaitMs_);
            return;
        }
        EndClose(true);
    });
}

AppShell::~AppShell() {
    closeEnd_.request_stop();
    services_.Provider().SetOpenListener({});
}

void AppShell::closeEvent(QCloseEvent* event) {
    if (closing_ == Closing::Done) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (closing_ != Closing::No) return;
    closing_ = Closing::Asking;
    if (!SettleUnsaved()) {
        closing_ = Closing::No;  // the window stays
        return;
    }
    closing_ = Closing::Waiting;
    closeFailures_.clear();
    closeWaits_ = 1;  // until every page was asked
    stopping_.fill(false);
    for (int i = 0; i < kMainPageCount; ++i) {
        auto* shellPage = dynamic_cast<widgets::ShellPage*>(pages_[static_cast<std::size_t>(i)]);
        if (!shellPage) continue;
        ++closeWaits_;
        stopping_[static_cast<std::size_t>(i)] = true;
        shellPage->StopForClose(
            [window = QPointer<AppShell>(this), i](const std::vector<widgets::FailedSave>& failures) {
                if (window) window->PageStopped(i, failures);
            },
            closeEnd_.get_token());
    }
    if (closeWaits_ == 1 && closeFailures_.empty()) {
        closing_ = Closing::Done;  // nothing was left to do
        QMainWindow::closeEvent(event);
        return;
    }
    closeWait_->start(closeWaitMs_);
    PageStopped(-1, {});
}

// True when the close goes on: nothing was unsaved, the user left it, or every page queued its save (the
// close then waits for those as for any queued save).
bool AppShell::SettleUnsaved() {
    std::vector<widgets::ShellPage*> holding;
    QStringList named;
    for (int i = 0; i < kMainPageCount; ++i) {
        auto* shellPage = dynamic_cast<widgets::ShellPage*>(pages_[static_cast<std::size_t>(i)]);
        if (!shellPage) continue;
        const QString input = shellPage->UnsavedInput();
        if (input.isEmpty()) continue;
        holding.push_back(shellPage);
        named << TitleOf(i) + QStringLiteral(": ") + input;
    }
    if (holding.empty()) return true;
    const QString text = kUnsavedOpening + QStringLiteral("\n\n") + named.join(QStringLiteral("\n")) +
                         QStringLiteral("\n\n") + kUnsavedClosing;
    switch (services_.Dialogs().AskToSave(this, kUnsavedTitle, text)) {
        case dialogs::SaveChoice::Cancel:
            return false;
        case dialogs::SaveChoice::Discard:
            return true;
        case dialogs::SaveChoice::Save:
            break;
    }
    for (widgets::ShellPage* page : holding)
        if (!page->SaveUnsaved()) return false;  // the page told why; its input stays to be mended
    return true;
}

void AppShell::PageStopped(int index, const std::vector<widgets::FailedSave>& failures) {
    if (closing_ != Closing::Waiting) return;
    if (index >= 0) stopping_[static_cast<std::size_t>(index)] = false;
    closeFailures_.insert(closeFailures_.end(), failures.begin(), failures.end());
    if (--closeWaits_ == 0) EndClose(false);
}

// The failed saves are told before the window goes, as any failed save is. A close that stopped waiting first
// stops the saves still waiting and takes the window away, then names their pages: so what it says is so.
void AppShell::EndClose(bool late) {
    closing_ = Closing::Done;
    closeWait_->stop();
    QString told = widgets::FailedSavesText(closeFailures_);
    // A hidden window's close no longer ends the application: the process lives while the message is read,
    // and ends with it.
    std::optional<QEventLoopLocker> ending;
    if (late) {
        closeEnd_.request_stop();
        ending.emplace();
        hide();
        QStringList waiting;
        for (int i = 0; i < kMainPageCount; ++i)
            if (stopping_[static_cast<std::size_t>(i)]) waiting << TitleOf(i);
        told += (told.isEmpty() ? QString() : QStringLiteral("\n\n")) + CloseWaitText(waiting);
    }
    if (!told.isEmpty()) services_.Dialogs().ShowMessage(this, kNotSavedTitle, told);
    ending.reset();
    QMetaObject::invokeMethod(
        this,
        [window = QPointer<AppShell>(this)] {
            if (window) window->close();
        },
        Qt::QueuedConnection);
}

QString AppShell::CloseWaitText(const QStringList& pages) {
    QString text = kCloseWaitText;
    for (const QString& page : pages) text += QStringLiteral("\n\u2022 ") + page;
    return text + QStringLiteral("\n\n") + kCloseWaitAfter;
}

void AppShell::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager nobody gives a new window the keys: it asks for them itself, when first shown.
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        activateWindow();
    }
}

void AppShell::ShowOpenOutcome(std::exception_ptr failure) {
    databaseFailed_ = failure != nullptr;
    for (QWidget* page : pages_)
        if (page) HoldRows(page);
    if (failure) {
        noticeDetail_->SetFullText(QString::fromStdString(core::storage::OpenNoticeText(failure)));
        notice_->show();
    } else {
        notice_->hide();
    }
    // A restore cut short was finished before this open: the user learns which data it kept.
    if (auto recovery = services_.TakeRecovery()) {
        const QString text = QString::fromStdString(
            core::backup::KeptDataText(recovery->Kept, services_.Provider().DatabaseFilePath(), !failure));
        if (recovery->Kept == core::backup::KeptData::Restored)
            services_.Dialogs().ShowInformation(this, kRecoveryTitle, text);
        else
            services_.Dialogs().ShowMessage(this, kRecoveryTitle, text);
    }
    if (!failure) TellUnfinishedImport();
    if (!failure && services_.Provider().TakeMadeInPlaceOfMissing())
        services_.Dialogs().ShowMessage(
            this, kMissingDatabaseTitle,
            QString::fromStdString(
                core::storage::MissingDatabaseMadeAnewText(services_.Provider().DatabaseFilePath())));
}

// An import of people cut short by a kill or a power cut left its record: told once, with the people of it
// that the store holds.
void AppShell::TellUnfinishedImport() {
    namespace interchange = core::interchange;
    // Looked for at the first open only: a later one may find the record of an import now under way.
    if (std::exchange(unfinishedImportLooked_, true)) return;
    RunInBackground(
        this,
        [&provider = services_.Provider()]() -> std::optional<std::string> {
            const auto found = interchange::FindUnfinishedImport(provider.DatabaseFilePath());
            if (!found) return std::nullopt;
            const std::size_t stored = interchange::StoredOf(found->Import, provider.GetRepository()->People());
            interchange::ForgetUnfinishedImport(provider.DatabaseFilePath(), *found);
            return interchange::UnfinishedImportText(found->Import, stored);
        },
        [this](std::optional<std::string> text) {
            if (text) services_.Dialogs().ShowInformation(this, kUnfinishedImportTitle, QString::fromStdString(*text));
        });
}

void AppShell::HoldRows(QWidget* page) const {
    if (auto* shellPage = dynamic_cast<widgets::ShellPage*>(page)) shellPage->HoldRows(databaseFailed_);
}

void AppShell::Select(int index) {
    if (index < 0 || index >= kMainPageCount) return;
    auto slot = static_cast<std::size_t>(index);
    if (!pages_[slot]) {
        QWidget* page = nullptr;
        try {
            page = factories_[slot] ? factories_[slot](services_) : nullptr;
        } catch (...) {
            ReportFailure(std::current_exception(), CrashLog::kEventLabel, this);
            return;
        }
        if (!page) page = TitleOnlyPage(TitleOf(index));
        resources::MarkAs(page, resources::Target::Page);
        pages_[slot] = page;
        stack_->addWidget(page);
        HoldRows(page);
    }
    stack_->setCurrentWidget(pages_[slot]);
}

QWidget* AppShell::CurrentPage() const { return stack_->currentWidget(); }

void AppShell::ShowPage(MainPage page) { sidebar_->setCurrentRow(static_cast<int>(page)); }

}  // namespace tavrel::app

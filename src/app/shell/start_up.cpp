#include "app/shell/start_up.h"

#include <QDesktopServices>
#include <QPointer>
#include <QThreadPool>

#include "app/backup/backup_page.h"
#include "app/dialogs/dialogs.h"
#include "app/resources/theme.h"
#include "app/shell/application.h"
#include "app/shell/library_paths.h"
#include "app/services/crash_log.h"
#include "app/services/single_instance.h"
#include "core/backup/backup_service.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/keys/dumpless_process.h"

namespace tavrel::app {

namespace {

// How long a later start waits for the first one's answer.
constexpr int kAnswerWaitMs = 5000;

// The open, most of it the key derivation, takes longer than building the window: it runs beside it, and the
// first page's request joins it. Its outcome reaches the window's notice through the provider's listener and
// every page through its own request, so nothing is left to hear here.
void BeginOpen(FieldServiceRepositoryProvider& provider) {
    QThreadPool::globalInstance()->start([&provider] {
        try {
            provider.GetRepository();
        } catch (...) {
        }
    });
}

}  // namespace

RunningApp StartUp(AppServicesOptions options, bool checkUpdates) {
    RunningApp running;
    running.Services = std::make_unique<AppServices>(std::move(options));
    CrashLog::InstallProcessHook();
    BeginOpen(running.Services->Provider());
    core::backup::BackupService::RemoveStaleCopies(BackupPage::TemporaryFolder());
    running.Window = std::make_unique<AppShell>(*running.Services);
    if (checkUpdates) {
        QPointer<QWidget> window = running.Window.get();
        AppServices* services = running.Services.get();
        running.Updates = std::make_unique<UpdateLoop>(services->Updates(), [window, services](const UpdateInfo& info) {
            if (!window) return;
            ShowUpdatePrompt(window, info, services->Dialogs(), [](const QUrl& url) { QDesktopServices::openUrl(url); });
        });
    }
    return running;
}

int RunApplication(int argc, char** argv) {
    // Before any library reads its folders from the environment: Qt's settings, the shader and font caches.
    const LibraryPaths libraries = PointLibraries();
    // Before the key is read: no core file of the process holds it.
    core::storage::KeepProcessFromDumps();
    pdf::WebEngineHtmlPrinter::PrepareProcess();
    App app(argc, argv);
    resources::ApplyTheme(app);
    // One Tavrel per data folder: a later start brings the first one's window to the front and ends.
    const auto database = AppServices::DefaultDatabasePath();
    std::shared_ptr<core::storage::DataFolderLock> folder;
    switch (const StartClaim claim = ClaimDataFolder(database, folder, kAnswerWaitMs)) {
        case StartClaim::HandedOver:
            return 0;
        case StartClaim::NoListener:
        case StartClaim::Stranger:
        case StartClaim::NoAnswer:
            dialogs::Dialogs::Instance().ShowMessage(nullptr, QString::fromLatin1(App::kDisplayName),
                                                     AlreadyRunningText(database, claim));
            return 1;
        case StartClaim::First:
            break;
    }
    // A later start's request is held while the window is built, and answered once the window shows.
    InstanceListener listener(database);
    RunningApp running = StartUp({}, true);
    running.Window->show();
    if (libraries.Notice)
        QMetaObject::invokeMethod(
            &app,
            [window = QPointer<QWidget>(running.Window.get()),
             text = QString::fromStdString(*libraries.Notice)] {
                if (window)
                    dialogs::Dialogs::Instance().ShowMessage(window, QString::fromLatin1(App::kDisplayName),
                                                             text);
            },
            Qt::QueuedConnection);
    listener.Serve([window = running.Window.get()] { BringToFront(*window); });
    int code = App::exec();
    running.Updates.reset();
    return code;
}

}  // namespace tavrel::app

#include "app/shell/start_up.h"

#include <QDesktopServices>
#include <QPointer>
#include <QThreadPool>

#include "app/backup/backup_page.h"
#include "app/resources/theme.h"
#include "app/shell/application.h"
#include "app/shell/crash_log.h"
#include "core/backup/backup_service.h"

namespace tavrel::app {

namespace {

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
    printing::WebEngineHtmlPrinter::PrepareProcess();
    App app(argc, argv);
    resources::ApplyTheme(app);
    RunningApp running = StartUp({}, true);
    running.Window->show();
    int code = App::exec();
    running.Updates.reset();
    return code;
}

}  // namespace tavrel::app

#include "app/shell/application.h"

#include <malloc.h>
#include <sys/stat.h>

#include <QCalendarWidget>
#include <QDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "app/services/crash_log.h"
#include "core/storage/database/owned_files.h"

namespace tavrel::app {

namespace {

// What the application makes is its user's alone, whatever the umask it was started with: set before
// anything is made.
int& WithPrivateUmask(int& argc) {
    ::umask(077);
    return argc;
}

// Every thread allocates from one heap, set before any thread starts. With an arena per thread, the rows
// that each page's load reads off the main thread stay in that thread's arena once freed: at 55,000 people
// about 90 MB a page that the process never gives back. The few threads here hardly contend for it.
int& WithOneHeap(int& argc) {
    ::mallopt(M_ARENA_MAX, 1);
    return argc;
}

}  // namespace

App::App(int& argc, char** argv) : QApplication(WithOneHeap(WithPrivateUmask(argc)), argv) {
    setOrganizationName(QString::fromLatin1(kOrganization));
    setApplicationName(QString::fromLatin1(kApplicationName));
    setApplicationDisplayName(QString::fromLatin1(kDisplayName));
    setApplicationVersion(QStringLiteral(TAVREL_VERSION));
    // The database and the crash log's fallback live in the data folder, the preferences in theirs: each
    // folder made on the way is 0700, and the data folder is kept so.
    core::storage::MakePrivateFolder(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    core::storage::MakePrivateFolder(QFileInfo(QSettings().fileName()).absolutePath().toStdString());
}

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        // Every date picker's calendar starts the week on Monday, whatever the regional setting.
        if (event->type() == QEvent::Polish) {
            if (auto* calendar = qobject_cast<QCalendarWidget*>(receiver))
                calendar->setFirstDayOfWeek(Qt::Monday);
        }
        // A dialog that loses the keys by closing gives them back to the window it was opened from: without a
        // window manager nobody else does, and the keys would go nowhere until a click. A dialog left for
        // another application is not hidden, and one whose keys already went to a window keeps out of it.
        if (event->type() == QEvent::WindowDeactivate) {
            if (auto* dialog = qobject_cast<QDialog*>(receiver);
                dialog && dialog->isWindow() && dialog->isHidden() && dialog->parentWidget() && !activeWindow()) {
                QWidget* owner = dialog->parentWidget()->window();
                if (owner->isVisible()) owner->activateWindow();
            }
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportFailure(std::current_exception(), CrashLog::kEventLabel);
        return false;
    }
}

}  // namespace tavrel::app

/*
 * Lets a later start find the process that already holds a data folder and have it show its
 * window. Both sides derive the same socket name from the folder; the later one sends a line, and
 * the listener runs its callback before it answers. ClaimDataFolder must come first and win the
 * lock before an InstanceListener is made, because the listener removes any socket of that name.
 */
#include "app/shell/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <system_error>

#include "core/common/errors.h"
#include "core/storage/database/data_folder_lock.h"

namespace tavrel::app {

namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";

// Both starts must reach the same text, so relative paths and symbolic links are resolved: if
// /home/u/link points to /home/u/data, a database in either gives /home/u/data. If resolving
// fails, the parent path is used as given.
std::filesystem::path DataFolder(const std::filesystem::path& database) {
    std::error_code ec;
    auto folder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(database, ec).parent_path(), ec);
    return ec ? database.parent_path() : folder;
}

// Asks the listener to show its window; whether it said it did within the deadline.
bool AskToShow(const QString& name, const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(name);
    // All the waits share one deadline. Once it has passed, remainingTime is 0 and the wait is
    // raised to 1 ms, so a late try still gets a brief chance.
    if (!socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray answer;
    // The answer may come in pieces, such as "sho" and then "wn\n", so it is gathered up to the
    // line's end.
    while (!answer.endsWith('\n')) {
        if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        answer += socket.readAll();
    }
    return answer == kShown;
}

}  // namespace

QString InstanceListenerName(const std::filesystem::path& database) {
    const QByteArray folder = QByteArray::fromStdString(DataFolder(database).string());
    // The hash gives a name of fixed length, free of slashes, however long the folder's path is:
    // 24 hex digits, which are 12 bytes of the digest.
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("tavrel-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(hash));
}

InstanceListener::InstanceListener(const std::filesystem::path& database, std::function<void()> show,
                                   QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), show_(std::move(show)) {
    const QString name = InstanceListenerName(database);
    // Limits the socket to the same user; it takes effect only when set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a start that was killed; this start holds the folder, so no live one owns it.
    QLocalServer::removeServer(name);
    server_->listen(name);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Part of a line stays buffered until a later readyRead completes it.
                if (!socket->canReadLine()) return;
                if (socket->readLine() != kShow) {
                    socket->disconnectFromServer();
                    return;
                }
                if (show_) show_();
                // Written after show_ has returned, so the asking process ends only once the
                // window was called up.
                socket->write(kShown);
                socket->flush();
            });
        }
    });
}

bool InstanceListener::IsListening() const { return server_->isListening(); }

StartClaim ClaimDataFolder(const std::filesystem::path& database,
                           std::shared_ptr<core::storage::DataFolderLock>& lock, int waitMs) {
    const QString name = InstanceListenerName(database);
    const QDeadlineTimer deadline(waitMs);
    bool asked = false;
    // `asked` grants one full try even when waitMs is 0.
    while (!asked || !deadline.hasExpired()) {
        asked = true;
        try {
            lock = core::storage::DataFolderLock::Take(database);
            return StartClaim::First;
        } catch (const DatabaseError& e) {
            // Only a folder in use means another Tavrel. Any other lock failure lets this start go
            // on as the first, without a lock taken here, and the database's open reports the
            // cause.
            if (e.Kind != DatabaseFailure::InUse) return StartClaim::First;
        }
        if (AskToShow(name, deadline)) return StartClaim::HandedOver;
        // Not listening yet, or just gone: look again shortly.
        if (!deadline.hasExpired())
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(100, deadline.remainingTime())));
    }
    return StartClaim::NoAnswer;
}

QString AlreadyRunningText(const std::filesystem::path& database) {
    return QStringLiteral(
               "Tavrel is already running with this data folder (%1), but it did not answer. Close that "
               "Tavrel, or end it if it no longer responds, then start Tavrel again.")
        .arg(QString::fromStdString(DataFolder(database).string()));
}

void BringToFront(QWidget& window) {
    window.show();
    // Clears just the minimized flag, so a maximized window comes back maximized.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
}

}  // namespace tavrel::app

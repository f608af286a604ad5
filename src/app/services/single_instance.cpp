#include "app/services/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/database/data_folder_lock.h"

namespace tavrel::app {

namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
// Longer than any request or answer: a peer that sends more without ending its line is not listened to.
constexpr qint64 kMaxLine = 64;
constexpr char kListenerFileName[] = "tavrel-instance.socket";

std::filesystem::path DataFolder(const std::filesystem::path& database) {
    std::error_code ec;
    auto folder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(database, ec).parent_path(), ec);
    return ec ? database.parent_path() : folder;
}

// Whether the process at the other end of the connected socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

// The folder named by XDG_RUNTIME_DIR when only this user can reach it.
std::optional<std::filesystem::path> PrivateRuntimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || !*value) return std::nullopt;
    const std::filesystem::path folder(value);
    struct stat info {};
    if (!folder.is_absolute() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return std::nullopt;
    return folder;
}

// Asks the listener to show its window; whether this user's listener said it did within the deadline.
bool AskToShow(const QString& name, const QDeadlineTimer& deadline) {
    auto remaining = [&] { return static_cast<int>(deadline.remainingTime()); };
    QLocalSocket socket;
    socket.setReadBufferSize(kMaxLine);  // no more than an answer is ever taken in
    socket.connectToServer(name);
    if (!socket.waitForConnected(std::max(1, remaining())) || !PeerIsThisUser(socket)) return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(std::max(1, remaining()))) return false;
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (answer.size() >= kMaxLine || deadline.hasExpired() || !socket.waitForReadyRead(remaining()))
            return false;
        answer += socket.read(kMaxLine - answer.size());
    }
    return answer == kShown;
}

}  // namespace

QString InstanceListenerName(const std::filesystem::path& database) {
    const auto dataFolder = DataFolder(database);
    if (auto runtime = PrivateRuntimeFolder()) {
        const QByteArray folder = QByteArray::fromStdString(dataFolder.string());
        const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24);
        return QString::fromStdString((*runtime / ("tavrel-" + hash.toStdString() + ".socket")).string());
    }
    return QString::fromStdString((dataFolder / kListenerFileName).string());
}

InstanceListener::InstanceListener(const std::filesystem::path& database, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    const QString name = InstanceListenerName(database);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a start that was killed; this start holds the folder, so no live one owns it.
    QLocalServer::removeServer(name);
    if (!server_->listen(name))
        qWarning(
            "Tavrel cannot listen at %s (%s): a later start on this data folder will say that Tavrel is "
            "already running instead of bringing this window to the front.",
            qUtf8Printable(name), qUtf8Printable(server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!PeerIsThisUser(*socket)) {
                socket->disconnectFromServer();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() >= kMaxLine) socket->disconnectFromServer();
                    return;
                }
                if (socket->readLine(kMaxLine) != kShow) {
                    socket->disconnectFromServer();
                    return;
                }
                if (show_)
                    Answer(socket);
                else
                    waiting_.append(socket);
            });
        }
    });
}

bool InstanceListener::IsListening() const { return server_->isListening(); }

void InstanceListener::Serve(std::function<void()> show) {
    show_ = std::move(show);
    const auto waiting = std::exchange(waiting_, {});
    for (const auto& socket : waiting)
        if (socket) Answer(socket);
}

void InstanceListener::Answer(QLocalSocket* socket) {
    show_();
    socket->write(kShown);
    socket->flush();
}

StartClaim ClaimDataFolder(const std::filesystem::path& database,
                           std::shared_ptr<core::storage::DataFolderLock>& lock, int waitMs) {
    const QString name = InstanceListenerName(database);
    const QDeadlineTimer deadline(waitMs);
    bool asked = false;
    while (!asked || !deadline.hasExpired()) {
        asked = true;
        try {
            lock = core::storage::DataFolderLock::Take(database);
            return StartClaim::First;
        } catch (const DatabaseError& e) {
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
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
    // A dialog open over the window stays over it.
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) dialog = QApplication::activeWindow();
    if (dialog && dialog != &window && dialog->isWindow() && dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

}  // namespace tavrel::app

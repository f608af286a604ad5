#include "app/services/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cerrno>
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

// A socket's name holds at most this many bytes (sockaddr_un::sun_path, its closing zero left out).
constexpr std::size_t kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// A folder of this user's alone: theirs, and no one else may enter it. `followLink` for a folder named by the
// environment, which may be a link; never for one of ours.
bool IsUsersAlone(const std::filesystem::path& folder, bool followLink) {
    struct stat info {};
    const int rc = followLink ? ::stat(folder.c_str(), &info) : ::lstat(folder.c_str(), &info);
    return rc == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The folder named by XDG_RUNTIME_DIR when only this user can reach it.
std::optional<std::filesystem::path> PrivateRuntimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || !*value) return std::nullopt;
    const std::filesystem::path folder(value);
    if (!folder.is_absolute() || !IsUsersAlone(folder, true)) return std::nullopt;
    return folder;
}

// Without a private runtime folder (or with one whose path leaves no room for the name): a folder of the
// user's own in /tmp, named by the user's id so that its path is short whatever the data folder's is. /tmp is
// sticky, so no one else can rename or remove it once it is there.
std::filesystem::path UsersTemporaryFolder() { return fmt::format("/tmp/tavrel-{}", ::geteuid()); }

// Makes the user's folder in /tmp when it is missing; true when it is theirs alone. One another user made
// first is not used: the listener then cannot listen, and says so.
bool PrepareUsersTemporaryFolder(const std::filesystem::path& folder) {
    struct stat top {};
    // /tmp itself: root's, and when others may write in it, sticky (else another user could swap the folder).
    if (::lstat(folder.parent_path().c_str(), &top) != 0 || !S_ISDIR(top.st_mode) || top.st_uid != 0 ||
        ((top.st_mode & 002) != 0 && (top.st_mode & S_ISVTX) == 0))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsUsersAlone(folder, false);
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
    const QByteArray folder = QByteArray::fromStdString(DataFolder(database).string());
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24);
    const std::string file = "tavrel-" + hash.toStdString() + ".socket";
    if (auto runtime = PrivateRuntimeFolder()) {
        const std::string name = (*runtime / file).string();
        if (name.size() <= kLongestSocketPath) return QString::fromStdString(name);
    }
    return QString::fromStdString((UsersTemporaryFolder() / file).string());
}

InstanceListener::InstanceListener(const std::filesystem::path& database, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    const QString name = InstanceListenerName(database);
    const std::filesystem::path place = std::filesystem::path(name.toStdString()).parent_path();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const bool placeReady = place != UsersTemporaryFolder() || PrepareUsersTemporaryFolder(place);
    // A socket left by a start that was killed; this start holds the folder, so no live one owns it.
    if (placeReady) QLocalServer::removeServer(name);
    if (!placeReady || !server_->listen(name))
        qWarning(
            "Tavrel cannot listen at %s (%s): a later start on this data folder will say that Tavrel is "
            "already running instead of bringing this window to the front.",
            qUtf8Printable(name),
            placeReady ? qUtf8Printable(server_->errorString())
                       : "its folder is not this user's alone, or /tmp lets others replace it");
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

#include "app/services/single_instance.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/database/folder_entry.h"
#include "core/storage/database/owned_files.h"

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

// The data folder of `database` (links resolved, as the lock's), opened as a handle that only names it;
// -1 when it is not there. A link at its end is not followed: the lock resolved every link already.
core::storage::FileHandle OpenDataFolder(const std::filesystem::path& database) {
    const auto folder = core::storage::RealDatabasePath(database).parent_path();
    return core::storage::FileHandle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::string ListenerFileName(const std::filesystem::path& database) {
    return InstanceListenerPath(database).filename().string();
}

// The socket's name through the opened folder: short whatever the folder's path.
std::string ShortName(int folder, const std::string& file) {
    return fmt::format("/proc/self/fd/{}/{}", folder, file);
}

enum class Asked { Shown, NoListener, Stranger, NoAnswer };

// Asks the listener beside the database to show its window; what was found within the deadline.
Asked AskToShow(const std::filesystem::path& database, const QDeadlineTimer& deadline) {
    auto remaining = [&] { return static_cast<int>(deadline.remainingTime()); };
    const core::storage::FileHandle folder = OpenDataFolder(database);
    const std::string file = ListenerFileName(database);
    struct stat at {};
    if (!folder || ::fstatat(folder.Get(), file.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISSOCK(at.st_mode))
        return Asked::NoListener;
    QLocalSocket socket;
    socket.setReadBufferSize(kMaxLine);  // no more than an answer is ever taken in
    socket.connectToServer(QString::fromStdString(ShortName(folder.Get(), file)));
    if (!socket.waitForConnected(std::max(1, remaining())))
        return socket.error() == QLocalSocket::SocketTimeoutError ? Asked::NoAnswer : Asked::NoListener;
    if (!PeerIsThisUser(socket)) return Asked::Stranger;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(std::max(1, remaining()))) return Asked::NoAnswer;
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (answer.size() >= kMaxLine || deadline.hasExpired() || !socket.waitForReadyRead(remaining()))
            return Asked::NoAnswer;
        answer += socket.read(kMaxLine - answer.size());
    }
    return answer == kShown ? Asked::Shown : Asked::NoAnswer;
}

// A listening socket bound at `file` in the opened `folder`, reachable by this user alone; -1 with the
// reason.
int BindListener(int folder, const std::string& file, std::string& reason) {
    struct stat info {};
    // The folder is this user's, and no one else may make or replace an entry in it, by its mode or its
    // access list.
    if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0 ||
        !core::storage::OnlyTheUserMayChangeOpened(folder, true)) {
        reason = "the data folder is not this user's alone";
        return -1;
    }
    // A socket left by a start that was killed; this start holds the folder's lock, so no live one owns it.
    // Anything else at the name is left as it is.
    core::storage::RemoveLeftSocket(folder, file);
    const std::string name = ShortName(folder, file);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) {
        reason = "its name is too long";
        return -1;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    core::storage::FileHandle bound(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!bound || ::bind(bound.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        reason = std::strerror(errno);
        return -1;
    }
    // Narrowed through a handle of the entry the bind made, which follows no link.
    const core::storage::FileHandle entry(::openat(folder, file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    const int narrowed = entry ? entry.NarrowTo(0600) : errno;
    if (narrowed != 0 || ::listen(bound.Get(), 16) != 0) {
        reason = std::strerror(narrowed != 0 ? narrowed : errno);
        return -1;
    }
    return bound.Release();
}

}  // namespace

std::filesystem::path InstanceListenerPath(const std::filesystem::path& database) {
    const auto real = core::storage::RealDatabasePath(database);
    return real.parent_path() / (real.filename().string() + ".listener");
}

InstanceListener::InstanceListener(const std::filesystem::path& database, QObject* parent)
    : QObject(parent), folder_(OpenDataFolder(database)), server_(new QLocalServer(this)) {
    std::string reason = "the data folder is not there";
    core::storage::FileHandle bound(folder_ ? BindListener(folder_.Get(), ListenerFileName(database), reason)
                                            : -1);
    if (bound && server_->listen(bound.Get())) {
        (void)bound.Release();  // the server's now
    } else {
        if (bound) reason = server_->errorString().toStdString();
        qWarning(
            "Tavrel cannot listen at %s (%s): a later start on this data folder will say that Tavrel is "
            "already running instead of bringing this window to the front.",
            InstanceListenerPath(database).c_str(), reason.c_str());
    }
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

InstanceListener::~InstanceListener() {
    // The server removes its socket by the name it was bound at, which goes through the folder's handle.
    server_->close();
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
    const QDeadlineTimer deadline(waitMs);
    bool asked = false;
    StartClaim found = StartClaim::NoListener;
    while (!asked || !deadline.hasExpired()) {
        asked = true;
        try {
            lock = core::storage::DataFolderLock::Take(database);
            return StartClaim::First;
        } catch (const DatabaseError& e) {
            if (e.Kind != DatabaseFailure::InUse) return StartClaim::First;
        }
        switch (AskToShow(database, deadline)) {
            case Asked::Shown:
                return StartClaim::HandedOver;
            case Asked::NoListener:
                found = StartClaim::NoListener;
                break;
            case Asked::Stranger:
                found = StartClaim::Stranger;
                break;
            case Asked::NoAnswer:
                found = StartClaim::NoAnswer;
                break;
        }
        // Not listening yet, or just gone: look again shortly.
        if (!deadline.hasExpired())
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(100, deadline.remainingTime())));
    }
    return found;
}

QString AlreadyRunningText(const std::filesystem::path& database, StartClaim found) {
    const QString folder = QString::fromStdString(DataFolder(database).string());
    switch (found) {
        case StartClaim::NoListener:
            return QStringLiteral(
                       "Tavrel is already running with this data folder (%1), but it does not listen for "
                       "later "
                       "starts, so its window could not be brought to the front. Switch to that Tavrel's "
                       "window, "
                       "or close it (end it if it no longer responds), then start Tavrel again.")
                .arg(folder);
        case StartClaim::Stranger:
            return QStringLiteral(
                       "Another program holds this data folder (%1), and what listens beside it runs as "
                       "another "
                       "user, so it was not asked to show its window. Close the Tavrel that uses this "
                       "folder, "
                       "then start Tavrel again.")
                .arg(folder);
        default:
            return QStringLiteral(
                       "Tavrel is already running with this data folder (%1), but it did not answer. Close "
                       "that "
                       "Tavrel, or end it if it no longer responds, then start Tavrel again.")
                .arg(folder);
    }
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

#pragma once
// One Tavrel per data folder. The first start holds the folder's lock for its life and listens for later
// starts; a later start asks it to bring its window to the front, and ends.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace tavrel::core::storage {
class DataFolderLock;
}

namespace tavrel::app {

// Where the first start listens: an absolute path that only the user can reach and that fits a socket's name
// whatever the data folder's length, keyed by the data folder of `database`. Under XDG_RUNTIME_DIR when it is
// set, absolute, the user's and closed to others (and leaves room for the name); else in /tmp/tavrel-<uid>,
// a folder the listener makes for the user alone.
QString InstanceListenerName(const std::filesystem::path& database);

// The first start's ear. A later start's request is held until `Serve` is given the way to show the window
// (once the window was shown); each is then answered once `show` has run. A listener that cannot listen says
// so on the log.
class InstanceListener final : public QObject {
public:
    explicit InstanceListener(const std::filesystem::path& database, QObject* parent = nullptr);
    bool IsListening() const;
    // Answers the requests held so far, and every later one, through `show`.
    void Serve(std::function<void()> show);
    // The requests held for the window.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

private:
    void Answer(QLocalSocket* socket);
    QLocalServer* server_;
    std::function<void()> show_;
    QList<QPointer<QLocalSocket>> waiting_;
};

enum class StartClaim {
    First,       // this start holds the data folder (or its lock file could not be made: the open says why)
    HandedOver,  // another start holds it and brought its window to the front
    NoAnswer,    // another process holds it and did not answer within the wait
};

// Takes the lock of the data folder of `database` into `lock`, or, while another process holds it, asks that
// process to show its window, trying again until `waitMs` has passed (the other may still be starting, or may
// just have ended). Only a listener of this user is asked; its answer is capped and read until the wait ends.
// Blocks; touches no file of the folder but the lock file.
StartClaim ClaimDataFolder(const std::filesystem::path& database,
                           std::shared_ptr<core::storage::DataFolderLock>& lock, int waitMs);

// What a start says when the process that holds its data folder does not answer.
QString AlreadyRunningText(const std::filesystem::path& database);

// Shows the window, brings it out of the task bar and to the front, with the dialog open over it.
void BringToFront(QWidget& window);

}  // namespace tavrel::app

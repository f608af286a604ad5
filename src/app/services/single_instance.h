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

#include "core/storage/database/file_handle.h"

class QLocalServer;
class QLocalSocket;

namespace tavrel::core::storage {
class DataFolderLock;
}

namespace tavrel::app {

// Where the first start listens: beside the database in its data folder, whose lock every start for that
// database takes (so no other user can be there first, and no environment moves it). The socket is bound and
// reached through a short name of the opened folder, so the folder's path may be of any length.
std::filesystem::path InstanceListenerPath(const std::filesystem::path& database);

// The first start's ear. A later start's request is held until `Serve` is given the way to show the window
// (once the window was shown); each is then answered once `show` has run. A listener that cannot listen says
// so on the log.
class InstanceListener final : public QObject {
public:
    explicit InstanceListener(const std::filesystem::path& database, QObject* parent = nullptr);
    // Stops listening and removes the socket.
    ~InstanceListener() override;
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;
    bool IsListening() const;
    // Answers the requests held so far, and every later one, through `show`.
    void Serve(std::function<void()> show);
    // The requests held for the window.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

private:
    void Answer(QLocalSocket* socket);
    core::storage::FileHandle folder_;  // the data folder, opened: the socket's name is reached through it
    QLocalServer* server_;
    std::function<void()> show_;
    QList<QPointer<QLocalSocket>> waiting_;
};

enum class StartClaim {
    First,       // this start holds the data folder (or its lock file could not be made: the open says why)
    HandedOver,  // another start holds it and brought its window to the front
    NoListener,  // another process holds it, and nothing of this user's listened beside it within the wait
    Stranger,    // another process holds it, and what listens beside it runs as another user
    NoAnswer,    // another process holds it, and its listener did not answer within the wait
};

// Takes the lock of the data folder of `database` into `lock`, or, while another process holds it, asks that
// process to show its window, trying again until `waitMs` has passed (the other may still be starting, or may
// just have ended). Only a listener of this user is asked; its answer is capped and read until the wait ends.
// What the last look found is returned. Blocks; touches no file of the folder but the lock file.
StartClaim ClaimDataFolder(const std::filesystem::path& database,
                           std::shared_ptr<core::storage::DataFolderLock>& lock, int waitMs);

// What a start says when it could not hand over to the process that holds its data folder: what it found.
QString AlreadyRunningText(const std::filesystem::path& database, StartClaim found = StartClaim::NoAnswer);

// Shows the window, brings it out of the task bar and to the front, with the dialog open over it.
void BringToFront(QWidget& window);

}  // namespace tavrel::app

#pragma once
// One Tavrel per data folder. The first start holds the folder's lock for its life and listens for later
// starts; a later start asks it to bring its window to the front, and ends.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;

namespace tavrel::core::storage {
class DataFolderLock;
}

namespace tavrel::app {

// Where the first start listens, keyed by the user and the data folder of `database`.
QString InstanceListenerName(const std::filesystem::path& database);

// The first start's ear: each later start's request brings the window to the front through `show`, and is
// answered once that has run.
class InstanceListener final : public QObject {
public:
    InstanceListener(const std::filesystem::path& database, std::function<void()> show,
                     QObject* parent = nullptr);
    bool IsListening() const;

private:
    QLocalServer* server_;
    std::function<void()> show_;
};

enum class StartClaim {
    First,       // this start holds the data folder (or its lock file could not be made: the open says why)
    HandedOver,  // another start holds it and brought its window to the front
    NoAnswer,    // another process holds it and did not answer within the wait
};

// Takes the lock of the data folder of `database` into `lock`, or, while another process holds it, asks that
// process to show its window, trying again until `waitMs` has passed (the other may still be starting, or may
// just have ended). Blocks; touches no file of the folder but the lock file.
StartClaim ClaimDataFolder(const std::filesystem::path& database,
                           std::shared_ptr<core::storage::DataFolderLock>& lock, int waitMs);

// What a start says when the process that holds its data folder does not answer.
QString AlreadyRunningText(const std::filesystem::path& database);

// Shows the window, brings it out of the task bar and to the front.
void BringToFront(QWidget& window);

}  // namespace tavrel::app

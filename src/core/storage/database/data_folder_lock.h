#pragma once
// One process per database path: a lock on a small file beside the database, taken by whatever owns the path
// (the repository provider, a repository's Database, a restore's set-aside and the start's recovery) and held
// while any of them lives in this process. The system drops the lock when its process ends, however it ends,
// so a killed holder's lock is taken over by the next owner.
#include <filesystem>
#include <memory>
#include <string>

namespace tavrel::core::storage {

// The lock file of the database at `database`: the database's real path (RealDatabasePath) and ".lock", so
// that every spelling of it through links meets one lock (a second mount of the folder is not seen as the same
// database; a database file with a second name, a hard link, is refused before the lock is taken). It is never deleted: a lock on a file that a later owner made anew would not
// keep out the holder of the old one.
std::filesystem::path LockFileName(const std::filesystem::path& database);

class DataFolderLock {
public:
    // This process's hold on the lock of `database`, shared with every other owner of it here, and taken
    // first when none holds it yet. First refuses (a DatabaseError of kind NotYours) a data folder, database
    // file or lock file that another user owns or can change, a folder on the way that another user could
    // swap and a database file with a second name (RefuseFilesOfOthers); leaves the folder's mode alone and keeps the
    // lock file 0600. A DatabaseError of kind InUse while another process holds it; of the system error's
    // kind when the lock file cannot be made.
    static std::shared_ptr<DataFolderLock> Take(const std::filesystem::path& database);
    // Whether an owner in this process holds the lock of `database` now.
    static bool HeldHere(const std::filesystem::path& database);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    DataFolderLock(std::string key, int owner) : key_(std::move(key)), owner_(owner) {}

    std::string key_;
    int owner_;  // the process that took it: a child made by fork takes a lock of its own
};

}  // namespace tavrel::core::storage

#include "core/storage/database/data_folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>

#include "core/common/errors.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::storage {

namespace {

// An open file description's lock: another handle of the file, even in this process, does not share it, and
// closing one does not drop it. So the lock file is opened once per process, and its handle is closed when
// the last owner here ends.
struct Hold {
    FileHandle file;
    int owner = 0;  // the process that opened it; a child made by fork takes a lock of its own
    int owners = 0;
};
std::mutex gHoldsMutex;
std::map<std::string, Hold> gHolds;

std::string HoldKey(const std::filesystem::path& database) { return LockFileName(database).string(); }

[[noreturn]] void ThrowFileFailure(const std::string& what, const std::filesystem::path& file, int error) {
    throw DatabaseError(what + " " + file.string() + ": " + std::strerror(error), 0,
                        db::FileFailureKind(error));
}

}  // namespace

std::filesystem::path LockFileName(const std::filesystem::path& database) {
    return RealDatabasePath(database).string() + ".lock";
}

std::shared_ptr<DataFolderLock> DataFolderLock::Take(const std::filesystem::path& database) {
    std::string key = HoldKey(database);
    const int self = ::getpid();
    std::lock_guard lock(gHoldsMutex);
    Hold& hold = gHolds[key];
    if (hold.owner != self) {
        (void)hold.file.Release();  // the parent's, in a child made by fork: its handle stays open
        hold = Hold{};
    }
    if (hold.owners == 0) {
        const auto file = LockFileName(database);
        try {
            // Before anything is made there: another user's folder, database or lock file is refused.
            RefuseFilesOfOthers(database);
            KeepFileToItsOwner(file);
        } catch (...) {
            gHolds.erase(key);
            throw;
        }
        FileHandle opened(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!opened) {
            const int error = errno;
            gHolds.erase(key);
            ThrowFileFailure("Cannot make the lock file", file, error);
        }
        try {
            KeepOpenedFileToItsOwner(opened, file);
        } catch (...) {
            gHolds.erase(key);
            throw;
        }
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(opened.Get(), F_OFD_SETLK, &whole) != 0) {
            const int error = errno;
            gHolds.erase(key);
            if (error == EACCES || error == EAGAIN)
                throw DatabaseError("Another process has the database at " + database.string() + " open.", 0,
                                    DatabaseFailure::InUse);
            ThrowFileFailure("Cannot lock the file", file, error);
        }
        hold = Hold{std::move(opened), self, 0};
    }
    ++hold.owners;
    return std::shared_ptr<DataFolderLock>(new DataFolderLock(std::move(key), self));
}

bool DataFolderLock::HeldHere(const std::filesystem::path& database) {
    std::lock_guard lock(gHoldsMutex);
    auto found = gHolds.find(HoldKey(database));
    return found != gHolds.end() && found->second.owner == ::getpid() && found->second.owners > 0;
}

DataFolderLock::~DataFolderLock() {
    std::lock_guard lock(gHoldsMutex);
    auto found = gHolds.find(key_);
    // A copy made by fork leaves its parent's entry alone.
    if (owner_ != ::getpid() || found == gHolds.end() || found->second.owner != owner_) return;
    if (--found->second.owners > 0) return;
    gHolds.erase(found);
}

}  // namespace tavrel::core::storage

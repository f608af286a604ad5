#include "core/storage/database/users_lock.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/common/errors.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::storage {

namespace {

[[noreturn]] void ThrowFileFailure(std::string_view what, const std::filesystem::path& path, int error) {
    throw DatabaseError(fmt::format("{} {}: {}", what, path.string(), std::strerror(error)), 0,
                        db::FileFailureKind(error));
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only a file that no one else could ever have opened: else a handle kept from a wider mode could hold it.
bool OnlyTheUsersLockFile(int fd, const struct stat& st) {
    return S_ISREG(st.st_mode) && IsTheUser(st.st_uid) && st.st_nlink == 1 && (st.st_mode & 0077) == 0 &&
           ::acl_extended_fd(fd) == 0;
}

enum class Try { Held, Busy, Again };

// The user's plain file, 0600 with no access list, whatever the umask and the folder's default list.
bool Narrowed(int fd) {
    if (::fchmod(fd, 0600) != 0) return false;
    if (::acl_extended_fd(fd) == 0) return true;
    acl_t plain = ::acl_from_mode(0600);
    const bool set = plain && ::acl_set_fd(fd, plain) == 0;
    if (plain) ::acl_free(plain);
    return set;
}

// A new lock file at `name`, narrowed before it has a name where the file system makes a file without one.
// Empty when another process made one first.
FileHandle MakeLockFile(int dir, const std::string& name, const std::filesystem::path& path) {
    FileHandle file(::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file) {
        if (!Narrowed(file.Get())) ThrowFileFailure("Cannot narrow the lock file", path, errno);
        const std::string self = fmt::format("/proc/self/fd/{}", file.Get());
        if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return file;
        if (errno == EEXIST) return {};
        ThrowFileFailure("Cannot make the lock file", path, errno);
    }
    file.Reset(::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
        if (errno == EEXIST) return {};
        ThrowFileFailure("Cannot make the lock file", path, errno);
    }
    if (!Narrowed(file.Get())) ThrowFileFailure("Cannot narrow the lock file", path, errno);
    return file;
}

// One try, never waiting: the lock file opened or made, judged, locked, and still the one at the name.
Try TryOnce(int dir, const std::string& name, const std::filesystem::path& path, FileHandle& out) {
    FileHandle file(::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file && errno == ENOENT) {
        file = MakeLockFile(dir, name, path);
        if (!file) return Try::Again;
    }
    if (!file) ThrowFileFailure("Cannot open the lock file", path, errno);
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0) ThrowFileFailure("Cannot look at the lock file", path, errno);
    if (!OnlyTheUsersLockFile(file.Get(), opened)) {
        struct stat named {};
        if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened) &&
            ::unlinkat(dir, name.c_str(), 0) != 0)
            ThrowFileFailure("Cannot remove the lock file", path, errno);
        return Try::Again;
    }
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR) return Try::Busy;
        ThrowFileFailure("Cannot lock", path, errno);
    }
    // The holder before removed the name as it ended: this file is no one's lock any more.
    struct stat named {};
    if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, opened))
        return Try::Again;
    out = std::move(file);
    return Try::Held;
}

}  // namespace

UsersLock& UsersLock::operator=(UsersLock&& other) noexcept {
    if (this != &other) {
        Release();
        folder_ = std::move(other.folder_);
        file_ = std::move(other.file_);
        name_ = std::move(other.name_);
    }
    return *this;
}

void UsersLock::Release() noexcept {
    if (!file_) return;
    // The name goes while the lock is held, and only while it still reaches the file locked: whoever
    // locked this file meanwhile finds it without its name, and tries again.
    struct stat held {
    }, named{};
    if (folder_ && ::fstat(file_.Get(), &held) == 0 &&
        ::fstatat(folder_.Get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
        (void)::unlinkat(folder_.Get(), name_.c_str(), 0);
    file_.Reset();
    folder_.Reset();
}

UsersLock TakeUsersLock(const std::filesystem::path& folder, std::string_view name,
                        std::chrono::milliseconds bound) {
    const std::string entry(name);
    const std::filesystem::path path = folder / entry;
    if (entry.empty() || entry == "." || entry == ".." || entry.find('/') != std::string::npos)
        throw ArgumentError(fmt::format("{} names no lock file.", path.string()));
    if (const auto open = OpenFolderOnTheWay(path))
        throw DatabaseError(OpenFolderText(*open, path.string(), "it is not locked", "try again"), 0,
                            DatabaseFailure::NotYours);
    // The user's own link to the folder is followed, as on every other way there.
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) ThrowFileFailure("Cannot open the folder", folder, errno);
    if (!OnlyTheUserMayChangeOpened(dir.Get(), true))
        throw DatabaseError(
            fmt::format("The folder {} may be changed by another user, so no lock is taken in it.",
                        folder.string()),
            0, DatabaseFailure::NotYours);
    const auto until = std::chrono::steady_clock::now() + bound;
    auto pause = std::chrono::milliseconds(1);
    for (int again = 0;;) {
        FileHandle file;
        const Try tried = TryOnce(dir.Get(), entry, path, file);
        if (tried == Try::Held) return UsersLock(std::move(dir), std::move(file), entry);
        // A lock file removed and made again keeps coming back only when something keeps replacing it.
        if (tried == Try::Again && ++again < 100) continue;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            throw DatabaseError(fmt::format("{} is held by another process", path.string()), 0,
                                DatabaseFailure::InUse);
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, until - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

}  // namespace tavrel::core::storage

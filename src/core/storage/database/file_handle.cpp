/*
 * Ends a descriptor's ownership and changes a file's mode through it; Close and NarrowTo return
 * errno values instead of throwing.
 */
#include "core/storage/database/file_handle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tavrel::core::storage {

void FileHandle::Reset(int fd) noexcept {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

int FileHandle::Close() noexcept {
    if (fd_ < 0) return 0;
    // Emptied first, so the destructor cannot close a number the system may have given out again.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 || errno == EINTR ? 0 : errno;  // after EINTR the descriptor is closed all the same
}

int FileHandle::NarrowTo(mode_t mode) const noexcept {
    if (fd_ < 0) return EBADF;
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    return ::chmod(self, mode) == 0 ? 0 : errno;
}

}  // namespace tavrel::core::storage

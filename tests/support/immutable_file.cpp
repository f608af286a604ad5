/*
 * Sets a file's immutable flag through ioctl for an object's lifetime.
 */
#include "support/immutable_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

namespace tavrel::test {

namespace {

bool SetImmutable(const std::filesystem::path& file, bool on) {
    // Without O_NONBLOCK, opening a FIFO could wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // SETFLAGS writes the whole set, so the other flags read above are kept.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

ImmutableFile::ImmutableFile(std::filesystem::path file) : file_(std::move(file)) {
    held_ = SetImmutable(file_, true);
}

ImmutableFile::~ImmutableFile() {
    // Clears the flag even if the file had it before.
    if (held_) SetImmutable(file_, false);
}

}  // namespace tavrel::test

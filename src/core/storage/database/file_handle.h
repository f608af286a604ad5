#pragma once
// An open descriptor of a file or folder, closed when it ends, and the one way a file is narrowed through it.
#include <sys/types.h>

#include <utility>

namespace tavrel::core::storage {

class FileHandle {
public:
    FileHandle() = default;
    // Takes `fd` (an open descriptor, or a negative value for none) to close.
    explicit FileHandle(int fd) noexcept : fd_(fd) {}
    ~FileHandle() { Reset(); }
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    explicit operator bool() const noexcept { return fd_ >= 0; }
    int Get() const noexcept { return fd_; }
    // Gives the descriptor up without closing it.
    int Release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor held, if any, and takes `fd`.
    void Reset(int fd = -1) noexcept;
    // Closes it now: 0, or the system's error number of a failed close (a write the disk refused can show
    // there first).
    int Close() noexcept;

    // Sets the mode of the very file the handle reaches, never of what a name points to now, also for a
    // handle opened with O_PATH (through its entry in /proc/self/fd, which names the file and not a link). 0,
    // or the system's error number. A file with an access list keeps it, its entries cut to `mode`'s group
    // bits.
    int NarrowTo(mode_t mode) const noexcept;

private:
    int fd_ = -1;
};

}  // namespace tavrel::core::storage

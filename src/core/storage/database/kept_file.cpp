#include "core/storage/database/kept_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::storage {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// Room for the new file's mark beside a name of up to the system's longest (255 bytes).
constexpr std::size_t kMostNameKept = 200;

[[noreturn]] void ThrowFileFailure(std::string_view what, const std::filesystem::path& path, int error) {
    throw DatabaseError(fmt::format("{} {}: {}", what, path.string(), std::strerror(error)), 0,
                        db::FileFailureKind(error));
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string UniqueMark() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = static_cast<std::uint64_t>(::getpid()) ^ static_cast<std::uint64_t>(::time(nullptr)) << 20;
    return fmt::format("{:012x}", value & 0xFFFF'FFFF'FFFFull);
}

// The new file, made where no entry is: O_EXCL never opens what is there, a link included. A hidden name, so
// that a file left by a crash does not pass for a backup of the user's.
int MakeNewFile(int dir, const std::filesystem::path& file, const std::filesystem::path& newName,
                std::string& made) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (!newName.empty()) {
        made = newName.filename().string();
        // The program's own folder: what a crash left under this name is its own, and goes.
        if (::unlinkat(dir, made.c_str(), 0) != 0 && errno != ENOENT)
            ThrowFileFailure("Cannot make", newName, errno);
        const int fd = ::openat(dir, made.c_str(), kFlags, 0600);
        if (fd < 0) ThrowFileFailure("Cannot make", newName, errno);
        return fd;
    }
    const std::string name = file.filename().string().substr(0, kMostNameKept);
    for (int attempt = 0;; ++attempt) {
        made = "." + name + "." + UniqueMark() + ".part";
        const int fd = ::openat(dir, made.c_str(), kFlags, 0600);
        if (fd >= 0) return fd;
        // Another entry took the name first: another, unless something keeps taking them.
        if (errno != EEXIST || attempt == 20)
            ThrowFileFailure("Cannot make a new file beside", file, errno);
    }
}

// Whether `a` is a plain file (not a link) holding exactly the bytes of `b`.
bool HoldsTheBytesOf(const std::filesystem::path& a, const std::filesystem::path& b) {
    Fd x(::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    Fd y(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sx {}, sy {};
    if (x.fd < 0 || y.fd < 0 || ::fstat(x.fd, &sx) != 0 || ::fstat(y.fd, &sy) != 0 || !S_ISREG(sx.st_mode) ||
        sx.st_size != sy.st_size)
        return false;
    char bx[kChunk], by[kChunk];
    for (;;) {
        const ssize_t n = ::read(x.fd, bx, sizeof bx);
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t got = 0; got < n;) {
            const ssize_t m = ::read(y.fd, by + got, static_cast<std::size_t>(n - got));
            if (m <= 0) return false;
            got += m;
        }
        if (std::memcmp(bx, by, static_cast<std::size_t>(n)) != 0) return false;
    }
}

// What failed, for a folder the user chose; empty for a failure that speaks for itself.
std::string_view KindSentence(DatabaseFailure kind) {
    switch (kind) {
        case DatabaseFailure::Full:
            return "The disk of that folder is full. Free some space there, or choose another place, then save "
                   "again.";
        case DatabaseFailure::FileTooLarge:
            return "The file is larger than that disk or this system lets a file be (a disk formatted as FAT "
                   "holds no file over 4 GB). Choose another place, then save again.";
        case DatabaseFailure::ReadOnly:
            return "That folder cannot be changed by your user: its disk is read-only, or your user may not "
                   "write to the folder or replace the file there. Choose another place, then save again.";
        case DatabaseFailure::Io:
            return "The disk of that folder could not be written. Check that the disk is connected and works, "
                   "then save again.";
        case DatabaseFailure::TooManyFiles:
            return "Too many files are open on this computer. Close some programs, then save again.";
        case DatabaseFailure::OutOfMemory:
            return "This computer ran out of memory. Close some programs or windows, then save again.";
        default:
            return {};
    }
}

// The failure's own words, ending in a full stop.
std::string Details(const std::exception_ptr& failure, DatabaseFailure& kind, bool& canceled) {
    kind = DatabaseFailure::Other;
    canceled = false;
    std::string text = "An unknown failure occurred.";
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const OperationCanceledError& e) {
        canceled = true;
        text = e.what();
    } catch (const DatabaseError& e) {
        kind = e.Kind;
        text = e.what();
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

std::string KeptFileFailureText(std::string_view what, const std::exception_ptr& failure,
                                const std::filesystem::path& target, const std::filesystem::path& source) {
    DatabaseFailure kind = DatabaseFailure::Other;
    bool canceled = false;
    const std::string details = Details(failure, kind, canceled);
    // Told from what is there now, whatever the failure says.
    if (HoldsTheBytesOf(target, source))
        return fmt::format(
            "{} was saved to {}, but the disk did not confirm the save, so a power cut could still undo it. "
            "Check the disk, then save again (to another disk if this happens again). Details: {}",
            what, target.string(), details);
    struct stat st {};
    const bool there = ::lstat(target.c_str(), &st) == 0;
    const std::string_view after = there ? " The file that was already there is unchanged."
                                         : " Nothing was saved there.";
    if (canceled) return fmt::format("{} was not saved to {}: the save was canceled.{}", what, target.string(),
                                     after);
    const std::string_view sentence = KindSentence(kind);
    if (sentence.empty())
        return fmt::format("{} could not be saved to {}: {}{}", what, target.string(), details, after);
    return fmt::format("{} could not be saved to {}.{} {} Details: {}", what, target.string(), after, sentence,
                       details);
}

void ReplaceKeptFile(const std::filesystem::path& file, std::string_view bytes, std::stop_token stop,
                     const std::filesystem::path& newName) {
    if (!file.has_filename() || file.filename() == "." || file.filename() == "..")
        throw ArgumentError(fmt::format("{} names no file.", file.string()));
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // Every step on this one folder, however its path changes meanwhile.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) ThrowFileFailure("Cannot open the folder", folder, errno);
    std::string made;
    Fd out(MakeNewFile(dir.fd, file, newName, made));
    const std::string name = file.filename().string();
    int error = 0;
    bool canceled = false;
    std::string_view step = "Cannot write";
    // Not narrowed by a umask: the file holds personal data, and its owner writes it again.
    if (::fchmod(out.fd, 0600) != 0) error = errno;
    for (std::size_t done = 0; error == 0 && done < bytes.size();) {
        if (stop.stop_requested()) {
            canceled = true;
            break;
        }
        const ssize_t n = ::write(out.fd, bytes.data() + done, std::min(kChunk, bytes.size() - done));
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    // On the disk before it takes the name: else a power cut may leave the name over no bytes.
    if (error == 0 && !canceled && ::fsync(out.fd) != 0) error = errno;
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0 && error == 0 && !canceled) error = errno;
    if (error == 0 && !canceled && ::renameat(dir.fd, made.c_str(), dir.fd, name.c_str()) != 0) {
        error = errno;
        step = "Cannot replace";
    }
    if (error != 0 || canceled) {
        ::unlinkat(dir.fd, made.c_str(), 0);
        if (canceled) throw OperationCanceledError();
        ThrowFileFailure(step, file, error);
    }
    // EINVAL: a file system that has no flush of a folder.
    if (::fsync(dir.fd) != 0 && errno != EINVAL)
        ThrowFileFailure("The disk did not confirm the new name of", file, errno);
}

void CopyIntoKeptFile(const std::filesystem::path& from, const std::filesystem::path& to, std::stop_token stop) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) ThrowFileFailure("Cannot open", from, errno);
    std::string bytes;
    char buffer[kChunk];
    for (;;) {
        if (stop.stop_requested()) throw OperationCanceledError();
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileFailure("Cannot read", from, errno);
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ReplaceKeptFile(to, bytes, stop);
}

}  // namespace tavrel::core::storage

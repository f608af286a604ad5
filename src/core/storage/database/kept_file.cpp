#include "core/storage/database/kept_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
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
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"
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

constexpr std::size_t kMarkLength = 12;
constexpr std::string_view kPartEnding = ".part";

std::string UniqueMark() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = static_cast<std::uint64_t>(::getpid()) ^ static_cast<std::uint64_t>(::time(nullptr)) << 20;
    return fmt::format("{:012x}", value & 0xFFFF'FFFF'FFFFull);
}

// The hidden name's start for `file`: "." and the name (cut to leave room for the mark), then ".".
std::string NewFilePrefix(const std::filesystem::path& file) {
    return "." + file.filename().string().substr(0, kMostNameKept) + ".";
}

// Whether `entry` is a new file's name of a save: ".", a name, ".", a mark of 12 hex digits, ".part".
bool IsNewFileName(std::string_view entry) {
    if (entry.size() < 2 + 1 + kMarkLength + kPartEnding.size() || entry.front() != '.' ||
        !entry.ends_with(kPartEnding))
        return false;
    const std::size_t markAt = entry.size() - kPartEnding.size() - kMarkLength;
    const std::string_view mark = entry.substr(markAt, kMarkLength);
    return entry[markAt - 1] == '.' && std::all_of(mark.begin(), mark.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// Removes the entry `name` of `dir` when it is a plain file of this user's that no save is writing (a writer
// holds its lock until the file has its name): what a killed save left. Anything else stays.
void RemoveLeftover(int dir, const char* name) {
    FileHandle left(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {
    }, named{};
    if (left.Get() < 0 || ::fstat(left.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !IsTheUser(opened.st_uid) || opened.st_nlink != 1 || ::flock(left.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // Still the file judged at that name.
    if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        (void)::unlinkat(dir, name, 0);
}

// Every save's new file that a killed save left in `dir`, whatever name it was for.
void RemoveLeftovers(int dir) {
    const int listed = ::dup(dir);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(entries))
        if (IsNewFileName(entry->d_name)) found.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const auto& name : found) RemoveLeftover(dir, name.c_str());
}

// A new file that has no name yet, locked before it gets one, so that no other save's clean-up ever takes it
// for a leftover; none where the file system makes no such file.
FileHandle MakeUnnamedFile(int dir) {
    FileHandle fd(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd) (void)::flock(fd.Get(), LOCK_EX);
    return fd;
}

// Gives the unnamed file held by `fd` its new name: `newName`'s, or a fresh hidden one for `file`. False
// (with errno) when it could not be named.
bool NameNewFile(int dir, int fd, const std::filesystem::path& file, const std::filesystem::path& newName,
                 std::string& made) {
    const std::string self = fmt::format("/proc/self/fd/{}", fd);
    if (!newName.empty()) {
        made = newName.filename().string();
        RemoveLeftover(dir, made.c_str());
        return ::linkat(AT_FDCWD, self.c_str(), dir, made.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    const std::string prefix = NewFilePrefix(file);
    for (int attempt = 0; attempt <= 20; ++attempt) {
        made = prefix + UniqueMark() + std::string(kPartEnding);
        if (::linkat(AT_FDCWD, self.c_str(), dir, made.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Where no unnamed file can be made: the new file, made where no entry is (O_EXCL never opens what is there, a
// link included), then locked while it is written, so that another save's clean-up tells it from a leftover.
// A hidden name, so that a file left by a crash does not pass for a backup of the user's.
int MakeNewFile(int dir, const std::filesystem::path& file, const std::filesystem::path& newName,
                std::string& made) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    auto locked = [](int fd) {
        if (fd >= 0) (void)::flock(fd, LOCK_EX);
        return fd;
    };
    if (!newName.empty()) {
        made = newName.filename().string();
        // The program's own folder: what a crash left under this name is its own, and goes.
        RemoveLeftover(dir, made.c_str());
        const int fd = locked(::openat(dir, made.c_str(), kFlags, 0600));
        if (fd < 0) ThrowFileFailure("Cannot make", newName, errno);
        return fd;
    }
    const std::string prefix = NewFilePrefix(file);
    for (int attempt = 0;; ++attempt) {
        made = prefix + UniqueMark() + std::string(kPartEnding);
        const int fd = locked(::openat(dir, made.c_str(), kFlags, 0600));
        if (fd >= 0) return fd;
        // Another entry took the name first: another, unless something keeps taking them.
        if (errno != EEXIST || attempt == 20)
            ThrowFileFailure("Cannot make a new file beside", file, errno);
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
                                const std::filesystem::path& target) {
    DatabaseFailure kind = DatabaseFailure::Other;
    bool canceled = false;
    const std::string details = Details(failure, kind, canceled);
    // Only a save whose new file took the name, and whose folder's flush then failed, saved anything.
    if (kind == DatabaseFailure::NotConfirmed)
        return fmt::format(
            "{} was saved to {}, but the disk did not confirm the save, so a power cut could still undo it. "
            "Check the disk, then save again (to another disk if this happens again). Details: {}",
            what, target.string(), details);
    if (kind == DatabaseFailure::Conflict)
        return fmt::format(
            "{} was saved to {}, but another save to that same name (from another Tavrel window, or another "
            "program of yours) replaced it at once: the file there now holds that other save. Save again if "
            "it should hold this one. Details: {}",
            what, target.string(), details);
    if (kind == DatabaseFailure::NotYours)
        return fmt::format(
            "{} could not be saved to {}: the file at that name now is not the one Tavrel wrote. Another "
            "user "
            "of this computer may change that folder and may have put it there; do not open it. Choose a "
            "folder of your own, then save again. Details: {}",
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

namespace {

// ReplaceKeptFile; when `hold`, the lock's handle is returned and a failure after the rename takes the name
// away again while it still holds the file made.
FileHandle Replace(const std::filesystem::path& file, std::string_view bytes, std::stop_token stop,
                   const std::filesystem::path& newName, bool hold) {
    if (!file.has_filename() || file.filename() == "." || file.filename() == "..")
        throw ArgumentError(fmt::format("{} names no file.", file.string()));
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // Every step on this one folder, however its path changes meanwhile.
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) ThrowFileFailure("Cannot open the folder", folder, errno);
    std::string made;
    FileHandle out = MakeUnnamedFile(dir.Get());
    const bool unnamed = static_cast<bool>(out);
    if (!unnamed) out.Reset(MakeNewFile(dir.Get(), file, newName, made));
    const std::string name = file.filename().string();
    int error = 0;
    bool canceled = false;
    std::string_view step = "Cannot write";
    struct stat written {};
    // Not narrowed by a umask: the file holds personal data, and its owner writes it again.
    if (const int narrowed = out.NarrowTo(0600); narrowed != 0) error = narrowed;
    else if (::fstat(out.Get(), &written) != 0) error = errno;
    for (std::size_t done = 0; error == 0 && done < bytes.size();) {
        if (stop.stop_requested()) {
            canceled = true;
            break;
        }
        const ssize_t n = ::write(out.Get(), bytes.data() + done, std::min(kChunk, bytes.size() - done));
        if (n < 0 && errno != EINTR) error = errno;
        if (n == 0) error = ENOSPC;  // a write that takes nothing: no room is left
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    // On the disk before it takes the name: else a power cut may leave the name over no bytes.
    if (error == 0 && !canceled && ::fsync(out.Get()) != 0) error = errno;
    // The lock stays with a second handle until the file has its name.
    FileHandle lock(::dup(out.Get()));
    if (const int closed = out.Close(); closed != 0 && error == 0 && !canceled) error = closed;
    if (error == 0 && !canceled && unnamed && !NameNewFile(dir.Get(), lock.Get(), file, newName, made)) {
        error = errno;
        step = "Cannot make a new file beside";
    }
    if (error == 0 && !canceled && ::renameat(dir.Get(), made.c_str(), dir.Get(), name.c_str()) != 0) {
        error = errno;
        step = "Cannot replace";
    }
    if (error != 0 || canceled) {
        if (!made.empty()) ::unlinkat(dir.Get(), made.c_str(), 0);
        if (canceled) throw OperationCanceledError();
        ThrowFileFailure(step, file, error);
    }
    // In a folder that others may change, the new file may have been swapped for theirs before the rename.
    struct stat named {}, mine{};
    if (::fstatat(dir.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != written.st_dev ||
        named.st_ino != written.st_ino) {
        // The file written lost its name to the user's own file right after the rename: another save of it.
        if (::fstat(lock.Get(), &mine) == 0 && mine.st_nlink == 0 && S_ISREG(named.st_mode) &&
            IsTheUser(named.st_uid))
            throw DatabaseError(fmt::format("{} was replaced by another save of it", file.string()), 0,
                                DatabaseFailure::Conflict);
        throw DatabaseError(fmt::format("{} does not hold the file written for it", file.string()), 0,
                            DatabaseFailure::NotYours);
    }
    if (newName.empty()) RemoveLeftovers(dir.Get());
    // EINVAL: a file system that has no flush of a folder.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL) {
        const int flushError = errno;
        if (hold) (void)::unlinkat(dir.Get(), name.c_str(), 0);
        throw DatabaseError(fmt::format("The disk did not confirm the new name of {}: {}", file.string(),
                                        std::strerror(flushError)),
                            0, DatabaseFailure::NotConfirmed);
    }
    return hold ? std::move(lock) : FileHandle();
}

}  // namespace

void ReplaceKeptFile(const std::filesystem::path& file, std::string_view bytes, std::stop_token stop,
                     const std::filesystem::path& newName) {
    Replace(file, bytes, stop, newName, false);
}

FileHandle ReplaceAndHoldKeptFile(const std::filesystem::path& file, std::string_view bytes) {
    return Replace(file, bytes, {}, {}, true);
}

bool RemoveHeldFile(const std::filesystem::path& file, const FileHandle& held) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat reached {}, named{};
    if (!held || !dir || ::fstat(held.Get(), &reached) != 0 ||
        ::fstatat(dir.Get(), file.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != reached.st_dev || named.st_ino != reached.st_ino ||
        ::unlinkat(dir.Get(), file.filename().c_str(), 0) != 0)
        return false;
    (void)::fsync(dir.Get());
    return true;
}

std::optional<std::string_view> KeptFileLeftoverFor(std::string_view entry) {
    if (!IsNewFileName(entry)) return std::nullopt;
    return entry.substr(1, entry.size() - 1 - 1 - kMarkLength - kPartEnding.size());
}

void RemoveKeptFileLeftovers(const std::filesystem::path& folder) {
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) RemoveLeftovers(dir.Get());
}

void RemoveKeptFileLeftover(const std::filesystem::path& newName) {
    const std::filesystem::path folder = newName.has_parent_path() ? newName.parent_path() : ".";
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) RemoveLeftover(dir.Get(), newName.filename().c_str());
}

FileHandle LockFolder(const std::filesystem::path& folder) {
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    while (dir && ::flock(dir.Get(), LOCK_EX) != 0)
        if (errno != EINTR) dir.Reset();
    return dir;
}

void CopyIntoKeptFile(const std::filesystem::path& from, const std::filesystem::path& to, std::stop_token stop) {
    FileHandle in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) ThrowFileFailure("Cannot open", from, errno);
    std::string bytes;
    char buffer[kChunk];
    for (;;) {
        if (stop.stop_requested()) throw OperationCanceledError();
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileFailure("Cannot read", from, errno);
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ReplaceKeptFile(to, bytes, stop);
}

}  // namespace tavrel::core::storage

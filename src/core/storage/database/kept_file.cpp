#include "core/storage/database/kept_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/database/process_stat.h"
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

constexpr std::string_view kPartEnding = ".part";
// A mark as earlier builds wrote it: 12 hex digits, with nothing in them to tell whose it is.
constexpr std::size_t kOldMarkLength = 12;

// A new file's mark: this build's, for what it makes beside a name. It names who made it, so that only the
// files of saves whose process is gone are taken for leftovers: the machine and process namespace (8 hex
// digits), the boot (8), the process (8), its start (10, in clock ticks since the boot) and a part of its own
// for each try (8).
constexpr std::size_t kMarkLength = 42;

std::uint32_t Fnv(std::string_view bytes, std::uint32_t hash = 2166136261u) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// A small system file's first bytes; empty when it cannot be read.
std::string ReadSmall(const char* path) {
    const FileHandle file(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    char buffer[1024];
    ssize_t n = -1;
    while (file && (n = ::read(file.Get(), buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string LinkText(const char* path) {
    char buffer[256];
    const ssize_t n = ::readlink(path, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The start of a process in clock ticks since the boot, from its stat line; 0 when it cannot be read.
std::uint64_t ProcessStart(std::string_view stat) { return StatField(stat, 22).value_or(0); }

struct Maker {
    std::uint32_t place = 0;  // the machine and the process namespace
    std::uint32_t boot = 0;
};

Maker ThisPlace() {
    static const Maker place = [] {
        Maker m;
        m.place = Fnv(LinkText("/proc/self/ns/pid"), Fnv(ReadSmall("/etc/machine-id")));
        m.boot = Fnv(ReadSmall("/proc/sys/kernel/random/boot_id"));
        return m;
    }();
    return place;
}

// Each try's own part: random, or where the system gives no random bytes a count of this process's tries
// mixed with the clock, so that tries within one second differ.
std::uint32_t TryPart() {
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
    static std::atomic<std::uint64_t> tries{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t mixed = (tries.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(now.tv_nsec) ^
                          static_cast<std::uint64_t>(now.tv_sec) << 30;
    mixed ^= mixed >> 31;
    return static_cast<std::uint32_t>(mixed ^ mixed >> 32);
}

std::string UniqueMark() {
    const Maker place = ThisPlace();
    const pid_t self = ::getpid();
    const std::uint64_t start =
        ProcessStart(ReadProcessStat(self)) & 0xFF'FFFF'FFFFull;
    return fmt::format("{:08x}{:08x}{:08x}{:010x}{:08x}", place.place, place.boot,
                       static_cast<std::uint32_t>(self), start, TryPart());
}

bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The hidden name's start for `file`: "." and the name (cut to leave room for the mark), then ".".
std::string NewFilePrefix(const std::filesystem::path& file) {
    return "." + file.filename().string().substr(0, kMostNameKept) + ".";
}

// The mark of `entry` when it is a new file's name of a save: ".", a name, ".", a mark, ".part"; a mark of
// `length` hex digits.
std::optional<std::string_view> MarkOf(std::string_view entry, std::size_t length) {
    if (entry.size() < 2 + 1 + length + kPartEnding.size() || entry.front() != '.' ||
        !entry.ends_with(kPartEnding))
        return std::nullopt;
    const std::size_t markAt = entry.size() - kPartEnding.size() - length;
    const std::string_view mark = entry.substr(markAt, length);
    if (entry[markAt - 1] != '.' || !IsHex(mark)) return std::nullopt;
    return mark;
}

// Whether the save that made a file of this mark is surely gone: made on this machine, in this process
// namespace, by a boot that has ended or a process that no longer runs (its number free, or taken by a later
// process). A mark of another machine (a shared folder), of another namespace or of another build says
// nothing of its maker, and its file stays.
bool MakerGone(std::string_view mark) {
    auto field = [&](std::size_t at, std::size_t length) {
        return std::strtoull(std::string(mark.substr(at, length)).c_str(), nullptr, 16);
    };
    const Maker place = ThisPlace();
    if (field(0, 8) != place.place) return false;
    if (field(8, 8) != place.boot) return true;
    const auto pid = field(16, 8);
    if (pid == 0 || pid > 0x7FFF'FFFFull) return false;
    const std::string stat = ReadProcessStat(static_cast<long>(pid));
    if (stat.empty()) return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    const std::uint64_t start = ProcessStart(stat);
    return start != 0 && (start & 0xFF'FFFF'FFFFull) != field(24, 10);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry `name` of `dir` when it is a plain file of this user's with one name that no save is
// writing (a writer holds its lock until the file has its name). Anything else stays.
void RemoveLeftover(int dir, const char* name) {
    FileHandle left(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {
    }, named{};
    if (left.Get() < 0 || ::fstat(left.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !IsTheUser(opened.st_uid) || opened.st_nlink != 1 || ::flock(left.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // Still the file judged at that name.
    if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened))
        (void)::unlinkat(dir, name, 0);
}

// What killed saves left in `dir`, whatever name each was for: new files of this build's mark whose maker is
// gone. A file of another program's, even of a name like these, stays.
void RemoveLeftovers(int dir) {
    const int listed = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(entries)) {
        const auto mark = MarkOf(entry->d_name, kMarkLength);
        if (mark && MakerGone(*mark)) found.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const auto& name : found) RemoveLeftover(dir, name.c_str());
}

// Removes `made`, a name this save gave its new file, while it still reaches that file.
void RemoveOwnName(int dir, const std::string& made, int fd) {
    struct stat mine {
    }, named{};
    if (::fstat(fd, &mine) == 0 && ::fstatat(dir, made.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(mine, named))
        (void)::unlinkat(dir, made.c_str(), 0);
}

// A new file that has no name yet, locked before it gets one, so that no other save's clean-up ever takes it
// for a leftover; none where the file system makes no such file.
FileHandle MakeUnnamedFile(int dir) {
    FileHandle fd(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    // No one else can reach a file without a name: the lock is taken at once.
    if (fd) (void)::flock(fd.Get(), LOCK_EX | LOCK_NB);
    return fd;
}

// Gives the new file held by `fd` (unnamed, or named `made` already) its name: `newName`'s, or a fresh hidden
// one for `file`. False (with errno) when it could not be named; `made` is then a name this save gave it,
// or empty. An entry already at a name stays as it is.
bool NameNewFile(int dir, int fd, const std::filesystem::path& file, const std::filesystem::path& newName,
                 std::string& made) {
    const std::string self = fmt::format("/proc/self/fd/{}", fd);
    if (!newName.empty()) {
        const std::string fixed = newName.filename().string();
        RemoveLeftover(dir, fixed.c_str());
        const bool linked = made.empty()
                                ? ::linkat(AT_FDCWD, self.c_str(), dir, fixed.c_str(), AT_SYMLINK_FOLLOW) == 0
                                : ::linkat(dir, made.c_str(), dir, fixed.c_str(), 0) == 0;
        if (!linked) return false;
        // The hidden name it was written under goes: the fixed name is the one the folder's clean-up knows.
        if (!made.empty()) RemoveOwnName(dir, made, fd);
        made = fixed;
        return true;
    }
    if (!made.empty()) return true;
    const std::string prefix = NewFilePrefix(file);
    for (int attempt = 0; attempt <= 20; ++attempt) {
        const std::string name = prefix + UniqueMark() + std::string(kPartEnding);
        if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            made = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Where no unnamed file can be made: the new file under a hidden name of this save's mark, made where no
// entry is (O_EXCL never opens what is there, a link included), then locked. Its mark keeps every other
// save's clean-up from it while this process lives; once it is gone, the next save there removes it.
FileHandle MakeNewFile(int dir, const std::filesystem::path& file, std::string& made) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const std::string prefix = NewFilePrefix(file);
    for (int attempt = 0;; ++attempt) {
        const std::string name = prefix + UniqueMark() + std::string(kPartEnding);
        FileHandle fd(::openat(dir, name.c_str(), kFlags, 0600));
        if (fd) {
            made = name;
            // Never waited for: a program that locks it first does not hold the save (the mark keeps the
            // clean-up away from it all the same).
            (void)::flock(fd.Get(), LOCK_EX | LOCK_NB);
            return fd;
        }
        // Another entry took the name first: another, unless something keeps taking them.
        if (errno != EEXIST || attempt == 20) ThrowFileFailure("Cannot make a new file beside", file, errno);
    }
}

// What is at a name, as far as a save that failed can tell it was changed meanwhile.
struct EntryState {
    bool there = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long changed = 0;  // its content's time, in nanoseconds
    bool operator==(const EntryState&) const = default;
};

EntryState StateOf(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

EntryState StateAt(int dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? StateOf(st) : EntryState{};
}

// The names whose entry a failed save found replaced or changed by another meanwhile, with what it found:
// its failure is then not told as having left the file there unchanged.
std::mutex gChangedMutex;
std::map<std::string, EntryState> gChanged;

std::string ChangedKey(const std::filesystem::path& file) { return file.lexically_normal().string(); }

void NoteFailedSave(const std::filesystem::path& file, const EntryState& before, const EntryState& after) {
    std::lock_guard lock(gChangedMutex);
    if (after.there && after != before)
        gChanged[ChangedKey(file)] = after;
    else
        gChanged.erase(ChangedKey(file));
}

bool ChangedByAnother(const std::filesystem::path& file, const struct stat& now) {
    std::lock_guard lock(gChangedMutex);
    const auto found = gChanged.find(ChangedKey(file));
    return found != gChanged.end() && found->second == StateOf(now);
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
    const std::string_view after =
        !there ? " Nothing was saved there."
        : ChangedByAnother(target, st)
            ? " The file at that name is not the one that was there when this save began: something else "
              "(another save to that name, from another Tavrel window or another program of yours) replaced "
              "or changed it meanwhile; this save did not change it."
            : " The file that was already there is unchanged.";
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
    const std::string name = file.filename().string();
    const EntryState before = StateAt(dir.Get(), name);
    std::string made;  // the name this save gave its new file, once it has one
    FileHandle out = MakeUnnamedFile(dir.Get());
    if (!out) out = MakeNewFile(dir.Get(), file, made);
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
    if (error == 0 && !canceled && !NameNewFile(dir.Get(), lock.Get(), file, newName, made)) {
        error = errno;
        step = "Cannot make a new file beside";
    }
    if (error == 0 && !canceled && ::renameat(dir.Get(), made.c_str(), dir.Get(), name.c_str()) != 0) {
        error = errno;
        step = "Cannot replace";
    }
    if (error != 0 || canceled) {
        // Only a name this save made, and only while it still holds this save's file.
        if (!made.empty() && lock) RemoveOwnName(dir.Get(), made, lock.Get());
        NoteFailedSave(file, before, StateAt(dir.Get(), name));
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
    RemoveLeftovers(dir.Get());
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
    for (const std::size_t length : {kMarkLength, kOldMarkLength})
        if (MarkOf(entry, length)) return entry.substr(1, entry.size() - 1 - 1 - length - kPartEnding.size());
    return std::nullopt;
}

void RemoveKeptFileLeftovers(const std::filesystem::path& folder) {
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) RemoveLeftovers(dir.Get());
}

void RemoveKeptFileLeftover(const std::filesystem::path& newName) {
    const std::filesystem::path folder = newName.has_parent_path() ? newName.parent_path() : ".";
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return;
    RemoveLeftover(dir.Get(), newName.filename().c_str());
    RemoveLeftovers(dir.Get());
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

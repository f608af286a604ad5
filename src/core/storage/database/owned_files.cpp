#include "core/storage/database/owned_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/database_files.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::storage {

namespace {

[[noreturn]] void Refuse(const std::string& text) { throw DatabaseError(text, 0, DatabaseFailure::NotYours); }

std::string UserName(uid_t uid) {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->pw_name;
}

// A group named after the user, with no member but the user and no other user's primary group: the user's
// own, as a system that gives every user a group of their own makes it.
bool GroupIsTheUsersAlone(gid_t gid) {
    const uid_t self = ::geteuid();
    const std::string user = UserName(self);
    if (user.empty()) return false;
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    if (user != found->gr_name) return false;
    for (char** member = found->gr_mem; member && *member; ++member)
        if (user != *member) return false;
    // A user whose primary group it is belongs to it without being listed. The list of users is one per
    // process, so it is walked by one thread at a time.
    static std::mutex listMutex;
    std::lock_guard lock(listMutex);
    ::setpwent();
    bool alone = true;
    passwd other{};
    passwd* next = nullptr;
    std::vector<char> line(4096);
    while (alone) {
        const int error = ::getpwent_r(&other, line.data(), line.size(), &next);
        if (error == ERANGE) {
            line.resize(line.size() * 2);
            continue;
        }
        if (error != 0 || !next) break;
        if (next->pw_gid == gid && next->pw_uid != self) alone = false;
    }
    ::endpwent();
    return alone;
}

bool OthersMayWrite(const struct stat& st) {
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && !GroupIsTheUsersAlone(st.st_gid);
}

// A folder that neither the user nor root owns, or that another user can write and that is not sticky, lets
// that user put a folder of their own in place of the one below it. In a sticky folder only an entry's owner
// may rename or remove it.
bool OthersMayReplaceWhatIsIn(const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return true;
    return !(st.st_mode & S_ISVTX) && OthersMayWrite(st);
}

// Every folder the system passes through to reach `path`, from the root down, each link followed where it is
// met (so the folder holding a link and the folders on the way to where it points are all there), and the
// path reached with no link left in it. Stops where an entry is missing or cannot be looked at: what comes
// after is not there yet.
struct Walk {
    std::vector<std::pair<std::filesystem::path, struct stat>> folders;
    std::filesystem::path reached;
};

Walk WalkTo(const std::filesystem::path& path) {
    Walk walk;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    if (ec) return walk;
    std::deque<std::string> rest;
    for (const auto& part : absolute.relative_path()) rest.push_back(part.string());
    std::filesystem::path at = absolute.root_path();
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return walk;
    walk.folders.emplace_back(at, st);
    int links = 0;
    while (!rest.empty()) {
        const std::string part = std::move(rest.front());
        rest.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at.parent_path();  // a folder already passed
            continue;
        }
        const auto next = at / part;
        if (::lstat(next.c_str(), &st) != 0) {
            at = next;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
            const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
            // As the system gives up on a path with too many links.
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size() || ++links > 40) {
                at = next;
                break;
            }
            const std::filesystem::path points(std::string(target.data(), static_cast<std::size_t>(length)));
            std::vector<std::string> parts;
            for (const auto& p : points.relative_path()) parts.push_back(p.string());
            rest.insert(rest.begin(), parts.begin(), parts.end());
            if (points.is_absolute()) at = points.root_path();
            continue;
        }
        at = next;
        if (!S_ISDIR(st.st_mode)) break;
        walk.folders.emplace_back(at, st);
    }
    for (const auto& part : rest) at /= part;
    walk.reached = at.lexically_normal();
    return walk;
}

std::string ChangeOf(const OpenFolder& open) {
    if (!open.OthersOwn) return fmt::format("{}chmod go-w {}", open.RootOwns ? "sudo " : "", open.Folder.string());
    std::string user = UserName(::geteuid());
    if (user.empty()) user = std::to_string(::geteuid());
    return fmt::format("sudo chown {} {}", user, open.Folder.string());
}

// The first folder of the walk but `left` (held to a stricter rule by the caller) that lets others replace
// what is in it.
std::optional<OpenFolder> FirstOpenFolder(const Walk& walk, const std::filesystem::path& left) {
    for (const auto& [folder, st] : walk.folders) {
        if (folder == left) continue;
        if (OthersMayReplaceWhatIsIn(st))
            return OpenFolder{folder, st.st_uid != ::geteuid() && st.st_uid != 0,
                              st.st_uid == 0 && ::geteuid() != 0};
    }
    return std::nullopt;
}

void RefuseForeignFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return;  // a missing folder: the open says so
    if (st.st_uid != ::geteuid())
        Refuse(
            fmt::format("The data folder {} belongs to another user, who could read or change what is "
                        "kept in it, so nothing in it is opened. Move that folder out of the way (whoever "
                        "looks after this computer can, if you may not), then try again.",
                        folder.string()));
    if (OthersMayWrite(st))
        Refuse(
            fmt::format("Other users can change the data folder {}, so they could put files of their own "
                        "in it; nothing in it is opened. Make the folder writable for your user alone (for "
                        "example with chmod go-w {}), then try again.",
                        folder.string(), folder.string()));
}

[[noreturn]] void RefuseForeignFile(const std::filesystem::path& file) {
    Refuse(
        fmt::format("The file {} in the data folder belongs to another user, so the database is not "
                    "opened. Move that file out of the data folder (whoever looks after this computer can, "
                    "if you may not), then try again.",
                    file.string()));
}

[[noreturn]] void RefuseLink(const std::filesystem::path& file) {
    Refuse(
        fmt::format("{} in the data folder is a link or not a plain file, so the database is not opened: "
                    "no link is followed there. Move it out of the data folder, then try again.",
                    file.string()));
}

// A file beside the database, looked at without following a link.
void RefuseForeignEntry(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode)) RefuseLink(file);
    if (st.st_uid != ::geteuid()) RefuseForeignFile(file);
}

}  // namespace

std::optional<OpenFolder> OpenFolderOnTheWay(const std::filesystem::path& entry) {
    const Walk walk = WalkTo(entry);
    return FirstOpenFolder(walk, walk.reached.parent_path());
}

std::string OpenFolderText(const OpenFolder& open, std::string_view reached, std::string_view refused,
                           std::string_view then) {
    if (open.OthersOwn)
        return fmt::format(
            "The folder {} on the way to {} belongs to another user, who could put a folder of their own in "
            "place of the one below it, so {}. Have it given to your user or to root (for example with {}), "
            "then {}.",
            open.Folder.string(), reached, refused, ChangeOf(open), then);
    return fmt::format(
        "Other users can change the folder {} on the way to {}, so they could put a folder of their own in "
        "place of the one below it; {}. Make the folder writable for its owner alone (for example with {}), "
        "then {}.",
        open.Folder.string(), reached, refused, ChangeOf(open), then);
}

std::filesystem::path RealDatabasePath(const std::filesystem::path& database) {
    // The walk that checks the folders on the way gives the path, so the folder checked as the data folder
    // is the one the engine makes its files in, also where a link points to a file not made yet.
    auto real = WalkTo(database).reached;
    return real.empty() ? database.lexically_normal() : real;
}

bool OnlyTheUserMayChange(const std::filesystem::path& path, bool folder) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) &&
           st.st_uid == ::geteuid() && !OthersMayWrite(st);
}

bool OnlyTheUserMayChangeOpened(int fd, bool folder) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) &&
           st.st_uid == ::geteuid() && !OthersMayWrite(st);
}

void RefuseFilesOfOthers(const std::filesystem::path& database) {
    // Every folder the engine passes through, here and to where a linked database file points: once none of
    // them lets another user replace what is in it, the path it walks again for each file leads where this
    // walk led.
    if (const auto open = OpenFolderOnTheWay(database))
        Refuse(OpenFolderText(*open, "the database", "nothing of the database is opened", "try again"));
    const auto real = RealDatabasePath(database);
    RefuseForeignFolder(real.parent_path());
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) {
        if (st.st_uid != ::geteuid()) RefuseForeignFile(real);
        // The engine keeps a log, an index and a lock beside each name: two programs saving by two names
        // would each think itself alone with the file.
        if (st.st_nlink > 1)
            Refuse(
                fmt::format("The database file {} has a second name (a hard link to it elsewhere), and two "
                            "programs saving by its two names would destroy it, so it is not opened. Keep one "
                            "name: delete the other (find / -xdev -samefile {} lists both), putting a copy "
                            "there instead of a link where one is wanted, then try again.",
                            real.string(), real.string()));
        if (OthersMayWrite(st))
            Refuse(
                fmt::format("Other users can change the database file {}, so the database is not opened. "
                            "Make the file writable for your user alone (for example with chmod 600 {}), "
                            "then try again.",
                            real.string(), real.string()));
    }
    for (std::string_view suffix : kDatabaseSideFileSuffixes)
        RefuseForeignEntry(real.string() + std::string(suffix));
}

void KeepFileToItsOwner(const std::filesystem::path& file) {
    // A handle of this kind neither reads nor writes the file, and its close leaves the process's locks on
    // the file alone, the engine's included.
    const int fd = ::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    const bool looked = ::fstat(fd, &st) == 0;
    if (looked && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        ::close(fd);
        if (S_ISREG(st.st_mode)) RefuseForeignFile(file);
        RefuseLink(file);
    }
    if (looked && (st.st_mode & 07777) != 0600) {
        // The handle's own entry names the file it was opened on, never a link.
        const std::string self = fmt::format("/proc/self/fd/{}", fd);
        if (::chmod(self.c_str(), 0600) != 0) {
            const int error = errno;
            ::close(fd);
            // Left at its mode, others could still read or change it: the open does not go on.
            throw DatabaseError(fmt::format("Cannot make {} readable and writable by its owner alone: {}",
                                            file.string(), std::strerror(error)),
                                0, db::FileFailureKind(error));
        }
    }
    ::close(fd);
}

void MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    auto target = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec || target.empty()) return;
    if (!target.has_filename()) target = target.parent_path();
    // Nothing is made in a folder that another user could swap for one of their own.
    const Walk walk = WalkTo(target);
    if (FirstOpenFolder(walk, walk.reached)) return;
    std::filesystem::path prefix;
    for (const auto& part : target) {
        prefix /= part;
        if (part.empty() || prefix == prefix.root_path()) continue;
        const bool made = ::mkdir(prefix.c_str(), 0700) == 0;
        if (!made && errno != EEXIST) return;
        if (!made && prefix != target)
            continue;  // a folder that was there is not the application's to change
        const int fd = ::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (made) return;
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700)
            ::fchmod(fd, 0700);
        ::close(fd);
    }
}

}  // namespace tavrel::core::storage

#include "core/storage/database/owned_files.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/database_files.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/db/failure_kind.h"

namespace tavrel::core::storage {

namespace {

[[noreturn]] void Refuse(const std::string& text) { throw DatabaseError(text, 0, DatabaseFailure::NotYours); }

// The uid that every owner the process's user namespace does not map reads as, when there is such an owner:
// none in the first namespace, which maps every uid. Read at each look: a process may enter a namespace.
std::optional<uid_t> UnmappedOwner() {
    const std::optional<uid_t> unmapped = []() -> std::optional<uid_t> {
        auto text = [](const char* path) {
            std::string read;
            const FileHandle file(::open(path, O_RDONLY | O_CLOEXEC));
            char buffer[4096];
            for (ssize_t n = 0; file && (n = ::read(file.Get(), buffer, sizeof buffer)) != 0;) {
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return std::string();
                read.append(buffer, static_cast<std::size_t>(n));
            }
            return read;
        };
        unsigned long long mapped = 0;
        std::istringstream lines(text("/proc/self/uid_map"));
        for (unsigned long long inside = 0, outside = 0, count = 0; lines >> inside >> outside >> count;)
            mapped += count;
        if (mapped >= 4294967295ull) return std::nullopt;
        unsigned long overflow = 65534;
        std::istringstream(text("/proc/sys/kernel/overflowuid")) >> overflow;
        return static_cast<uid_t>(overflow);
    }();
    return unmapped;
}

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

std::string GroupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::to_string(gid);
    return found->gr_name;
}

// Who, besides the user and root, may write an entry: nobody, someone through its mode bits (the group's or
// others' write bit, or the access list's entries for the file's group and for others, which the mode shows),
// or someone through an entry of an access list that names another user or group (`Entry`, as setfacl writes
// it). `Default`: what the folder's default list passes on to what is made in it.
struct Writers {
    bool Any = false;
    std::string Entry;
    bool Default = false;
};

struct AclFree {
    void operator()(void* p) const { ::acl_free(p); }
};
using AclHandle = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The list of `type` of the entry reached by the handle `fd` (any kind, an O_PATH one too), or by `path` when
// there is no handle. Null with errno set when it cannot be read.
acl_t ReadList(int fd, const std::filesystem::path& path, acl_type_t type) {
    if (fd >= 0 && type == ACL_TYPE_ACCESS) {
        acl_t list = ::acl_get_fd(fd);
        if (list || errno != EBADF) return list;  // EBADF: a handle that reads nothing
    }
    const std::string at = fd >= 0 ? fmt::format("/proc/self/fd/{}", fd) : path.string();
    return ::acl_get_file(at.c_str(), type);
}

bool EntryWrites(acl_entry_t entry) {
    acl_permset_t permissions = nullptr;
    return ::acl_get_permset(entry, &permissions) == 0 && ::acl_get_perm(permissions, ACL_WRITE) == 1;
}

// Who the list lets write, through its mask: a named user but the user and root, a named group, the file's
// group, unless the group is the user's alone, and others.
Writers WritersOf(acl_t list, gid_t fileGroup) {
    Writers writers;
    bool maskWrites = true;  // without a mask the list has no named entries, and its group entry stands alone
    acl_entry_t entry = nullptr;
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(list, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK) maskWrites = EntryWrites(entry);
    }
    for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(list, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0 || !EntryWrites(entry)) continue;
        if (tag == ACL_OTHER) writers.Any = true;
        if (!maskWrites) continue;
        if (tag == ACL_GROUP_OBJ && !GroupIsTheUsersAlone(fileGroup)) writers.Any = true;
        if (tag == ACL_USER || tag == ACL_GROUP) {
            void* qualifier = ::acl_get_qualifier(entry);
            if (!qualifier) {
                writers.Any = true;
                continue;
            }
            std::string named;
            if (tag == ACL_USER) {
                const uid_t uid = *static_cast<uid_t*>(qualifier);
                if (!IsTheUser(uid) && uid != 0) {
                    const std::string name = UserName(uid);
                    named = "u:" + (name.empty() ? std::to_string(uid) : name);
                }
            } else {
                const gid_t gid = *static_cast<gid_t*>(qualifier);
                if (!GroupIsTheUsersAlone(gid)) named = "g:" + GroupName(gid);
            }
            ::acl_free(qualifier);
            if (named.empty()) continue;
            writers.Any = true;
            if (writers.Entry.empty()) writers.Entry = std::move(named);
        }
    }
    return writers;
}

// Who other than the user and root may write the entry that `st` describes, reached by the handle `fd` or
// else by `path`. Its access list is read only where the mode shows a group write bit: that bit is the list's
// mask, which bounds every named entry. With `made`, a folder where files are made, its default list counts
// too: each file made in it would carry that list's entries. A list that cannot be read counts as one that
// lets others write.
Writers OthersWriting(const struct stat& st, int fd, const std::filesystem::path& path, bool made = false) {
    Writers writers;
    if (st.st_mode & S_IWOTH) {
        writers.Any = true;
        return writers;
    }
    if (st.st_mode & S_IWGRP) {
        AclHandle list(ReadList(fd, path, ACL_TYPE_ACCESS));
        if (list)
            writers = WritersOf(list.get(), st.st_gid);
        else
            writers.Any = errno != ENOTSUP || !GroupIsTheUsersAlone(st.st_gid);
        if (writers.Any) return writers;
    }
    if (made && S_ISDIR(st.st_mode)) {
        AclHandle list(ReadList(fd, path, ACL_TYPE_DEFAULT));
        if (list) {
            writers = WritersOf(list.get(), st.st_gid);
            writers.Default = writers.Any;
        } else {
            writers.Any = errno != ENOTSUP;
        }
    }
    return writers;
}

// The change that stops others writing `entry`, for its owner to make (`sudo` when that is root).
std::string MendOf(const std::filesystem::path& entry, const Writers& writers, bool sudo, bool file = false) {
    const std::string as = sudo ? "sudo " : "";
    if (writers.Default)
        return fmt::format("{}setfacl -k {}, which removes its default access list", as, entry.string());
    if (!writers.Entry.empty())
        return fmt::format("{0}setfacl -x {1} {2}, or {0}setfacl -b {2} to remove its whole access list", as,
                           writers.Entry, entry.string());
    return fmt::format("{}chmod {} {}", as, file ? "600" : "go-w", entry.string());
}

// A folder that neither the user nor root owns, or that another user can write and that is not sticky, lets
// that user put a folder of their own in place of the one below it. In a sticky folder only an entry's owner
// may rename or remove it.
std::optional<OpenFolder> OpenToReplacement(const std::filesystem::path& folder, const struct stat& st) {
    if (!IsTheUser(st.st_uid) && st.st_uid != 0) {
        OpenFolder open{folder, true, false};
        open.OwnerUnnamed = st.st_uid == UnmappedOwner();
        return open;
    }
    if (st.st_mode & S_ISVTX) return std::nullopt;
    const Writers writers = OthersWriting(st, -1, folder);
    if (!writers.Any) return std::nullopt;
    OpenFolder open{folder, false, st.st_uid == 0 && ::geteuid() != 0};
    open.ListEntry = writers.Entry;
    return open;
}

// Whether a link in `folder` must be the user's or root's to be followed, as the system's link protection
// asks of a sticky folder open to all: wherever others may write the folder.
bool OthersMayWriteFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return true;
    return (!IsTheUser(st.st_uid) && st.st_uid != 0) || OthersWriting(st, -1, folder).Any;
}

// Every folder the system passes through to reach `path`, from the root down, each link followed where it is
// met (so the folder holding a link and the folders on the way to where it points are all there), and the
// path reached with no link left in it. Stops where an entry is missing or cannot be looked at: what comes
// after is not there yet. A link of another user's in a folder that others may write is a step of its own,
// where the walk ends: its owner can point it elsewhere at any moment.
struct Step {
    std::filesystem::path path;
    struct stat st;
    bool foreignLink = false;
};
struct Walk {
    std::vector<Step> folders;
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
    walk.folders.push_back({at, st});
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
            if (!IsTheUser(st.st_uid) && st.st_uid != 0 && OthersMayWriteFolder(at)) {
                walk.folders.push_back({next, st, true});
                at = next;
                break;
            }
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
        walk.folders.push_back({at, st});
    }
    for (const auto& part : rest) at /= part;
    walk.reached = at.lexically_normal();
    return walk;
}

std::string ChangeOf(const OpenFolder& open) {
    Writers writers;
    writers.Entry = open.ListEntry;
    return MendOf(open.Folder, writers, open.RootOwns);
}

// The first step of the walk but the folder `left` (held to a stricter rule by the caller) that lets others
// replace what is in it, or a link of another user's where others may write.
std::optional<OpenFolder> FirstOpenFolder(const Walk& walk, const std::filesystem::path& left) {
    for (const auto& step : walk.folders) {
        if (step.foreignLink) {
            OpenFolder link{step.path, true, false};
            link.Link = true;
            link.OwnerUnnamed = step.st.st_uid == UnmappedOwner();
            return link;
        }
        if (step.path == left) continue;
        if (auto open = OpenToReplacement(step.path, step.st)) return open;
    }
    return std::nullopt;
}

// Why others may change the folder or file, in the sentence's words.
std::string HowOthersWrite(const Writers& writers) {
    if (writers.Default) return " (its default access list lets them change what is made in it)";
    if (!writers.Entry.empty()) return fmt::format(" (its access list lets {} write it)", writers.Entry);
    return {};
}

void RefuseForeignFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return;  // a missing folder: the open says so
    if (!IsTheUser(st.st_uid))
        Refuse(
            fmt::format("The data folder {} belongs to another user, who could read or change what is "
                        "kept in it, so nothing in it is opened. Move that folder out of the way (whoever "
                        "looks after this computer can, if you may not), then try again.",
                        folder.string()));
    if (const Writers writers = OthersWriting(st, -1, folder, true); writers.Any)
        Refuse(
            fmt::format("Other users can change the data folder {}{}, so they could put files of their own "
                        "in it; nothing in it is opened. Make the folder writable for your user alone (for "
                        "example with {}), then try again.",
                        folder.string(), HowOthersWrite(writers), MendOf(folder, writers, false)));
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
    if (!IsTheUser(st.st_uid)) Refuse(FileOfAnotherUserText(file));
}

// The entry that `st` describes, reached by `fd` or else by `path`, is of the kind asked, the user's, and
// closed to others' writes; a folder's default list counts.
bool OnlyTheUser(const struct stat& st, int fd, const std::filesystem::path& path, bool folder) {
    return (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && IsTheUser(st.st_uid) &&
           !OthersWriting(st, fd, path, folder).Any;
}

}  // namespace

std::optional<OpenFolder> OpenFolderOnTheWay(const std::filesystem::path& entry) {
    const Walk walk = WalkTo(entry);
    return FirstOpenFolder(walk, walk.reached.parent_path());
}

std::string OpenFolderText(const OpenFolder& open, std::string_view reached, std::string_view refused,
                           std::string_view then) {
    // Inside a user namespace an owner it does not map reads as one uid, which may be anyone's.
    const std::string_view unnamed =
        "has an owner that Tavrel cannot name: it runs in a user namespace that does not map that owner, who "
        "may be another user";
    if (open.Link && open.OwnerUnnamed)
        return fmt::format(
            "The link {} on the way to {} {}, in a folder that others can change: its owner could point it "
            "elsewhere at any moment, so {}. Start Tavrel outside that namespace, or put a link of your own or "
            "the folder itself in its place, then {}.",
            open.Folder.string(), reached, unnamed, refused, then);
    if (open.Link)
        return fmt::format(
            "The link {} on the way to {} belongs to another user, in a folder that others can change: its "
            "owner could point it elsewhere at any moment, so {}. Put a link of your own or the folder "
            "itself in its place (whoever looks after this computer can remove it, if you may not), then {}.",
            open.Folder.string(), reached, refused, then);
    // Never the advice to take the folder over: it is another user's, and may be theirs for a reason.
    if (open.OwnerUnnamed)
        return fmt::format(
            "The folder {} on the way to {} {}, able to put a folder of their own in place of the one below "
            "it, so {}. Start Tavrel outside that namespace, or in one that maps the owner of that folder (ls "
            "-ld {} outside it shows who that is), then {}.",
            open.Folder.string(), reached, unnamed, refused, open.Folder.string(), then);
    if (open.OthersOwn)
        return fmt::format(
            "The folder {} on the way to {} belongs to another user, who could put a folder of their own in "
            "place of the one below it, so {}. Keep Tavrel's folders under folders that only you or root own "
            "(ls -ld {} shows that folder's owner; whoever looks after this computer can tell why it is "
            "theirs), then {}.",
            open.Folder.string(), reached, refused, open.Folder.string(), then);
    Writers writers;
    writers.Entry = open.ListEntry;
    return fmt::format(
        "Other users can change the folder {} on the way to {}{}, so they could put a folder of their own in "
        "place of the one below it; {}. Make the folder writable for its owner alone (for example with {}), "
        "then {}.",
        open.Folder.string(), reached, HowOthersWrite(writers), refused, ChangeOf(open), then);
}

std::string FileOfAnotherUserText(const std::filesystem::path& file) {
    return fmt::format(
        "The file {} in the data folder belongs to another user, so the database is not opened. Move "
        "that file out of the data folder (whoever looks after this computer can, if you may not), then "
        "try again.",
        file.string());
}

std::filesystem::path RealDatabasePath(const std::filesystem::path& database) {
    // The walk that checks the folders on the way gives the path, so the folder checked as the data folder
    // is the one the engine makes its files in, also where a link points to a file not made yet.
    auto real = WalkTo(database).reached;
    return real.empty() ? database.lexically_normal() : real;
}

bool IsTheUser(uid_t owner) { return owner == ::geteuid() && owner != UnmappedOwner(); }

bool OnlyTheUserMayChange(const std::filesystem::path& path, bool folder) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && OnlyTheUser(st, -1, path, folder);
}

bool OnlyTheUserMayChangeOpened(int fd, bool folder) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && OnlyTheUser(st, fd, {}, folder);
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
        if (!IsTheUser(st.st_uid)) Refuse(FileOfAnotherUserText(real));
        // The engine keeps a log, an index and a lock beside each name: two programs saving by two names
        // would each think itself alone with the file.
        if (st.st_nlink > 1)
            Refuse(
                fmt::format("The database file {} has a second name (a hard link to it elsewhere), and two "
                            "programs saving by its two names would destroy it, so it is not opened. Keep one "
                            "name: delete the other (find / -xdev -samefile {} lists both), putting a copy "
                            "there instead of a link where one is wanted, then try again.",
                            real.string(), real.string()));
        if (const Writers writers = OthersWriting(st, -1, real); writers.Any)
            Refuse(fmt::format(
                "Other users can change the database file {}{}, so the database is not opened. "
                "Make the file writable for your user alone (for example with {}), then try again.",
                real.string(), HowOthersWrite(writers), MendOf(real, writers, false, true)));
    }
    for (std::string_view suffix : kDatabaseSideFileSuffixes)
        RefuseForeignEntry(real.string() + std::string(suffix));
}

void KeepOpenedFileToItsOwner(const FileHandle& handle, const std::filesystem::path& file) {
    struct stat st {};
    if (::fstat(handle.Get(), &st) != 0) return;  // the open meets it
    if (!S_ISREG(st.st_mode)) RefuseLink(file);
    if (!IsTheUser(st.st_uid)) Refuse(FileOfAnotherUserText(file));
    if ((st.st_mode & 07777) == 0600) return;
    // Left at its mode, others could still read or change it: the open does not go on.
    if (const int error = handle.NarrowTo(0600))
        throw DatabaseError(fmt::format("Cannot make {} readable and writable by its owner alone: {}",
                                        file.string(), std::strerror(error)),
                            0, db::FileFailureKind(error));
}

void KeepFileToItsOwner(const std::filesystem::path& file) {
    // A handle of this kind neither reads nor writes the file, and its close leaves the process's locks on
    // the file alone, the engine's included.
    const FileHandle handle(::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (handle) KeepOpenedFileToItsOwner(handle, file);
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
        const FileHandle handle(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!handle) {
            if (made) return;
            continue;
        }
        struct stat st {};
        if (::fstat(handle.Get(), &st) != 0 || !IsTheUser(st.st_uid)) continue;
        if ((st.st_mode & 07777) != 0700) (void)handle.NarrowTo(0700);
        // A folder inherits the default access list of the one it is made in: what is made in this one is
        // not shared by it.
        const std::string self = fmt::format("/proc/self/fd/{}", handle.Get());
        if (AclHandle list(::acl_get_file(self.c_str(), ACL_TYPE_DEFAULT));
            list && ::acl_entries(list.get()) > 0)
            (void)::acl_delete_def_file(self.c_str());
    }
}

FileHandle OpenUsersFolder(const std::filesystem::path& folder) {
    // The walk judges the folders above; the folder's own name is no link, and the folder itself is judged
    // through the handle, so what is judged is what is used.
    if (folder.empty() || OpenFolderOnTheWay(folder / "entry")) return {};
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir || !OnlyTheUserMayChangeOpened(dir.Get(), true)) return {};
    return dir;
}

void RemoveUsersFilesIn(const std::filesystem::path& folder,
                        const std::function<bool(std::string_view)>& pick) {
    const FileHandle dir = OpenUsersFolder(folder);
    if (!dir) return;
    std::vector<std::string> picked;
    {
        const int listed = ::fcntl(dir.Get(), F_DUPFD_CLOEXEC, 0);
        DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!entries) {
            if (listed >= 0) ::close(listed);
            return;
        }
        while (const dirent* entry = ::readdir(entries))
            if (pick(entry->d_name)) picked.emplace_back(entry->d_name);
        ::closedir(entries);
    }
    for (const auto& name : picked) {
        // A handle that opens nothing: a link is looked at as a link, a device or pipe is not woken.
        const FileHandle file(::openat(dir.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        if (!file || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            !IsTheUser(opened.st_uid) || opened.st_nlink != 1)
            continue;
        if (::fstatat(dir.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            (void)::unlinkat(dir.Get(), name.c_str(), 0);
    }
}

namespace {

// Empties the folder `dir` reaches of what is the user's, through handles that follow no link: files and links
// go, folders are emptied so and go. Whether nothing is left in it.
bool EmptyUsersFolder(int dir, int depth) {
    const int listed = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) ::close(listed);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries))
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    ::closedir(entries);
    bool empty = true;
    for (const auto& name : names) {
        struct stat named {};
        if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !IsTheUser(named.st_uid)) {
            empty = false;
            continue;
        }
        if (S_ISDIR(named.st_mode)) {
            const FileHandle inner(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat opened {};
            if (depth > 16 || !inner || ::fstat(inner.Get(), &opened) != 0 || opened.st_ino != named.st_ino ||
                opened.st_dev != named.st_dev || !EmptyUsersFolder(inner.Get(), depth + 1) ||
                ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0)
                empty = false;
        } else if (::unlinkat(dir, name.c_str(), 0) != 0) {
            empty = false;
        }
    }
    return empty;
}

}  // namespace

void RemoveUsersFolder(const std::filesystem::path& folder) {
    const std::filesystem::path name = folder.filename();
    if (name.empty() || name == "." || name == "..") return;
    const FileHandle dir = OpenUsersFolder(folder);
    if (!dir || !EmptyUsersFolder(dir.Get(), 0)) return;
    // The folder itself goes from its parent's handle, when its name there still reaches the folder emptied.
    const std::filesystem::path parent = folder.has_parent_path() ? folder.parent_path() : ".";
    const FileHandle above(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat emptied {}, named{};
    if (above && ::fstat(dir.Get(), &emptied) == 0 &&
        ::fstatat(above.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == emptied.st_ino &&
        named.st_dev == emptied.st_dev)
        (void)::unlinkat(above.Get(), name.c_str(), AT_REMOVEDIR);
}

bool AppendToUsersFile(const std::filesystem::path& folder, std::string_view name,
                       std::string_view bytes) noexcept {
    try {
        const std::string entry(name);
        if (entry.empty() || entry == "." || entry == ".." || entry.find('/') != std::string::npos)
            return false;
        const FileHandle dir = OpenUsersFolder(folder);
        if (!dir) return false;
        const FileHandle file(
            ::openat(dir.Get(), entry.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        struct stat st {};
        if (!file || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || !IsTheUser(st.st_uid) ||
            st.st_nlink != 1)
            return false;
        if ((st.st_mode & 07777) != 0600 && file.NarrowTo(0600) != 0) return false;
        return ::write(file.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    } catch (...) {
        return false;
    }
}

}  // namespace tavrel::core::storage

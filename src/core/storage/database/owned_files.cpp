#include "core/storage/database/owned_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files_walk.h"

namespace tavrel::core::storage {

namespace owned {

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
Writers OthersWriting(const struct stat& st, int fd, const std::filesystem::path& path, bool made) {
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

// The entry that `st` describes, reached by `fd` or else by `path`, is of the kind asked, the user's, and
// closed to others' writes; a folder's default list counts.
bool OnlyTheUser(const struct stat& st, int fd, const std::filesystem::path& path, bool folder) {
    return (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && IsTheUser(st.st_uid) &&
           !OthersWriting(st, fd, path, folder).Any;
}

}  // namespace owned

using owned::FirstOpenFolder;
using owned::OnlyTheUser;
using owned::UnmappedOwner;
using owned::Walk;
using owned::WalkTo;

std::optional<OpenFolder> OpenFolderOnTheWay(const std::filesystem::path& entry) {
    const Walk walk = WalkTo(entry);
    return FirstOpenFolder(walk, walk.reached.parent_path());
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

}  // namespace tavrel::core::storage

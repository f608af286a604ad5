// A folder of the user's own copies opened, emptied, appended to or removed through handles that follow no link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"

namespace tavrel::core::storage {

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

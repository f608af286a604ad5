// The folders the data and the preferences are kept in, made the user's alone whatever the umask.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/database/owned_files_walk.h"

namespace tavrel::core::storage {

using owned::AclHandle;
using owned::FirstOpenFolder;
using owned::Walk;
using owned::WalkTo;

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

}  // namespace tavrel::core::storage

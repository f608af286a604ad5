/*
 * Makes and removes working entries by system calls; both makers return an empty result on failure
 * and leave the reason in errno.
 */
#include "core/storage/database/folder_entry.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tavrel::core::storage {

bool RemoveLeftSocket(int folder, const std::string& name) {
    struct stat info {};
    // The type is checked first because unlinkat would remove a regular file or link too.
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode) &&
           ::unlinkat(folder, name.c_str(), 0) == 0;
}

std::filesystem::path MakeWorkingFolder(std::string_view prefix) {
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec) {
        errno = ec.value();
        return {};
    }
    std::string pattern = (temporary / prefix).string() + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern then holds the folder's real name.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

FileHandle MakeWorkingFile(const std::filesystem::path& file) {
    FileHandle made(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!made) return made;
    // A umask can only take bits from open's 0600: 0277 would leave 0400.
    if (const int narrowed = made.NarrowTo(0600); narrowed != 0) {
        (void)::unlink(file.c_str());
        errno = narrowed;
        return {};
    }
    return made;
}

}  // namespace tavrel::core::storage

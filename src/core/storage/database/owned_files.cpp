#include "core/storage/database/owned_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/database_files.h"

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

// A group named after the user, with no member but the user: the user's own, as a system that gives every
// user a group of their own makes it.
bool GroupIsTheUsersAlone(gid_t gid) {
    const std::string user = UserName(::geteuid());
    if (user.empty()) return false;
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    if (user != found->gr_name) return false;
    for (char** member = found->gr_mem; member && *member; ++member)
        if (user != *member) return false;
    return true;
}

bool OthersMayWrite(const struct stat& st) {
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && !GroupIsTheUsersAlone(st.st_gid);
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
                        "example with chmod go-w on it), then try again.",
                        folder.string()));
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

std::filesystem::path RealDatabasePath(const std::filesystem::path& database) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(database, ec);
    if (ec) return database.lexically_normal();
    auto real = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : real;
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
    const auto real = RealDatabasePath(database);
    RefuseForeignFolder(real.parent_path());
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) {
        if (st.st_uid != ::geteuid()) RefuseForeignFile(real);
        if (OthersMayWrite(st))
            Refuse(
                fmt::format("Other users can change the database file {}, so the database is not opened. "
                            "Make the file writable for your user alone (for example with chmod 600 on it), "
                            "then try again.",
                            real.string()));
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
        ::chmod(self.c_str(), 0600);
    }
    ::close(fd);
}

void MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    auto target = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec || target.empty()) return;
    if (!target.has_filename()) target = target.parent_path();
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

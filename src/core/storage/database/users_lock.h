#pragma once
// A lock that only the user can take: a file of the user's own, 0600, in a folder of the user's alone, held
// by flock through a handle of it. Taken by tries that never wait inside the system, up to a bound.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/storage/database/file_handle.h"

namespace tavrel::core::storage {

// Held while it lives; its file is removed when it ends, so that no lock file stays behind a finished write.
class UsersLock {
public:
    UsersLock() = default;
    UsersLock(FileHandle folder, FileHandle file, std::string name) noexcept
        : folder_(std::move(folder)), file_(std::move(file)), name_(std::move(name)) {}
    UsersLock(UsersLock&&) noexcept = default;
    UsersLock& operator=(UsersLock&& other) noexcept;
    UsersLock(const UsersLock&) = delete;
    UsersLock& operator=(const UsersLock&) = delete;
    ~UsersLock() { Release(); }

    explicit operator bool() const noexcept { return static_cast<bool>(file_); }
    void Release() noexcept;

private:
    FileHandle folder_;
    FileHandle file_;
    std::string name_;
};

// Takes the lock `name` in `folder` (the folder reached by its path, links followed, as every write there
// reaches it), trying again until `bound` has passed; a zero bound tries once.
// - held: the lock, taken by no other process of the user's while it lives;
// - DatabaseError InUse: another process held it for the whole bound;
// - DatabaseError NotYours: the folder is not the user's alone, or a folder on the way lets another user swap
//   it (OpenFolderOnTheWay);
// - DatabaseError of the system error's kind: the folder or the file could not be opened or made.
// A lock file that another user could ever have opened (not the user's plain file, 0600, with no access list
// and one name) is never used: it is removed and made anew, so that no one else's handle can hold the lock.
UsersLock TakeUsersLock(const std::filesystem::path& folder, std::string_view name,
                        std::chrono::milliseconds bound);

}  // namespace tavrel::core::storage

#pragma once
// Entries that the program makes for its own work and removes again: judged and made through handles that
// follow no link, for this user alone whatever the umask.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/storage/database/file_handle.h"

namespace tavrel::core::storage {

// Removes the socket at `name` in the opened `folder` (a handle of it, O_PATH will do): what a killed listener
// left. Anything else at the name, a link included, stays. Whether a socket was removed.
bool RemoveLeftSocket(int folder, const std::string& name);

// A new folder (0700) of the system's temporary folder named `prefix` and a unique ending; an empty path, with
// errno telling why, when none can be made. RemoveUsersFolder removes it again.
std::filesystem::path MakeWorkingFolder(std::string_view prefix);
// A new file (0600) where no entry is, open for writing; none, with errno telling why, when it cannot be made.
FileHandle MakeWorkingFile(const std::filesystem::path& file);

}  // namespace tavrel::core::storage

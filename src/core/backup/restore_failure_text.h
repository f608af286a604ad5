#pragma once
// What a failed restore tells the user: why it failed, and what became of the data on this computer.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrel::core::backup {

inline constexpr std::string_view kDataAsBeforeText =
    "The data on this computer is as it was before the restore.";

inline constexpr std::string_view kEarlierUnfinishedText =
    "An earlier restore did not finish, so this one did not start.";

struct RestoreFailureText {
    std::string Reason;     // the restore's own failure, as storage::FailureText says it
    std::string DataState;  // kDataAsBeforeText, or what became of the previous database's files
};

// From the failure of RestoreReplacingDatabase.
RestoreFailureText DescribeRestoreFailure(const std::exception_ptr& failure);

// What a restore's confirmation adds after the open of the database in place failed because its file cannot
// be read: the restore replaces that file, so its folder is worth a copy first. Empty after any other outcome
// of the open, a success included.
std::string RestoreOverUnreadableAdvice(const std::exception_ptr& openFailure,
                                        const std::filesystem::path& folder);

}  // namespace tavrel::core::backup

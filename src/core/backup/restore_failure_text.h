#pragma once
// What a failed restore tells the user: why it failed, and what became of the data on this computer.
#include <exception>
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

}  // namespace tavrel::core::backup

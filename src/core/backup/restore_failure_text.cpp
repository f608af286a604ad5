/*
 * Turns the exception of a failed restore, or of a failed open before one, into text for the user.
 * Both functions rethrow the stored exception only to sort it by type and kind, and let none of
 * those rethrown escape.
 */
#include "core/backup/restore_failure_text.h"

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/storage/failure_texts.h"

namespace tavrel::core::backup {

RestoreFailureText DescribeRestoreFailure(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
        if (e.Kind == DatabaseFailure::NotPutBack) {
            // An exception thrown with std::throw_with_nested also derives from
            // std::nested_exception, so this cross-cast finds the restore's own failure.
            const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
            const std::exception_ptr cause = nested ? nested->nested_ptr() : nullptr;
            // Without a cause of its own, the restore was refused for an earlier one that did not finish.
            return {cause ? storage::FailureText(cause) : std::string(kEarlierUnfinishedText), e.what()};
        }
    } catch (...) {
    }
    // Other DatabaseError kinds leave their handler and land here too: only NotPutBack means the
    // previous data is not back in place.
    return {storage::FailureText(failure), std::string(kDataAsBeforeText)};
}

std::string RestoreOverUnreadableAdvice(const std::exception_ptr& openFailure,
                                        const std::filesystem::path& folder) {
    try {
        if (openFailure) std::rethrow_exception(openFailure);
    } catch (const DatabaseError& e) {
        if (e.Kind == DatabaseFailure::NotADatabase)
            return fmt::format(
                "The database on this computer cannot be read, and the restore replaces it: to keep "
                "what it holds, copy the data folder ({}) somewhere safe before you restore.",
                folder.string());
    } catch (...) {
    }
    return {};
}

}  // namespace tavrel::core::backup

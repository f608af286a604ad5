#include "core/backup/restore_failure_text.h"

#include "core/common/errors.h"
#include "core/storage/failure_texts.h"

namespace tavrel::core::backup {

RestoreFailureText DescribeRestoreFailure(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
        if (e.Kind == DatabaseFailure::NotPutBack) {
            const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
            const std::exception_ptr cause = nested ? nested->nested_ptr() : nullptr;
            // Without a cause of its own, the restore was refused for an earlier one that did not finish.
            return {cause ? storage::FailureText(cause) : std::string(kEarlierUnfinishedText), e.what()};
        }
    } catch (...) {
    }
    return {storage::FailureText(failure), std::string(kDataAsBeforeText)};
}

}  // namespace tavrel::core::backup

/*
 * Reports failures to the log and the user, and words them for the interface by converting the
 * core's texts to QString.
 */
#include "app/services/failure_report.h"

#include "app/dialogs/dialogs.h"
#include "app/services/crash_log.h"
#include "core/common/errors.h"
#include "core/scheduling/page_rules.h"
#include "core/storage/failure_texts.h"

namespace tavrel::app {

void ReportFailure(std::exception_ptr failure, std::string_view label, QWidget* parent) noexcept {
    if (!failure) return;
    // Logged before the box is shown, so the entry does not depend on the dialog succeeding.
    CrashLog::TryLogCrash(failure, label);
    try {
        dialogs::Dialogs::Instance().ShowMessage(parent, QString::fromLatin1(kAppDisplayName),
                                                 WholeFailureText(failure));
    } catch (...) {
    }
}

QString WholeFailureText(std::exception_ptr failure) {
    return QString::fromStdString(core::storage::WholeFailureText(failure));
}

QString FailureText(std::exception_ptr failure) {
    return QString::fromStdString(core::storage::FailureText(failure));
}

// Needs a non-null failure, since rethrowing a null pointer is undefined. Types derived from
// OperationCanceledError count as stops too.
bool IsStop(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const OperationCanceledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The inner call is this namespace's FailureText, so its QString goes back to std::string for the
// core to prefix.
QString FailureMessage(std::exception_ptr failure) {
    return QString::fromStdString(core::scheduling::FailureText(FailureText(failure).toStdString()));
}

}  // namespace tavrel::app

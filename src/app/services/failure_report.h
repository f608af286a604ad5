#pragma once
// What the application says of a failure: logged to the crash log and shown as plain text, through the
// dialogs interface, in a box titled with the application's name.
#include <QString>

#include <exception>
#include <string_view>

class QWidget;

namespace tavrel::app {

inline constexpr const char* kAppDisplayName = "Tavrel";

// Logs the failure with the label and shows what WholeFailureText says of it in a message box (through the
// dialogs interface). Main thread only.
void ReportFailure(std::exception_ptr failure, std::string_view label, QWidget* parent = nullptr) noexcept;

// What a message box that stands alone says of the failure (core::storage::WholeFailureText).
QString WholeFailureText(std::exception_ptr failure);
// For a status or error label or a message box beside the window's notice (core::storage::FailureText): a key
// store's open failure, which the notice shows whole, in its brief form.
QString FailureText(std::exception_ptr failure);
// Whether the failure is a stop asked for through a stop token (OperationCanceledError).
bool IsStop(std::exception_ptr failure);

// The failure prefix and the failure's message, for a page's status line.
QString FailureMessage(std::exception_ptr failure);

}  // namespace tavrel::app

#pragma once
#include <QString>
// The application object. No exception escapes an event handler: notify() catches it, logs it to the crash
// log and shows it as plain text. Every calendar it polishes starts the week on Monday.
#include <QApplication>

#include <exception>

namespace tavrel::app {

class App final : public QApplication {
public:
    static constexpr const char* kDisplayName = "Tavrel";
    static constexpr const char* kOrganization = "Tavrel";
    static constexpr const char* kApplicationName = "tavrel";

    App(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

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

}  // namespace tavrel::app

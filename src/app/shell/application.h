#pragma once
#include <QString>
// The application object. No exception escapes an event handler: notify() catches it and reports it
// (ReportFailure). Every calendar it polishes starts the week on Monday; a dialog closed while active hands the
// keys back to its owner's window.
#include <QApplication>

#include "app/services/failure_report.h"

namespace tavrel::app {

class App final : public QApplication {
public:
    static constexpr const char* kDisplayName = kAppDisplayName;
    static constexpr const char* kOrganization = "Tavrel";
    static constexpr const char* kApplicationName = "tavrel";

    App(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tavrel::app

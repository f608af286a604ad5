#pragma once
// Start-up: the services, the process crash hook, the database's open, the window and the background update
// check.
#include <memory>

#include "app/services/app_services.h"
#include "app/shell/app_shell.h"
#include "app/services/update_checker.h"

namespace tavrel::app {

// Ended in reverse order: the update loop, the window, then the services (which wait for background work).
struct RunningApp {
    std::unique_ptr<AppServices> Services;
    std::unique_ptr<AppShell> Window;
    std::unique_ptr<UpdateLoop> Updates;
};

// Needs the App object. The database's open begins as soon as the services exist, beside the window's
// construction. The update loop runs only when `checkUpdates` is set.
RunningApp StartUp(AppServicesOptions options, bool checkUpdates);

// The process entry's work: the App, StartUp, the main loop.
int RunApplication(int argc, char** argv);

}  // namespace tavrel::app

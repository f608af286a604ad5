/*
 * Picks one of three test runs by environment variable and returns its result as the exit code.
 */
#include <cstdlib>

#include "app/keyring_test_main.h"
#include "app/shell/close_under_lock.h"
#include "app/shell/month_work.h"

int main(int argc, char** argv) {
    // No App may exist yet, as this run makes its own application object.
    if (const char* folder = std::getenv(tavrel::test::kMonthWorkFolder))
        return tavrel::test::RunMonthWork(argc, argv, folder);
    if (const char* folder = std::getenv(tavrel::test::kCloseUnderALockFolder)) {
        tavrel::app::App app(argc, argv);
        tavrel::app::resources::ApplyTheme(app);
        return tavrel::app::RunCloseUnderALock(folder);
    }
    return RunKeyringTests(argc, argv);
}

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/resources/theme.h"
#include "app/shell/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A home of this process's own: tests run as parallel processes and the temporary copies share a folder.
    std::string home = (std::filesystem::temp_directory_path() / "tavrel-backup-test-XXXXXX").string();
    if (!mkdtemp(home.data())) return 2;
    setenv("HOME", home.c_str(), 1);
    QStandardPaths::setTestModeEnabled(true);
    tavrel::app::App app(argc, argv);
    tavrel::app::resources::ApplyTheme(app);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}

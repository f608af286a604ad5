// The page tests run offscreen with temporary home, settings and data folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/resources/theme.h"
#include "app/shell/application.h"

// Runs the tests inside one application object with its theme applied, and returns their result
// once the temporary folders have been removed.
int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment; the folder variables
    // below pass 1 and replace the user's own.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-co-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    std::filesystem::path root = pattern;
    for (const char* d : {"home", "config", "data"}) std::filesystem::create_directories(root / d);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    int code;
    {
        // The inner block destroys the application before its folders are removed.
        tavrel::app::App app(argc, argv);
        tavrel::app::resources::ApplyTheme(app);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return code;
}

#pragma once
// The main of the widget test binaries: the offscreen platform, home, settings and data folders of the
// process's own (tests run as parallel processes), the application object and, when asked, its theme.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QStandardPaths>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/resources/theme.h"
#include "app/shell/application.h"
#include "support/display_leaks.h"

// What a binary's main adds to the leak suppressions before it includes this header.
#ifndef TAVREL_MORE_LEAK_SUPPRESSIONS
#define TAVREL_MORE_LEAK_SUPPRESSIONS ""
#endif

// This header is included by the main file only.
extern "C" const char* __lsan_default_suppressions() {
    return TAVREL_DISPLAY_LEAK_SUPPRESSIONS TAVREL_MORE_LEAK_SUPPRESSIONS;
}

namespace tavrel::test {

struct WidgetTestOptions {
    bool Theme = true;                   // the application's style sheet, as the application applies it
    bool StandardPathsTestMode = false;  // Qt's own test folders for the standard locations
};

inline int RunWidgetTests(int argc, char** argv, WidgetTestOptions options = {}) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-widget-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    const std::filesystem::path root = pattern;
    for (const char* d : {"home", "config", "data"}) std::filesystem::create_directories(root / d);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    if (options.StandardPathsTestMode) QStandardPaths::setTestModeEnabled(true);
    int code;
    {
        app::App app(argc, argv);
        if (options.Theme) app::resources::ApplyTheme(app);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return code;
}

}  // namespace tavrel::test

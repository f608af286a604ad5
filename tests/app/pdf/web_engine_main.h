#pragma once
// The main of the test binaries that run Qt WebEngine: the offscreen platform without a GPU, its sandbox off
// only when running as root, and private home and cache folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/pdf/html_printer.h"
#include "app/resources/theme.h"
#include "support/display_leaks.h"

// Included by the main file only. Under the sanitizers: Chromium inside Qt WebEngine frees with a size of its
// own and keeps some allocations for the life of the process, and the PDF view keeps its scroller and its
// renderer's thread; none of it is this code's.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore\nleak:libudev\nleak:libfontconfig\nleak:libglib\nleak:<unknown module>\n"
           "leak:QScroller::grabGesture\nleak:QPdfPageRenderer\n" TAVREL_DISPLAY_LEAK_SUPPRESSIONS;
}

namespace tavrel::test {

inline int RunWebEngineTests(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--disable-gpu") == std::string::npos)
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").c_str(), 1);
    std::string root = (std::filesystem::temp_directory_path() / "tavrel-print-test-XXXXXX").string();
    if (!mkdtemp(root.data())) return 2;
    for (const char* d : {"cache", "config", "data"}) std::filesystem::create_directories(root + "/" + d);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    app::pdf::WebEngineHtmlPrinter::PrepareProcess();
    int rc = 0;
    {
        QApplication app(argc, argv);
        app::resources::ApplyTheme(app);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    std::filesystem::remove_all(root);
    return rc;
}

}  // namespace tavrel::test

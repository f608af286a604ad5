// Qt WebEngine under the offscreen platform, without a GPU; its sandbox is off only when running as root.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/printing/html_printer.h"

int main(int argc, char** argv) {
    // The 0 keeps a platform the caller has already chosen; the calls with 1 replace the earlier
    // value.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    if (flags.find("--disable-gpu") == std::string::npos) setenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").c_str(), 1);
    std::string root = (std::filesystem::temp_directory_path() / "tavrel-print-test-XXXXXX").string();
    // mkdtemp writes the real folder name over the XXXXXX inside root itself, so the paths below
    // use it.
    if (!mkdtemp(root.data())) return 2;
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    // QApplication reads its platform when it is built, so the environment is complete before
    // this.
    tavrel::app::printing::WebEngineHtmlPrinter::PrepareProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::filesystem::remove_all(root);
    return rc;
}

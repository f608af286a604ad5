#pragma once
// One QApplication for the widget tests of this binary, with the theme installed; on the offscreen platform
// unless QT_QPA_PLATFORM names another.
#include <QApplication>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/resources/theme.h"

namespace tavrel::app::resources {

inline QString T(const char* text) { return QString::fromUtf8(text); }

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_app_resources";
    static char* argv[] = {name, nullptr};
    // Deleted when the run ends, so that no leak check sees the application's own allocations.
    struct Owner : ::testing::Environment {
        QApplication* App = nullptr;
        void TearDown() override { delete App; }
    };
    static Owner* owner = [] {
        auto* o = new Owner;
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        o->App = new QApplication(argc, argv);
        ApplyTheme(*o->App);
        ::testing::AddGlobalTestEnvironment(o);
        return o;
    }();
    return *owner->App;
}

}  // namespace tavrel::app::resources

#pragma once
// One QApplication for the widget tests of this binary, with the theme installed.
#include <QApplication>

#include "app/resources/theme.h"

namespace tavrel::app::resources {

inline QString T(const char* text) { return QString::fromUtf8(text); }

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_app_resources";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        ApplyTheme(*a);
        return a;
    }();
    return *app;
}

}  // namespace tavrel::app::resources

#pragma once
// Whether this process stands on an accessibility bus that a test can read, as scripts/atspi-bus starts one.
#include <QAccessible>
#include <QGuiApplication>
#include <QString>

#include "app/accessible_events.h"
#include "app/page_support.h"

namespace tavrel::app {

// Why the bus cannot be read here, or nothing when it can.
inline QString NoBus() {
    if (!qEnvironmentVariableIsSet("TAVREL_ATSPI_BUS"))
        return QStringLiteral("no accessibility bus: run through scripts/atspi-bus (needs dbus-run-session and "
                              "/usr/libexec/at-spi-bus-launcher)");
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return QStringLiteral("the offscreen platform has no bridge to the accessibility bus");
    return {};
}

// Skipped where the bus cannot be read, but failed where CTest runs the test on a display: there every check
// written for the bus must run.
#define SKIP_WITHOUT_BUS()                                                                            \
    do {                                                                                              \
        if (const QString why = NoBus(); !why.isEmpty()) {                                            \
            if (test::AccessibleEvents::MustBeOnTheBus())                                             \
                FAIL() << test::AccessibleEvents::kNotOnTheBus << " (" << why.toStdString() << ")";   \
            GTEST_SKIP() << why.toStdString();                                                        \
        }                                                                                             \
        /* Qt turns it on once the bus has answered its first call */                         \
        ASSERT_TRUE(test::WaitFor([] { return QAccessible::isActive(); }))                  \
            << "Qt's accessibility is off on the bus";                                        \
    } while (false)

}  // namespace tavrel::app

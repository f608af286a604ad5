#pragma once
// Records what the widgets tell assistive technology while it lives. Qt passes the events on only while the
// platform's accessibility is on (a screen reader on the desktop's accessibility bus): off, the tests check
// the states that the events tell, and the events themselves are checked where it is on.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace tavrel::test {

class AccessibleEvents {
public:
    AccessibleEvents() {
        seen_ = &events_;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            Seen seen{event->type(), event->object(), event->child(), {}};
            if (event->type() == QAccessible::StateChanged)
                seen.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
            seen_->push_back(seen);
        });
    }
    ~AccessibleEvents() {
        QAccessible::installUpdateHandler(nullptr);
        seen_ = nullptr;
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    struct Seen {
        QAccessible::Event type;
        QObject* object;
        int child;
        QAccessible::State changed;
    };
    // On the private accessibility bus of scripts/atspi-bus (not on the offscreen platform, which has no bridge
    // to it) Qt's accessibility must come on: the events are then checked, and one that stops reaching the bus
    // fails the test. On a display that CTest started, a check that finds no bus fails too (MustBeOnTheBus).
    static bool Told() {
        if (QGuiApplication::platformName() != u"offscreen") {
            if (qEnvironmentVariableIsSet("TAVREL_ATSPI_BUS")) {
                EXPECT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
                    << "no accessibility on the bus";
            } else if (MustBeOnTheBus()) {
                ADD_FAILURE() << kNotOnTheBus;
            }
        }
        return QAccessible::isActive();
    }
    // Whether this process runs as CTest runs a widget test on a display (scripts/own-display): every check
    // written for the accessibility bus is then on one and runs, so that none is skipped unseen.
    static bool MustBeOnTheBus() {
        return qEnvironmentVariableIsSet("TAVREL_OWN_DISPLAY") && QGuiApplication::platformName() != u"offscreen";
    }
    static constexpr const char* kNotOnTheBus =
        "a check written for the accessibility bus found none on CTest's display: the binary runs through "
        "scripts/atspi-bus (its name in cmake/TavrelTest.cmake), which needs dbus-run-session and "
        "/usr/libexec/at-spi-bus-launcher (scripts/install-deps)";
    void Clear() { events_.clear(); }
    const std::vector<Seen>& All() const { return events_; }
    int Count(const std::function<bool(const Seen&)>& match) const {
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), match));
    }

private:
    std::vector<Seen> events_;
    static inline std::vector<Seen>* seen_ = nullptr;
};

}  // namespace tavrel::test

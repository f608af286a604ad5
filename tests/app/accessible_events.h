#pragma once
// Records what the widgets tell assistive technology while it lives. Qt passes the events on only while the
// platform's accessibility is on (a screen reader on the desktop's accessibility bus): off, the tests check
// the states that the events tell, and the events themselves are checked where it is on.
#include <QAccessible>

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
    static bool Told() { return QAccessible::isActive(); }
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

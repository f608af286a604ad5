#pragma once
// The page benchmarks' waits: a watched widget painted, for the time to the first paint, and the event loop
// turned until a condition holds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace tavrel::bench {

class PaintWatch final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(o, e);
    }
};

// Turns the event loop until `done`, waking for each event rather than polling, so that no wait adds a sleep
// to what is timed; false when ten minutes pass first.
template <class Done>
bool WaitFor(Done done) {
    QTimer wake;  // gives up in the end
    wake.start(1000);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 600000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace tavrel::bench

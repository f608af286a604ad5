#pragma once
// The desktop's screen reader, Orca, listened to from a test: started on this process's accessibility bus
// through orca_heard.py, its speech read line by line as it speaks.
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

#include "app/page_support.h"

namespace tavrel::test {

// Waits until the condition holds, the event loop running throughout: unlike a wait that sleeps between its
// passes, every call of the screen reader into this process is answered at once (it makes many for each event
// it speaks of, each waiting for its answer).
template <class F>
bool Within(F&& condition, int timeoutMs) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(15);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool held = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        held = condition();
        if (held || std::chrono::steady_clock::now() >= until) loop.quit();
    });
    tick.start();
    loop.exec();
    return held;
}

class ScreenReader {
public:
    static inline const QString kPython = QStringLiteral("/usr/bin/python3");
    static inline const QString kHeard = QStringLiteral(TAVREL_TEST_DATA "/../app/assistive_bus/orca_heard.py");

    ~ScreenReader() { Stop(); }

    // Starts Orca for `seconds` at most; empty once it listens, else why it could not. Orca runs once per user:
    // while another one runs (a user's own, or a test's outside CTest's lock) this one ends at once, so it is
    // started again until `waitMs` have passed.
    QString Start(int seconds, int waitMs = 120000) {
        if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty())
            return QStringLiteral("no screen reader to listen to: the Debian package orca is not installed");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        do {
            Stop();
            pending_.clear();
            orca_.start(kPython, {kHeard, QString::number(seconds), QStringLiteral("busy")});
            QString out;
            Within(
                [&] {
                    out += QString::fromUtf8(orca_.readAllStandardOutput());
                    return out.contains(QStringLiteral("ready\n")) || out.contains(QStringLiteral("ended")) ||
                           orca_.state() == QProcess::NotRunning;
                },
                90000);
            if (out.contains(QStringLiteral("ready\n"))) {
                pending_ = out.mid(out.indexOf(QStringLiteral("ready\n")) + 6);
                return {};
            }
            Within([&] { return orca_.state() == QProcess::NotRunning; }, 10000);
        } while (std::chrono::steady_clock::now() < until);
        return QStringLiteral("the screen reader did not start: Orca runs once per user, and another one ran "
                              "throughout");
    }

    // The lines spoken from now on, after the key that is pressed next: all that Orca says until it has been
    // idle for `quietMs` (at least `leastMs` after the call, at most 30 s: Orca works through the events of
    // a page that opens one by one, seconds behind them).
    QStringList Hear(int quietMs = 600, int leastMs = 400) {
        QStringList said;
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        Within(
            [&] {
                if (Read(said)) last = std::chrono::steady_clock::now();
                const auto now = std::chrono::steady_clock::now();
                return (now - start > std::chrono::milliseconds(leastMs) &&
                        now - last > std::chrono::milliseconds(quietMs)) ||
                       now - start > std::chrono::seconds(30);
            },
            31000);
        return said;
    }

    // Drops what was spoken until now, after a quiet moment.
    void Drain(int quietMs = 600) { Hear(quietMs, quietMs); }

    bool Running() const { return orca_.state() != QProcess::NotRunning; }

    void Stop() {
        if (orca_.state() == QProcess::NotRunning) return;
        orca_.terminate();
        if (!orca_.waitForFinished(15000)) {
            orca_.kill();
            orca_.waitForFinished(5000);
        }
    }

private:
    // Adds the lines spoken since the last read; whether Orca did anything meanwhile.
    bool Read(QStringList& said) {
        pending_ += QString::fromUtf8(orca_.readAllStandardOutput());
        bool worked = false;
        for (qsizetype end; (end = pending_.indexOf(u'\n')) >= 0;) {
            const QString line = pending_.left(end);
            pending_.remove(0, end + 1);
            worked = true;
            if (line.startsWith(QStringLiteral("said\t"))) said << line.mid(5);
        }
        return worked;
    }

    QProcess orca_;
    QString pending_;
};

}  // namespace tavrel::test

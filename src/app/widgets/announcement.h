#pragma once
// What a screen reader is told without a Tab: a finished or failed piece of work, a refused form. The
// screen reader of the desktop speaks a notification as it shows (it reads no change of a label's text, and no
// alert event reaches it from Qt); each text shows as a new such object of its window, out of sight.
#include <QString>
#include <chrono>
#include <optional>

class QLabel;
class QWidget;

namespace tavrel::app::widgets {

// Speaks the text from the window of `from`; nothing while that window is hidden or the text is empty. While
// the window does not have the keys (a dialog over it) the text waits, and is spoken once the window is active
// again, with whatever else waited.
void Announce(QWidget* from, const QString& text);

// Shows the text in a status or error line and speaks it.
void ShowAndAnnounce(QLabel* line, const QString& text);

// The lines of a long piece of work: each shown at once, spoken at a pace a listener follows (the first, then
// one each kPace at most); the result, by ShowAndAnnounce, is always spoken.
class ProgressAnnouncer {
public:
    static constexpr std::chrono::milliseconds kPace{5000};
    using Clock = std::chrono::steady_clock;

    explicit ProgressAnnouncer(Clock::time_point (*now)() = &Clock::now) : now_(now) {}
    void Show(QLabel* line, const QString& text);

private:
    Clock::time_point (*now_)();
    std::optional<Clock::time_point> spoken_;
};

}  // namespace tavrel::app::widgets

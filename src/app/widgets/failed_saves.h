#pragma once
// The save failures a window that closes tells again: those that came too shortly before the close to be read
// in the status line, and the one it still shows. A save that failed just before the close would otherwise go
// with the window unread.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;

namespace tavrel::app::widgets {

class FailedSaves {
public:
    // How long a failure stands in the status line before it counts as read.
    static constexpr qint64 kReadingMs = 5000;

    explicit FailedSaves(QLabel* status) : status_(status) {}

    // Shows a save's failure in the status line, or in `where` (a form's own error line) when given.
    void Show(const QString& text, QLabel* where = nullptr);
    // The failures not read yet, oldest first.
    QStringList Unread() const;

private:
    struct Told {
        QString text;
        QLabel* where;
        QElapsedTimer since;
    };
    QLabel* status_;
    std::vector<Told> told_;
};

}  // namespace tavrel::app::widgets

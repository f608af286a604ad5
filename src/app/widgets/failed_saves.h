#pragma once
// The save failures a window that closes tells again: those that came too shortly before the close to be read
// in the status line, and the one it still shows. A save that failed just before the close would otherwise go
// with the window unread.
#include <QElapsedTimer>
#include <QString>
#include <vector>

class QLabel;

namespace tavrel::app::widgets {

// A save that failed: what was not saved and why. `Lead` is empty when `Reason` says itself what was not
// saved.
struct FailedSave {
    QString Lead;
    QString Reason;
    friend bool operator==(const FailedSave&, const FailedSave&) = default;
};

// The close's message of the failures: each reason once, in the order they came, with the saves it failed
// listed under it (six ticks that failed for one reason read as one explanation and six lines).
QString FailedSavesText(const std::vector<FailedSave>& failures);

// Shows a failure in a page's status line in the failure colour (a form's error line has it already), which
// the line keeps until another text replaces it: a failure does not read as the success before it. It is
// spoken as it shows, unless a message that says it is spoken instead.
enum class Spoken { Yes, ByItsMessage };
void ShowFailureText(QLabel* line, const QString& text, Spoken spoken = Spoken::Yes);

class FailedSaves {
public:
    // How long a failure stands in the status line before it counts as read.
    static constexpr qint64 kReadingMs = 5000;

    explicit FailedSaves(QLabel* status) : status_(status) {}

    // Shows a save's failure, "lead: reason", in the status line, or in `where` (a form's own error line) when
    // given.
    void Show(const QString& lead, const QString& reason, QLabel* where = nullptr);
    // Shows a failure whose text says itself what was not saved.
    void Show(const QString& text, QLabel* where = nullptr) { Show(QString(), text, where); }
    // The failures not read yet, oldest first.
    std::vector<FailedSave> Unread() const;

private:
    struct Told {
        FailedSave failure;
        QString text;
        QLabel* where;
        QElapsedTimer since;
    };
    QLabel* status_;
    std::vector<Told> told_;
};

}  // namespace tavrel::app::widgets

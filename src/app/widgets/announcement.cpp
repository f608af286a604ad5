#include "app/widgets/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tavrel::app::widgets {

namespace {

// The window's object that speaks: no room, no keys, no pointer; its text is its accessible name.
class Announcement final : public QWidget {
public:
    Announcement(QWidget* window, const QString& spoken) : QWidget(window), text(spoken) {
        setObjectName(QStringLiteral("announcement"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
    }
    QString text;
};

class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(Announcement* shown) : QAccessibleWidget(shown, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<Announcement*>(widget())->text;
        return QAccessibleWidget::text(t);
    }
    // A reader speaks a notification with the windows it stands in ("Groups dialog, Tick the groups…" before
    // each tick of a chooser): it stands in the application alone, and is spoken alone.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

QAccessibleInterface* MakeAnnouncementAccessible(const QString&, QObject* object) {
    if (auto* shown = dynamic_cast<Announcement*>(object)) return new AnnouncementAccessible(shown);
    return nullptr;
}

// A screen reader drops what shows while a dialog that just closed is still being torn down (its events flood
// the reader's queue, and all but the focus's are pruned): what comes this soon after the window is active
// again waits for the rest of it.
constexpr int kSettleMs = 500;

// What one window speaks. Each text is a notification of its own, never shown before: a reader keeps the names
// it read and skips a second "showing" of one object as a duplicate, so a text again, or a text right after
// another, would be lost. A text told while the window does not have the keys (a dialog over it, another
// program's window) waits until it has them, and what waited is spoken together.
class Teller final : public QObject {
public:
    explicit Teller(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("announcementTeller"));
        window->installEventFilter(this);
        settle_.setSingleShot(true);
        connect(&settle_, &QTimer::timeout, this, [this] { Flush(); });
    }

    void Tell(const QString& text) {
        pending_ << text;
        // The newest object holds the text at once, hidden until it is spoken; the one before goes only once this
        // one is made, so that the two never share an identity on the bus.
        auto* next = new Announcement(window_, text);
        delete current_.data();
        current_ = next;
        Flush();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            if (event->type() == QEvent::WindowActivate) {
                activated_.start();
                settle_.start(kSettleMs);
            } else if (event->type() == QEvent::Hide) {
                pending_.clear();  // nothing is spoken from a hidden window, nor later of what it held then
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Flush() {
        if (pending_.isEmpty() || !current_ || !window_->isVisible() || !window_->isActiveWindow()) return;
        if (activated_.isValid() && activated_.elapsed() < kSettleMs) {
            settle_.start(static_cast<int>(kSettleMs - activated_.elapsed()));
            return;
        }
        const QString spoken = pending_.join(u' ');
        pending_.clear();
        if (current_->text != spoken) {
            current_->text = spoken;
            QAccessibleEvent renamed(current_.data(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        current_->show();
    }

    QWidget* window_;
    QPointer<Announcement> current_;
    QStringList pending_;
    QElapsedTimer activated_;
    QTimer settle_;
};

}  // namespace

void Announce(QWidget* from, const QString& text) {
    static const bool installed = [] {
        QAccessible::installFactory(MakeAnnouncementAccessible);
        return true;
    }();
    (void)installed;
    QWidget* window = from ? from->window() : nullptr;
    if (!window || !window->isVisible() || text.isEmpty()) return;
    auto* teller = dynamic_cast<Teller*>(
        window->findChild<QObject*>(QStringLiteral("announcementTeller"), Qt::FindDirectChildrenOnly));
    if (!teller) teller = new Teller(window);
    teller->Tell(text);
}

void ShowAndAnnounce(QLabel* line, const QString& text) {
    line->setText(text);
    Announce(line, text);
}

void ProgressAnnouncer::Show(QLabel* line, const QString& text) {
    line->setText(text);
    const Clock::time_point now = now_();
    if (spoken_ && now - *spoken_ < kPace) return;
    spoken_ = now;
    Announce(line, text);
}

}  // namespace tavrel::app::widgets

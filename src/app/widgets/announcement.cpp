#include "app/widgets/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace tavrel::app::widgets {

namespace {

// The window's object that speaks: no room, no keys, no pointer; its text is its accessible name.
class Announcement final : public QWidget {
public:
    explicit Announcement(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("announcement"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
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
};

QAccessibleInterface* MakeAnnouncementAccessible(const QString&, QObject* object) {
    if (auto* shown = dynamic_cast<Announcement*>(object)) return new AnnouncementAccessible(shown);
    return nullptr;
}

}  // namespace

void Announce(QWidget* from, const QString& text) {
    static const bool installed = [] {
        QAccessible::installFactory(MakeAnnouncementAccessible);
        return true;
    }();
    (void)installed;
    QWidget* window = from ? from->window() : nullptr;
    if (!window || !window->isVisible() || text.isEmpty()) return;
    Announcement* shown = nullptr;
    for (QObject* child : window->children())
        if ((shown = dynamic_cast<Announcement*>(child))) break;
    if (!shown) shown = new Announcement(window);
    // Hidden and shown again: a text spoken before is spoken again when it comes again. A new text is told
    // first, or a reader that keeps the names it read speaks the one before.
    if (shown->text != text) {
        shown->text = text;
        QAccessibleEvent renamed(shown, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    shown->hide();
    shown->show();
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

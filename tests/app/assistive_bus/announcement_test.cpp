#include "app/widgets/announcement.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "app/assistive_bus/on_bus.h"
#include "app/page_support.h"

namespace tavrel::app::widgets {
namespace {

// The texts told to assistive technology while it lives: each notification that shows, by its name. Qt
// passes its events on only while accessibility is on, as it is on the accessibility bus.
class Told {
public:
    Told() {
        texts_ = &seen_;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() != QAccessible::ObjectShow || !event->object()) return;
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(event->object());
            if (shown && shown->role() == QAccessible::Notification) texts_->append(shown->text(QAccessible::Name));
        });
    }
    ~Told() {
        QAccessible::installUpdateHandler(nullptr);
        texts_ = nullptr;
    }
    const QStringList& Texts() const { return seen_; }

private:
    QStringList seen_;
    static inline QStringList* texts_ = nullptr;
};

// Each text is spoken as it shows, the same one again too; nothing from a hidden window, nothing empty.
TEST(Announcement, EachTextShowsAsANotificationOfItsWindow) {
    SKIP_WITHOUT_BUS();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLabel(&window);
    layout->addWidget(line);
    Told told;
    ShowAndAnnounce(line, QStringLiteral("Hidden."));
    window.show();
    ASSERT_TRUE(test::Activate(window));
    for (const char* text : {"People imported: 3 saved.", "People imported: 3 saved.", "", "2027, January: 5 meetings saved."})
        ShowAndAnnounce(line, QString::fromUtf8(text));
    EXPECT_EQ(told.Texts(), (QStringList{QStringLiteral("People imported: 3 saved."),
                                         QStringLiteral("People imported: 3 saved."),
                                         QStringLiteral("2027, January: 5 meetings saved.")}));
    EXPECT_EQ(line->text(), QStringLiteral("2027, January: 5 meetings saved."));
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "the keys stay where they were";
}

std::chrono::steady_clock::time_point clockNow;

// A long piece of work's lines all show; they are spoken the first at once, then one each pace at most.
TEST(Announcement, ProgressIsSpokenAtAPaceAListenerFollows) {
    SKIP_WITHOUT_BUS();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLabel(&window);
    layout->addWidget(line);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    Told told;
    ProgressAnnouncer progress([] { return clockNow; });
    using std::chrono::milliseconds;
    const struct {
        milliseconds at;
        const char* text;
        bool spoken;
    } steps[] = {{milliseconds(0), "1 of 9 saved.", true},
                 {milliseconds(1000), "2 of 9 saved.", false},
                 {ProgressAnnouncer::kPace - milliseconds(1), "3 of 9 saved.", false},
                 {ProgressAnnouncer::kPace, "4 of 9 saved.", true},
                 {ProgressAnnouncer::kPace + milliseconds(10), "5 of 9 saved.", false}};
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    QStringList spoken;
    for (const auto& step : steps) {
        clockNow = start + step.at;
        progress.Show(line, QString::fromUtf8(step.text));
        EXPECT_EQ(line->text(), QString::fromUtf8(step.text));
        if (step.spoken) spoken << QString::fromUtf8(step.text);
    }
    EXPECT_EQ(told.Texts(), spoken);
}

}  // namespace
}  // namespace tavrel::app::widgets

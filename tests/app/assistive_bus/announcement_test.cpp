#include "app/widgets/announcement.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTest>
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
        objects_ = &objects;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() != QAccessible::ObjectShow || !event->object()) return;
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(event->object());
            if (shown && shown->role() == QAccessible::Notification) {
                texts_->append(shown->text(QAccessible::Name));
                objects_->push_back(event->object());
            }
        });
    }
    ~Told() {
        QAccessible::installUpdateHandler(nullptr);
        texts_ = nullptr;
        objects_ = nullptr;
    }
    const QStringList& Texts() const { return seen_; }
    const std::vector<QObject*>& Objects() const { return objects; }
    void Clear() {
        seen_.clear();
        objects.clear();
    }

private:
    QStringList seen_;
    std::vector<QObject*> objects;
    static inline QStringList* texts_ = nullptr;
    static inline std::vector<QObject*>* objects_ = nullptr;
};

// Each text is spoken as it shows, the same one again too, each as an object of its own (a reader skips a
// second showing of one object); nothing from a hidden window, nothing empty.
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
    // Right after the window is active a text waits a moment: the first one is heard once it has.
    ShowAndAnnounce(line, QStringLiteral("Ready."));
    ASSERT_TRUE(test::WaitFor([&] { return told.Texts() == QStringList{QStringLiteral("Ready.")}; }))
        << told.Texts().join(u'|').toStdString();
    for (const char* text : {"People imported: 3 saved.", "People imported: 3 saved.", "", "2027, January: 5 meetings saved."})
        ShowAndAnnounce(line, QString::fromUtf8(text));
    EXPECT_EQ(told.Texts(), (QStringList{QStringLiteral("Ready."), QStringLiteral("People imported: 3 saved."),
                                         QStringLiteral("People imported: 3 saved."),
                                         QStringLiteral("2027, January: 5 meetings saved.")}));
    EXPECT_NE(told.Objects()[1], told.Objects()[2]) << "the same text again is a new object";
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("announcement")).size(), 1) << "the ones before are gone";
    EXPECT_EQ(line->text(), QStringLiteral("2027, January: 5 meetings saved."));
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "the keys stay where they were";
}

// What is told while a dialog has the keys waits until the window has them again, and is then spoken once,
// together with all that waited; a window hidden meanwhile forgets it.
TEST(Announcement, WhatIsToldUnderADialogIsSpokenOnceTheWindowIsActiveAgain) {
    SKIP_WITHOUT_BUS();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLabel(&window);
    layout->addWidget(line);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    Told told;
    const struct {
        QStringList texts;
        bool hiddenMeanwhile;
        QStringList spoken;
    } cases[] = {
        {{QStringLiteral("Saved to /tmp/b.pdf.")}, false, {QStringLiteral("Saved to /tmp/b.pdf.")}},
        {{QStringLiteral("Importing people\u2026"), QStringLiteral("Not imported: the file is empty.")},
         false,
         {QStringLiteral("Importing people\u2026 Not imported: the file is empty.")}},
        {{QStringLiteral("Saved to /tmp/b.pdf.")}, true, {}},
    };
    for (const auto& c : cases) {
        told.Clear();
        QDialog dialog(&window);
        dialog.setWindowTitle(QStringLiteral("Save PDF"));
        dialog.show();
        ASSERT_TRUE(test::Activate(dialog));
        for (const QString& text : c.texts) ShowAndAnnounce(line, text);
        if (c.hiddenMeanwhile) window.hide();
        // The dialog's own loop runs a while: nothing is spoken under it.
        QTest::qWait(50);
        EXPECT_TRUE(told.Texts().isEmpty()) << told.Texts().join(u'|').toStdString();
        dialog.close();
        if (c.hiddenMeanwhile) window.show();
        ASSERT_TRUE(test::Activate(window));
        if (c.spoken.isEmpty()) {
            // A later text is heard alone: what the hidden window held is gone.
            ShowAndAnnounce(line, QStringLiteral("Ready."));
            EXPECT_TRUE(test::WaitFor([&] { return !told.Texts().isEmpty(); }));
            EXPECT_EQ(told.Texts(), QStringList{QStringLiteral("Ready.")});
        } else {
            EXPECT_TRUE(test::WaitFor([&] { return told.Texts() == c.spoken; }))
                << told.Texts().join(u'|').toStdString();
        }
    }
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

// What assistive technology reads of the application over the desktop's accessibility bus (AT-SPI), as a
// screen reader gets it: a helper reads this process's objects and events through the bus. The binary runs
// through scripts/atspi-bus, on a private bus of its own; where none could start, or on the offscreen
// platform (which has no bridge to the bus), the tests say so and are skipped.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/assistive_bus/on_bus.h"
#include "app/page_support.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/announcement.h"
#include "app/widgets/drop_down.h"

namespace tavrel::app {
namespace {

// The system's Python, which has the bus's bindings (python3-pyatspi).
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kHelper = QStringLiteral(TAVREL_TEST_DATA "/../app/assistive_bus/read_objects.py");
const QString kOrca = QStringLiteral(TAVREL_TEST_DATA "/../app/assistive_bus/orca_heard.py");

struct Object {
    QString role;
    QString name;
    QStringList states;
};

// Every showing object of this process, as the bus gives it.
std::vector<Object> ReadTree() {
    QProcess helper;
    helper.start(kPython,
                 {kHelper, QString::number(QCoreApplication::applicationPid()), QStringLiteral("tree")});
    // The helper asks this process over the bus: its answers need the event loop running meanwhile.
    EXPECT_TRUE(test::WaitFor([&] { return helper.state() == QProcess::NotRunning; }, 30000));
    std::vector<Object> objects;
    for (const QString& line : QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 3) objects.push_back({parts[0], parts[1], parts[2].split(u',', Qt::SkipEmptyParts)});
    }
    return objects;
}

const Object* Find(const std::vector<Object>& objects, const QString& role, const QString& state) {
    for (const Object& o : objects)
        if (o.role == role && o.states.contains(state)) return &o;
    return nullptr;
}

// A window with a drop-down of three months under its caption, the first chosen.
struct MonthForm {
    MonthForm() {
        window.setWindowTitle(QStringLiteral("Fill a Month"));
        auto* layout = new QVBoxLayout(&window);
        auto* caption = new QLabel(QStringLiteral("Month"), &window);
        box = new widgets::DropDown(&window);
        box->SetItems({QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July")}, 0);
        widgets::NameByCaption(caption, box);
        layout->addWidget(caption);
        layout->addWidget(box);
        window.show();
    }
    QWidget window;
    widgets::DropDown* box;
};

// The focused drop-down is read by its caption and its choice, after an arrow as before it.
TEST(AssistiveBus, ADropDownIsReadByItsCaptionAndChoiceAfterAnArrow) {
    SKIP_WITHOUT_BUS();
    MonthForm form;
    ASSERT_TRUE(test::Activate(form.window));
    widgets::DropDown* box = form.box;
    box->setFocus();
    for (const auto& [key, spoken] : {std::pair{Qt::Key_Down, "Month: June"}, std::pair{Qt::Key_Down, "Month: July"},
                                      std::pair{Qt::Key_Home, "Month: May"}}) {
        QTest::keyClick(box, key);
        std::vector<Object> objects;
        const Object* focused = nullptr;
        // The process stands on the bus a moment after Qt's accessibility is on.
        EXPECT_TRUE(test::WaitFor([&] {
            objects = ReadTree();
            focused = Find(objects, QStringLiteral("combo box"), QStringLiteral("focused"));
            return focused && focused->name == QString::fromUtf8(spoken);
        }, 30000)) << spoken << ": " << (focused ? focused->name.toStdString() : "no focused combo box");
    }
}

// A tick's state reaches the bus as it changes.
TEST(AssistiveBus, ATicksStateIsReadAsItChanges) {
    SKIP_WITHOUT_BUS();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tick = new QCheckBox(QStringLiteral("Landscape"), &window);
    layout->addWidget(tick);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    tick->setFocus();
    for (bool ticked : {true, false}) {
        QTest::keyClick(tick, Qt::Key_Space);
        const Object* read = nullptr;
        std::vector<Object> objects;
        EXPECT_TRUE(test::WaitFor([&] {
            objects = ReadTree();
            read = Find(objects, QStringLiteral("check box"), QStringLiteral("focused"));
            return read && read->states.contains(QStringLiteral("checked")) == ticked;
        }, 30000)) << ticked;
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name, QStringLiteral("Landscape"));
    }
}

// An announcement reaches the bus as a notification that shows, the same text twice as well.
TEST(AssistiveBus, AnAnnouncementReachesTheBusEachTime) {
    SKIP_WITHOUT_BUS();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* status = new QLabel(&window);
    layout->addWidget(status);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    QProcess helper;
    helper.start(kPython, {kHelper, QString::number(QCoreApplication::applicationPid()),
                                             QStringLiteral("events"), QStringLiteral("60")});
    QString heard;
    const auto hears = [&](const QString& line, int times) {
        return test::WaitFor(
            [&] {
                heard += QString::fromUtf8(helper.readAllStandardOutput());
                return heard.count(line) >= times;
            },
            30000);
    };
    ASSERT_TRUE(hears(QStringLiteral("ready"), 1)) << heard.toStdString() << helper.readAllStandardError().toStdString();
    // Qt learns of the helper's listener a moment after it is ready: a first line is told until it is heard.
    const QString first = QStringLiteral("Importing people\u2026");
    int checks = 0;
    EXPECT_TRUE(test::WaitFor(
        [&] {
            if (checks++ % 20 == 0) widgets::ShowAndAnnounce(status, first);
            heard += QString::fromUtf8(helper.readAllStandardOutput());
            return heard.contains(QStringLiteral("notification\t") + first);
        },
        30000))
        << heard.toStdString();
    const QString text = QStringLiteral("People imported: 3 saved.");
    const QString told = QStringLiteral("notification\t") + text;
    widgets::ShowAndAnnounce(status, text);
    EXPECT_TRUE(hears(told, 1)) << heard.toStdString();
    widgets::ShowAndAnnounce(status, text);
    EXPECT_TRUE(hears(told, 2)) << heard.toStdString();
    EXPECT_EQ(status->text(), text);
    helper.kill();
    helper.waitForFinished();
}

// The desktop's screen reader on the bus while it lives, and what it has spoken so far.
class Orca {
public:
    Orca() { process_.start(kPython, {kOrca, QStringLiteral("90")}); }
    ~Orca() {
        process_.terminate();
        EXPECT_TRUE(test::WaitFor([&] { return process_.state() == QProcess::NotRunning; }, 15000));
    }
    // Empty once it listens; else why the test cannot listen.
    QString Listening() {
        if (!test::WaitFor([&] { return Said().contains(QStringLiteral("ready")) || said_.contains(QStringLiteral("ended")); },
                           60000))
            return QStringLiteral("the screen reader did not start: ") + said_;
        if (!said_.contains(QStringLiteral("ready")))
            return QStringLiteral("the screen reader did not start: Orca runs once per user, and another one runs");
        return {};
    }
    const QString& Said() {
        said_ += QString::fromUtf8(process_.readAllStandardOutput());
        return said_;
    }
    // Waits until the words were spoken `times` times in all.
    bool Hears(const QString& words, int times = 1) {
        return test::WaitFor([&] { return Said().count(QStringLiteral("said\t") + words) >= times; }, 30000);
    }

private:
    QProcess process_;
    QString said_;
};

// On CTest's display the screen reader is part of the run (scripts/install-deps installs it, and CTest runs
// the tests that listen to it one at a time): there a test that cannot listen fails.
#define START_ORCA(orca)                                                                                   \
    SKIP_WITHOUT_BUS();                                                                                    \
    if (QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty()) {                                \
        if (test::AccessibleEvents::MustBeOnTheBus()) FAIL() << "the Debian package orca is not installed"; \
        GTEST_SKIP() << "no screen reader to listen to: the Debian package orca is not installed";        \
    }                                                                                                      \
    Orca orca;                                                                                             \
    if (const QString why = orca.Listening(); !why.isEmpty()) {                                            \
        if (test::AccessibleEvents::MustBeOnTheBus()) FAIL() << why.toStdString();                          \
        GTEST_SKIP() << why.toStdString();                                                                 \
    }

// What the desktop's screen reader itself speaks of a drop-down: its caption and choice as the keys reach it,
// and again on each arrow.
TEST(AssistiveBus, TheScreenReaderSpeaksADropDownsCaptionAndChoiceOnEachArrow) {
    START_ORCA(orca);
    MonthForm form;
    ASSERT_TRUE(test::Activate(form.window));
    widgets::DropDown* box = form.box;
    box->setFocus();
    EXPECT_TRUE(orca.Hears(QStringLiteral("Month: May combo box"))) << orca.Said().toStdString();
    for (const char* words : {"Month: June combo box", "Month: July combo box"}) {
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_TRUE(orca.Hears(QString::fromUtf8(words))) << orca.Said().toStdString();
    }
}

// The screen reader speaks every announcement: the same text right after itself, and one told while a dialog
// had the keys once the window has them again.
TEST(AssistiveBus, TheScreenReaderSpeaksEveryAnnouncementTheSameOneAgainToo) {
    START_ORCA(orca);
    QWidget window;
    window.setWindowTitle(QStringLiteral("People"));
    auto* layout = new QVBoxLayout(&window);
    auto* status = new QLabel(&window);
    auto* tick = new QCheckBox(QStringLiteral("Landscape"), &window);
    layout->addWidget(status);
    layout->addWidget(tick);
    window.show();
    ASSERT_TRUE(test::Activate(window));
    tick->setFocus();
    ASSERT_TRUE(orca.Hears(QStringLiteral("Landscape check box not checked"))) << orca.Said().toStdString();
    const QString importing = QStringLiteral("Importing people\u2026");
    const QString refused = QStringLiteral("Not imported: the file is empty.");
    int times = 0;
    for (const QString& text : {importing, refused, importing, importing}) {
        widgets::ShowAndAnnounce(status, text);
        if (text == importing) ++times;
        EXPECT_TRUE(orca.Hears(QStringLiteral("notification ") + text, text == importing ? times : 1))
            << text.toStdString() << "\n" << orca.Said().toStdString();
    }
    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("Save PDF"));
    dialog.show();
    ASSERT_TRUE(test::Activate(dialog));
    const QString saved = QStringLiteral("Saved to /tmp/week.pdf.");
    widgets::ShowAndAnnounce(status, saved);
    dialog.close();
    ASSERT_TRUE(test::Activate(window));
    EXPECT_TRUE(orca.Hears(QStringLiteral("notification ") + saved)) << orca.Said().toStdString();

    // Told from a dialog, the words alone: not the dialog's title and text again before each.
    QDialog chooser(&window);
    chooser.setWindowTitle(QStringLiteral("Groups"));
    auto* hint = new QLabel(QStringLiteral("Tick the groups that meet at this time."), &chooser);
    auto* box = new QCheckBox(QStringLiteral("Group 1"), &chooser);
    auto* rows = new QVBoxLayout(&chooser);
    rows->addWidget(hint);
    rows->addWidget(box);
    chooser.show();
    ASSERT_TRUE(test::Activate(chooser));
    box->setFocus();
    ASSERT_TRUE(orca.Hears(QStringLiteral("Group 1 check box not checked"))) << orca.Said().toStdString();
    const qsizetype before = orca.Said().size();
    widgets::Announce(box, QStringLiteral("Group 1, ticked."));
    EXPECT_TRUE(orca.Hears(QStringLiteral("notification Group 1, ticked."))) << orca.Said().toStdString();
    EXPECT_FALSE(orca.Said().mid(before).contains(QStringLiteral("Groups dialog"))) << orca.Said().toStdString();
}

}  // namespace
}  // namespace tavrel::app

#include "app/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "app/widgets/dialog_frame.h"
#include "app/resources/resource_tables.h"
#include "support/shown_text.h"

namespace tavrel::app::dialogs {
namespace {

// A confirmation that deletes, removes or replaces what is stored shows its accept button in the destructive
// red, whatever its text; any other in the action colour of the theme. The way back answers no.
TEST(Confirm, AnAcceptThatDestroysTakesTheDestructiveLook) {
    Dialogs::Instance().ClearAnswers();
    const QColor action = resources::Color("AccentGreen");  // the compact button's colour in both themes
    struct Case {
        const char* accept;
        ConfirmLook look;
        QColor back;
    };
    const Case cases[] = {{"Delete", ConfirmLook::Destructive, resources::Color("DangerRed")},
                          {"Restore backup", ConfirmLook::Destructive, resources::Color("DangerRed")},
                          {"Download", ConfirmLook::Action, action}};
    for (const Case& c : cases) {
        const QString acceptText = QString::fromUtf8(c.accept);
        QColor seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box) << c.accept;
            QPushButton* accept = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == acceptText) accept = qobject_cast<QPushButton*>(b);
            ASSERT_TRUE(accept) << c.accept;
            seen = accept->grab().toImage().pixelColor(4, accept->height() / 2);
            box->reject();
        });
        EXPECT_FALSE(Dialogs::Instance().Confirm(nullptr, QStringLiteral("Confirm"), QStringLiteral("Sure?"),
                                                 acceptText, widgets::kCancelText, c.look))
            << c.accept;
        EXPECT_EQ(seen, c.back) << c.accept << " shows " << seen.name().toStdString();
    }
}

// A question's buttons show their text in one size, the way back as large as the action beside it.
TEST(MessageBoxes, TheirButtonsShareOneTextSize) {
    Dialogs::Instance().ClearAnswers();
    const std::function<void()> asks[] = {
        [] {
            Dialogs::Instance().Confirm(nullptr, QStringLiteral("Confirm"), QStringLiteral("Sure?"),
                                        QStringLiteral("Delete"), widgets::kCancelText, ConfirmLook::Destructive);
        },
        [] { Dialogs::Instance().AskToSave(nullptr, QStringLiteral("Save?"), QStringLiteral("Unsaved.")); },
    };
    for (const auto& ask : asks) {
        std::vector<int> sizes;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (QAbstractButton* b : box->buttons()) {
                sizes.push_back(QFontInfo(b->font()).pixelSize());
                shown +=
                    b->text() + QStringLiteral(" ") + QString::number(sizes.back()) + QStringLiteral("px ");
            }
            box->reject();
        });
        ask();
        ASSERT_GE(sizes.size(), 2u);
        for (int size : sizes) EXPECT_EQ(size, sizes.front()) << shown.toStdString();
    }
}

// A message that quotes a name from the user's data shows it as it is, in every kind of message box.
TEST(MessageBoxes, ShowTheirTextAsItIs) {
    Dialogs::Instance().ClearAnswers();
    const QString text = test::kMarkupName + QStringLiteral(" could not be saved.\nTry again.");
    const std::function<void()> shows[] = {
        [&] { Dialogs::Instance().ShowMessage(nullptr, QStringLiteral("Message"), text); },
        [&] { Dialogs::Instance().ShowInformation(nullptr, QStringLiteral("Information"), text); },
        [&] {
            Dialogs::Instance().Confirm(nullptr, QStringLiteral("Confirm"), text, QStringLiteral("Delete"),
                                        widgets::kCancelText, ConfirmLook::Destructive);
        },
    };
    for (const auto& show : shows) {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_TRUE(label);
            shown = test::ShownText(*label);
            box->reject();
        });
        show();
        EXPECT_EQ(shown, text);
    }
}

// A message box shows over the middle of its window, and a file dialog within the window it opens over: the
// test display has no window manager to place them, as a user's may have none.
TEST(DialogPlaces, AMessageShowsOverItsWindowsMiddleAndAFileDialogWithinTheWindow) {
    Dialogs::Instance().ClearAnswers();
    QWidget window;
    window.setGeometry(60, 40, 1100, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::function<void()> messages[] = {
        [&] { Dialogs::Instance().ShowMessage(&window, QStringLiteral("Not saved"), QStringLiteral("The disk is full.")); },
        [&] { Dialogs::Instance().ShowInformation(&window, QStringLiteral("Saved"), QStringLiteral("Saved.")); },
        [&] {
            Dialogs::Instance().Confirm(&window, QStringLiteral("Confirm"), QStringLiteral("Sure?"),
                                        QStringLiteral("Delete"), widgets::kCancelText, ConfirmLook::Destructive);
        },
    };
    for (const auto& message : messages) {
        QRect box;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(shown);
            box = shown->geometry();
            shown->reject();
        });
        message();
        ASSERT_FALSE(box.isEmpty());
        EXPECT_LE((box.center() - window.geometry().center()).manhattanLength(), 2)
            << "the box at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    }
    QRect chooser;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(shown);
        chooser = shown->geometry();
        shown->reject();
    });
    EXPECT_TRUE(Dialogs::Instance()
                    .SaveFileName(&window, QStringLiteral("Save the backup"), QStringLiteral("backup.json"),
                                  QStringLiteral("Backups (*.json)"))
                    .isEmpty());
    ASSERT_FALSE(chooser.isEmpty());
    EXPECT_TRUE(window.geometry().contains(chooser))
        << "the chooser " << chooser.width() << "x" << chooser.height() << " at " << chooser.x() << "," << chooser.y();
}

}  // namespace
}  // namespace tavrel::app::dialogs

// A dialog closed by keys gives the keys back to the window it was opened from, so that the next key reaches
// that window: the test display has no window manager to do it, as a user's may have none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "app/dialogs/group_picker.h"
#include "app/page_support.h"

namespace tavrel::app {
namespace {

TEST(DialogFocus, AClosedDialogGivesTheKeysBackToItsWindow) {
    const struct {
        const char* what;
        std::function<QDialog*(QWidget* owner)> open;
        Qt::Key key;
    } cases[] = {
        {"chooser left by Escape",
         [](QWidget* owner) {
             auto* d = new dialogs::GroupPickerPage({}, {}, owner);
             d->Show([](auto) {});
             return d;
         },
         Qt::Key_Escape},
        {"chooser finished by Return",
         [](QWidget* owner) {
             auto* d = new dialogs::GroupPickerPage({}, {}, owner);
             d->Show([](auto) {});
             return d;
         },
         Qt::Key_Return},
        {"message box answered by Return",
         [](QWidget* owner) {
             auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tavrel"), QStringLiteral("Saved."),
                                         QMessageBox::Ok, owner);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->open();
             return box;
         },
         Qt::Key_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Open"), &window);
        layout->addWidget(button);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(test::Activate(window));
        button->setFocus();
        QPointer<QDialog> dialog = c.open(&window);
        ASSERT_TRUE(test::Activate(*dialog));
        QTest::keyClick(QApplication::focusWidget(), c.key);
        ASSERT_TRUE(test::WaitFor([&] { return !dialog || !dialog->isVisible(); })) << "the key closed it";
        EXPECT_TRUE(test::WaitFor([&] { return window.isActiveWindow(); })) << "the window has the keys again";
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
}

}  // namespace
}  // namespace tavrel::app

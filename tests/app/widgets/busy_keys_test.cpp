#include "app/widgets/busy_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/page_support.h"

namespace tavrel::app::widgets {
namespace {

// A window as the application's: a sidebar, then a page whose field, check and command follow it in the chain
// of the keys. A command disabled for the page's work while it has the keys leaves them on the page (Qt would
// hand them on to the sidebar, the next stop after the page's last), on the stop before it that can take
// them; once the work ends they come back to the command, unless the user moved them meanwhile.
TEST(BusyKeys, TheKeysStayOnThePageWhileItsCommandWorksAndComeBackAfter) {
    const struct {
        bool fieldEnabled;
        bool userMoves;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fieldEnabled ? "field enabled" : "field disabled") + (c.userMoves ? ", moved" : ""));
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* sidebar = new QListWidget(&window);
        sidebar->addItems({QStringLiteral("Schedule"), QStringLiteral("Print")});
        row->addWidget(sidebar);
        auto* page = new QWidget(&window);
        auto* column = new QVBoxLayout(page);
        auto* title = new QLineEdit(QStringLiteral("Week 3"), page);
        auto* field = new QLineEdit(QStringLiteral("Jon Vale"), page);
        auto* command = new QPushButton(QStringLiteral("Print"), page);
        column->addWidget(title);
        column->addWidget(field);
        column->addWidget(command);
        row->addWidget(page);
        field->setEnabled(c.fieldEnabled);
        window.show();
        ASSERT_TRUE(test::Activate(window));
        command->setFocus();
        BusyKeys keys(page);
        keys.Toggle(true, [&] { command->setEnabled(false); });
        QWidget* kept = c.fieldEnabled ? field : title;
        EXPECT_EQ(QApplication::focusWidget(), kept) << "the keys stay on the page";
        if (c.userMoves) sidebar->setFocus();
        keys.Toggle(false, [&] { command->setEnabled(true); });
        EXPECT_EQ(QApplication::focusWidget(), c.userMoves ? static_cast<QWidget*>(sidebar) : command);
    }
}

}  // namespace
}  // namespace tavrel::app::widgets

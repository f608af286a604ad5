#include "app/shell/app_shell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/shell/app_services.h"
#include "fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

class ShellTest : public ::testing::Test {
protected:
    ShellTest() : services(Options()) {}
    AppServicesOptions Options() {
        AppServicesOptions o;
        o.DatabasePath = dir / "tavrel.db";
        o.KeyStore = std::make_unique<test::FakeKeyStore>();
        return o;
    }
    test::TempDir dir;
    AppServices services;
};

TEST_F(ShellTest, ShowsTheEightPagesInOrderWithTheScheduleFirst) {
    AppShell shell(services);
    QListWidget* sidebar = shell.Sidebar();
    ASSERT_EQ(sidebar->count(), 8);
    const char* expected[] = {"Schedule", "Meeting Times", "People", "Groups",
                              "Unavailability", "Circuit Overseer", "Print", "Backup"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sidebar->item(i)->text().toStdString(), expected[i]);
    EXPECT_EQ(sidebar->currentRow(), 0);
    EXPECT_EQ(sidebar->width(), AppShell::kSidebarWidth);
    ASSERT_TRUE(shell.PageAt(0));
    for (int i = 1; i < 8; ++i) EXPECT_FALSE(shell.PageAt(i)) << i;
}

TEST_F(ShellTest, MakesAPageOnFirstSelectionAndKeepsIt) {
    std::array<int, kMainPageCount> made{};
    std::array<PageFactory, kMainPageCount> factories;
    for (int i = 0; i < kMainPageCount; ++i)
        factories[static_cast<std::size_t>(i)] = [&made, i](AppServices&) -> QWidget* {
            ++made[static_cast<std::size_t>(i)];
            return new QLabel(QStringLiteral("page %1").arg(i));
        };
    AppShell shell(services, factories);
    EXPECT_EQ(made[0], 1);
    shell.ShowPage(MainPage::People);
    QWidget* people = shell.PageAt(2);
    ASSERT_TRUE(people);
    EXPECT_EQ(shell.CurrentPage(), people);
    shell.ShowPage(MainPage::Schedule);
    shell.ShowPage(MainPage::People);
    EXPECT_EQ(shell.PageAt(2), people);
    EXPECT_EQ(made[2], 1);
    EXPECT_EQ(made[0], 1);
    EXPECT_EQ(made[1], 0);
}

TEST_F(ShellTest, APageNotBuiltYetShowsItsTitleOnly) {
    AppShell shell(services);
    shell.ShowPage(MainPage::Backup);
    auto labels = shell.CurrentPage()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Backup"));
    EXPECT_TRUE(shell.CurrentPage()->findChildren<QPushButton*>().isEmpty());
}

TEST_F(ShellTest, KeepsTheMinimumSizeAndWritesAScreenshot) {
    AppShell shell(services);
    shell.show();
    shell.resize(800, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    EXPECT_GE(shell.width(), 1100);
    EXPECT_GE(shell.height(), 640);
    QDir().mkpath(QStringLiteral(TAVREL_SCREENSHOT_DIR));
    EXPECT_TRUE(shell.grab().save(QStringLiteral(TAVREL_SCREENSHOT_DIR "/main_window.png")));
}

}  // namespace
}  // namespace tavrel::app

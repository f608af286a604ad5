#include "app/schedule/auto_assign_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

#include "app/page_support.h"
#include "app/resources/style_sheet.h"
#include "app/resources/theme.h"
#include "app/shell/app_shell.h"
#include "support/screenshot.h"

namespace tavrel::app::schedule {
namespace {

using resources::Theme;

// Over a window of the minimum size in the application's style sheet, the dialog shows all of itself: Cancel
// and Assign without scrolling, each check box beside its caption.
TEST(AutoAssignPageFit, ShowsAllOfItselfOverTheSmallestWindowInEitherTheme) {
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        std::optional<test::DarkTheme> dark;
        if (theme == Theme::Dark) dark.emplace();
        QWidget window;
        window.setStyleSheet(QString::fromStdString(resources::BuildStyleSheet(theme)));
        window.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
        window.show();
        AutoAssignPage dialog(3, 5, 0, std::nullopt, Date(2026, 12, 19), &window);
        dialog.show();
        QTest::qWait(50);

        EXPECT_LE(dialog.height(), window.height());
        auto* scroll = dialog.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        for (QPushButton* button : {dialog.CancelButton(), dialog.ConfirmButton()}) {
            const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.rect().contains(at)) << button->text().toStdString();
        }
        for (QCheckBox* box : {dialog.ConductorCheck(), dialog.HostCheck(), dialog.TechnicianCheck(),
                               dialog.KeepExistingCheck()}) {
            auto* caption = box->parentWidget()->findChild<QLabel*>();
            ASSERT_TRUE(caption);
            const int gap =
                caption->mapTo(&dialog, QPoint(0, 0)).x() - box->mapTo(&dialog, QPoint(box->width(), 0)).x();
            EXPECT_LE(gap, 12) << caption->text().toStdString();
            EXPECT_LE(box->width(), 32) << caption->text().toStdString();
        }
        EXPECT_TRUE(test::Screenshot(dialog, theme == Theme::Dark ? "auto_assign_dialog_min_window_dark"
                                                                  : "auto_assign_dialog_min_window"));
    }
}

}  // namespace
}  // namespace tavrel::app::schedule

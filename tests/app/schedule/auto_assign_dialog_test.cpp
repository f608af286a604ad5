/*
 * Shows the auto-assign dialog as a real widget and checks its geometry, its drawn colours and the
 * rules of its error line. The first two tests put it over a window of the minimum size, once in
 * each theme, since a child dialog takes the window's style sheet and so gets the application's
 * fonts and paddings. The third has no window and follows one sequence of clicks, keys and a
 * reported failure until the dialog hands out its options. The three counts passed to the dialog
 * are conductors, hosts and technicians, and a count of zero leaves that role's box disabled.
 */
#include "app/schedule/auto_assign_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

#include "app/page_support.h"
#include "app/resources/style_sheet.h"
#include "app/resources/theme.h"
#include "app/resources/theme_style.h"
#include "app/shell/app_shell.h"
#include "core/scheduling/page_rules.h"
#include "support/screenshot.h"

namespace tavrel::app::schedule {
namespace {

using resources::Theme;

// Over a window of the minimum size in the application's style sheet, the dialog shows all of itself: Cancel
// and Assign without scrolling, each check box beside its caption.
TEST(AutoAssignPageFit, ShowsAllOfItselfOverTheSmallestWindowInEitherTheme) {
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        // Stays empty in the light pass. Declared ahead of the window and the dialog, it is
        // destroyed after them, so the theme does not change back while they still exist.
        std::optional<test::DarkTheme> dark;
        if (theme == Theme::Dark) dark.emplace();
        // The window must be declared before the dialog: locals are destroyed in reverse, so the
        // dialog leaves its parent first. The other way round the window would delete a child that
        // lives on the stack.
        QWidget window;
        window.setStyleSheet(QString::fromStdString(resources::BuildStyleSheet(theme)));
        window.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
        window.show();
        // Zero technicians is deliberate: it gives the disabled box whose grey is measured at the
        // end of the pass.
        AutoAssignPage dialog(3, 5, 0, std::nullopt, Date(2026, 12, 19), &window);
        dialog.show();
        QTest::qWait(50);

        EXPECT_LE(dialog.height(), window.height());
        auto* scroll = dialog.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        for (QPushButton* button : {dialog.CancelButton(), dialog.ConfirmButton()}) {
            // Mapped into the dialog because the button's own position is relative to its direct
            // parent. Containing the whole rectangle also catches a button that is only partly cut
            // off.
            const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.rect().contains(at)) << button->text().toStdString();
        }
        // Each caption is its box's own label, drawn just beside the indicator and whole.
        for (QCheckBox* box : {dialog.ConductorCheck(), dialog.HostCheck(), dialog.TechnicianCheck(),
                               dialog.KeepExistingCheck()}) {
            // The style is asked for the same parts it uses when painting. initFrom copies state,
            // rectangle, font metrics and palette but no text, so the text has to be set by hand.
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            EXPECT_FALSE(box->text().isEmpty());
            // QRect::right() is left + width - 1: an indicator 16 wide at 0 ends at 15, and a
            // label starting at 21 gives 6, within the 12 allowed.
            EXPECT_LE(label.left() - indicator.right(), 12) << box->text().toStdString();
            // Room for the full advance of the text means the caption is not clipped.
            EXPECT_GE(label.width(), box->fontMetrics().horizontalAdvance(box->text())) << box->text().toStdString();
            EXPECT_TRUE(dialog.rect().contains(QRect(box->mapTo(&dialog, QPoint(0, 0)), box->size())));
        }
        // A role nobody can take: its box and its caption in the disabled grey, nothing of the bright text.
        QCheckBox* none = dialog.TechnicianCheck();
        ASSERT_FALSE(none->isEnabled());
        QStyleOptionButton option;
        option.initFrom(none);
        option.text = none->text();
        const QRect label = none->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, none);
        const QImage image = none->grab().toImage();
        // Taken from the theme's own look, so a changed palette does not need a changed test.
        const QColor grey = resources::CheckLookFor(theme, false, false).Outline;
        EXPECT_GE(test::PixelsNear(image, label, grey, 8), 20) << grey.name().toStdString();
        // The host box is enabled, with five hosts, so its palette gives the normal text colour.
        // The tolerance is wider than for the grey, 24 against 8, so that shades close to the
        // bright colour count as a failure too.
        const QColor bright = dialog.HostCheck()->palette().color(QPalette::Active, QPalette::WindowText);
        EXPECT_EQ(test::PixelsNear(image, label, bright, 24), 0) << bright.name().toStdString();
        EXPECT_TRUE(test::Screenshot(dialog, theme == Theme::Dark ? "auto_assign_dialog_min_window_dark"
                                                                  : "auto_assign_dialog_min_window"));
    }
}

// Either refusal shows in the room kept for it: Assign, Cancel and the dialog's edge stay where they were.
TEST(AutoAssignPageFit, ARefusalMovesNeitherTheButtonsNorTheDialogsEdge) {
    // The counts decide which refusal comes: 0, 0, 0 leads to the text that nobody has a role,
    // while 3, 5, 2 with all boxes unticked leads to the text that no role is chosen.
    struct Case {
        int conductors, hosts, technicians;
        std::string_view message;
        const char* shot;
    };
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        std::optional<test::DarkTheme> dark;
        if (theme == Theme::Dark) dark.emplace();
        for (const Case& c :
             {Case{0, 0, 0, core::scheduling::kNobodyHasARoleText, "auto_assign_nobody_has_a_role"},
              Case{3, 5, 2, core::scheduling::kNoRoleChosenText, "auto_assign_no_role_ticked"}}) {
            QWidget window;
            window.setStyleSheet(QString::fromStdString(resources::BuildStyleSheet(theme)));
            window.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
            window.show();
            AutoAssignPage dialog(c.conductors, c.hosts, c.technicians, std::nullopt, Date(2026, 12, 19),
                                  &window);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            // Needed for the case with people, where a ticked box would let Assign go through
            // instead of being refused.
            for (QCheckBox* box : {dialog.ConductorCheck(), dialog.HostCheck(), dialog.TechnicianCheck()})
                box->setChecked(false);
            // Handles pending events first, so that a layout change still in the queue counts. The
            // tuple compares both button positions and the dialog's size in one go.
            auto place = [&] {
                QApplication::processEvents();
                return std::tuple(dialog.ConfirmButton()->mapTo(&dialog, QPoint(0, 0)),
                                  dialog.CancelButton()->mapTo(&dialog, QPoint(0, 0)), dialog.size());
            };
            // Must be taken before the click, while the error line is still empty.
            const auto before = place();
            QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
            ASSERT_TRUE(dialog.ErrorLabel()->isVisible());
            EXPECT_EQ(dialog.ErrorLabel()->text().toStdString(), c.message);
            EXPECT_EQ(place(), before) << c.shot;
            EXPECT_TRUE(dialog.isVisible()) << "a refusal keeps the dialog open";
            EXPECT_TRUE(
                test::Screenshot(dialog, std::string(c.shot) + (theme == Theme::Dark ? "_dark" : "")));
        }
    }
}

// The refusal follows the boxes once shown: ticking one takes it away, unticking all brings it back, and a
// click on a box's caption counts as a tick; Assign then goes through with the role ticked.
TEST(AutoAssignPageFit, TheRefusalFollowsTheTickedRoles) {
    // With no hosts, the conductor and the technician are the only boxes that have to be unticked
    // to reach the refusal.
    AutoAssignPage dialog(3, 0, 2, std::nullopt, Date(2026, 12, 19));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* conductor = dialog.ConductorCheck();
    QCheckBox* technician = dialog.TechnicianCheck();
    conductor->setChecked(false);
    technician->setChecked(false);
    QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
    QLabel* error = dialog.ErrorLabel();
    ASSERT_TRUE(error->isVisible());
    EXPECT_EQ(error->text().toStdString(), core::scheduling::kNoRoleChosenText);
    // Four pixels from the right edge at half height lies on the caption's side, well away from
    // the indicator on the left.
    QTest::mouseClick(technician, Qt::LeftButton, {},
                      QPoint(technician->width() - 4, technician->height() / 2));
    ASSERT_TRUE(technician->isChecked());
    EXPECT_TRUE(error->isHidden()) << "a role is ticked";
    // Once a tick has hidden the refusal, unticking the last role leaves it hidden until Assign is
    // pressed again.
    technician->setChecked(false);
    EXPECT_TRUE(error->isHidden()) << "only Assign shows a refusal that was not shown";
    QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
    ASSERT_TRUE(error->isVisible());
    // Space toggles a check box, so the keyboard has to clear the refusal just as the mouse does.
    QTest::keyClick(conductor, Qt::Key_Space);
    EXPECT_TRUE(error->isHidden());
    conductor->setChecked(false);
    QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
    ASSERT_TRUE(error->isVisible());
    // Replaces the shown refusal in the same label. Ticking a role clears a refusal only, so the
    // dialog has to tell the two kinds of message apart.
    dialog.Fail(QStringLiteral("Could not complete: disk full"));
    technician->setChecked(true);
    EXPECT_EQ(error->text(), QStringLiteral("Could not complete: disk full"))
        << "a failed save's message stays";
    // A failure message does not block another try: with the technician ticked, Assign is accepted
    // and Options() then holds a value.
    QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.Options());
    EXPECT_TRUE(dialog.Options()->Technician);
    EXPECT_FALSE(dialog.Options()->Conductor);
}

}  // namespace
}  // namespace tavrel::app::schedule

#include "app/widgets/page_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/page_support.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"
#include "support/screenshot.h"

namespace tavrel::app::widgets {
namespace {

// A button on a fill of its own shows a ring in the text's colour while it has the focus, in either theme,
// and none without it: the style's own focus frame does not stand out from the fill.
TEST(PageStyleTest, AFilledButtonInUseShowsARing) {
    for (const auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        resources::ForceTheme(theme);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* entry = new QLineEdit(&page);
        QPushButton* primary = RoleButton(QStringLiteral("Add Period"), role::kPrimaryButton, &page);
        QPushButton* danger = RoleButton(QStringLiteral("\u2715"), role::kDangerButton, &page);
        danger->setObjectName(QStringLiteral("danger"));
        auto* round = new QPushButton(QStringLiteral("\u2715"), &page);
        round->setObjectName(QStringLiteral("round"));
        SetRoundButton(round, "IconButtonSizeSmall", "IconButtonCornerRadiusSmall", kDanger, kRemoveSize);
        for (QWidget* w : std::initializer_list<QWidget*>{entry, primary, danger, round})
            layout->addWidget(w);
        ApplyPageStyle(&page);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const QColor ring = resources::ThemeColor(kFocusRingColour, theme);
        // Along the button's top edge, away from its rounded corners and clear of its text.
        auto ringPixels = [&](QPushButton* button) {
            QApplication::processEvents();
            const QImage shown = button->grab().toImage();
            const int w = shown.width();
            return test::PixelsNear(shown, QRect(w / 3, 0, w / 3, 2), ring, 40);
        };
        for (QPushButton* button : {primary, danger, round}) {
            SCOPED_TRACE(
                (button->objectName().isEmpty() ? button->text() : button->objectName()).toStdString() +
                (theme == resources::Theme::Dark ? ", dark" : ", light"));
            const QSize size = button->size();
            ASSERT_TRUE(test::Activate(page));
            entry->setFocus();
            EXPECT_EQ(ringPixels(button), 0) << "no ring without the focus";
            button->setFocus();
            ASSERT_TRUE(button->hasFocus());
            EXPECT_GE(ringPixels(button), button->width() / 3) << "a ring with the focus";
            EXPECT_EQ(button->size(), size) << "the ring takes no room";
        }
    }
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::widgets

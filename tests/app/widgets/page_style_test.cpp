#include "app/widgets/page_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "app/dialogs/menu_picker.h"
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

// A picker's menu drops from its box's left edge and is at least as wide as the box, though the picker inside
// the box's margins is narrower and its items shorter: the page's drop-down and a form's outlined one alike.
TEST(PageStyleTest, ADropdownMenuIsAsWideAsItsBox) {
    const struct {
        const char* name;
        std::function<QWidget*(QWidget* picker, QWidget* page)> make;
    } boxes[] = {
        {"page drop-down", [](QWidget* picker, QWidget*) { return DropdownBox(picker); }},
        {"form drop-down",
         [](QWidget* picker, QWidget* page) {
             return MakeDropdown(picker, page, 38, QMargins(6, 0, 10, 0), "FontStep9");
         }},
    };
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.name);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* picker = new dialogs::MenuPicker;
        picker->SetItems({QStringLiteral("May"), QStringLiteral("June")});
        picker->SetSelectedIndex(0);
        QWidget* box = c.make(picker, &page);
        box->setFixedWidth(320);
        layout->addWidget(box);
        ApplyPageStyle(&page);
        page.show();
        ASSERT_TRUE(test::Activate(page));
        ASSERT_LT(picker->width(), box->width());
        QRect shown;
        // Runs inside the menu's own loop, once it is open.
        QMetaObject::invokeMethod(
            &page,
            [&] {
                if (QTest::qWaitFor([&] { return picker->Menu()->isVisible(); }))
                    shown = picker->Menu()->geometry();
                picker->Menu()->close();
            },
            Qt::QueuedConnection);
        QTest::mouseClick(picker, Qt::LeftButton);
        ASSERT_FALSE(shown.isNull()) << "the menu opened";
        EXPECT_GE(shown.width(), box->width());
        EXPECT_EQ(shown.left(), box->mapToGlobal(QPoint(0, 0)).x());
    }
}

}  // namespace
}  // namespace tavrel::app::widgets

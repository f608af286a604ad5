#include "app/widgets/plain_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>

#include <functional>

#include "app/widgets/drop_down.h"
#include "app/widgets/elided_button.h"
#include "app/widgets/elided_label.h"
#include "support/shown_text.h"

namespace tavrel::app::widgets {
namespace {

using test::HoveredToolTip;
using test::kMarkupName;
using test::ShownButtonText;
using test::ShownText;

// Keeps the text of the last button or combo box label it drew.
class RecordingStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_PushButtonLabel)
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
                painted = button->text;
        if (element == CE_ComboBoxLabel)
            if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option))
                painted = box->currentText;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable QString painted;
};

// Each widget that shows a text of the user's as a whole or cut with its tooltip: narrow, the tooltip as
// shown is the text; wide, the widget shows the text itself; and no '&' in it becomes a shortcut key.
TEST(PlainText, AMarkupNameShowsAsItIsInEveryWidgetThatCutsIt) {
    struct Shown {
        QString text;  // what the widget shows of its own
        bool shortcut = false;
        bool cut = true;  // cut with the widget
    };
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* parent, const QString& text)> make;
        std::function<Shown(QWidget*)> shown;
    };
    // The application's sheet would draw the labels itself, past the recording style.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    struct RestoreSheet {
        QString sheet;
        ~RestoreSheet() { qApp->setStyleSheet(sheet); }
    } restore{sheet};
    RecordingStyle style;
    auto painted = [&style](QWidget* w) {
        style.painted.clear();
        w->repaint();
        return style.painted;
    };
    const Case cases[] = {
        {"label",
         [](QWidget* parent, const QString& text) {
             auto* label = new ElidedLabel(parent);
             label->SetFullText(text);
             return label;
         },
         [](QWidget* w) { return Shown{ShownText(*static_cast<ElidedLabel*>(w))}; }},
        {"button",
         [&style](QWidget* parent, const QString& text) {
             auto* button = new ElidedButton(text, parent);
             button->setStyle(&style);
             return button;
         },
         [&](QWidget* w) {
             return Shown{ShownButtonText(painted(w)), !static_cast<ElidedButton*>(w)->shortcut().isEmpty()};
         }},
        {"drop-down",
         [&style](QWidget* parent, const QString& text) {
             auto* box = new DropDown(parent);
             box->SetItems({text, QStringLiteral("Other")}, 0);
             box->setStyle(&style);
             return box;
         },
         // What the box paints; a combo box marks no shortcut key.
         [&](QWidget* w) { return Shown{painted(w), false}; }},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(3000, 100);
        QWidget* widget = c.make(&window, kMarkupName);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const int whole = widget->fontMetrics().horizontalAdvance(kMarkupName);
        widget->setFixedSize(whole / 3, 40);
        EXPECT_EQ(HoveredToolTip(widget, {5, 5}), kMarkupName) << c.name << ": cut";
        const Shown narrow = c.shown(widget);
        EXPECT_EQ(narrow.text != kMarkupName, narrow.cut) << c.name << ": cut";
        widget->setFixedSize(whole + 120, 40);
        const Shown shown = c.shown(widget);
        EXPECT_EQ(shown.text, kMarkupName) << c.name << ": whole";
        EXPECT_FALSE(shown.shortcut) << c.name;
        EXPECT_EQ(HoveredToolTip(widget, {5, 5}), QString()) << c.name << ": whole";
    }
}

// The plain tooltip keeps the text's spaces and line breaks, and leaves a text that Qt shows plain as it is.
TEST(PlainText, ATooltipShowsItsTextAsItIs) {
    for (const QString& text : {kMarkupName, QStringLiteral("<b>Anna</b>\n  Berger\t<i>&lt;x&gt;</i>"),
                                QStringLiteral("Anna <3 & Ben"), QStringLiteral("Ben Carter"), QString()}) {
        EXPECT_EQ(ShownText(PlainToolTip(text)), text) << text.toStdString();
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(PlainToolTip(text), text);
        }
    }
}

}  // namespace
}  // namespace tavrel::app::widgets

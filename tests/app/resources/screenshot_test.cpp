#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/resources/toggle_switch.h"
#include "qt_app.h"

namespace tavrel::app::resources {
namespace {

// A window with a sidebar and a page that shows each style the application uses.
class DemoWindow : public QWidget {
public:
    DemoWindow() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* sidebar = new QListWidget;
        sidebar->setFixedWidth(230);
        sidebar->addItems({"Schedule", "Meeting times", "People", "Groups", "Unavailability", "Circuit overseer",
                           "Print", "Backup"});
        sidebar->setCurrentRow(0);
        MarkAs(sidebar, Target::Shell);
        row->addWidget(sidebar);

        auto* page = new QWidget;
        MarkAs(page, Target::Page);
        row->addWidget(page, 1);
        auto* col = new QVBoxLayout(page);

        auto* bar = new QFrame;
        SetStyle(bar, "AccentBar");
        auto* barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(0, 0, 0, 0);
        auto* barTitle = new QLabel("Field service schedule");
        SetLocal(barTitle, LocalProperty::TextColor, "OnActionText");
        barRow->addWidget(barTitle);
        col->addWidget(bar);

        auto label = [](QBoxLayout* into, const char* text, const char* key) {
            auto* l = new QLabel(text);
            SetStyle(l, key);
            into->addWidget(l);
        };
        label(col, "Title text", "TitleText");
        label(col, "Subtitle text", "SubtitleText");
        label(col, "Secondary text", "SecondaryText");

        auto* card = new QFrame;
        SetStyle(card, "CardBorder");
        auto* cardCol = new QVBoxLayout(card);
        cardCol->setContentsMargins(0, 0, 0, 0);
        cardCol->addWidget(new QLabel("A plain label inside a card"));
        label(cardCol, "Caption text", "CaptionText");
        col->addWidget(card);

        auto* buttons = new QHBoxLayout;
        const std::pair<const char*, const char*> keyed[] = {
            {"ActionButton", "Save"}, {"ActionButtonBlue", "Print"}, {"ActionButtonDanger", "Delete"},
            {"CompactButtonTeal", "Compact"}, {"SubtleButton", "Subtle"}};
        for (const auto& [key, text] : keyed) {
            auto* b = new QPushButton(text);
            buttons->addWidget(b);
            SetStyle(b, key);
        }
        auto* plain = new QPushButton("Plain");
        buttons->addWidget(plain);
        auto* disabled = new QPushButton("Disabled");
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        buttons->addStretch();
        col->addLayout(buttons);

        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        MarkAs(divider, Target::BoxView);
        SetLocal(divider, LocalProperty::BackgroundColor, "Divider");
        col->addWidget(divider);

        auto* fields = new QHBoxLayout;
        auto* entry = new QLineEdit;
        entry->setPlaceholderText("Name");
        fields->addWidget(entry);
        auto* disabledEntry = new QLineEdit("Disabled entry");
        disabledEntry->setEnabled(false);
        fields->addWidget(disabledEntry);
        auto* date = new QDateEdit(QDate(2026, 12, 19));
        date->setCalendarPopup(true);
        fields->addWidget(date);
        col->addLayout(fields);

        auto* toggles = new QHBoxLayout;
        auto* check = new QCheckBox("Combined");
        check->setChecked(true);
        toggles->addWidget(check);
        toggles->addWidget(new QCheckBox("Not checked"));
        auto* on = new ToggleSwitch;
        on->setChecked(true);
        toggles->addWidget(on);
        toggles->addWidget(new ToggleSwitch);
        auto* disabledSwitch = new ToggleSwitch;
        disabledSwitch->setChecked(true);
        disabledSwitch->setEnabled(false);
        toggles->addWidget(disabledSwitch);
        toggles->addStretch();
        col->addLayout(toggles);

        label(col, "No visits yet. Add one with the button above.", "HintLabel");
        label(col, "The end date is before the start date.", "ErrorLabel");
        col->addStretch();
        label(col, "12 meetings", "StatusLabel");
        resize(1100, 640);
    }
};

TEST(Screenshots, DemoWindowInLightAndDark) {
    TestApp();
    DemoWindow window;
    window.show();
    QDir().mkpath(TAVREL_SCREENSHOT_DIR);
    QImage shots[2];
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        ForceTheme(theme);
        QApplication::processEvents();
        QImage img = window.grab().toImage();
        QString name = theme == Theme::Light ? "resources_light.png" : "resources_dark.png";
        EXPECT_TRUE(img.save(QDir(TAVREL_SCREENSHOT_DIR).filePath(name)));
        shots[theme == Theme::Light ? 0 : 1] = img;
        // The shell's sidebar below its items.
        EXPECT_EQ(img.pixelColor(100, 600), theme == Theme::Light ? QColor("#FFFFFF") : QColor("#1F1F1F"));
    }
    ForceTheme(std::nullopt);
    EXPECT_NE(shots[0].pixelColor(400, 300), shots[1].pixelColor(400, 300));
}

}  // namespace
}  // namespace tavrel::app::resources

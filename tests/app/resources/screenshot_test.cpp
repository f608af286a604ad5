/*
 * Renders the real main window in the light and the dark theme, saves each picture as a PNG and
 * probes two background pixels in it. ShootShell does the work for both tests: it builds the
 * services over a temporary database, puts the shell on top, then forces a theme, lets events run
 * and grabs, once per theme. The tests differ in the page factories they pass; the second swaps
 * DemoPage in for the first page. Lifetimes matter: the application comes first, and the services
 * must outlast both the shell and the background loads.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include "app/resources/toggle_switch.h"
#include "app/services/app_services.h"
#include "app/shell/app_shell.h"
#include "app/widgets/date_field.h"
#include "support/temp_dir.h"
#include "qt_app.h"

namespace tavrel::app::resources {
namespace {

// A page that shows each style the application uses.
class DemoPage : public QWidget {
public:
    // Widgets are created without a parent and get one when their layout belongs to a widget, so
    // the page ends up owning them all. The nested rows are filled first and adopted at addLayout,
    // so a row that is never added would leak its widgets.
    DemoPage() {
        auto* col = new QVBoxLayout(this);

        auto* bar = new QFrame;
        SetStyle(bar, "AccentBar");
        auto* barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(0, 0, 0, 0);
        auto* barTitle = new QLabel(T("Field service schedule"));
        SetLocal(barTitle, LocalProperty::TextColor, "OnActionText");
        barRow->addWidget(barTitle);
        col->addWidget(bar);

        // Takes a QBoxLayout so that it serves both the page's column and the card's.
        auto label = [](QBoxLayout* into, const char* text, const char* key) {
            auto* l = new QLabel(T(text));
            SetStyle(l, key);
            into->addWidget(l);
        };
        label(col, "Title text", "TitleText");
        label(col, "Subtitle text", "SubtitleText");
        label(col, "Secondary text", "SecondaryText");

        auto* card = new QFrame;
        SetStyle(card, "CardBorder");
        auto* cardCol = new QVBoxLayout(card);
        // The card style brings its own padding, and a layout margin would be added on top of it.
        cardCol->setContentsMargins(0, 0, 0, 0);
        cardCol->addWidget(new QLabel(T("A plain label inside a card")));
        label(cardCol, "Caption text", "CaptionText");
        col->addWidget(card);

        auto* buttons = new QHBoxLayout;
        const std::pair<const char*, const char*> keyed[] = {
            {"ActionButton", "Save"}, {"ActionButtonBlue", "Print"}, {"ActionButtonDanger", "Delete"},
            {"CompactButtonTeal", "Compact"}, {"SubtleButton", "Subtle"}};
        for (const auto& [key, text] : keyed) {
            auto* b = new QPushButton(T(text));
            buttons->addWidget(b);
            SetStyle(b, key);
        }
        // Without a key the button shows the implicit style of its control type, next to the keyed
        // ones above.
        auto* plain = new QPushButton(T("Plain"));
        buttons->addWidget(plain);
        auto* disabled = new QPushButton(T("Disabled"));
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        buttons->addStretch();
        col->addLayout(buttons);

        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        // Marks the plain QFrame as a BoxView for styling; the line's colour is then set on the
        // widget itself, by key.
        MarkAs(divider, Target::BoxView);
        SetLocal(divider, LocalProperty::BackgroundColor, "Divider");
        col->addWidget(divider);

        auto* fields = new QHBoxLayout;
        auto* entry = new QLineEdit;
        entry->setPlaceholderText(T("Name"));
        fields->addWidget(entry);
        auto* disabledEntry = new QLineEdit(T("Disabled entry"));
        disabledEntry->setEnabled(false);
        fields->addWidget(disabledEntry);
        // Both dates are constants, so the current day is not passed into the picture.
        fields->addWidget(new widgets::DateField(Date(2026, 12, 19), Date(2026, 12, 19)));
        col->addLayout(fields);

        auto* toggles = new QHBoxLayout;
        auto* check = new QCheckBox(T("Combined"));
        check->setChecked(true);
        toggles->addWidget(check);
        toggles->addWidget(new QCheckBox(T("Not checked")));
        auto* on = new ToggleSwitch;
        on->setChecked(true);
        toggles->addWidget(on);
        toggles->addWidget(new ToggleSwitch);
        auto* disabledSwitch = new ToggleSwitch;
        // Checked and disabled at once, to show that the muted look replaces the on colours.
        disabledSwitch->setChecked(true);
        disabledSwitch->setEnabled(false);
        toggles->addWidget(disabledSwitch);
        toggles->addStretch();
        col->addLayout(toggles);

        label(col, "No visits yet. Add one with the button above.", "HintLabel");
        label(col, "The end date is before the start date.", "ErrorLabel");
        // Takes up the spare height, which pushes the status line to the bottom and leaves bare
        // page above it.
        col->addStretch();
        label(col, "12 meetings", "StatusLabel");
    }
};

// A key store that keeps nothing, so the services run without touching a real one and no key
// carries over from one run to the next.
class NoKeyStore final : public ISecureKeyStore {
public:
    void Store(std::string_view, std::span<const std::uint8_t>, std::stop_token) override {}
    // The braces give an empty optional, meaning no key found, and not an optional that holds an
    // empty vector.
    std::optional<std::vector<std::uint8_t>> Retrieve(std::string_view, std::stop_token) override { return {}; }
    void Remove(std::string_view, std::stop_token) override {}
};

// Shows the real main window over a fresh database folder and grabs it in both themes into
// <build>/screenshots/<stem>_light.png and _dark.png.
void ShootShell(std::array<PageFactory, kMainPageCount> factories, const char* stem, QPoint pageProbe) {
    TestApp();
    // Declared before the services and the shell, so it is destroyed after them and the folder
    // outlives its users.
    test::TempDir dir;
    AppServicesOptions options;
    options.DatabasePath = dir / "tavrel.db";
    options.KeyStore = std::make_unique<NoKeyStore>();
    AppServices services(std::move(options));
    AppShell shell(services, std::move(factories));
    // The probe points are pixel positions in a window of this size; another size can put them on
    // top of content.
    shell.resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
    shell.show();
    // Creates missing parent folders too and accepts one that exists. Its result is not looked at,
    // but a folder that could not be made shows up as a failed save below.
    QDir().mkpath(T(TAVREL_SCREENSHOT_DIR));
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        ForceTheme(theme);
        // Lets the pending restyling and painting happen before the grab.
        QApplication::processEvents();
        QImage img = shell.grab().toImage();
        // The stem "styles" gives styles_light.png and then styles_dark.png.
        QString name = QString::fromUtf8(stem) + T(theme == Theme::Light ? "_light.png" : "_dark.png");
        EXPECT_TRUE(img.save(QDir(T(TAVREL_SCREENSHOT_DIR)).filePath(name)));
        // The page background and the shell's sidebar below its items.
        QColor back = theme == Theme::Light ? QColor(Qt::white) : QColor(0x1F, 0x1F, 0x1F);
        // EXPECT and not ASSERT, so a wrong pixel in the light theme still lets the dark picture
        // be taken and the clean-up below run.
        EXPECT_EQ(img.pixelColor(pageProbe), back) << stem;
        EXPECT_EQ(img.pixelColor(100, img.height() - 20), back) << stem;
    }
    // The forced theme is shared by the whole process, so it is lifted here for the tests that
    // follow.
    ForceTheme(std::nullopt);
    // The pages' loads use the services; they end before the services do.
    QThreadPool::globalInstance()->waitForDone();
}

// The point (900, 500) has to fall on bare page background, clear of any content.
TEST(Screenshots, MainWindowInLightAndDark) { ShootShell(PageFactories(), "main_window", {900, 500}); }

// Every style on one page of the real shell.
TEST(Screenshots, StylesPageInLightAndDark) {
    auto factories = PageFactories();
    // Only the first factory is replaced; the remaining pages stay the application's own.
    factories[0] = [](AppServices&) -> QWidget* { return new DemoPage; };
    ShootShell(std::move(factories), "styles", {900, 560});
}

}  // namespace
}  // namespace tavrel::app::resources

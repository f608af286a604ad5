#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>

#include "app/resources/theme_style.h"
#include "app/resources/toggle_switch.h"
#include "app/widgets/date_field.h"
#include "core/common/errors.h"
#include "qt_app.h"
#include "support/screenshot.h"

namespace tavrel::app::resources {
namespace {

std::string Hex(const QColor& c) { return c.name(QColor::HexRgb).toUpper().toStdString(); }

using test::Contrast;

// A page with one widget of each kind that the checks look at.
struct Window {
    QWidget page;
    QPushButton* danger = new QPushButton(T("Delete"));
    QPushButton* plain = new QPushButton(T("Save"));
    QPushButton* disabled = new QPushButton(T("Off"));
    QLabel* title = new QLabel(T("Title"));
    QLabel* hint = new QLabel(T("A hint"));
    QLineEdit* entry = new QLineEdit;
    QFrame* card = new QFrame;
    QCheckBox* check = new QCheckBox(T("Check"));
    QCheckBox* ticked = new QCheckBox(T("Ticked"));
    QCheckBox* empty = new QCheckBox(T("Empty"));
    QCheckBox* disabledEmpty = new QCheckBox(T("Unavailable"));
    ToggleSwitch* on = new ToggleSwitch;
    ToggleSwitch* off = new ToggleSwitch;
    ToggleSwitch* disabledOn = new ToggleSwitch;

    Window() {
        auto* layout = new QVBoxLayout(&page);
        for (QWidget* w : std::initializer_list<QWidget*>{danger, plain, disabled, title, hint, entry, card, check, ticked,
                                                          empty, disabledEmpty, on, off, disabledOn})
            layout->addWidget(w);
        MarkAs(&page, Target::Page);
        SetStyle(danger, "ActionButtonDanger");
        disabled->setEnabled(false);
        SetStyle(title, "TitleText");
        SetStyle(hint, "HintLabel");
        entry->setPlaceholderText(T("Name"));
        SetStyle(card, "CardBorder");
        card->setFixedHeight(40);
        check->setChecked(true);
        check->setEnabled(false);
        disabledEmpty->setEnabled(false);
        ticked->setChecked(true);
        on->setChecked(true);
        disabledOn->setChecked(true);
        disabledOn->setEnabled(false);
        page.resize(400, 640);
        page.show();
        QApplication::processEvents();
    }

    QImage Grab() { return page.grab().toImage(); }
    QPoint ToPage(QWidget* w, QPoint p) { return w->mapTo(&page, p); }
    QColor At(const QImage& img, QWidget* w, QPoint p) {
        return img.pixelColor(w->mapTo(&page, p) * img.devicePixelRatio());
    }
};

struct ThemeCase {
    Theme theme;
    const char* page;
    const char* buttonBack;
    const char* buttonText;
    const char* disabledBack;
    const char* disabledText;
    const char* titleText;
    const char* hintText;
    const char* entryDisabledText;
    const char* placeholder;
    const char* cardBack;
    const char* cardOutline;
    const char* checkDisabled;
    const char* checkDisabledTick;
    const char* checkOutline;
    const char* checkFill;
    const char* checkTick;
    const char* fieldFrame;
    const char* switchOnTrack;
    const char* switchOnThumb;
    const char* switchOffThumb;
    const char* switchDisabled;
};

const ThemeCase kCases[] = {
    {Theme::Light, "#FFFFFF", "#297552", "#FFFFFF", "#C8C8C8", "#141414", "#222222", "#6B6B6B", "#ACACAC", "#C8C8C8",
     "#FFFFFF", "#DDDDDD", "#ACACAC", "#FFFFFF", "#297552", "#297552", "#FFFFFF", "#ACACAC", "#D4E8DC", "#297552", "#919191",
     "#ACACAC"},
    {Theme::Dark, "#1F1F1F", "#5BB98C", "#242424", "#404040", "#C8C8C8", "#EEEEEE", "#999999", "#404040", "#6E6E6E",
     "#1F2533", "#333333", "#6E6E6E", "#141414", "#FFFFFF", "#5BB98C", "#242424", "#6E6E6E", "#5BB98C", "#FFFFFF", "#6E6E6E",
     "#404040"},
};

void PrintTo(const ThemeCase& c, std::ostream* os) { *os << (c.theme == Theme::Light ? "light" : "dark"); }

class ThemeTest : public ::testing::TestWithParam<ThemeCase> {
protected:
    void SetUp() override {
        TestApp();
        ForceTheme(GetParam().theme);
    }
    void TearDown() override { ForceTheme(std::nullopt); }
};

TEST_P(ThemeTest, ButtonsShowTheirStyleAndTheirDisabledLook) {
    const auto& c = GetParam();
    Window w;
    QImage img = w.Grab();
    // The keyed style keeps its colours in both themes and overrides the minimum height.
    EXPECT_EQ(Hex(w.At(img, w.danger, {4, 4})), "#C0392B");
    EXPECT_EQ(Hex(w.danger->palette().color(QPalette::ButtonText)), "#FFFFFF");
    EXPECT_EQ(w.danger->font().pixelSize(), 14);
    EXPECT_EQ(w.danger->sizeHint().height(), 40);
    // A plain button takes the per-control style of its theme.
    EXPECT_EQ(Hex(w.At(img, w.plain, {4, 4})), c.buttonBack);
    EXPECT_EQ(Hex(w.plain->palette().color(QPalette::ButtonText)), c.buttonText);
    EXPECT_EQ(w.plain->sizeHint().height(), 44);
    EXPECT_EQ(Hex(w.At(img, w.disabled, {4, 4})), c.disabledBack);
    EXPECT_EQ(Hex(w.disabled->palette().color(QPalette::Disabled, QPalette::ButtonText)), c.disabledText);
    EXPECT_EQ(Hex(w.At(img, &w.page, {1, 1})), c.page);
}

TEST_P(ThemeTest, LabelsShowTheSizeWeightAndColourOfTheirStyle) {
    const auto& c = GetParam();
    Window w;
    EXPECT_EQ(w.title->font().pixelSize(), 20);
    EXPECT_TRUE(w.title->font().bold());
    EXPECT_EQ(Hex(w.title->palette().color(QPalette::WindowText)), c.titleText);
    EXPECT_EQ(w.hint->font().pixelSize(), 13);
    EXPECT_TRUE(w.hint->font().italic());
    EXPECT_FALSE(w.hint->font().bold());
    EXPECT_EQ(Hex(w.hint->palette().color(QPalette::WindowText)), c.hintText);
    // A style that sets no font attributes leaves the label's own italic alone; 13.5 goes through points.
    QLabel secondary(T("Address"));
    QFont italic = secondary.font();
    italic.setItalic(true);
    secondary.setFont(italic);
    SetStyle(&secondary, "SecondaryText");
    secondary.ensurePolished();
    EXPECT_TRUE(secondary.font().italic());
    EXPECT_DOUBLE_EQ(secondary.font().pointSizeF() * 96 / 72, 13.5);
    EXPECT_EQ(Hex(secondary.palette().color(QPalette::WindowText)), c.theme == Theme::Light ? "#555555" : "#BBBBBB");
    // A centred title keeps the implicit label font beneath its own colour and size.
    QLabel centred(T("Visit week"));
    SetStyle(&centred, "CenteredTitleLabel");
    centred.ensurePolished();
    EXPECT_EQ(centred.font().pixelSize(), 32);
    EXPECT_EQ(centred.font().family().toStdString(), "DejaVu Sans");
    EXPECT_TRUE(centred.alignment() & Qt::AlignHCenter);
    EXPECT_EQ(Hex(centred.palette().color(QPalette::WindowText)), c.theme == Theme::Light ? "#20603F" : "#FFFFFF");
    // The drawn title holds its exact text colour.
    QImage img = w.title->grab().toImage();
    bool found = false;
    for (int y = 0; y < img.height() && !found; ++y)
        for (int x = 0; x < img.width() && !found; ++x) found = Hex(img.pixelColor(x, y)) == c.titleText;
    EXPECT_TRUE(found);
}

TEST_P(ThemeTest, DisabledControlsShowTheirMutedLook) {
    const auto& c = GetParam();
    Window w;
    w.entry->setEnabled(false);
    EXPECT_EQ(Hex(w.entry->palette().color(QPalette::Disabled, QPalette::Text)), c.entryDisabledText);
    EXPECT_EQ(Hex(w.entry->palette().color(QPalette::Disabled, QPalette::PlaceholderText)), c.placeholder);
    EXPECT_EQ(Hex(w.entry->palette().color(QPalette::Active, QPalette::PlaceholderText)), c.placeholder);
    QImage img = w.Grab();
    // The disabled check box's indicator, filled because it is checked (probed above the tick).
    EXPECT_EQ(Hex(w.At(img, w.check, {9, w.check->height() / 2 - 4})), c.checkDisabled);
}

TEST_P(ThemeTest, CardBorderShowsItsBackgroundAndOutline) {
    const auto& c = GetParam();
    Window w;
    QImage img = w.Grab();
    EXPECT_EQ(Hex(w.At(img, w.card, {w.card->width() / 2, w.card->height() / 2})), c.cardBack);
    EXPECT_EQ(Hex(w.At(img, w.card, {w.card->width() / 2, 0})), c.cardOutline);
    EXPECT_EQ(w.card->contentsRect().topLeft(), QPoint(17, 13));  // outline 1 and padding (16, 12)
}

// Text and date fields stand in a visible frame, the page showing inside it.
TEST_P(ThemeTest, FieldsThatTakeTextShowTheirFrame) {
    const auto& c = GetParam();
    Window w;
    auto* date = new widgets::DateField(Date(2026, 12, 19), Date(2026, 12, 19));
    w.page.layout()->addWidget(date);
    QApplication::processEvents();
    QImage img = w.Grab();
    for (QWidget* field : std::initializer_list<QWidget*>{w.entry, date}) {
        const int mid = field->height() / 2;
        EXPECT_EQ(Hex(w.At(img, field, {0, mid})), c.fieldFrame) << field->metaObject()->className();
        EXPECT_EQ(Hex(w.At(img, field, {field->width() / 2, 0})), c.fieldFrame) << field->metaObject()->className();
        EXPECT_EQ(Hex(w.At(img, field, {field->width() / 2, field->height() - 1})), c.fieldFrame);
        EXPECT_EQ(Hex(w.At(img, field, {3, mid})), c.page);
    }
    // Text that is no date: a danger-coloured frame, the field as tall as before.
    const int height = date->height();
    date->setText(T("31.02."));
    ASSERT_TRUE(date->IsMarkedInvalid());
    QApplication::processEvents();
    img = w.Grab();
    EXPECT_EQ(date->height(), height);
    EXPECT_EQ(Hex(w.At(img, date, {1, date->height() / 2})), "#C0392B");
    EXPECT_EQ(Hex(w.At(img, date, {date->width() / 2, date->height() - 2})), "#C0392B");
}

// A ticked box is filled with the accent and carries a tick; an empty one is only outlined.
TEST_P(ThemeTest, ATickedCheckBoxDiffersClearlyFromAnEmptyOne) {
    const auto& c = GetParam();
    Window w;
    QImage img = w.Grab();
    auto probe = [&](QCheckBox* box, double x, double y) {
        QStyleOptionButton option;
        option.initFrom(box);
        QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        EXPECT_EQ(r.width(), ThemeStyle::kIndicatorSide);
        return w.ToPage(box, r.topLeft() + QPoint(static_cast<int>(x * r.width()), static_cast<int>(y * r.height())));
    };
    auto hex = [&](QPoint p) { return Hex(img.pixelColor(p)); };
    auto tickPixels = [&](QCheckBox* box, const char* colour) {
        return test::PixelsNear(img, QRect(probe(box, 0.43, 0.70) - QPoint(1, 1), QSize(3, 3)), QColor(colour), 24);
    };
    EXPECT_EQ(hex(probe(w.empty, 0, 0.5)), c.checkOutline);
    EXPECT_EQ(hex(probe(w.empty, 0.5, 0.25)), c.page);
    EXPECT_EQ(hex(probe(w.empty, 0.43, 0.70)), c.page);  // where a tick would be
    EXPECT_EQ(hex(probe(w.ticked, 0, 0.5)), c.checkFill);
    EXPECT_EQ(hex(probe(w.ticked, 0.5, 0.25)), c.checkFill);
    EXPECT_GE(tickPixels(w.ticked, c.checkTick), 3);
    EXPECT_EQ(hex(probe(w.check, 0.5, 0.25)), c.checkDisabled);
    EXPECT_GE(tickPixels(w.check, c.checkDisabledTick), 3);
    // Unticked again, the box shows the page through it at once.
    w.ticked->setChecked(false);
    img = w.Grab();
    EXPECT_EQ(hex(probe(w.ticked, 0.5, 0.25)), c.page);

    // The check boxes and switches as a user sees them, for review.
    w.ticked->setChecked(true);
    const QRect strip(QPoint(0, w.ToPage(w.check, {0, 0}).y()),
                      QPoint(w.page.width() - 1, w.ToPage(w.disabledOn, {0, w.disabledOn->height()}).y()));
    EXPECT_TRUE(w.Grab().copy(strip).save(
        test::ScreenshotPath(c.theme == Theme::Light ? "check_boxes_and_switches_light" : "check_boxes_and_switches_dark")));
}

// A disabled box is outlined and labelled in one grey that stands out from the page: no bright label, no
// outline lost in the page.
TEST_P(ThemeTest, ADisabledCheckBoxShowsItsOutlineAndLabelInGrey) {
    const auto& c = GetParam();
    Window w;
    QImage img = w.Grab();
    QStyleOptionButton option;
    option.initFrom(w.disabledEmpty);
    const QRect box = w.disabledEmpty->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, w.disabledEmpty);
    const QRect label = w.disabledEmpty->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w.disabledEmpty);
    const QPoint origin = w.ToPage(w.disabledEmpty, {0, 0});
    EXPECT_EQ(Hex(img.pixelColor(origin + QPoint(box.left(), box.center().y()))), c.checkDisabled);
    EXPECT_EQ(Hex(img.pixelColor(origin + box.center())), c.page);
    const QColor grey(QString::fromLatin1(c.checkDisabled)), page(QString::fromLatin1(c.page));
    // Muted, yet plain to see: a contrast of at least 2 to 1 against the page.
    EXPECT_GE(Contrast(grey, page), 2.0) << c.checkDisabled << " on " << c.page;
    const QRect text = label.translated(origin);
    EXPECT_GE(test::PixelsNear(img, text, grey, 8), 20) << "the label in the grey";
    // The enabled label's colour (the title's text colour stands for it) appears nowhere in the disabled one.
    const QColor bright = w.empty->palette().color(QPalette::Active, QPalette::WindowText);
    EXPECT_EQ(test::PixelsNear(img, text, bright, 24), 0) << Hex(bright);
    EXPECT_EQ(Hex(w.disabledEmpty->palette().color(QPalette::Disabled, QPalette::WindowText)), c.checkDisabled);
}

TEST_P(ThemeTest, SwitchShowsItsOnOffAndDisabledLook) {
    const auto& c = GetParam();
    Window w;
    QImage img = w.Grab();
    const int mid = w.on->height() / 2;
    // On: the thumb sits right, on the on track.
    EXPECT_EQ(Hex(w.At(img, w.on, {8, mid})), c.switchOnTrack);
    EXPECT_EQ(Hex(w.At(img, w.on, {w.on->width() - 13, mid})), c.switchOnThumb);
    // Off: the thumb sits left.
    EXPECT_EQ(Hex(w.At(img, w.off, {13, mid})), c.switchOffThumb);
    EXPECT_EQ(Hex(w.At(img, w.off, {w.off->width() - 6, mid})), Hex(ThemeColor(c.theme == Theme::Light ? "GreyStep1" : "GreyStep8", c.theme)));
    // Disabled: on colour and thumb both muted, whatever the toggle.
    EXPECT_EQ(Hex(w.At(img, w.disabledOn, {8, mid})), c.switchDisabled);
    EXPECT_EQ(Hex(w.At(img, w.disabledOn, {w.disabledOn->width() - 13, mid})), c.switchDisabled);
    // Enabled again, it shows the on look at once.
    w.disabledOn->setEnabled(true);
    img = w.Grab();
    EXPECT_EQ(Hex(w.At(img, w.disabledOn, {8, mid})), c.switchOnTrack);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ThemeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.theme == Theme::Light ? "Light" : "Dark"; });

class ThemeSwitch : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    void TearDown() override { ForceTheme(std::nullopt); }
};

// A drop-down's list opens where Qt places it under its box, from the box's left edge, whichever item is
// current: a desktop that places popups itself, as Wayland does, keeps that place, so it is the right one.
TEST_F(ThemeSwitch, ADropDownsListOpensUnderItsBoxWhereQtPlacesIt) {
    for (int current : {0, 2}) {
        SCOPED_TRACE(current);
        QWidget page;
        page.setGeometry(100, 100, 400, 400);
        auto* box = new QComboBox(&page);
        box->addItems({T("No group"), T("North"), T("South")});
        box->setCurrentIndex(current);
        box->setGeometry(20, 150, 160, 32);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        box->showPopup();
        QWidget* list = box->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        const QPoint under = box->mapToGlobal(QPoint(0, box->height()));
        EXPECT_GE(list->geometry().top(), under.y() - 1) << "the list over its box";
        EXPECT_EQ(list->geometry().left(), under.x());
        box->hidePopup();
    }
}

TEST_F(ThemeSwitch, ForcingTheThemeRestylesAnOpenWindow) {
    ForceTheme(Theme::Light);
    Window w;
    QImage before = w.Grab();
    EXPECT_EQ(Hex(w.At(before, w.plain, {4, 4})), "#297552");
    ForceTheme(Theme::Dark);
    QApplication::processEvents();
    QImage after = w.Grab();
    EXPECT_EQ(Hex(w.At(after, &w.page, {1, 1})), "#1F1F1F");
    EXPECT_EQ(Hex(w.At(after, w.plain, {4, 4})), "#5BB98C");
    EXPECT_EQ(Hex(w.title->palette().color(QPalette::WindowText)), "#EEEEEE");
    EXPECT_EQ(Hex(w.At(after, w.on, {8, w.on->height() / 2})), "#5BB98C");
    EXPECT_EQ(Hex(w.entry->palette().color(QPalette::PlaceholderText)), "#6E6E6E");
    // The keyed danger button keeps its colour.
    EXPECT_EQ(Hex(w.At(after, w.danger, {4, 4})), "#C0392B");
}

TEST_F(ThemeSwitch, FollowsTheDesktopPaletteLive) {
    ForceTheme(std::nullopt);
    QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    QApplication::setPalette(dark);
    EXPECT_EQ(CurrentTheme(), Theme::Dark);
    Window w;
    EXPECT_EQ(Hex(w.At(w.Grab(), &w.page, {1, 1})), "#1F1F1F");
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(light);
    EXPECT_EQ(CurrentTheme(), Theme::Light);
    EXPECT_EQ(Hex(w.At(w.Grab(), &w.page, {1, 1})), "#FFFFFF");
    QApplication::setPalette(original);
}

TEST_F(ThemeSwitch, AValueSetOnTheWidgetWinsOverItsKeyedStyle) {
    ForceTheme(Theme::Light);
    Window w;
    SetLocal(w.hint, LocalProperty::TextColor, "DangerRed");
    SetLocal(w.hint, LocalProperty::FontSize, "FontStep11");
    EXPECT_EQ(Hex(w.hint->palette().color(QPalette::WindowText)), "#C0392B");
    EXPECT_EQ(w.hint->font().pixelSize(), 18);
    EXPECT_TRUE(w.hint->font().italic());
    SetLocal(w.title, LocalProperty::TextColor, "TextSecondary");
    ForceTheme(Theme::Dark);
    EXPECT_EQ(Hex(w.title->palette().color(QPalette::WindowText)), "#BBBBBB");
}

// Set up before it is first polished, a widget takes its keys when it shows; after that, each key at once.
TEST_F(ThemeSwitch, KeysSetBeforeTheFirstPolishApplyWhenTheWidgetShows) {
    ForceTheme(Theme::Light);
    QWidget page;
    auto* label = new QLabel(QStringLiteral("Hint"), &page);
    SetStyle(label, "HintLabel");
    SetLocal(label, LocalProperty::TextColor, "DangerRed");
    SetLocal(label, LocalProperty::FontSize, "FontStep11");
    EXPECT_FALSE(label->testAttribute(Qt::WA_WState_Polished));
    page.show();
    EXPECT_EQ(Hex(label->palette().color(QPalette::WindowText)), "#C0392B");
    EXPECT_EQ(label->font().pixelSize(), 18);
    EXPECT_TRUE(label->font().italic());
    SetLocal(label, LocalProperty::TextColor, "TextSecondary");
    EXPECT_NE(Hex(label->palette().color(QPalette::WindowText)), "#C0392B");
}

TEST_F(ThemeSwitch, KeysThatDoNotFitAreRefused) {
    QLabel label;
    QPushButton button;
    EXPECT_THROW(SetStyle(&label, "NoSuchStyle"), ArgumentError);
    EXPECT_THROW(SetStyle(&label, "ActionButton"), ArgumentError);
    EXPECT_THROW(SetStyle(&button, "TitleText"), ArgumentError);
    // A pair member alone is not a value.
    EXPECT_THROW(SetLocal(&label, LocalProperty::TextColor, "TextPrimaryLight"), ArgumentError);
    EXPECT_THROW(SetLocal(&label, LocalProperty::FontSize, "DangerRed"), ArgumentError);
    EXPECT_THROW(MarkAs(&button, Target::Border), ArgumentError);
}

TEST_F(ThemeSwitch, DatePickerCalendarsStartOnMonday) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    widgets::DateField field(Date(2026, 12, 19), Date(2026, 12, 19));
    ASSERT_EQ(QLocale().firstDayOfWeek(), Qt::Sunday);
    QCalendarWidget* calendar = field.Calendar();
    calendar->ensurePolished();
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    QCalendarWidget plain;
    plain.ensurePolished();
    EXPECT_EQ(plain.firstDayOfWeek(), Qt::Monday);
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace tavrel::app::resources

namespace tavrel::app::resources {
namespace {

struct SizeCase {
    const char* name;
    std::function<QWidget*()> make;
    int height;
};

// Minimum heights: 44 from the per-control styles, 40 where a keyed style sets its own.
TEST_F(ThemeSwitch, ControlsAskForTheirMinimumHeight) {
    auto button = [](const char* key) {
        return [key]() -> QWidget* {
            auto* b = new QPushButton(T("Go"));
            if (*key) SetStyle(b, key);
            return b;
        };
    };
    const SizeCase cases[] = {
        {"plain button", button(""), 44},
        {"ActionButton", button("ActionButton"), 40},
        {"CompactButtonTeal", button("CompactButtonTeal"), 44},
        {"SubtleButton", button("SubtleButton"), 44},
        {"entry", [] { return new QLineEdit; }, 44},
        {"date field", [] { return new widgets::DateField(Date(2026, 12, 19), Date(2026, 12, 19)); }, 44},
        {"check box", [] { return new QCheckBox(T("x")); }, 44},
    };
    for (const auto& c : cases) {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        QWidget* w = c.make();
        layout->addWidget(w);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(w->sizeHint().height(), c.height) << c.name;
        EXPECT_GE(w->sizeHint().width(), 44) << c.name;
    }
    // A scrolling editor takes the minimum as its own.
    QPlainTextEdit editor;
    editor.ensurePolished();
    EXPECT_EQ(editor.minimumHeight(), 44);
}

}  // namespace
}  // namespace tavrel::app::resources

namespace tavrel::app::resources {
namespace {

// A table-styled button on its fill shows a ring in the text's colour while it has the focus, in either
// theme, and none without it: the style's own focus frame hardly shows on the fill. The ring takes no room.
TEST_F(ThemeSwitch, AFilledButtonInUseShowsARing) {
    for (const auto theme : {Theme::Light, Theme::Dark}) {
        ForceTheme(theme);
        for (const char* key : {"", "CompactButton", "CompactButtonDanger", "ActionButton", "SubtleButton"}) {
            SCOPED_TRACE(std::string(*key ? key : "plain") + (theme == Theme::Dark ? ", dark" : ", light"));
            QWidget page;
            auto* layout = new QVBoxLayout(&page);
            auto* entry = new QLineEdit;
            auto* button = new QPushButton(T("Add person"));
            if (*key) SetStyle(button, key);
            layout->addWidget(entry);
            layout->addWidget(button);
            page.show();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                if (!page.isActiveWindow()) page.activateWindow();
                return page.isActiveWindow();
            }));
            const QColor ring = PairColor("TextPrimary", theme);
            // Along the top edge, away from the rounded corners and clear of the text.
            auto ringPixels = [&] {
                QApplication::processEvents();
                const QImage shown = button->grab().toImage();
                const int w = shown.width();
                return test::PixelsNear(shown, QRect(w / 3, 0, w / 3, 2), ring, 40);
            };
            entry->setFocus();
            const QSize size = button->size();
            EXPECT_EQ(ringPixels(), 0) << "no ring without the focus";
            button->setFocus();
            ASSERT_TRUE(button->hasFocus());
            EXPECT_GE(ringPixels(), button->width() / 3) << "a ring with the focus";
            EXPECT_EQ(button->size(), size) << "the ring takes no room";
        }
    }
}

}  // namespace
}  // namespace tavrel::app::resources

#include "app/unavailability/unavailability_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <cstdlib>
#include <optional>
#include <tuple>

#include "app/date_typing.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/person_box.h"
#include "app/page_support.h"
#include "app/resources/style_sheet.h"
#include "app/resources/theme.h"
#include "app/shell/app_shell.h"
#include "app/unavailability/unavailability_editor.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/page_style.h"
#include "core/scheduling/page_rules.h"
#include "support/screenshot.h"

namespace tavrel::app::unavailability {
namespace {

class UnavailabilityPageTest : public ::testing::Test {
protected:
    UnavailabilityPageTest() : sample(env.Repo()) { dialogs::Dialogs::Instance().ClearAnswers(); }
    ~UnavailabilityPageTest() override { dialogs::Dialogs::Instance().ClearAnswers(); }

    void AddEntry(std::size_t person, Date start, Date end, Text reason) {
        core::entities::UnavailabilityEntry e;
        e.Id = Guid::NewGuid();
        e.PersonId = sample.people[person].Id;
        e.DateRangeStart = start;
        e.DateRangeEnd = end;
        e.Reason = std::move(reason);
        env.Repo().Absences().SaveUnavailabilityEntry(e, {});
    }
    void ShowAndLoad() {
        page.resize(1000, 520);
        QSignalSpy loaded(&page, &UnavailabilityPage::Loaded);
        page.show();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    }
    void WaitForLoad(const std::function<void()>& action) {
        QSignalSpy loaded(&page, &UnavailabilityPage::Loaded);
        action();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    }
    std::string Cell(int row, int column) {
        return page.Model()->index(row, column).data().toString().toStdString();
    }

    Date today = SystemClock::Shared()->Today();
    test::PageEnvironment env;
    test::SampleCongregation sample;
    UnavailabilityPage page{env.services.Provider()};
};

TEST_F(UnavailabilityPageTest, ListsLatestStartFirstHighlightsTodayAndSummarises) {
    AddEntry(0, today.AddDays(-10), today.AddDays(-1), "Holiday");
    AddEntry(1, today, today, std::nullopt);
    AddEntry(5, today.AddDays(5), today.AddDays(9), "Travel");
    ShowAndLoad();
    ASSERT_EQ(page.Model()->Count(), 3);
    EXPECT_EQ(Cell(0, UnavailabilityModel::Person), core::scheduling::kUnknownPersonName);
    EXPECT_EQ(Cell(1, UnavailabilityModel::Person), "Ben Carter");
    EXPECT_EQ(Cell(1, UnavailabilityModel::Reason), "");
    EXPECT_EQ(Cell(2, UnavailabilityModel::Reason), "Holiday");
    EXPECT_TRUE(page.Model()->At(1).IsCurrent);
    EXPECT_TRUE(page.Model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(page.Model()->index(2, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(page.StatusLabel()->text().toStdString(), "3 periods, 1 of them includes today");
    EXPECT_EQ(page.ActivePeople().size(), 5u);
    EXPECT_TRUE(test::Screenshot(page, "unavailability_page"));
    test::DarkTheme dark;
    QApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(page, "unavailability_page_dark"));
}

// The first column's text starts where its heading's does, today's row shows its highlight, and a remove
// button is the pages' small round button (a fixed size alone lost to the buttons' minimum size).
TEST_F(UnavailabilityPageTest, RowsLineUpWithTheirHeadingsShowTodayAndHaveRoundRemoveButtons) {
    AddEntry(1, today, today, std::nullopt);
    AddEntry(0, today.AddDays(-10), today.AddDays(-1), "Holiday");
    ShowAndLoad();
    QApplication::processEvents();
    QTableView* list = page.List();
    // The first pixel of a line that stands out from the line's own background.
    auto firstInk = [](const QImage& image, int y, int left, int right) {
        const QColor back = image.pixelColor(left + 1, y);
        for (int x = left + 1; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            const int apart = std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                              std::abs(c.blue() - back.blue());
            if (apart > 200) return x;
        }
        return -1;
    };
    auto firstInkIn = [&](const QImage& image, QRect band) {
        int best = -1;
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (int x = firstInk(image, y, band.left(), band.left() + band.width() / 2);
                x >= 0 && (best < 0 || x < best))
                best = x;
        return best;
    };
    const QImage shot = page.grab().toImage();
    auto onPage = [&](QWidget* from, QRect r) { return QRect(from->mapTo(&page, r.topLeft()), r.size()); };
    QHeaderView* header = list->horizontalHeader();
    const int heading = firstInkIn(shot, onPage(header, header->rect().adjusted(0, 4, 0, -4)));
    for (int row : {0, 1}) {
        const QRect cell = list->visualRect(page.Model()->index(row, UnavailabilityModel::Person));
        const int text = firstInkIn(shot, onPage(list->viewport(), cell.adjusted(0, 4, 0, -4)));
        EXPECT_GE(text, 0) << row;
        EXPECT_LE(std::abs(text - heading), 3)
            << "row " << row << " at " << text << ", heading at " << heading;
    }
    ASSERT_TRUE(page.Model()->At(0).IsCurrent);
    const QRect today = list->visualRect(page.Model()->index(0, UnavailabilityModel::Reason));
    const QRect other = list->visualRect(page.Model()->index(1, UnavailabilityModel::Reason));
    EXPECT_NE(shot.pixelColor(onPage(list->viewport(), today).center()),
              shot.pixelColor(onPage(list->viewport(), other).center()));
    // The red fills the button to its edges, but not its corners.
    for (int row : {0, 1}) {
        const QImage button = shot.copy(onPage(list->viewport(), page.RemoveButtonRect(row)));
        const QColor red = resources::Color("DangerRed");
        auto isRed = [&](int x, int y) {
            const QColor c = button.pixelColor(x, y);
            return std::abs(c.red() - red.red()) + std::abs(c.green() - red.green()) +
                       std::abs(c.blue() - red.blue()) <
                   40;
        };
        const int w = button.width(), h = button.height();
        EXPECT_GE(w, 28) << row;
        EXPECT_EQ(w, h) << row;
        EXPECT_TRUE(isRed(w / 2, 1) && isRed(1, h / 2) && isRed(w - 2, h / 2) && isRed(w / 2, h - 2)) << row;
        EXPECT_FALSE(isRed(0, 0) || isRed(w - 1, h - 1)) << row;
    }
}

// At the smallest window, in both themes: the person's heading and cells start 18 from the edge, each date
// column is a cell of 150 with 10 before it, and each heading's text, and its cells', start where its cell
// does.
TEST_F(UnavailabilityPageTest, TheDateColumnsAreTwoCellsOf150TenApart) {
    AddEntry(1, today, today.AddDays(30), "Holiday");
    page.resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
    WaitForLoad([&] { page.show(); });
    QTableView* list = page.List();
    QHeaderView* headings = list->horizontalHeader();
    EXPECT_EQ(headings->sectionSize(UnavailabilityModel::Start), 160);
    EXPECT_EQ(headings->sectionSize(UnavailabilityModel::End), 160);
    for (const bool dark : {false, true}) {
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        QApplication::processEvents();
        const QImage shot = page.grab().toImage();
        auto onPage = [&](QWidget* from, QRect r) {
            return QRect(from->mapTo(&page, r.topLeft()), r.size());
        };
        const QPoint origin = headings->mapTo(&page, QPoint(0, 0));
        for (int column :
             {UnavailabilityModel::Person, UnavailabilityModel::Start, UnavailabilityModel::End}) {
            SCOPED_TRACE(::testing::Message() << column << (dark ? " dark" : " light"));
            const int from = headings->sectionViewportPosition(column);
            const int start = column == UnavailabilityModel::Person ? 18 : from + 10;
            const QRect section =
                onPage(headings, QRect(from, 0, headings->sectionSize(column), headings->height()));
            const int ink =
                test::InkStart(shot, section, widgets::SecondaryTextPair().For(dark), 40) - origin.x();
            EXPECT_GE(ink, start);
            EXPECT_LE(ink, start + 2);
            const QRect cell = onPage(list->viewport(), list->visualRect(page.Model()->index(0, column)));
            const int cellInk =
                test::InkStart(shot, cell, widgets::PrimaryTextPair().For(dark), 40) - origin.x();
            EXPECT_GE(cellInk, start);
            EXPECT_LE(cellInk, start + 3);
        }
        // The remove button's cell of 44 ends the padding short of the edge.
        const int centre = page.RemoveButtonRect(0).center().x();
        EXPECT_NEAR(centre, list->viewport()->width() - 18 - 22, 2);
        EXPECT_TRUE(test::Screenshot(
            page, dark ? "unavailability_columns_min_size_dark" : "unavailability_columns_min_size"));
    }
}

// Short names leave their spare width to a long reason; a reason cut all the same shows whole as its tooltip,
// and a reason that fits has none.
TEST_F(UnavailabilityPageTest, ALongReasonTakesTheSpareWidthAndShowsWhollyAsTooltipWhenCut) {
    const Text longReason(
        "Krankenhausaufenthalt nach Operation am Knie, danach Rehabilitation in Bad Kissingen "
        "und Kur an der Ostsee");
    AddEntry(1, today.AddDays(1), today.AddDays(9), longReason);
    AddEntry(0, today, today.AddDays(2), "Urlaub");
    page.resize(870, 520);
    QSignalSpy loaded(&page, &UnavailabilityPage::Loaded);
    page.show();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    QApplication::processEvents();
    ASSERT_EQ(Cell(0, UnavailabilityModel::Reason), *longReason);
    QHeaderView* headings = page.List()->horizontalHeader();
    const int person = headings->sectionSize(UnavailabilityModel::Person);
    const int reason = headings->sectionSize(UnavailabilityModel::Reason);
    EXPECT_GT(reason, 2 * person) << person << " for the names, " << reason << " for the reasons";
    // Each name fits the text room that the style gives its cell.
    for (int row : {0, 1}) {
        const QModelIndex index = page.Model()->index(row, UnavailabilityModel::Person);
        QStyleOptionViewItem cell;
        cell.initFrom(page.List()->viewport());
        cell.widget = page.List();
        cell.rect = page.List()->visualRect(index);
        cell.features = QStyleOptionViewItem::HasDisplay;
        cell.text = index.data().toString();
        cell.font = index.data(Qt::FontRole).value<QFont>();
        const QRect text =
            page.List()->style()->subElementRect(QStyle::SE_ItemViewItemText, &cell, page.List());
        EXPECT_LE(QFontMetrics(cell.font).horizontalAdvance(cell.text), text.width())
            << cell.text.toStdString();
    }
    EXPECT_EQ(headings->sectionSize(UnavailabilityModel::Start), 160)
        << "a date keeps its cell and the spacing";

    widgets::ElidedLabel* cut = page.ReasonLabel(0);
    widgets::ElidedLabel* whole = page.ReasonLabel(1);
    ASSERT_TRUE(cut && whole);
    const QRect reasonCell = page.List()->visualRect(page.Model()->index(0, UnavailabilityModel::Reason));
    EXPECT_TRUE(reasonCell.contains(cut->geometry()));
    EXPECT_TRUE(cut->text().endsWith(QChar(0x2026))) << cut->text().toStdString();
    EXPECT_EQ(cut->toolTip().toStdString(), *longReason);
    EXPECT_EQ(whole->text(), QStringLiteral("Urlaub"));
    EXPECT_TRUE(whole->toolTip().isEmpty());
    EXPECT_TRUE(test::Screenshot(page, "unavailability_long_reason"));
    {
        test::DarkTheme dark;
        QApplication::processEvents();
        EXPECT_TRUE(test::Screenshot(page, "unavailability_long_reason_dark"));
    }

    page.resize(1900, 520);  // room enough for the whole reason: no tooltip
    QApplication::processEvents();
    EXPECT_EQ(cut->text().toStdString(), *longReason);
    EXPECT_TRUE(cut->toolTip().isEmpty());
}

TEST_F(UnavailabilityPageTest, AddsAPeriodThroughTheFormWithTheReasonTrimmed) {
    ShowAndLoad();
    EXPECT_EQ(page.StatusLabel()->text().toStdString(), core::scheduling::kNoUnavailabilityText);
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    auto* form = test::WaitForDialog<UnavailabilityEditPage>();
    ASSERT_TRUE(form);
    // Add stays enabled behind the form, so that its close gives the keys back to it; it opens no second form.
    page.AddButton()->click();
    EXPECT_EQ(page.findChildren<UnavailabilityEditPage*>().size(), 1u) << "while its form is open, as Add person";
    // Nothing chosen, then an end before the start: each check shows its text and the form stays.
    QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(form->ErrorLabel()->text().toStdString(), core::scheduling::kPersonRequiredText);
    form->PersonPicker()->SetSelectedIndex(2);
    auto type = [](widgets::DateField* field, const char* text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromUtf8(text));
    };
    type(form->StartPicker(), "10.03.2027");
    type(form->EndPicker(), "09.03.2027");
    QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(form->ErrorLabel()->text().toStdString(), core::scheduling::kEndBeforeStartText);
    type(form->EndPicker(), "20.03.2027");
    QTest::keyClicks(form->ReasonEntry(), QStringLiteral("  Family visit  "));
    EXPECT_TRUE(test::Screenshot(*form, "unavailability_editor"));
    WaitForLoad([&] { QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton); });
    EXPECT_FALSE(test::OpenDialog<UnavailabilityEditPage>());
    EXPECT_TRUE(page.AddButton()->isEnabled());
    auto stored = env.Repo().Absences().GetAllUnavailability({});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PersonId, page.ActivePeople()[2].Id);
    EXPECT_EQ(stored[0].DateRangeStart, Date(2027, 3, 10));
    EXPECT_EQ(stored[0].DateRangeEnd, Date(2027, 3, 20));
    EXPECT_EQ(stored[0].Reason, Text("Family visit"));
    ASSERT_EQ(page.Model()->Count(), 1);
    EXPECT_EQ(Cell(0, UnavailabilityModel::Start), "10.03.2027");
}

// Each date field gives the date as typed, or shows at once that its text is no date and the form refuses it.
TEST_F(UnavailabilityPageTest, TypedDatesAreTakenAsTypedOrRefused) {
    ShowAndLoad();
    for (bool startField : {true, false}) {
        for (const auto& c : test::kDateTypingCases) {
            SCOPED_TRACE(::testing::Message() << (startField ? "From: " : "To: ") << c.Name);
            UnavailabilityEditPage form(page.ActivePeople(), today);
            form.show();
            form.PersonPicker()->SetSelectedIndex(1);
            widgets::DateField* field = startField ? form.StartPicker() : form.EndPicker();
            (startField ? form.EndPicker() : form.StartPicker())
                ->SetValue(startField ? Date(2027, 12, 31) : Date(2027, 1, 1));
            test::TypeInto(field, c);
            EXPECT_EQ(field->Value(), c.Expected);
            EXPECT_EQ(field->IsMarkedInvalid(), !c.Expected);
            EXPECT_EQ(field->toolTip(),
                      c.Expected ? QString()
                                 : QStringLiteral("Type it as day.month.year, for example 05.01.2027."));
            QTest::mouseClick(form.ConfirmButton(), Qt::LeftButton);
            if (c.Expected) {
                ASSERT_TRUE(form.Result());
                EXPECT_EQ(startField ? form.Result()->Start : form.Result()->End, *c.Expected);
                EXPECT_FALSE(form.isVisible());
            } else {
                EXPECT_FALSE(form.Result());
                EXPECT_TRUE(form.isVisible());
                EXPECT_TRUE(form.ErrorLabel()->isVisible());
                const QString caption =
                    startField ? UnavailabilityEditPage::kStartText : UnavailabilityEditPage::kEndText;
                EXPECT_EQ(form.ErrorLabel()->text().toStdString(),
                          core::scheduling::InvalidDateText(caption.toStdString(), c.Typed));
                // The message makes room for itself: the buttons stay whole in view (a window's resize
                // reaches a real display a little later).
                QPushButton* confirm = form.ConfirmButton();
                EXPECT_TRUE(test::WaitFor(
                    [&] { return confirm->visibleRegion().boundingRect() == confirm->rect(); }));
            }
        }
    }
}

// The form's refusal follows the input once shown: replaced while another holds, gone once the input is put
// right, without another Save; the message of a failed save stays until the next Save.
TEST_F(UnavailabilityPageTest, TheFormsRefusalGoesOnceTheInputIsPutRight) {
    ShowAndLoad();
    UnavailabilityEditPage form(page.ActivePeople(), today);
    form.show();
    // Save stays under the pointer while the refusal comes and goes.
    auto savePlace = [&] {
        QApplication::processEvents();
        return std::tuple(form.ConfirmButton()->mapTo(&form, QPoint(0, 0)).y(), form.height());
    };
    const auto place = savePlace();
    QTest::mouseClick(form.ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(form.ErrorLabel()->text().toStdString(), core::scheduling::kPersonRequiredText);
    EXPECT_EQ(savePlace(), place);
    form.PersonPicker()->SetSelectedIndex(1);
    EXPECT_TRUE(form.ErrorLabel()->isHidden());
    EXPECT_EQ(savePlace(), place);
    form.StartPicker()->clear();
    QTest::mouseClick(form.ConfirmButton(), Qt::LeftButton);
    QLabel* error = form.ErrorLabel();
    ASSERT_FALSE(error->isHidden());
    EXPECT_EQ(savePlace(), place);
    const std::string from = UnavailabilityEditPage::kStartText.toStdString();
    const std::string to = UnavailabilityEditPage::kEndText.toStdString();
    EXPECT_EQ(error->text().toStdString(), core::scheduling::InvalidDateText(from, ""));
    form.EndPicker()->setText(QStringLiteral("x"));  // the From field still refuses first
    EXPECT_EQ(error->text().toStdString(), core::scheduling::InvalidDateText(from, ""));
    form.StartPicker()->SetValue(today);
    EXPECT_EQ(error->text().toStdString(), core::scheduling::InvalidDateText(to, "x"));
    form.EndPicker()->SetValue(today);
    EXPECT_TRUE(error->isHidden());
    EXPECT_FALSE(form.Result());  // nothing was confirmed on the way

    form.Fail(QStringLiteral("Could not complete: disk full"));
    form.StartPicker()->clear();
    form.StartPicker()->SetValue(today);
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("Could not complete: disk full"));
}

// The calendar opens on the field's date, Monday first, with its days readable and today and the chosen day
// marked, in both themes; a day chosen in it becomes the field's text.
TEST_F(UnavailabilityPageTest, TheCalendarIsReadableInBothThemesAndPicksADay) {
    ShowAndLoad();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        UnavailabilityEditPage form(page.ActivePeople(), Date(2027, 3, 16));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        widgets::DateField* field = form.StartPicker();
        field->SetValue(Date(2027, 3, 10));
        QTest::keyClick(field, Qt::Key_F4);
        ASSERT_TRUE(field->CalendarPopup()->isVisible());
        QCalendarWidget* calendar = field->Calendar();
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
        EXPECT_EQ(calendar->selectedDate(), QDate(2027, 3, 10));
        QApplication::processEvents();
        auto* view = calendar->findChild<QTableView*>();
        const QImage cells = view->viewport()->grab().toImage();
        const auto look = resources::CalendarLookOf(dark ? resources::Theme::Dark : resources::Theme::Light);
        const QRect plain = test::DayCell(*calendar, 18), chosen = test::DayCell(*calendar, 10),
                    marked = test::DayCell(*calendar, 16);
        ASSERT_FALSE(plain.isEmpty());
        EXPECT_EQ(cells.pixelColor(plain.topLeft() + QPoint(2, 2)), look.Background);
        EXPECT_GE(test::PixelsNear(cells, plain, look.Text), 6)
            << "the day's number is not drawn in the text colour";
        EXPECT_GE(test::PixelsNear(cells, chosen, look.Accent, 8), chosen.width() * chosen.height() / 2);
        EXPECT_NE(cells.pixelColor(marked.topLeft() + QPoint(2, 2)), look.Background)
            << "today is not marked";
        EXPECT_EQ(calendar->dateTextFormat(QDate(2027, 3, 16)).fontWeight(), QFont::Bold);
        EXPECT_TRUE(test::WithCalendar(form, *field)
                        .save(test::ScreenshotPath(dark ? "unavailability_calendar_dark"
                                                        : "unavailability_calendar_light")));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_FALSE(field->CalendarPopup()->isVisible());
        EXPECT_EQ(field->text(), QStringLiteral("11.03.2027"));
        EXPECT_EQ(field->Value(), Date(2027, 3, 11));
    }
}

// Keys go where a user's go: to the open list while it is up, else to the field.
void TypeInto(dialogs::PersonBox* box, const QString& text) {
    for (QChar c : text) {
        QWidget* target =
            QApplication::activePopupWidget() ? QApplication::activePopupWidget() : box->Entry();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}
void PressKey(dialogs::PersonBox* box, Qt::Key key) {
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : box->Entry();
    QTest::keyClick(target, key);
}

// Among thousands of stored people the form finds one by part of the name (case ignored, a letter's accent
// counting) and takes them by keyboard alone; its list stays within the screen, and the mouse reaches the
// last person of everybody.
TEST_F(UnavailabilityPageTest, TheFormFindsOnePersonAmongThousandsByPartOfTheName) {
    std::vector<core::storage::PersonSave> saves;
    for (int i = 0; i < 5000; ++i)
        saves.push_back({std::nullopt, test::SampleCongregation::MakePerson(
                                           fmt::format("Lukas Berger {:04}", i).c_str(), sample.north.Id)});
    saves.push_back(
        {std::nullopt, test::SampleCongregation::MakePerson("Zo\u00EB \u0141ukasiewicz", sample.south.Id)});
    env.Repo().People().SavePeople(saves);
    ShowAndLoad();
    const int everybody = static_cast<int>(page.ActivePeople().size());
    ASSERT_EQ(everybody, 5001 + 5) << "with the sample's five active people";
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    auto* form = test::WaitForDialog<UnavailabilityEditPage>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    dialogs::PersonBox* person = form->PersonPicker();
    // The form's focus, whether or not another test's window on the display holds the activation.
    ASSERT_EQ(form->focusWidget(), person->Entry()) << "the person is the form's first field";
    const QRect screen = form->screen()->availableGeometry();
    QAbstractItemView* list = person->Popup();

    // The field's text erased key by key and the text typed, again while another test's window took the
    // activation, which closes an open popup.
    auto typeUntilListed = [&](const QString& text) {
        return test::WaitFor([&] {
            if (!test::Activate(*form)) return false;
            for (auto n = person->Entry()->text().size(); n > 0; --n) PressKey(person, Qt::Key_Backspace);
            TypeInto(person, text);
            return list->isVisible();
        });
    };
    ASSERT_TRUE(typeUntilListed(QStringLiteral("ukas")));
    EXPECT_EQ(list->model()->rowCount(), 5001);
    EXPECT_TRUE(screen.contains(list->frameGeometry())) << "the list of 5,001 stays within the screen";
    EXPECT_LT(list->height(), screen.height() / 2);
    EXPECT_TRUE(test::Screenshot(*form, "unavailability_person_typed"));

    // "ŁUKAS" holds Zoë's "Łukas", not the Lukases': case folds, the stroke counts.
    ASSERT_TRUE(typeUntilListed(QStringLiteral("\u0141UKAS")));
    ASSERT_EQ(person->ShownCount(), 1);
    PressKey(person, Qt::Key_Down);
    PressKey(person, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    ASSERT_GE(person->SelectedIndex(), 0);
    const auto& chosen = page.ActivePeople()[static_cast<std::size_t>(person->SelectedIndex())];
    EXPECT_EQ(chosen.DisplayName, Text("Zo\u00EB \u0141ukasiewicz"));
    EXPECT_EQ(person->Entry()->text(), QStringLiteral("Zo\u00EB \u0141ukasiewicz"));
    EXPECT_TRUE(form->isVisible()) << "Return chose the person; it did not save the form";
    // The choice is spoken: the text put into the field is not read out.
    auto spoken = [&] {
        auto* shown = form->window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
        return shown ? QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(spoken(), QStringLiteral("Zo\u00EB \u0141ukasiewicz chosen"));

    // Editing the name away chooses nobody; Return on a text that leaves one person takes that person.
    PressKey(person, Qt::Key_End);
    PressKey(person, Qt::Key_Backspace);
    EXPECT_EQ(person->SelectedIndex(), -1);
    PressKey(person, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(form->isVisible());
    PressKey(person, Qt::Key_Return);
    EXPECT_EQ(person->SelectedIndex(), static_cast<int>(&chosen - page.ActivePeople().data()));

    // By mouse: a click on the emptied field lists everybody, and the last of them is a scroll away.
    person->Entry()->clear();
    Q_EMIT person->Entry()->textEdited({});
    QTest::mouseClick(person->Entry(), Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->rowCount(), everybody);
    EXPECT_TRUE(screen.contains(list->frameGeometry()));
    list->scrollToBottom();
    const QRect last = list->visualRect(list->model()->index(everybody - 1, 0));
    ASSERT_TRUE(list->viewport()->rect().contains(last));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(person->SelectedIndex(), everybody - 1);

    PressKey(person, Qt::Key_Up);  // the list opens on the chosen person and moves from them
    ASSERT_TRUE(list->isVisible());
    PressKey(person, Qt::Key_Up);
    PressKey(person, Qt::Key_Return);
    ASSERT_EQ(person->SelectedIndex(), everybody - 2);
    const Guid id = page.ActivePeople()[static_cast<std::size_t>(everybody - 2)].Id;
    WaitForLoad([&] { QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton); });
    auto stored = env.Repo().Absences().GetAllUnavailability({});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PersonId, id);
}

// A whole name typed beside a longer one it begins ("Anna Berg", "Anna Bergmann") and Return takes that
// person; a name stored with a combining accent is found by its accent typed as one character, and the other
// way round; the period is stored for the person chosen.
TEST_F(UnavailabilityPageTest, TheFormTakesATypedWholeNameAndANameWhicheverWayItsAccentIsWritten) {
    const char* names[] = {"Anna Bergmann", "Anna Berg", "Jose\u0301 Ruiz", "Ren\u00E9 Ortega"};
    std::vector<core::storage::PersonSave> saves;
    for (const char* name : names)
        saves.push_back({std::nullopt, test::SampleCongregation::MakePerson(name, sample.north.Id)});
    env.Repo().People().SavePeople(saves);
    ShowAndLoad();
    const auto indexOf = [&](const char* name) {
        for (std::size_t i = 0; i < page.ActivePeople().size(); ++i)
            if (page.ActivePeople()[i].DisplayName == Text(name)) return static_cast<int>(i);
        return -1;
    };
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    auto* form = test::WaitForDialog<UnavailabilityEditPage>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    dialogs::PersonBox* person = form->PersonPicker();
    QAbstractItemView* list = person->Popup();
    const struct {
        QString typed;
        int listed;
        const char* chosen;
    } cases[] = {
        {QStringLiteral("anna berg"), 3, "Anna Berg"},  // beside the sample's Anna Berger
        {QStringLiteral("Jos\u00E9"), 1, "Jose\u0301 Ruiz"},
        {QStringLiteral("RENE\u0301"), 1, "Ren\u00E9 Ortega"},
        {QStringLiteral("Anna Bergmann"), 1, "Anna Bergmann"},
    };
    for (const auto& k : cases) {
        // Typed into the emptied field, while the form holds the activation (another test's window may take it).
        ASSERT_TRUE(test::WaitFor([&] {
            if (!test::Activate(*form)) return false;
            PressKey(person, Qt::Key_End);  // a choice leaves the cursor at the start
            for (auto n = person->Entry()->text().size(); n > 0; --n) PressKey(person, Qt::Key_Backspace);
            TypeInto(person, k.typed);
            return list->isVisible();
        })) << k.typed.toStdString();
        EXPECT_EQ(person->ShownCount(), k.listed) << k.typed.toStdString();
        PressKey(person, Qt::Key_Return);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(person->SelectedIndex(), indexOf(k.chosen)) << k.typed.toStdString();
        EXPECT_TRUE(form->isVisible()) << "Return chose the person; it did not save the form";
    }
    const Guid id = page.ActivePeople()[static_cast<std::size_t>(indexOf("Anna Bergmann"))].Id;
    WaitForLoad([&] { QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton); });
    auto stored = env.Repo().Absences().GetAllUnavailability({});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PersonId, id);
}

// While its rows are held out of view (the database cannot be opened), the headings stand where they stand
// over the rows: the person's and the reason's share the width, not packed to the left.
TEST_F(UnavailabilityPageTest, TheHeadingsStandAsOverTheRowsWhileTheRowsAreHeld) {
    ShowAndLoad();
    test::BreakDatabase(env);
    UnavailabilityPage held(env.services.Provider());
    held.List()->viewport()->hide();  // as the window holds a page's rows
    held.resize(page.size());
    QSignalSpy loaded(&held, &UnavailabilityPage::Loaded);
    held.show();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    QApplication::processEvents();
    ASSERT_FALSE(held.StatusLabel()->text().isEmpty());
    QHeaderView* shown = page.List()->horizontalHeader();
    QHeaderView* heldHeadings = held.List()->horizontalHeader();
    for (int column = 0; column < UnavailabilityModel::ColumnCount; ++column) {
        EXPECT_EQ(heldHeadings->sectionViewportPosition(column), shown->sectionViewportPosition(column))
            << column;
        EXPECT_EQ(heldHeadings->sectionSize(column), shown->sectionSize(column)) << column;
    }
    EXPECT_GT(heldHeadings->sectionSize(UnavailabilityModel::Person), 100);
}

// The list is one Tab stop on a current row, read whole: its cells say the person, the dates and the reason,
// and its remove button whose period it removes; the arrows walk the rows' people and remove buttons, never
// leaving the list; Tab goes on out of it.
TEST_F(UnavailabilityPageTest, TheListTakesTheKeysOnARowReadWholeAndItsArrowsStayInside) {
    AddEntry(0, Date(2027, 1, 9), Date(2027, 1, 20), "Holiday");
    AddEntry(1, Date(2027, 2, 1), Date(2027, 2, 3), std::nullopt);
    ShowAndLoad();
    ASSERT_TRUE(test::Activate(page));
    QTableView* list = page.List();
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_TRUE(table);
    auto cell = [&](int row, int column) {
        return table->cellAt(row, column)->text(QAccessible::Name).toStdString();
    };
    // What a screen reader reads of the row with the keys, and of the cell that has them.
    auto row = [&] {
        std::vector<std::string> cells;
        for (int c = 0; c < UnavailabilityModel::ColumnCount; ++c) cells.push_back(cell(list->currentIndex().row(), c));
        return cells;
    };
    auto keys = [&] { return cell(list->currentIndex().row(), list->currentIndex().column()); };
    page.AddButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(row(), (std::vector<std::string>{"Ben Carter", "01.02.2027", "03.02.2027", "",
                                                "Remove Ben Carter's period 01.02.\u201303.02.2027"}));
    EXPECT_EQ(keys(), "Ben Carter");
    struct Step {
        Qt::Key key;
        std::string heard;
    };
    for (const Step& step : std::vector<Step>{
             {Qt::Key_Down, "Anna Berger"},
             {Qt::Key_Down, "Anna Berger"},  // the last row keeps the keys
             {Qt::Key_Right, "Remove Anna Berger's period 09.01.\u201320.01.2027"},
             {Qt::Key_Up, "Remove Ben Carter's period 01.02.\u201303.02.2027"},
             {Qt::Key_Up, "Remove Ben Carter's period 01.02.\u201303.02.2027"},
             {Qt::Key_Left, "Ben Carter"},
         }) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_TRUE(list->hasFocus()) << step.heard;
        EXPECT_EQ(keys(), step.heard);
        if (step.key == Qt::Key_Right) {
            EXPECT_EQ(row(), (std::vector<std::string>{"Anna Berger", "09.01.2027", "20.01.2027", "Holiday",
                                                        "Remove Anna Berger's period 09.01.\u201320.01.2027"}));
            EXPECT_TRUE(test::Screenshot(page, "unavailability_keys_on_remove"));
        }
    }
    EXPECT_TRUE(test::Screenshot(page, "unavailability_keys_on_person"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus());
}

// A removal by the keys: Space on a row's remove button, confirmed, leaves the keys on the row that took its
// place (the next one, else the one before), and on Add once no row is left; the removal is spoken with the
// new count, and the removed row is never the current one.
TEST_F(UnavailabilityPageTest, AfterARemovalByTheKeysTheKeysStandOnTheNextRowElseOnAdd) {
    AddEntry(0, Date(2027, 1, 9), Date(2027, 1, 20), "Holiday");
    AddEntry(1, Date(2027, 2, 1), Date(2027, 2, 3), std::nullopt);
    AddEntry(0, Date(2027, 3, 1), Date(2027, 3, 2), "Course");
    ShowAndLoad();
    ASSERT_TRUE(test::Activate(page));
    QTableView* list = page.List();
    auto& dialogs = dialogs::Dialogs::Instance();
    struct Case {
        int row;
        std::vector<std::string> left;  // the people of the rows left, in order
        std::optional<int> keysOn;      // the row with the keys, none: Add has them
    };
    for (const Case& c : std::vector<Case>{{0, {"Ben Carter", "Anna Berger"}, 0},
                                           {1, {"Ben Carter"}, 0},
                                           {0, {}, std::nullopt}}) {
        SCOPED_TRACE(c.left.size());
        list->setFocus();
        list->setCurrentIndex(page.Model()->index(c.row, UnavailabilityModel::Remove));
        const std::string removed = Cell(c.row, UnavailabilityModel::Person);
        dialogs.SetNextAnswer({true, {}});
        WaitForLoad([&] {
            QTest::keyClick(list, Qt::Key_Space);
            // Right after the answer the keys have left the row that goes.
            if (page.Model()->Count() > 1) {
                EXPECT_NE(list->currentIndex().row(), c.row);
            }
        });
        QApplication::processEvents();
        std::vector<std::string> left;
        for (int r = 0; r < page.Model()->Count(); ++r) left.push_back(Cell(r, UnavailabilityModel::Person));
        EXPECT_EQ(left, c.left);
        if (c.keysOn) {
            EXPECT_TRUE(list->hasFocus());
            EXPECT_EQ(list->currentIndex().row(), *c.keysOn);
            EXPECT_EQ(list->currentIndex().column(), UnavailabilityModel::Person);
        } else {
            EXPECT_TRUE(page.AddButton()->hasFocus());
        }
        const std::string said = page.StatusLabel()->text().toStdString();
        if (c.left.empty())
            EXPECT_EQ(said, core::scheduling::kNoUnavailabilityText);
        else
            EXPECT_EQ(said.rfind(fmt::format("{} period{}", c.left.size(), c.left.size() == 1 ? "" : "s"), 0), 0u)
                << said;
        auto* spoken = page.window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(spoken)->text(QAccessible::Name).toStdString(),
                  fmt::format("{}'s period was removed. {}.", removed, said));
    }
}

TEST_F(UnavailabilityPageTest, DeletesAPeriodOnlyAfterConfirmation) {
    AddEntry(0, today.AddDays(1), today.AddDays(2), "Holiday");
    AddEntry(1, today.AddDays(3), today.AddDays(4), std::nullopt);
    ShowAndLoad();
    ASSERT_EQ(page.Model()->Count(), 2);
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.SetNextAnswer({false, {}});
    const QPoint button = page.RemoveButtonRect(1).center();
    QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_TRUE(dialogs.Answered()[0].Text.contains(QStringLiteral("Anna Berger")));
    EXPECT_EQ(env.Repo().Absences().GetAllUnavailability({}).size(), 2u);
    dialogs.SetNextAnswer({true, {}});
    WaitForLoad([&] { QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, {}, button); });
    auto stored = env.Repo().Absences().GetAllUnavailability({});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PersonId, sample.people[1].Id);
    EXPECT_EQ(page.Model()->Count(), 1);
}

TEST_F(UnavailabilityPageTest, AFailedSaveShowsItsMessageAndKeepsTheFormWithItsInput) {
    ShowAndLoad();
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    auto* form = test::WaitForDialog<UnavailabilityEditPage>();
    ASSERT_TRUE(form);
    form->PersonPicker()->SetSelectedIndex(0);
    QTest::keyClicks(form->ReasonEntry(), QStringLiteral("Course"));
    test::BreakDatabase(env);
    QSignalSpy finished(&page, &UnavailabilityPage::WorkFinished);
    QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([&] { return finished.count() > 0; }));
    ASSERT_EQ(test::OpenDialog<UnavailabilityEditPage>(), form);
    EXPECT_TRUE(form->ErrorLabel()->text().startsWith(QStringLiteral("Could not complete: ")));
    EXPECT_EQ(page.StatusLabel()->text(), form->ErrorLabel()->text());
    EXPECT_EQ(form->ReasonEntry()->text(), QStringLiteral("Course"));
    EXPECT_EQ(form->PersonPicker()->SelectedIndex(), 0);
    page.AddButton()->click();
    EXPECT_EQ(page.findChildren<UnavailabilityEditPage*>().size(), 1u) << "the form is still open";
    form->reject();
    EXPECT_TRUE(page.AddButton()->isEnabled()) << "the form closed";
}

TEST_F(UnavailabilityPageTest, OverlappingLoadsShowEachEntryOnce) {
    AddEntry(0, today, today.AddDays(2), "Holiday");
    ShowAndLoad();
    QSignalSpy loaded(&page, &UnavailabilityPage::Loaded);
    page.Load();
    page.Load();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    QTest::qWait(100);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(page.Model()->Count(), 1);
}

// A period saved through the form and the window closed at once: the window goes only once the save has
// ended, and a save that failed is told before it goes (the form's message goes with the window); a fresh
// open finds what was stored.
TEST(UnavailabilityPageClose, APeriodSavedRightBeforeTheCloseIsStoredOrItsFailureTold) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the save fails" : "the save is stored");
        auto& dialogs = dialogs::Dialogs::Instance();
        dialogs.ClearAnswers();
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::Unavailability);
        auto* page = dynamic_cast<UnavailabilityPage*>(shell.page);
        ASSERT_TRUE(page);
        ASSERT_TRUE(test::WaitFor([&] { return !page->ActivePeople().empty() && !page->IsBusy(); }));
        if (fails) {
            shell.Repo().Open()->ExecuteScript(
                "CREATE TRIGGER no_period BEFORE INSERT ON UnavailabilityEntry "
                "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
            dialogs.SetNextAnswer({});
        }
        QTest::mouseClick(page->AddButton(), Qt::LeftButton);
        auto* form = test::WaitForDialog<UnavailabilityEditPage>();
        ASSERT_TRUE(form);
        form->PersonPicker()->SetSelectedIndex(1);
        const Guid person = page->ActivePeople()[1].Id;
        QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton);
        ASSERT_TRUE(page->IsBusy()) << "the save runs";
        EXPECT_FALSE(shell.window->close()) << "not while the save runs";
        ASSERT_TRUE(test::WaitFor([&] { return !shell.window->isVisible(); }));
        EXPECT_FALSE(page->IsBusy()) << "the save ended before the window went";

        if (fails) {
            ASSERT_EQ(dialogs.Answered().size(), 1u);
            EXPECT_EQ(dialogs.Answered()[0].Kind, dialogs::DialogKind::Message);
            EXPECT_EQ(dialogs.Answered()[0].Title, AppShell::kNotSavedTitle);
            EXPECT_EQ(dialogs.Answered()[0].Text, page->StatusLabel()->text());
            EXPECT_TRUE(dialogs.Answered()[0].Text.startsWith(QStringLiteral("Could not complete: ")))
                << dialogs.Answered()[0].Text.toStdString();
        } else {
            EXPECT_TRUE(dialogs.Answered().empty());
        }
        const auto stored = shell.OpenAfresh()->Absences().GetAllUnavailability({});
        ASSERT_EQ(stored.size(), fails ? 0u : 1u);
        if (!fails) {
            EXPECT_EQ(stored[0].PersonId, person);
        }
    }
}

// Add pressed while the people are still being read (the database's open held back): nothing is said of
// them before they are read; the page shows that it is loading them, and the form opens once they are read,
// offering them all.
TEST(UnavailabilityPageLoad, AddDuringThePeoplesLoadWaitsForThemAndThenOffersThem) {
    test::TempDir dir;
    const auto database = dir / "tavrel.db";
    std::filesystem::create_directories(dir / "keys");
    {
        AppServices writer(AppServicesOptions{database, std::make_unique<test::FakeKeyStore>(dir / "keys")});
        test::SampleCongregation sample(*writer.Provider().GetRepository());
    }
    auto held = std::make_unique<test::FakeKeyStore>(dir / "keys");
    test::FakeKeyStore* keys = held.get();
    keys->HoldReads();
    AppServices services(AppServicesOptions{database, std::move(held)});
    UnavailabilityPage page(services.Provider());
    // The reads go on before the page and the key store end, whatever the test's outcome.
    struct Release {
        test::FakeKeyStore* keys;
        ~Release() { keys->ReleaseReads(); }
    } release{keys};
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    QSignalSpy loaded(&page, &UnavailabilityPage::Loaded);
    page.resize(1000, 520);
    page.show();
    ASSERT_TRUE(test::WaitFor([&] { return keys->ReadIsHeld(); })) << "the load waits for the database";
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Answered().empty()) << "nothing said of the people before they are read";
    EXPECT_FALSE(test::OpenDialog<UnavailabilityEditPage>());
    EXPECT_EQ(page.StatusLabel()->text(), UnavailabilityPage::kLoadingPeopleText);
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);  // a second press opens no second form

    keys->ReleaseReads();
    auto* form = test::WaitForDialog<UnavailabilityEditPage>();
    ASSERT_TRUE(form) << "the form opened once the people were read";
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(dialogs.Answered().empty());
    EXPECT_EQ(form->PersonPicker()->ShownCount(), 5) << "every active person";
    EXPECT_EQ(page.findChildren<UnavailabilityEditPage*>().size(), 1u);
    form->reject();
}

TEST(UnavailabilityPageEmpty, AddWithoutActivePeopleShowsTheAlert) {
    test::PageEnvironment env;
    UnavailabilityPage page(env.services.Provider());
    QSignalSpy loaded(&page, &UnavailabilityPage::Loaded);
    page.show();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    dialogs.SetNextAnswer({});
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Text, UnavailabilityPage::kNoActivePeopleMessage);
    EXPECT_FALSE(test::OpenDialog<UnavailabilityEditPage>());
    dialogs.ClearAnswers();
}

// With nothing recorded the status line tells so, and the list's own empty text says something else: the page
// shows the status line's text once.
TEST(UnavailabilityPageEmpty, TellsThatNothingIsRecordedOnce) {
    test::PageEnvironment env;
    UnavailabilityPage page(env.services.Provider());
    QSignalSpy loaded(&page, &UnavailabilityPage::Loaded);
    page.resize(1000, 520);
    page.show();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    const QString nothing =
        QString::fromUtf8(core::scheduling::kNoUnavailabilityText.data(),
                          static_cast<qsizetype>(core::scheduling::kNoUnavailabilityText.size()));
    int shown = 0;
    bool emptyTextShown = false;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        shown += label->text() == nothing ? 1 : 0;
        emptyTextShown = emptyTextShown || label->text() == UnavailabilityPage::kEmptyText;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(emptyTextShown);
}

// A period saved over meetings its person already has tells which ones and in what roles; nothing of the
// schedule changes.
TEST_F(UnavailabilityPageTest, APeriodOverAssignedMeetingsTellsThem) {
    const auto& anna = sample.people[0];
    for (auto [day, host] : {std::pair{13, true}, std::pair{20, false}, std::pair{27, true}}) {
        core::entities::FieldServiceAssignment a;
        a.Date = Date(2027, 3, day);
        a.StartTime = TimeOfDay(9, 30);
        a.ConductorId = host ? sample.people[1].Id : anna.Id;
        if (host) a.HostId = anna.Id;
        env.Repo().FieldService().SaveFieldServiceAssignment(a, {});
    }
    ShowAndLoad();
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    auto* form = test::WaitForDialog<UnavailabilityEditPage>();
    ASSERT_TRUE(form);
    const auto& people = page.ActivePeople();
    const auto at = std::find_if(people.begin(), people.end(), [&](const auto& p) { return p.Id == anna.Id; });
    ASSERT_NE(at, people.end());
    form->PersonPicker()->SetSelectedIndex(static_cast<int>(at - people.begin()));
    auto type = [](widgets::DateField* field, const char* text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromUtf8(text));
    };
    type(form->StartPicker(), "12.03.2027");
    type(form->EndPicker(), "21.03.2027");
    WaitForLoad([&] { QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton); });
    const QString told = page.StatusLabel()->text();
    EXPECT_TRUE(told.endsWith(QStringLiteral(
        ". Anna Berger already has 2 meetings in this period: 13.03.2027, Saturday 09:30 as host and 20.03.2027, "
        "Saturday 09:30 as conductor. Their rows on the Schedule are marked until someone else takes the role.")))
        << told.toStdString();
    EXPECT_EQ(env.Repo().FieldService().GetFieldServiceAssignmentsInRange(Date(2027, 3, 1), Date(2027, 3, 31), {}).size(),
              3u) << "nothing changed without the user";
}

}  // namespace
}  // namespace tavrel::app::unavailability

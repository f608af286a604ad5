/*
 * Drives the schedule page with clicks and keys over a test database filled with a sample
 * congregation, and checks the model, the drawn pixels and the stored records. Loads and saves
 * finish later than the call that starts them, so a test sets up a signal spy, triggers the work
 * and then waits for Loaded, WorkFinished or a state to settle. Most tests share the fixture's
 * environment, people and page; those that need a fixed clock, other data, a whole window or a
 * broken database build their own. Dialogs opened by the page are found among the open windows,
 * answered, and closed before the test ends.
 */
#include "app/schedule/schedule_page.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/person_picker.h"
#include "app/meeting_times/meeting_times_page.h"
#include "app/page_support.h"
#include "app/resources/theme.h"
#include "app/schedule/auto_assign_dialog.h"
#include "app/schedule/occurrence_editor.h"
#include "app/schedule/schedule_model.h"
#include "app/shell/app_shell.h"
#include "app/widgets/selectable_row.h"
#include "app/unavailability/unavailability_page.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/page_style.h"
#include "core/common/clock.h"
#include "core/common/number_text.h"
#include "core/scheduling/auto_assign_runner.h"
#include "core/scheduling/page_rules.h"
#include "core/scheduling/schedule_texts.h"
#include "support/screenshot.h"
#include "support/shown_text.h"

namespace tavrel::app::schedule {
namespace {

using core::scheduling::kDashText;
using Role = OccurrenceEditPage::Role;

// Goes through the model, so rows scrolled out of view can be read too. The page is a parameter
// because one test reads from a page of its own.
std::string Cell(SchedulePage& page, int row, int column) {
    return page.Model()->index(row, column).data().toString().toStdString();
}

// GoogleTest builds a new fixture for each test, so records, selection and page state do not carry
// over. An ASSERT inside a helper leaves the helper only; the test itself runs on unless it looks
// at the result or at HasFailure().
class SchedulePageTest : public ::testing::Test {
protected:
    // The people are stored here, but the page reads nothing until it is shown. A test can
    // therefore add more records before ShowAndLoad and find them in the first load.
    SchedulePageTest() : sample(env.Repo()) {}

    // The spy exists before show(), which starts the load, so the signal cannot be missed.
    void ShowAndLoad() {
        page.resize(1280, 720);
        QSignalSpy loaded(&page, &SchedulePage::Loaded);
        page.show();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    }
    void Select(int row) { page.List()->selectRow(row); }
    // At the smallest window, the next meeting's slot given the people (after a first load), loaded again;
    // the row of that meeting.
    int AssignTheNextMeetingAtTheSmallestWindow(const core::entities::Person* conductor,
                                                const core::entities::Person* host,
                                                const core::entities::Person* technician) {
        // The page stands alone here, without the shell around it, so the sidebar's width is taken
        // off the smallest window's.
        page.resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
        QSignalSpy loaded(&page, &SchedulePage::Loaded);
        page.show();
        EXPECT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
        const int next = page.Model()->NextRow();
        // Copied by value, because the second load replaces the model's rows. Date and start time
        // together say which meeting the assignment belongs to.
        const auto slot = page.Model()->At(next).Row();
        core::entities::FieldServiceAssignment a;
        a.Date = slot.Date;
        a.StartTime = slot.StartTime;
        // People are stored before the assignment that points to them, and this also puts a
        // changed display name into the database. A null pointer leaves the role open.
        for (const auto* p : {conductor, host, technician})
            if (p) env.Repo().People().SavePerson(*p, {});
        if (conductor) a.ConductorId = conductor->Id;
        if (host) a.HostId = host->Id;
        if (technician) a.TechnicianId = technician->Id;
        env.Repo().FieldService().SaveFieldServiceAssignment(a, {});
        // The spy still counts the first load, so the second one is waited for as a count above 1.
        // The assignment fills a meeting that already has a row, so the row number remains valid
        // afterwards.
        page.Load();
        EXPECT_TRUE(test::WaitFor([&] { return loaded.count() > 1; }));
        return next;
    }
    // Uses EXPECT because ASSERT needs a function returning void. The result can be null when no
    // editor opens, so callers assert on it before use.
    OccurrenceEditPage* OpenEditor(int row) {
        Select(row);
        EXPECT_TRUE(page.EditButton()->isEnabled());
        QTest::mouseClick(page.EditButton(), Qt::LeftButton);
        return test::WaitForDialog<OccurrenceEditPage>();
    }
    // Opens the role's chooser and answers it with the action.
    void Pick(OccurrenceEditPage* editor, Role role, const std::function<void(dialogs::PersonPickerPage*)>& answer) {
        // Two waits frame the answer: the chooser must have appeared before it is used, and must
        // be gone before the caller touches the editor again.
        QTest::mouseClick(editor->PickButton(role), Qt::LeftButton);
        auto* picker = test::WaitForDialog<dialogs::PersonPickerPage>();
        ASSERT_TRUE(picker);
        answer(picker);
        ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<dialogs::PersonPickerPage>(); }));
    }
    // Compares the whole label and emits the list's signal itself, so the row need not be scrolled
    // into view as for a mouse click. Rows() and the list's items share one index. If no label
    // matches, the failure is recorded and the chooser stays open.
    static void ChooseRow(dialogs::PersonPickerPage* picker, const std::string& label) {
        for (int i = 0; i < static_cast<int>(picker->Rows().size()); ++i)
            if (picker->Rows()[static_cast<std::size_t>(i)].Label == label) {
                Q_EMIT picker->List()->itemClicked(picker->List()->item(i));
                return;
            }
        ADD_FAILURE() << "no row " << label;
    }
    // WorkFinished comes after a failed save as well, so this says only that the save has ended.
    // Callers check the outcome themselves.
    void SaveAndWait(OccurrenceEditPage* editor) {
        QSignalSpy finished(&page, &SchedulePage::WorkFinished);
        QTest::mouseClick(editor->ConfirmButton(), Qt::LeftButton);
        ASSERT_TRUE(test::WaitFor([&] { return finished.count() > 0; }));
    }
    // Both ends of the range count, so the same date twice gives that one day.
    std::vector<core::entities::FieldServiceAssignment> Stored(Date date) {
        return env.Repo().FieldService().GetFieldServiceAssignmentsInRange(date, date, {});
    }

    // The order of these three matters: members are built from top to bottom, the sample writes
    // through env's repository and the page takes env's services. Destruction runs the other way,
    // so the page goes first.
    test::PageEnvironment env;
    test::SampleCongregation sample;
    // No clock is passed, so the rows depend on the day the tests run. Tests find their row
    // through NextRow() instead of a fixed number.
    SchedulePage page{env.services.Provider()};
};

TEST_F(SchedulePageTest, ListsTheWindowScrolledToTheNextMeetingWithTheCounts) {
    ShowAndLoad();
    const int next = page.Model()->NextRow();
    // A negative row means that there is no next meeting, and the lookups below would then have no
    // row to read.
    ASSERT_GE(next, 0);
    EXPECT_GT(page.Model()->Count(), 30);
    // The point just inside the viewport's top left corner lies on the first visible row, so this
    // proves the scrolling and not just the model's answer.
    EXPECT_EQ(page.List()->indexAt(QPoint(5, 5)).row(), next);
    EXPECT_EQ(page.StatusLabel()->text().toStdString(),
              std::to_string(page.Model()->Count()) + " meetings, 3 conductors, 5 hosts, 2 technicians");
    // Loading selects nothing, so there is no meeting to assign yet.
    EXPECT_FALSE(page.EditButton()->isEnabled());
    EXPECT_TRUE(page.TimesButton()->isEnabled());
    // As plain text, a name containing tags would be shown literally here.
    EXPECT_EQ(page.StatusLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(test::Screenshot(page, "schedule_page"));
}

TEST_F(SchedulePageTest, FollowsTheDarkAppearance) {
    ShowAndLoad();
    // Switched after the page has been shown and filled, so colours and style sheet have to follow
    // a live change and not only the theme at construction.
    test::DarkTheme dark;
    QApplication::processEvents();
    // The row after the next meeting is read because the next one has a style of its own, such as
    // its bold date.
    EXPECT_EQ(page.Model()->index(page.Model()->NextRow() + 1, ScheduleModel::Conductor).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0xEE, 0xEE, 0xEE));
    EXPECT_TRUE(page.styleSheet().contains(QStringLiteral("#1f2124")));
    EXPECT_TRUE(test::Screenshot(page, "schedule_page_dark"));
}

// At the smallest window a long name is cut at the end of its cell and shows whole as the cell's tooltip; a
// name that fits has none.
TEST_F(SchedulePageTest, ALongNameIsCutWithTheWholeNameAsItsTooltipAtTheSmallestWindow) {
    // A copy with the same id, so saving it changes the existing person instead of adding another.
    auto anna = sample.people[0];
    anna.DisplayName = "Anna Berger-Clemensdottir of the Linden Valley";
    const int next = AssignTheNextMeetingAtTheSmallestWindow(&anna, nullptr, &sample.people[3]);
    // The helper records its failures without stopping the test, and the row it returned would
    // then mean nothing.
    if (HasFailure()) return;

    QTableView* list = page.List();
    // A tooltip left from the previous column would be taken for this one's, so it is hidden first
    // and its fading is waited out for up to three seconds. An empty result means that no tooltip
    // appeared.
    auto tooltipOf = [&](int column) {
        QToolTip::hideText();
        EXPECT_TRUE(test::WaitFor([] { return !QToolTip::isVisible(); }, 3000));
        const QModelIndex index = page.Model()->index(next, column);
        const QRect cell = list->visualRect(index);
        // The event is sent straight to the viewport, which receives a table's mouse and help
        // events, so no real hovering or its delay is needed. It carries the position twice, in
        // viewport and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(list->viewport(), &help);
        QTest::qWait(20);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltipOf(ScheduleModel::Conductor), QString::fromStdString(*anna.DisplayName));
    EXPECT_EQ(tooltipOf(ScheduleModel::Technician), QString()) << "David Evans fits";
    EXPECT_EQ(tooltipOf(ScheduleModel::Groups), QString()) << "the groups keep room for their text";
    EXPECT_EQ(tooltipOf(ScheduleModel::Time), QString());
    EXPECT_TRUE(test::Screenshot(page, "schedule_page_min_size"));
}

// Names that look like markup show as they are: in the cut cell's tooltip, and in the editor's values (a cut
// one with its tooltip, a short one whole).
TEST_F(SchedulePageTest, AMarkupNameShowsAsItIsInTheCellsTooltipAndTheEditor) {
    // Two lengths on purpose: the conductor's name is too long for its cell and goes through
    // cutting and tooltip, while the host's short one tests the label alone.
    auto conductor = sample.people[0];
    conductor.DisplayName = test::kMarkupName.toStdString();
    auto host = sample.people[1];
    host.DisplayName = "<b>Ben</b>";
    const int next = AssignTheNextMeetingAtTheSmallestWindow(&conductor, &host, nullptr);
    if (HasFailure()) return;

    QTableView* list = page.List();
    const QRect cell = list->visualRect(page.Model()->index(next, ScheduleModel::Conductor));
    EXPECT_EQ(test::HoveredToolTip(list->viewport(), cell.center(), "schedule_markup_name_tooltip"),
              test::kMarkupName);

    OccurrenceEditPage* editor = OpenEditor(next);
    ASSERT_TRUE(editor);
    QLabel* cut = editor->ValueLabel(Role::Conductor);
    // U+2026 is the ellipsis, the sign that the shown text was cut.
    EXPECT_TRUE(test::ShownText(*cut).endsWith(QChar(0x2026)));
    EXPECT_EQ(test::HoveredToolTip(cut, {5, 5}, "occurrence_editor_markup_name_tooltip"), test::kMarkupName);
    // Drawn as rich text this would read just "Ben", so the visible tags prove plain text.
    EXPECT_EQ(test::ShownText(*editor->ValueLabel(Role::Host)), QStringLiteral("<b>Ben</b>"));
    // Closes the editor before the fixture destroys the page that opened it.
    editor->reject();
}

// Each heading's text, and the text of the cells under it, start where the grid puts its cell: 18 from the
// band's edge, then 210, 70, 150 and 180 wide with 10 between, the technician's 150 ending 18 from the right
// edge and the host's taking the room left. Where that room would hold hardly a name, the date, the time and
// the groups keep what their texts need, and the three names share the rest. Measured on the drawn page, in
// both themes.
TEST_F(SchedulePageTest, TheHeadingsAndCellsStandWhereTheGridPutsThem) {
    // One case per layout: wide enough for the fixed widths, and so narrow that the columns have
    // to share.
    struct Case {
        int pageWidth;
        bool hostTakesTheRest;
        const char* shot;
    };
    const int smallest = AppShell::kMinimumWidth - AppShell::kSidebarWidth;
    for (const bool dark : {false, true}) {
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        for (const Case& c :
             {Case{1400, true, "schedule_grid_wide"}, Case{smallest, false, "schedule_grid_min_size"}}) {
            SCOPED_TRACE(c.shot);
            page.resize(c.pageWidth, AppShell::kMinimumHeight);
            QSignalSpy loaded(&page, &SchedulePage::Loaded);
            // Showing the page starts a load only the first time round. In later passes it is
            // already visible and has to be told to load, after the resize, so that the columns
            // are laid out for the new width.
            if (!page.isVisible())
                page.show();
            else
                page.Load();
            ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
            QApplication::processEvents();
            QHeaderView* headings = page.List()->horizontalHeader();
            const int w = headings->width();
            // Heading and cell positions can only be compared when both start at the same edge and
            // are equally wide.
            ASSERT_EQ(w, page.List()->viewport()->width());
            // Each start is the previous start plus its width plus the gap of 10: 18 + 210 + 10 =
            // 238, 238 + 70 + 10 = 318, 318 + 150 + 10 = 478.
            std::vector<int> starts = {18, 238, 318, 478};
            if (c.hostTakesTheRest) {
                // The host starts at 478 + 180 + 10 = 668. The technician starts 150 + 18 = 168
                // before the right edge: with w = 1300 that is 1132, which leaves the host 1132 -
                // 10 - 668 = 454.
                starts.push_back(668);
                starts.push_back(w - 168);
            } else {
                // The date, the time and the groups keep what their texts need and give the names the rest:
                // the names' cells are as wide as each other, the technician's ending 18 from the edge.
                for (int column : {ScheduleModel::Time, ScheduleModel::Groups, ScheduleModel::Conductor})
                    starts[static_cast<std::size_t>(column)] = headings->sectionViewportPosition(column) + 10;
                // 478 is where the conductor starts in the wide layout. Starting further left
                // means that the three columns before it have become narrower.
                EXPECT_LT(starts[ScheduleModel::Conductor], 478)
                    << "the date, the time or the groups gave up room";
                // A section includes the gap of 10 on its left, and the last one also the margin
                // of 18 on its right. Both are taken off to get the room a name really has.
                const int conductor = headings->sectionSize(ScheduleModel::Conductor) - 10;
                const int host = headings->sectionSize(ScheduleModel::Host) - 10;
                const int technician = headings->sectionSize(ScheduleModel::Technician) - 10 - 18;
                // Two pixels of tolerance, because the shared width need not divide evenly by
                // three.
                EXPECT_NEAR(conductor, host, 2);
                EXPECT_NEAR(technician, host, 2);
                EXPECT_GE(host, 130) << "room for a name";
                starts.push_back(headings->sectionViewportPosition(ScheduleModel::Host) + 10);
                // Pushed last because the vector is indexed by column, and the technician is the
                // last one.
                starts.push_back(w - 18 - technician);
            }
            const QColor headingText = widgets::SecondaryTextPair().For(dark);
            const QImage band = headings->grab().toImage();
            const int next = page.Model()->NextRow() + 1;  // a plain meeting row, its date not bold
            const QRect row = page.List()->visualRect(page.Model()->index(next, 0));
            // Grabbed with the page under its transparent rows.
            const QPoint rowAt = page.List()->viewport()->mapTo(&page, QPoint(0, row.top()));
            // Cut from the page at the row's own place, so x in this image equals x in the
            // viewport and the section positions can be used unchanged.
            const QImage rows = page.grab(QRect(rowAt, QSize(w, row.height()))).toImage();
            const QColor cellText = widgets::PrimaryTextPair().For(dark);
            // The text's first drawn pixel may lie slightly right of the cell's start, because a
            // letter has a little space before its ink. That is why each check allows two or three
            // pixels to the right but none to the left.
            for (int column = 0; column < ScheduleModel::ColumnCount; ++column) {
                SCOPED_TRACE(column);
                const int from = headings->sectionViewportPosition(column);
                const QRect section(from, 0, headings->sectionSize(column), band.height());
                const int ink = test::InkStart(band, section, headingText, 40);
                EXPECT_GE(ink, starts[static_cast<std::size_t>(column)]);
                EXPECT_LE(ink, starts[static_cast<std::size_t>(column)] + 2);
                if (column == ScheduleModel::Groups) continue;  // a dash in the groups' grey
                const int cellInk =
                    test::InkStart(rows, QRect(from, 0, section.width(), rows.height()), cellText, 40);
                EXPECT_GE(cellInk, starts[static_cast<std::size_t>(column)]);
                EXPECT_LE(cellInk, starts[static_cast<std::size_t>(column)] + 3);
            }
            EXPECT_TRUE(test::Screenshot(page, std::string(c.shot) + (dark ? "_dark" : "")));
        }
    }
}

// At the smallest window the next meeting's bold date, a Wednesday's (the longest day name), stands on one
// line: the ink of its cell lies within one line's height.
TEST_F(SchedulePageTest, TheNextMeetingsBoldDateStandsOnOneLineAtTheSmallestWindow) {
    for (const bool dark : {false, true}) {
        // Forced before the page is built, so the page starts in this theme. The end of the pass
        // takes the forcing back for the tests that follow.
        resources::ForceTheme(dark ? resources::Theme::Dark : resources::Theme::Light);
        // 28.12.2026 is a Monday, so the next meeting is the Wednesday two days later, whatever
        // day the test runs. The fixture's page has no fixed date and cannot be used here.
        SchedulePage monday{env.services.Provider(), std::make_shared<FixedClock>(Date(2026, 12, 28))};
        monday.resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
        QSignalSpy loaded(&monday, &SchedulePage::Loaded);
        monday.show();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
        const int next = monday.Model()->NextRow();
        ASSERT_GE(next, 0);
        // Makes sure the row really has the long day name; with a shorter one the test would pass
        // without proving anything.
        ASSERT_EQ(Cell(monday, next, ScheduleModel::Date), "30.12.2026, Wednesday");
        ASSERT_TRUE(monday.Model()->index(next, ScheduleModel::Date).data(Qt::FontRole).value<QFont>().bold());
        QTableView* list = monday.List();
        const QRect cell = list->visualRect(monday.Model()->index(next, ScheduleModel::Date));
        const QImage image = list->viewport()->grab(cell).toImage();
        const QColor text = widgets::PrimaryTextPair().For(dark);
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (test::PixelsNear(image, QRect(0, y, image.width(), 1), text, 40) > 0) {
                top = std::min(top, y);
                bottom = y;
            }
        ASSERT_GE(bottom, top) << "the date is drawn";
        // Compared with the height of the font this very cell uses. A date wrapped onto a second
        // line would spread its ink over more than that.
        EXPECT_LE(bottom - top + 1, QFontMetrics(ScheduleModel::CellFont(ScheduleModel::Date, false, true)).height())
            << "one line, not two";
        EXPECT_TRUE(test::Screenshot(monday, dark ? "schedule_page_next_date_min_size_dark" : "schedule_page_next_date_min_size"));
        resources::ForceTheme(std::nullopt);
    }
}

// Each role's button speaks the role and whom it holds, "nobody" before a choice, kept current after one;
// its caption is no label of it, which a screen reader would speak before that name.
TEST_F(SchedulePageTest, EachRolesButtonSpeaksTheRoleAndThePersonChosen) {
    ShowAndLoad();
    OccurrenceEditPage* editor = OpenEditor(page.Model()->NextRow());
    ASSERT_TRUE(editor);
    // Asks the accessibility interface, as a screen reader does, instead of reading the widget's
    // property.
    const auto spoken = [&](Role role) {
        return QAccessible::queryAccessibleInterface(editor->PickButton(role))->text(QAccessible::Name);
    };
    EXPECT_EQ(spoken(Role::Conductor), QStringLiteral("Conductor: nobody"));
    // A label relation would make a screen reader speak the caption first and the role twice.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(editor->PickButton(Role::Conductor))
                    ->relations(QAccessible::Label)
                    .isEmpty());
    Pick(editor, Role::Conductor, [](auto* p) { ChooseRow(p, "Ben Carter"); });
    // The hall is chosen with a button of its own and not from the rows, so this covers a host who
    // is no person.
    Pick(editor, Role::Host, [](auto* p) { QTest::mouseClick(p->KingdomHallButton(), Qt::LeftButton); });
    Pick(editor, Role::Technician, [](auto* p) { ChooseRow(p, "Emma Fischer"); });
    EXPECT_EQ(spoken(Role::Conductor), QStringLiteral("Conductor: Ben Carter"));
    EXPECT_TRUE(spoken(Role::Host).startsWith(QStringLiteral("Host: Kingdom Hall"))) << spoken(Role::Host).toStdString();
    EXPECT_EQ(spoken(Role::Technician), QStringLiteral("Technician: Emma Fischer"));
    editor->reject();
}

// A name too long for its line is cut with an ellipsis within the width the line has as the editor opens,
// never cut off mid-word at the line's edge; shown whole in its tooltip.
TEST_F(SchedulePageTest, TheEditorCutsALongNameWithAnEllipsisWithinItsLine) {
    auto host = sample.people[1];
    // Far wider than the editor's line, so cutting cannot be avoided at any usual font.
    host.DisplayName = "Maximiliane Konstantinopoulou-Wittelsbach von Hohenzollern-Sigmaringen";
    const int next = AssignTheNextMeetingAtTheSmallestWindow(nullptr, &host, nullptr);
    if (HasFailure()) return;
    OccurrenceEditPage* editor = OpenEditor(next);
    ASSERT_TRUE(editor);
    QLabel* line = editor->ValueLabel(Role::Host);
    // Waits for the shown state, since the width that counts is the one the label has on the
    // screen.
    ASSERT_TRUE(test::WaitFor([&] { return line->isVisible(); }));
    // The label's own text is the shortened one, so its measured advance can be compared with the
    // room inside the label. Only the tooltip still has the full name.
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << line->text().toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    EXPECT_EQ(line->toolTip(), QString::fromStdString(*host.DisplayName));
    editor->reject();
}

TEST_F(SchedulePageTest, AnEditChangesTheRowsThreeLabelsInPlaceAndIsStored) {
    ShowAndLoad();
    const int row = page.Model()->NextRow();
    const auto slot = page.Model()->At(row).Row();
    // Two spies tell the ways of updating apart: a reset would drop the selection and the current
    // cell, while dataChanged repaints the cells and leaves them alone.
    QSignalSpy resets(page.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(page.Model(), &QAbstractItemModel::dataChanged);
    OccurrenceEditPage* editor = OpenEditor(row);
    ASSERT_TRUE(editor);
    // The flag is up while the editor is open and down again once it has closed, after a save as
    // well as after a cancel.
    EXPECT_TRUE(page.SkipsNextAppearing());
    EXPECT_EQ(editor->ValueLabel(Role::Conductor)->text().toStdString(), kDashText);
    Pick(editor, Role::Conductor, [](auto* p) { ChooseRow(p, "Ben Carter"); });
    Pick(editor, Role::Host, [](auto* p) { QTest::mouseClick(p->KingdomHallButton(), Qt::LeftButton); });
    Pick(editor, Role::Technician, [](auto* p) { ChooseRow(p, "Emma Fischer"); });
    EXPECT_EQ(editor->ValueLabel(Role::Conductor)->text(), QStringLiteral("Ben Carter"));
    // The spaces on both sides are there to be trimmed: the stored note is expected as "bring
    // maps".
    editor->NoteEditor()->setPlainText(QStringLiteral("  bring maps  "));
    EXPECT_TRUE(test::Screenshot(*editor, "occurrence_editor"));
    SaveAndWait(editor);

    EXPECT_FALSE(test::OpenDialog<OccurrenceEditPage>());
    EXPECT_FALSE(page.SkipsNextAppearing());
    EXPECT_EQ(Cell(page, row, ScheduleModel::Conductor), "Ben Carter");
    EXPECT_EQ(Cell(page, row, ScheduleModel::Host), core::scheduling::kKingdomHallText);
    EXPECT_EQ(Cell(page, row, ScheduleModel::Technician), "Emma Fischer");
    EXPECT_EQ(resets.count(), 0);
    // One change for each of the three role cells. The rest of the row is not announced as
    // changed.
    EXPECT_EQ(changes.count(), 3);
    auto stored = Stored(slot.Date);
    // The hall as host is stored as a flag, with the host's id left empty. The people compared are
    // those whose labels were picked above: Ben Carter at index 1 and Emma Fischer at index 4.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ConductorId, sample.people[1].Id);
    EXPECT_TRUE(stored[0].HostIsKingdomHall);
    EXPECT_FALSE(stored[0].HostId);
    EXPECT_EQ(stored[0].TechnicianId, sample.people[4].Id);
    EXPECT_EQ(stored[0].Note, Text("bring maps"));
}

// After a save the edited row stays selected in the light highlight of the theme with its names in the text
// colour (it was black on navy in the light theme), and Assign looks disabled once nothing is selected.
TEST_F(SchedulePageTest, TheSelectedRowIsReadableAfterASaveAndAssignLooksDisabledWithoutOne) {
    ShowAndLoad();
    const int row = page.Model()->NextRow();
    // Both passes edit the same row, so each picks another conductor; otherwise the second save
    // would have nothing to change.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        // Lets the widgets handle the theme change before they are used and measured.
        QApplication::processEvents();
        OccurrenceEditPage* editor = OpenEditor(row);
        ASSERT_TRUE(editor);
        Pick(editor, Role::Conductor, [dark](auto* p) { ChooseRow(p, dark ? "Anna Berger" : "Ben Carter"); });
        SaveAndWait(editor);
        ASSERT_TRUE(page.List()->selectionModel()->isRowSelected(row, {}));
        QApplication::processEvents();
        const QImage rows = page.List()->viewport()->grab().toImage();
        const QRect technician = page.List()->visualRect(page.Model()->index(row, ScheduleModel::Technician));
        const QColor want = SelectedRowColour(dark);
        // Four pixels inside the cell's right edge at half height there is no text, only the row's
        // background, so the highlight can be compared exactly.
        EXPECT_EQ(rows.pixelColor(technician.right() - 4, technician.center().y()), want);
        const QRect conductor = page.List()->visualRect(page.Model()->index(row, ScheduleModel::Conductor));
        // Counts pixels near the text colour within the conductor's cell; ten are enough to show
        // that the name is drawn in it.
        EXPECT_GE(test::PixelsNear(rows, conductor, widgets::PrimaryTextPair().For(dark), 60), 10);
        EXPECT_TRUE(test::Screenshot(page, dark ? "schedule_selected_after_save_dark" : "schedule_selected_after_save"));

        page.List()->clearSelection();
        EXPECT_FALSE(page.EditButton()->isEnabled());
        const QImage button = page.EditButton()->grab().toImage();
        // Three pixels below the top edge in the middle is the button's face, above its caption.
        const QColor face = button.pixelColor(button.width() / 2, 3);
        // Saturation runs from 0 to 255. A grey is close to 0, while an accent colour lies far
        // above 30.
        EXPECT_LT(face.saturation(), 30) << "a disabled Assign still shows the accent colour: " << face.name().toStdString();
    }
}

// After a save, whether the row changed in place or the list was read again, the keys and the choice are on
// the row just edited, so that the next edit starts from it.
TEST_F(SchedulePageTest, AfterASaveTheKeysAndTheChoiceAreOnTheEditedRow) {
    ShowAndLoad();
    // Keyboard focus is only dependable in an active window, and this test is about where the
    // focus ends up.
    ASSERT_TRUE(test::Activate(page));
    // The two edits take different routes after the save: a changed role updates the row in place,
    // while the combined switch makes the page read the whole list again.
    struct Case {
        const char* what;
        std::function<void(OccurrenceEditPage*)> edit;
    } cases[] = {
        {"a role",
         [&](OccurrenceEditPage* e) {
             Pick(e, Role::Conductor, [](auto* p) { ChooseRow(p, "Ben Carter"); });
         }},
        {"combined, read again", [](OccurrenceEditPage* e) { e->CombinedSwitch()->setChecked(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three meetings below the next one.
        int row = page.Model()->NextRow();
        // Counts meetings only, so a notice in between is stepped over: starting at row 5, with a
        // notice at row 7, the loop ends at row 9.
        for (int below = 0; below < 3;)
            if (page.Model()->At(++row).IsOccurrence()) ++below;
        // The meeting is remembered by date and time, because a new load may give it another row.
        const auto slot = page.Model()->At(row).Row();
        // Starts the focus away from the list, so that finding it there afterwards is the page's
        // doing.
        page.EditButton()->setFocus();
        QSignalSpy loaded(&page, &SchedulePage::Loaded);
        OccurrenceEditPage* editor = OpenEditor(row);
        ASSERT_TRUE(editor);
        c.edit(editor);
        SaveAndWait(editor);
        // WorkFinished can come before the second load has ended, so both the loading and the
        // editor's closing are waited for.
        ASSERT_TRUE(
            test::WaitFor([&] { return !page.IsLoading() && !test::OpenDialog<OccurrenceEditPage>(); }));
        const int edited = page.Model()->FindMeeting(slot.Date, slot.StartTime);
        ASSERT_GE(edited, 0);
        // The window's keys: the application gives them back to the window once its dialog has gone.
        EXPECT_EQ(page.focusWidget(), page.List());
        EXPECT_EQ(page.List()->currentIndex().row(), edited);
        EXPECT_TRUE(page.List()->selectionModel()->isRowSelected(edited, {}));
        EXPECT_TRUE(page.EditButton()->isEnabled());
    }
}

// The keys choose the row they stand on: reached by Tab, the next meeting, chosen for Assign; Home and End go
// to the first and the last meeting (never a notice), in the column the keys are in.
TEST_F(SchedulePageTest, TheKeysChooseTheRowTheyStandOnAndHomeAndEndGoToTheFirstAndLastMeeting) {
    ShowAndLoad();
    ASSERT_TRUE(test::Activate(page));
    QTableView* list = page.List();
    ASSERT_FALSE(page.EditButton()->isEnabled());
    // The button stands just before the list in the tab order, so one Tab has to reach the list.
    page.AutoAssignButton()->setFocus();
    QTest::keyClick(page.AutoAssignButton(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), page.Model()->NextRow());
    EXPECT_TRUE(list->selectionModel()->isRowSelected(page.Model()->NextRow(), {}));
    EXPECT_TRUE(page.EditButton()->isEnabled());
    // One pass over the rows: first is set once, last is overwritten by each later meeting.
    // Notices are skipped, so the expected rows hold even if a notice stands at either end.
    int first = -1, last = -1;
    for (int r = 0; r < page.Model()->Count(); ++r)
        if (page.Model()->At(r).IsOccurrence()) {
            if (first < 0) first = r;
            last = r;
        }
    // Starts in a middle column. A plain QTableView takes Home and End to the first and last
    // column of the row, so an unchanged column shows that the list handles these keys in its own
    // way.
    list->setCurrentIndex(page.Model()->index(page.Model()->NextRow(), ScheduleModel::Host));
    // End comes first, so that Home has a way to go even when the next meeting is also the first.
    for (auto [key, row] : {std::pair{Qt::Key_End, last}, std::pair{Qt::Key_Home, first}}) {
        QTest::keyClick(list, key);
        EXPECT_EQ(list->currentIndex().row(), row) << key;
        EXPECT_EQ(list->currentIndex().column(), ScheduleModel::Host) << key;
        EXPECT_TRUE(list->selectionModel()->isRowSelected(row, {})) << key;
    }
}

TEST_F(SchedulePageTest, ClearingEveryRoleDeletesTheStoredOccurrenceAndShowsDashes) {
    ShowAndLoad();
    const int row = page.Model()->NextRow();
    const auto slot = page.Model()->At(row).Row();
    // Stored directly, behind the page's back, so the page has to load again before the editor can
    // start from these people.
    core::entities::FieldServiceAssignment a;
    a.Date = slot.Date;
    a.StartTime = slot.StartTime;
    a.ConductorId = sample.people[0].Id;
    a.HostId = sample.people[2].Id;
    env.Repo().FieldService().SaveFieldServiceAssignment(a, {});
    page.Load();
    // Relies on the page reporting that it loads from the moment Load() is called; otherwise the
    // wait could end before the load has begun.
    ASSERT_TRUE(test::WaitFor([&] { return !page.IsLoading(); }));
    ASSERT_EQ(Cell(page, row, ScheduleModel::Conductor), "Anna Berger");

    OccurrenceEditPage* editor = OpenEditor(row);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->ValueLabel(Role::Host)->text(), QStringLiteral("Clara Diaz"));
    // Conductor and host are cleared, and the technician was never set, so no role is left after
    // the second clear.
    Pick(editor, Role::Conductor, [](auto* p) { QTest::mouseClick(p->ClearButton(), Qt::LeftButton); });
    Pick(editor, Role::Host, [](auto* p) { QTest::mouseClick(p->ClearButton(), Qt::LeftButton); });
    SaveAndWait(editor);
    // A meeting without anyone in a role is kept as no record at all, not as an empty one.
    EXPECT_TRUE(Stored(slot.Date).empty());
    EXPECT_EQ(Cell(page, row, ScheduleModel::Conductor), kDashText);
    EXPECT_EQ(Cell(page, row, ScheduleModel::Host), kDashText);
}

TEST_F(SchedulePageTest, ACancelledChooserOrEditorChangesNothing) {
    ShowAndLoad();
    const int row = page.Model()->NextRow();
    OccurrenceEditPage* editor = OpenEditor(row);
    ASSERT_TRUE(editor);
    // Leaving the chooser must not be taken for choosing nobody or anybody: the value in the
    // editor stays the dash.
    Pick(editor, Role::Conductor, [](auto* p) { QTest::mouseClick(p->CancelButton(), Qt::LeftButton); });
    EXPECT_EQ(editor->ValueLabel(Role::Conductor)->text().toStdString(), kDashText);
    // Escape closes the editor as Cancel would, and nothing may have been written by then.
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<OccurrenceEditPage>(); }));
    EXPECT_FALSE(page.SkipsNextAppearing());
    EXPECT_TRUE(Stored(page.Model()->At(row).Row().Date).empty());
}

TEST_F(SchedulePageTest, SwitchingCombinedReloadsTheList) {
    ShowAndLoad();
    const int row = page.Model()->NextRow();
    OccurrenceEditPage* editor = OpenEditor(row);
    ASSERT_TRUE(editor);
    // Created after the first load, so the count below starts at zero and means the reload alone.
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    editor->CombinedSwitch()->setChecked(true);
    // The editor's text changes at once with the switch, before anything is saved.
    EXPECT_EQ(editor->GroupsLabel()->text().toStdString(), core::scheduling::kCombinedDayText);
    SaveAndWait(editor);
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() == 1; }));
    // The next row is asked for again, because the reload has rebuilt the rows.
    EXPECT_EQ(Cell(page, page.Model()->NextRow(), ScheduleModel::Groups), core::scheduling::kCombinedGroupsText);
}

TEST_F(SchedulePageTest, AFailedSaveShowsItsMessageAndKeepsTheEditorAndItsChoices) {
    ShowAndLoad();
    const int row = page.Model()->NextRow();
    OccurrenceEditPage* editor = OpenEditor(row);
    ASSERT_TRUE(editor);
    Pick(editor, Role::Conductor, [](auto* p) { ChooseRow(p, "Clara Diaz"); });
    // Broken only now, so that loading and choosing work and the save alone fails.
    test::BreakDatabase(env);
    SaveAndWait(editor);
    // The same editor object is still open: it was neither closed nor replaced, so the user can
    // try again with the choices intact.
    ASSERT_EQ(test::OpenDialog<OccurrenceEditPage>(), editor);
    EXPECT_TRUE(editor->ErrorLabel()->isVisible());
    EXPECT_TRUE(editor->ErrorLabel()->text().startsWith(widgets::ToQString(core::scheduling::kFailurePrefix)));
    EXPECT_EQ(page.StatusLabel()->text(), editor->ErrorLabel()->text());
    EXPECT_EQ(editor->ValueLabel(Role::Conductor)->text(), QStringLiteral("Clara Diaz"));
    // The row shows what is stored. It changes after a successful save and not ahead of it.
    EXPECT_EQ(Cell(page, row, ScheduleModel::Conductor), kDashText);
    EXPECT_TRUE(page.EditButton()->isEnabled());
    editor->reject();
}

TEST_F(SchedulePageTest, TheMonthlyFillShowsItsSummaryAndTheFilledRows) {
    ShowAndLoad();
    QTest::mouseClick(page.AutoAssignButton(), Qt::LeftButton);
    auto* dialog = test::WaitForDialog<AutoAssignPage>();
    ASSERT_TRUE(dialog);
    // With no row selected, the dialog starts on the first month it offers.
    EXPECT_EQ(dialog->MonthPicker()->currentIndex(), 0);
    EXPECT_EQ(dialog->MonthPicker()->count(), 16);
    // A combo box to assistive technology, named by its caption and its choice.
    QAccessibleInterface* monthBox = QAccessible::queryAccessibleInterface(dialog->MonthPicker());
    ASSERT_TRUE(monthBox);
    EXPECT_EQ(monthBox->role(), QAccessible::ComboBox);
    EXPECT_EQ(monthBox->text(QAccessible::Name),
              AutoAssignPage::kMonthText + QStringLiteral(": ") + dialog->MonthPicker()->itemText(0));
    // The second month is taken because the current one may already be partly or wholly over. The
    // entries of Months() and of the picker share one index.
    dialog->MonthPicker()->setCurrentIndex(1);
    const Date month = dialog->Months()[1];
    EXPECT_TRUE(test::Screenshot(*dialog, "auto_assign_dialog"));
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));

    int inMonth = 0;
    for (int r = 0; r < page.Model()->Count(); ++r) {
        const auto& v = page.Model()->At(r);
        // The list covers several months, so rows of the others are passed over and inMonth counts
        // the meetings the fill had to handle.
        if (v.Row().Date.Year() != month.Year() || v.Row().Date.Month() != month.Month()) continue;
        ++inMonth;
        EXPECT_NE(v.Conductor(), kDashText) << r;
        EXPECT_NE(v.Host(), kDashText) << r;
        EXPECT_NE(v.Technician(), kDashText) << r;
    }
    // Guards the loop above, whose checks would all pass if the month had no rows.
    ASSERT_GT(inMonth, 0);
    const std::string label = core::scheduling::AutoAssignRunner::MonthLabel(month);
    // The summary is built from the same count: nine rows give the month's label followed by ": 9
    // meetings saved."
    EXPECT_EQ(page.StatusLabel()->text().toStdString(),
              label + ": " + CountText(static_cast<std::size_t>(inMonth), "meeting", "meetings") + " saved.");
    // From the first of the month to the day before the next first, so the month's length need not
    // be known: 01.02. plus a month less a day is the last day of February.
    EXPECT_EQ(static_cast<int>(env.Repo().FieldService().GetFieldServiceAssignmentsInRange(month, month.AddMonths(1).AddDays(-1), {}).size()),
              inMonth);
    EXPECT_TRUE(test::Screenshot(page, "schedule_page_filled"));
}

// On 28.12.2026 the window ends on 27.04.2027: of April's Wednesday and Saturday meetings the 28th is past it,
// and the Thursday meeting of a group without members can have nobody.
TEST(SchedulePageFill, SaysWhichDaysLieBeyondTheWindowAndWhichMeetingsHaveNoMembers) {
    test::PageEnvironment env;
    test::SampleCongregation sample(env.Repo());
    // This group gets no members, and the Thursday meeting below belongs to it alone, so nobody
    // can be found for its roles.
    core::entities::ServiceGroup nord;
    nord.Id = Guid::NewGuid();
    nord.Name = "nord";
    env.Repo().GroupsAndLinks().SaveServiceGroup(nord, {});
    core::entities::FieldServiceMeetingTime thursday;
    thursday.Id = Guid::NewGuid();
    thursday.DayOfWeek = DayOfWeek::Thursday;
    thursday.StartTime = TimeOfDay(10, 0);
    thursday.GroupIds = {nord.Id};
    env.Repo().FieldService().SaveFieldServiceMeetingTime(thursday, {});
    // The fixed date makes the message predictable. 120 days from 28.12.2026 reach 27.04.2027, and
    // 120 days from 31.12.2026 reach 30.04.2027, which is why the message names 31.12.2026 as the
    // day from which all of April can be filled.
    SchedulePage page(env.services.Provider(), std::make_shared<FixedClock>(Instant(Date(2026, 12, 28), TimeOfDay(8, 0))));
    page.resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    page.show();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));

    QTest::mouseClick(page.AutoAssignButton(), Qt::LeftButton);
    auto* dialog = test::WaitForDialog<AutoAssignPage>();
    ASSERT_TRUE(dialog);
    // The list starts with December 2026 at index 0, so April 2027 has index 4.
    ASSERT_EQ(dialog->Months()[4], Date(2027, 4, 1));
    dialog->MonthPicker()->setCurrentIndex(4);
    QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
    // The first load has already counted one, so the reload after the fill is the second. The page
    // must also no longer be busy before its summary is read.
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 1 && !page.IsBusy(); }));

    // Wednesdays 7, 14, 21 and Saturdays 3, 10, 17, 24 are filled; Thursdays 1, 8, 15 and 22 keep three open roles.
    EXPECT_EQ(page.StatusLabel()->text().toStdString(),
              "2027, April: 7 meetings saved, 12 roles left open (nobody available). No members in the groups of "
              "Thursday 10:00 (nord): a person's group is chosen on the People page. 28.04.2027 - 30.04.2027 lie "
              "beyond the schedule's 120 days and were not filled; the whole month can be filled from 31.12.2026.");
    // The four Thursdays with their three open roles each, twelve in all, leave no records; only
    // the seven filled meetings are stored.
    EXPECT_EQ(env.Repo().FieldService().GetFieldServiceAssignmentsInRange(Date(2027, 4, 1), Date(2027, 4, 30), {}).size(),
              7u);
    QApplication::processEvents();  // the status line's new height
    EXPECT_TRUE(test::Screenshot(page, "schedule_page_filled_in_part"));
}

TEST_F(SchedulePageTest, TheFillDialogRefusesNoRoleAndStartsOnTheSelectedRowsMonth) {
    ShowAndLoad();
    // Searched from the end, so it finds the last meeting, in a later month than the one the
    // dialog would otherwise start on.
    int later = -1;
    for (int r = page.Model()->Count() - 1; r >= 0 && later < 0; --r)
        if (page.Model()->At(r).IsOccurrence()) later = r;
    Select(later);
    QTest::mouseClick(page.AutoAssignButton(), Qt::LeftButton);
    auto* dialog = test::WaitForDialog<AutoAssignPage>();
    ASSERT_TRUE(dialog);
    // Only the month is compared, as the list does not reach far enough for the same month to come
    // twice.
    EXPECT_EQ(dialog->Months()[static_cast<std::size_t>(dialog->MonthPicker()->currentIndex())].Month(),
              page.Model()->At(later).Row().Date.Month());
    for (QCheckBox* box : {dialog->ConductorCheck(), dialog->HostCheck(), dialog->TechnicianCheck()}) box->setChecked(false);
    QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->ErrorLabel()->isVisible());
    EXPECT_EQ(dialog->ErrorLabel()->text().toStdString(), core::scheduling::kNoRoleChosenText);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<AutoAssignPage>(); }));
    // Cancelling after a refusal starts no work and leaves the page ready for use.
    EXPECT_FALSE(page.IsBusy());
}

TEST_F(SchedulePageTest, TheMeetingTimesDialogReloadsTheScheduleOnceAfterItCloses) {
    ShowAndLoad();
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    QTest::mouseClick(page.TimesButton(), Qt::LeftButton);
    meeting_times::MeetingTimesPage* times = nullptr;
    // The pointer is set again on each poll and checked for null before use. Two rows are the
    // sample's own meeting times, so the dialog has finished its load by then.
    ASSERT_TRUE(test::WaitFor([&] { return (times = page.findChild<meeting_times::MeetingTimesPage*>()) && !times->IsBusy() && times->RowCount() == 2; }));
    EXPECT_TRUE(times->CloseButton()->isVisible());
    // Add a Friday meeting and save it inside the dialog.
    QTest::mouseClick(times->AddButton(), Qt::LeftButton);
    // Rows count from 0, so the added one is row 2. Days count from Monday as 0, which makes
    // Friday 4.
    times->RowAt(2).SetDayIndex(4);
    QSignalSpy saved(times, &meeting_times::MeetingTimesPage::Saved);
    QTest::mouseClick(times->SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([&] { return saved.count() == 1; }));
    EXPECT_TRUE(test::Screenshot(*times->window(), "meeting_times_dialog"));
    // A save inside the dialog leaves the schedule behind it alone; the reload waits until the
    // dialog closes.
    EXPECT_EQ(loaded.count(), 0);
    QTest::mouseClick(times->CloseButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() == 1; }));
    // Gives a second, unwanted load time to show itself before the count is checked again.
    QTest::qWait(200);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(page.SkipsNextAppearing());
    // The two times of the sample and the new Friday.
    EXPECT_EQ(page.Schedule().Times().size(), 3u);
}

TEST_F(SchedulePageTest, OverlappingLoadsShowTheRowsOfOneLoad) {
    ShowAndLoad();
    const int rows = page.Model()->Count();
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    // Three requests, each made before the one before it can have finished. They have to end in a
    // single Loaded, with rows that are neither doubled nor mixed.
    page.Load();
    page.Load();
    page.Load();
    ASSERT_TRUE(test::WaitFor([&] { return !page.IsLoading(); }));
    // A late result of an earlier request would arrive in this time and raise the count.
    QTest::qWait(100);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(page.Model()->Count(), rows);
}

TEST_F(SchedulePageTest, AVisitsNoticeSpansTheRowAndCannotBeEdited) {
    // Stored before the page is shown, so the first load already has the visit. It lies 14 days
    // ahead, inside the listed window, and lasts six days, from the start to five days later.
    core::entities::RidedorudureEvent visit;
    visit.Id = Guid::NewGuid();
    visit.Type = core::entities::RidedorudureEventType::CircuitOverseerVisit;
    visit.StartDate = SystemClock::Shared()->Today().AddDays(14);
    visit.SingleDay = false;
    visit.EndDate = visit.StartDate.AddDays(5);
    visit.Name = "Circuit overseer visit";
    visit.CircuitOverseerName = "Paul Visitor";
    env.Repo().Events().SaveRidedorudureEvent(visit, {});
    ShowAndLoad();
    int notice = -1;
    for (int r = 0; r < page.Model()->Count() && notice < 0; ++r)
        if (!page.Model()->At(r).IsOccurrence()) notice = r;
    ASSERT_GE(notice, 0);
    // The notice is one text over all columns, so its first cell spans the whole row.
    EXPECT_EQ(page.List()->columnSpan(notice, 0), ScheduleModel::ColumnCount);
    EXPECT_FALSE(Cell(page, notice, ScheduleModel::Date).empty());
    EXPECT_TRUE(page.Model()->index(notice, 0).data(Qt::FontRole).value<QFont>().italic());
    Select(notice);
    EXPECT_FALSE(page.EditButton()->isEnabled());
    // Selecting a meeting in between shows that the button follows the selection both ways, and
    // has not simply stayed disabled.
    Select(page.Model()->NextRow());
    EXPECT_TRUE(page.EditButton()->isEnabled());
    Select(notice);
    // Even a click on the button must open nothing while a notice is selected.
    QTest::mouseClick(page.EditButton(), Qt::LeftButton);
    EXPECT_FALSE(test::OpenDialog<OccurrenceEditPage>());
}

// Each change moves the visit's notice to another row, or takes it away; after each reload only the notice
// spans the row, and every meeting row shows its own cells at the list's row height.
TEST_F(SchedulePageTest, EveryRowShowsItsCellsAfterAChangeMovesTheNotice) {
    core::entities::RidedorudureEvent visit;
    visit.Id = Guid::NewGuid();
    visit.Type = core::entities::RidedorudureEventType::CircuitOverseerVisit;
    visit.StartDate = SystemClock::Shared()->Today().AddDays(14);
    visit.SingleDay = false;
    visit.EndDate = visit.StartDate.AddDays(5);
    visit.Name = "Circuit overseer visit";
    env.Repo().Events().SaveRidedorudureEvent(visit, {});
    // Only prepared here; the steps below store and delete it. Each Thursday between today and the
    // visit adds a row above the notice, and that is what moves it.
    core::entities::FieldServiceMeetingTime thursday;
    thursday.Id = Guid::NewGuid();
    thursday.DayOfWeek = DayOfWeek::Thursday;
    thursday.StartTime = TimeOfDay(10, 0);
    thursday.GroupIds = {sample.north.Id};
    ShowAndLoad();

    auto& repo = env.Repo();
    // Each step builds on the state the previous one left, so their order matters: a time must
    // have been added before it can be removed, and the visit deleted before it can come back.
    const struct Step {
        const char* what;
        std::function<void()> change;
        bool notice;  // there is one afterwards
        bool moves;   // at another row than before
    } steps[] = {
        {"a meeting time added", [&] { repo.FieldService().SaveFieldServiceMeetingTime(thursday, {}); }, true, true},
        {"the meeting time removed", [&] { repo.FieldService().DeleteFieldServiceMeetingTime(thursday.Id, {}); }, true,
         true},
        {"the meeting time added again", [&] { repo.FieldService().SaveFieldServiceMeetingTime(thursday, {}); }, true,
         true},
        {"the visit deleted", [&] { repo.Events().DeleteRidedorudureEvent(visit.Id, {}); }, false, false},
        {"the visit added again", [&] { repo.Events().SaveRidedorudureEvent(visit, {}); }, true, false},
    };
    QTableView* list = page.List();
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    // Remembers where the notice last stood. The step that deletes the visit does not change it.
    int noticeAt = -1;
    for (int r = 0; r < page.Model()->Count(); ++r)
        if (!page.Model()->At(r).IsOccurrence()) noticeAt = r;
    ASSERT_GE(noticeAt, 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // A new spy for each step starts counting at zero, so one load is enough to go on.
        QSignalSpy loaded(&page, &SchedulePage::Loaded);
        page.Load();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
        QApplication::processEvents();
        int notices = 0;
        int now = -1;
        for (int r = 0; r < page.Model()->Count(); ++r) {
            const ScheduleRowView& v = page.Model()->At(r);
            if (!v.IsOccurrence()) {
                ++notices;
                now = r;
                // Spans belong to the table view and are kept by row number, not by the model's
                // content. After a move the new row needs its span, and the old row must have lost
                // it, which the meeting rows check below.
                EXPECT_EQ(list->columnSpan(r, 0), ScheduleModel::ColumnCount) << r;
                EXPECT_FALSE(Cell(page, r, ScheduleModel::Date).empty()) << r;
                continue;
            }
            for (int c = 0; c < ScheduleModel::ColumnCount; ++c) {
                EXPECT_EQ(list->columnSpan(r, c), 1) << r << ", " << c;
                EXPECT_GT(list->visualRect(page.Model()->index(r, c)).width(), 0) << r << ", " << c;
            }
            EXPECT_EQ(Cell(page, r, ScheduleModel::Date), v.Row().DateLabel) << r;
            EXPECT_EQ(Cell(page, r, ScheduleModel::Time), v.Row().TimeLabel) << r;
            EXPECT_FALSE(Cell(page, r, ScheduleModel::Groups).empty()) << r;
            // Nobody is assigned in this test, so a dash is the right text. A notice's text or an
            // empty cell here would mean that the row still shows something of its former content.
            EXPECT_EQ(Cell(page, r, ScheduleModel::Conductor), kDashText) << r;
            EXPECT_EQ(list->rowHeight(r), rowHeight) << r;
        }
        EXPECT_EQ(notices, step.notice ? 1 : 0);
        // Without a real move the span checks would prove nothing, so the step has to show that it
        // moved the notice.
        if (step.moves) {
            EXPECT_NE(now, noticeAt) << "the step was to move the notice";
        }
        if (now >= 0) noticeAt = now;
    }
    EXPECT_TRUE(test::Screenshot(page, "schedule_page_notice_moved"));
}

// Coming back from other pages: the rows are read again once something was saved meanwhile, and stand as
// they are when nothing was.
TEST(SchedulePageInShell, LoadsAgainWhenTheUserComesBackAfterASave) {
    test::PageEnvironment env;
    test::SampleCongregation sample(env.Repo());
    AppShell shell(env.services);
    shell.resize(1400, 800);
    shell.show();
    auto* page = dynamic_cast<SchedulePage*>(shell.PageAt(0));
    ASSERT_TRUE(page);
    QSignalSpy loaded(page, &SchedulePage::Loaded);
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() == 1; }));
    // Goes through two other pages and checks that each was really shown. An ASSERT in here ends
    // the lambda only.
    auto comeBack = [&] {
        shell.ShowPage(MainPage::Unavailability);
        ASSERT_TRUE(dynamic_cast<unavailability::UnavailabilityPage*>(shell.CurrentPage()));
        shell.ShowPage(MainPage::MeetingTimes);
        ASSERT_TRUE(dynamic_cast<meeting_times::MeetingTimesPage*>(shell.CurrentPage()));
        shell.ShowPage(MainPage::Schedule);
    };
    comeBack();
    // Checked right away, since a load started by coming back would already be under way.
    EXPECT_FALSE(page->IsLoading()) << "read again with nothing saved";
    EXPECT_EQ(loaded.count(), 1);

    // Saved through the repository and not through a page, so the schedule can only learn of it by
    // noticing that something was stored.
    env.Repo().People().SavePerson(test::SampleCongregation::MakePerson("Nora New", sample.north.Id));
    comeBack();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() == 2; }));
    EXPECT_TRUE(test::Screenshot(shell, "main_window_schedule"));
}

// An assignment saved through the editor and the window closed at once: the window goes only once the save
// has ended, and a save that failed is told before it goes; a fresh open finds what was stored.
TEST(SchedulePageClose, AnAssignmentSavedRightBeforeTheCloseIsStoredOrItsFailureTold) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the save fails" : "the save is stored");
        auto& dialogs = dialogs::Dialogs::Instance();
        // The dialogs object is shared by the whole test program, so answers left by an earlier
        // test or pass are dropped first.
        dialogs.ClearAnswers();
        // Declared before the window, so the folder outlives everything that has files open in it.
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::Schedule);
        auto* page = dynamic_cast<SchedulePage*>(shell.page);
        ASSERT_TRUE(page);
        ASSERT_TRUE(test::WaitFor([&] { return page->Model()->NextRow() >= 0 && !page->IsBusy(); }));
        const int row = page->Model()->NextRow();
        const auto slot = page->Model()->At(row).Row();
        if (fails) {
            // The trigger rejects inserts into this one table. The page can therefore still load
            // and open its editor, and only the save fails, with a real database error.
            shell.Repo().Open()->ExecuteScript(
                "CREATE TRIGGER no_assignment BEFORE INSERT ON FieldServiceAssignment "
                "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
            // Supplies the answer to the message box ahead of time, so the test does not stop at
            // it.
            dialogs.SetNextAnswer({});
        }
        page->List()->selectRow(row);
        QTest::mouseClick(page->EditButton(), Qt::LeftButton);
        auto* editor = test::WaitForDialog<OccurrenceEditPage>();
        ASSERT_TRUE(editor);
        QTest::mouseClick(editor->PickButton(Role::Host), Qt::LeftButton);
        auto* picker = test::WaitForDialog<dialogs::PersonPickerPage>();
        ASSERT_TRUE(picker);
        QTest::mouseClick(picker->KingdomHallButton(), Qt::LeftButton);
        ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<dialogs::PersonPickerPage>(); }));
        QTest::mouseClick(editor->ConfirmButton(), Qt::LeftButton);
        // Makes sure that the close really falls into the running save; without this the test
        // could pass with nothing left to wait for.
        ASSERT_TRUE(page->IsBusy()) << "the save runs";
        // The first close is turned down, and the window then closes by itself after the save,
        // with no second request from the test.
        EXPECT_FALSE(shell.window->close()) << "not while the save runs";
        ASSERT_TRUE(test::WaitFor([&] { return !shell.window->isVisible(); }));
        EXPECT_FALSE(page->IsBusy()) << "the save ended before the window went";

        if (fails) {
            // Exactly one message, with the same text as the page's status line, so the failure is
            // told before the window disappears.
            ASSERT_EQ(dialogs.Answered().size(), 1u);
            EXPECT_EQ(dialogs.Answered()[0].Title, AppShell::kNotSavedTitle);
            EXPECT_EQ(dialogs.Answered()[0].Text, page->StatusLabel()->text());
        } else {
            EXPECT_TRUE(dialogs.Answered().empty());
        }
        // Read through a newly opened repository, so the result comes from what was stored and not
        // from anything the closed window held.
        const auto stored =
            shell.OpenAfresh()->FieldService().GetFieldServiceAssignmentsInRange(slot.Date, slot.Date, {});
        ASSERT_EQ(stored.size(), fails ? 0u : 1u);
        if (!fails) {
            EXPECT_TRUE(stored[0].HostIsKingdomHall);
        }
    }
}

// With an empty database the fill has no meeting to work on, so the button leads to a message box
// instead of the fill dialog.
TEST(SchedulePageEmpty, WithoutMeetingTimesTheFillOnlyExplains) {
    test::PageEnvironment env;
    SchedulePage page(env.services.Provider());
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    page.show();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    EXPECT_EQ(page.StatusLabel()->text().toStdString(), core::scheduling::kNoMeetingTimesText);
    EXPECT_TRUE(page.ShowsEmptyText());
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    // Set before the click, because the message is answered while the click is still being
    // handled.
    dialogs.SetNextAnswer({});
    QTest::mouseClick(page.AutoAssignButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Title, AutoAssignPage::kTitle);
    EXPECT_FALSE(test::OpenDialog<AutoAssignPage>());
    EXPECT_FALSE(page.SkipsNextAppearing());
    // Leaves the shared dialogs object as the next test expects it.
    dialogs.ClearAnswers();
    EXPECT_TRUE(test::Screenshot(page, "schedule_page_empty"));
}

// Nobody has a role yet: no box can be ticked, and Assign says where the roles are given.
TEST(SchedulePageNoRoles, TheFillSaysThatNobodyHasARoleAndWhereToGiveOne) {
    test::PageEnvironment env;
    // The group id is invented and no such group is stored, so it is taken away again. With
    // hosting switched off too, this person counts for none of the three roles.
    auto person = test::SampleCongregation::MakePerson("Anna Berger", Guid::NewGuid());
    person.ServiceGroupId.reset();
    person.CanHostFieldService = false;
    env.Repo().People().SavePerson(person, {});
    // A meeting time is needed, or the button would only explain that there are none and never
    // open the dialog.
    core::entities::FieldServiceMeetingTime saturday;
    saturday.Id = Guid::NewGuid();
    saturday.DayOfWeek = DayOfWeek::Saturday;
    saturday.StartTime = TimeOfDay(9, 30);
    env.Repo().FieldService().SaveFieldServiceMeetingTime(saturday, {});
    SchedulePage page(env.services.Provider());
    page.resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    page.show();
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));

    QTest::mouseClick(page.AutoAssignButton(), Qt::LeftButton);
    auto* dialog = test::WaitForDialog<AutoAssignPage>();
    ASSERT_TRUE(dialog);
    for (QCheckBox* box : {dialog->ConductorCheck(), dialog->HostCheck(), dialog->TechnicianCheck()}) {
        // Disabled and unticked are separate checks: a disabled box that was still ticked would
        // count as a chosen role.
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
    QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->ErrorLabel()->isVisible());
    EXPECT_EQ(dialog->ErrorLabel()->text().toStdString(), core::scheduling::kNobodyHasARoleText);
    EXPECT_TRUE(test::Screenshot(*dialog, "auto_assign_dialog_nobody_has_a_role"));
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::WaitFor([] { return !test::OpenDialog<AutoAssignPage>(); }));
}

TEST(SchedulePageFailure, AFailedLoadShowsThePrefixAndTheMessage) {
    test::PageEnvironment env;
    // Broken before the page exists, so its very first load fails.
    test::BreakDatabase(env);
    SchedulePage page(env.services.Provider());
    QSignalSpy loaded(&page, &SchedulePage::Loaded);
    page.show();
    // Loaded is sent after a failed load too, so waiting for it works in both outcomes.
    ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    EXPECT_TRUE(page.StatusLabel()->text().startsWith(widgets::ToQString(core::scheduling::kFailurePrefix)));
    // Longer than the prefix alone, so the actual error text has to follow it.
    EXPECT_GT(page.StatusLabel()->text().size(), widgets::ToQString(core::scheduling::kFailurePrefix).size());
    EXPECT_EQ(page.Model()->Count(), 0);
    EXPECT_FALSE(page.ShowsEmptyText());  // nothing was read: the schedule is unknown, not empty
}

// A period of unavailability over a meeting the person already has: the row marks the role with the warning
// the schedule holds for that date, and so does the editor, until someone else takes the role.
TEST_F(SchedulePageTest, ARoleWhosePersonIsAwayIsMarkedUntilItChanges) {
    const auto& ben = sample.people[1];
    // Ben gets the role first and becomes unavailable afterwards, so the warning concerns an
    // assignment that already exists.
    const int row = AssignTheNextMeetingAtTheSmallestWindow(&sample.people[0], &ben, nullptr);
    const Date date = page.Model()->At(row).Row().Date;
    core::entities::UnavailabilityEntry away;
    away.Id = Guid::NewGuid();
    // The period starts on the meeting's own date and runs three days past it, so the meeting
    // falls on its first day.
    away.PersonId = ben.Id;
    away.DateRangeStart = date;
    away.DateRangeEnd = date.AddDays(3);
    away.Reason = "Holiday";
    env.Repo().Absences().SaveUnavailabilityEntry(away, {});
    {
        QSignalSpy loaded(&page, &SchedulePage::Loaded);
        page.Load();
        ASSERT_TRUE(test::WaitFor([&] { return loaded.count() > 0; }));
    }
    // Fetched after the reload, because an index taken before it might no longer be valid.
    const QModelIndex host = page.Model()->index(row, ScheduleModel::Host);
    // The warning reaches the user in three forms: a mark before the name, the reason as the
    // tooltip, and name and reason in words for a screen reader, which does not get the mark.
    EXPECT_EQ(host.data().toString(), ScheduleModel::kWarningMark + QStringLiteral("Ben Carter"));
    EXPECT_EQ(host.data(Qt::ToolTipRole).toString(), QStringLiteral("Unavailable: Holiday"));
    EXPECT_EQ(host.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Ben Carter, warning: Unavailable: Holiday"));
    EXPECT_EQ(Cell(page, row, ScheduleModel::Conductor), "Anna Berger") << "no mark where nothing stands against";

    OccurrenceEditPage* editor = OpenEditor(row);
    ASSERT_TRUE(editor);
    // isHidden() asks for the label's own state, so the answer does not depend on whether the
    // editor has already appeared on the screen.
    EXPECT_FALSE(editor->WarningLabel(Role::Host)->isHidden());
    EXPECT_EQ(editor->WarningLabel(Role::Host)->text(), ScheduleModel::kWarningMark + QStringLiteral("Unavailable: Holiday"));
    EXPECT_TRUE(editor->WarningLabel(Role::Conductor)->isHidden());
    EXPECT_EQ(editor->PickButton(Role::Host)->accessibleName(),
              QStringLiteral("Host: Ben Carter, warning: Unavailable: Holiday"));
    // Clara has no absence on that date, so the warning and its part of the spoken name have to go
    // at once, before the save.
    Pick(editor, Role::Host, [](dialogs::PersonPickerPage* picker) { ChooseRow(picker, "Clara Diaz"); });
    EXPECT_TRUE(editor->WarningLabel(Role::Host)->isHidden());
    EXPECT_EQ(editor->PickButton(Role::Host)->accessibleName(), QStringLiteral("Host: Clara Diaz"));
    SaveAndWait(editor);
    EXPECT_EQ(Cell(page, row, ScheduleModel::Host), "Clara Diaz");
    // An invalid value means no tooltip at all, so no trace of the old reason is left in the row.
    EXPECT_FALSE(page.Model()->index(row, ScheduleModel::Host).data(Qt::ToolTipRole).isValid());
}

}  // namespace
}  // namespace tavrel::app::schedule

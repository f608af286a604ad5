/*
 * Drives the visit planning page through its own widgets against a temporary database, and checks
 * what is stored, shown, spoken and given the keyboard focus. The fixture seeds four people and a
 * profile, ShownPage builds a page over the same services and waits out its first load, and
 * PlanWeek fills in a full visit for the tests that need one. Saves run on after the click, so the
 * tests wait until the page is no longer busy before they read the store. Dialog answers sit in
 * one process-wide queue, so they are set before the click that opens the dialog. The tests of
 * closing and of Tab order use a whole sample window instead of a bare page.
 */
#include "app/circuit_overseer/circuit_overseer_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QAccessible>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/date_typing.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/person_picker.h"
#include "app/widgets/drop_down.h"
#include "app/page_support.h"
#include "app/resources/theme.h"
#include "app/services/app_services.h"
#include "app/shell/app_shell.h"
#include "app/widgets/date_field.h"
#include "app/widgets/time_field.h"
#include "core/common/time_entry.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/scheduling/page_rules.h"
#include "support/fake_key_store.h"
#include "support/immutable_file.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace tavrel::app::circuit_overseer {
namespace {

using namespace core::entities;
using core::events::VisitPlanEditing;

// Polls while the event loop runs, so timers, layouts and results posted to this thread get their
// turn. The condition is asked once more at the end, which counts a success that came during the
// last wait. It may be called many times and so must be harmless to repeat.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
}

// Answers the chooser the next click opens.
template <class Answer>
void AnswerPicker(QWidget* page, QPushButton* opener, Answer answer) {
    // The chooser may not exist yet when the click returns, so it is looked up among the page's
    // children until it appears. A failed assertion here leaves just this helper; the calling test
    // goes on.
    opener->click();
    dialogs::PersonPickerPage* picker = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (picker = page->findChild<dialogs::PersonPickerPage*>()) != nullptr; }));
    // The answer has to close the chooser, by a choice or by Cancel. The wait after it lets the
    // old chooser go, so that the next call does not find it again and answer the wrong one. Its
    // result is not checked.
    answer(picker);
    WaitUntil([&] { return page->findChild<dialogs::PersonPickerPage*>() == nullptr; }, 2000);
}

// Picks the first row whose label starts with the given text, so "Mira" is enough for a longer
// name. With no such row the test fails, and the chooser stays open until the wait in AnswerPicker
// runs out.
void PickPerson(QWidget* page, QPushButton* opener, const QString& label) {
    AnswerPicker(page, opener, [&](dialogs::PersonPickerPage* p) {
        const auto& rows = p->Rows();
        // The index into the rows is used as the index into the list widget, so both must stand in
        // the same order. The click is raised as the list's own signal, with no need for the row
        // to be scrolled into view.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (QString::fromStdString(rows[i].Label).startsWith(label))
                return p->List()->itemClicked(p->List()->item(static_cast<int>(i)));
        FAIL() << "no row " << label.toStdString();
    });
}

// Chooses the hall instead of a person. A meeting hosted this way is stored with an empty host id
// and its hall flag set, as the expected slots in the first test show.
void PickKingdomHall(QWidget* page, QPushButton* opener) {
    AnswerPicker(page, opener, [](dialogs::PersonPickerPage* p) { p->KingdomHallButton()->click(); });
}

// Base for the page tests and, further down, for the keyboard tests of the visit list. Each test
// gets its own folder, database and people, so none sees another's visits.
class CircuitOverseerPageTest : public ::testing::Test {
protected:
    // Options reads the temporary folder while the members are still being built. That works
    // because the folder is declared before the services and so exists already.
    CircuitOverseerPageTest() : services(Options()) {
        auto repo = services.Provider().GetRepository();
        // Stores one person and returns the id, which two of the calls keep for later comparison.
        // The privilege arrives as a number and is cast to the enum; it bears on who is offered as
        // a companion.
        auto add = [&](const char* name, bool host, int privilege) {
            Person p;
            p.Id = Guid::NewGuid();
            p.DisplayName = name;
            p.FirstName = name;
            p.LastName = name;
            p.FullName = name;
            p.CanHostFieldService = host;
            p.Privilege = static_cast<RidedorudurePrivilege>(privilege);
            // The address is part of the label a chosen host gets on the form, as in "Hanna Berg,
            // Linden Road 4", so the label checks depend on it.
            if (host) p.Address = "Linden Road 4";
            repo->People().SavePerson(p);
            return p.Id;
        };
        hostId = add("Hanna Berg", true, 2);
        elderId = add("Elias Roth", false, 4);
        // A name far longer than its button, for the test of the form at the window's minimum
        // size.
        add("Conrad Clemensdottir-Whitfield of the Northern Hills", true, 4);
        // The tags belong to the name. They must reach the button as typed, which shows that names
        // are not read as markup.
        add("Mira <b>Sol</b>", false, 2);
        RidedorudureProfile profile;
        profile.Id = Guid::NewGuid();
        profile.Name = "North";
        profile.Code = "N1";
        // The spaces around the address are deliberate: the label on the form is expected to read
        // "Kingdom Hall, Mill Street 1" without them.
        profile.KingdomHallAddress = "  Mill Street 1 ";
        repo->Profile().SaveRidedorudureProfile(profile);
        // With the full programme on, the lunches, outreach calls and the two further meetings are
        // on view, and PlanWeek clicks through them.
        services.Settings().SetFullCircuitOverseerProgram(true);
    }
    AppServicesOptions Options() {
        AppServicesOptions o;
        o.DatabasePath = dir / "tavrel.db";
        o.KeyStore = std::make_unique<test::FakeKeyStore>();
        return o;
    }
    // The page has to be shown, or the visibility checks in the tests would fail for widgets that
    // are not hidden at all. The wait is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    std::unique_ptr<CircuitOverseerPage> ShownPage() {
        auto page = std::make_unique<CircuitOverseerPage>(services.Provider(), services.Settings(), services.Dialogs());
        page->resize(1200, 900);
        page->show();
        EXPECT_TRUE(WaitUntil([&] { return !page->IsBusy(); }));
        return page;
    }
    // Reads the repository directly, so a test compares what was written and not what the form
    // happens to show.
    std::vector<RidedorudureEvent> Stored() { return services.Provider().GetRepository()->Events().GetAllRidedorudureEvents(); }

    // The order of these members matters: the folder is made first and removed last, so the
    // services have let go of the database by the time its folder goes.
    test::TempDir dir;
    AppServices services;
    Guid hostId, elderId;
};

// Plans a whole visit week through the widgets.
void PlanWeek(CircuitOverseerPage& page) {
    page.List()->AddButton()->click();
    // A Tuesday to the following Sunday. Every weekday picked below falls inside this range.
    page.Form()->StartDatePicker()->SetValue(Date(2027, 3, 9));
    page.Form()->EndDatePicker()->SetValue(Date(2027, 3, 14));
    // The spaces check the trimming: the stored name is expected to be "Jon Vale".
    page.Form()->OverseerEntry()->setText(QStringLiteral("  Jon Vale "));
    page.Form()->SpouseEntry()->setText(QStringLiteral("Ada Vale"));
    page.Form()->AddSlotButton()->click();
    page.Form()->AddSlotButton()->click();
    // Both rows are added before the first is filled in, so the test also covers filling a row
    // that is not the newest.
    SlotEditor* first = page.Form()->SlotEditors()[0].get();
    first->DayPicker()->setCurrentIndex(2);  // Wednesday
    // A dot is accepted between hours and minutes; this is expected back as 9:30, and the colon
    // form is used further down.
    first->TimeEntry()->setText(QStringLiteral("09.30"));
    PickKingdomHall(&page, first->HostButton());
    SlotEditor* second = page.Form()->SlotEditors()[1].get();
    // The day and time of this second meeting are left as the form offers them. The expected
    // Saturday at 9:00 in the first test is therefore the form's own proposal.
    PickPerson(&page, second->HostButton(), QStringLiteral("Hanna Berg"));
    PickPerson(&page, page.Form()->LunchEditors()[0]->PersonButton(), QStringLiteral("Hanna Berg"));  // Wednesday
    // The lunch rows are fixed, one to a day, so the index picks the day. The rows left without a
    // person must not be stored.
    PickPerson(&page, page.Form()->LunchEditors()[2]->PersonButton(), QStringLiteral("Mira"));        // Friday
    page.Form()->AddOutreachButton()->click();
    page.Form()->AddOutreachButton()->click();
    OutreachEditor* call = page.Form()->OutreachEditors()[0].get();
    call->TimeEntry()->setText(QStringLiteral("14.00"));
    PickPerson(&page, call->CompanionButton(), QStringLiteral("Elias Roth"));
    PickPerson(&page, call->TargetButton(), QStringLiteral("Mira"));
    OutreachEditor* spouse = page.Form()->OutreachEditors()[1].get();
    // A person to visit is chosen first and the call is then switched to the spouse. The stored
    // call must have no target, which shows that the switch drops a choice already made.
    PickPerson(&page, spouse->TargetButton(), QStringLiteral("Hanna"));
    spouse->WithPicker()->setCurrentIndex(1);
    PickKingdomHall(&page, page.Form()->PioneerMeetingEditor()->HostButton());
    // Just the time is typed; the Saturday expected in the store is the day the form proposes.
    page.Form()->EldersMeetingEditor()->TimeEntry()->setText(QStringLiteral("19:15"));
    PickPerson(&page, page.Form()->EldersMeetingEditor()->HostButton(), QStringLiteral("Hanna Berg"));
}

// Follows one visit through the whole round: typed, saved, read back, shown again and saved a
// second time. Text is compared after trimming, and proposed values are compared along with typed
// ones.
TEST_F(CircuitOverseerPageTest, PlansAVisitWeekSavesItAndReloadsItUnchanged) {
    auto page = ShownPage();
    EXPECT_EQ(page->List()->StatusLabel()->text(), VisitListPanel::kNoVisitsText);
    EXPECT_TRUE(page->EmptyStateLabel()->isVisible());
    PlanWeek(*page);
    OutreachEditor* spouse = page->Form()->OutreachEditors()[1].get();
    // The spouse's call has a fixed kind and nobody to visit, so the kind can't be changed and the
    // target's button is gone.
    EXPECT_FALSE(spouse->TypePicker()->isEnabled());
    EXPECT_FALSE(spouse->TargetButton()->isVisible());
    page->Form()->SaveButton()->click();
    // A save counts as finished when the page is idle and has a visit open again, which comes
    // after the list was read back. The idle state alone would not show that the visit was opened.
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
    EXPECT_FALSE(page->Form()->ErrorLabel()->isVisible()) << page->Form()->ErrorLabel()->text().toStdString();
    // The save is spoken: what the list holds once read back.
    auto* spoken = page->window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
    // The spoken text hangs on a widget directly below the window, found by its object name. What
    // a screen reader would get is its accessible name.
    ASSERT_TRUE(spoken);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spoken)->text(QAccessible::Name).toStdString(),
              "1" + VisitListPanel::kVisitCountText.toStdString());

    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    const RidedorudureEvent& v = stored[0];
    EXPECT_EQ(v.Type, RidedorudureEventType::CircuitOverseerVisit);
    EXPECT_EQ(v.StartDate, Date(2027, 3, 9));
    EXPECT_EQ(v.EndDate, Date(2027, 3, 14));
    EXPECT_EQ(v.CircuitOverseerName, Text("Jon Vale"));
    // The first meeting holds what PlanWeek typed, with the hall as host. The second holds the
    // proposed day and time with Hanna's id, so the hall flag must be off.
    EXPECT_EQ(v.FieldServicePlan,
              (List<CoFieldServiceSlot>{CoFieldServiceSlot(DayOfWeek::Wednesday, TimeOfDay(9, 30), {}, true),
                                               CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 0), hostId, false)}));
    // Two lunches were given a person, and two are stored: an empty lunch row leaves no entry
    // behind.
    ASSERT_EQ(v.LunchPlan.size(), 2u);
    EXPECT_EQ(v.LunchPlan[0], CoLunchSlot(DayOfWeek::Wednesday, hostId));
    EXPECT_EQ(v.LunchPlan[1].Day, DayOfWeek::Friday);
    ASSERT_EQ(v.OutreachPlan.size(), 2u);
    EXPECT_EQ(v.OutreachPlan[0].Time, TimeOfDay(14, 0));
    EXPECT_EQ(v.OutreachPlan[0].CompanionId, elderId);
    // The fixture keeps no id for Mira, so the test can only check that a person was stored as the
    // target.
    EXPECT_TRUE(v.OutreachPlan[0].TargetId.has_value());
    // Day and time are the form's proposal. Both ids are absent, although a target had been picked
    // before the call went to the spouse.
    EXPECT_EQ(v.OutreachPlan[1],
              CoOutreachSlot(DayOfWeek::Wednesday, TimeOfDay(9, 30), CoOutreachWith::Spouse,
                             CoOutreachType::Untargeted, std::nullopt, std::nullopt));
    EXPECT_EQ(v.PioneerMeeting, CoPioneerMeetingSlot(DayOfWeek::Thursday, TimeOfDay(18, 0), {}, true));
    EXPECT_EQ(v.EldersMeeting, CoEldersMeetingSlot(DayOfWeek::Saturday, TimeOfDay(19, 15), hostId, false));

    // The saved visit is open again from the store; a fresh page shows the same.
    EXPECT_EQ(page->List()->List()->count(), 1);
    // Delete is on view because a stored visit is open, and the labels below are rebuilt from ids
    // read from the store.
    EXPECT_TRUE(page->List()->DeleteButton()->isVisible());
    EXPECT_EQ(page->Form()->SlotEditors()[0]->HostLabel(), QStringLiteral("Kingdom Hall, Mill Street 1"));
    EXPECT_EQ(page->Form()->SlotEditors()[1]->HostLabel(), QStringLiteral("Hanna Berg, Linden Road 4"));
    EXPECT_EQ(page->Form()->LunchEditors()[2]->PersonButton()->text(), QStringLiteral("Mira <b>Sol</b>"));
    page->Form()->SaveButton()->click();  // saving the reloaded form stores the same visit
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
    auto again = Stored();
    // Still one visit: the second save must replace the stored one, not add another beside it. The
    // comparisons use the copy read before that save.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].FieldServicePlan, v.FieldServicePlan);
    EXPECT_EQ(again[0].LunchPlan, v.LunchPlan);
    EXPECT_EQ(again[0].OutreachPlan, v.OutreachPlan);
    EXPECT_EQ(again[0].PioneerMeeting, v.PioneerMeeting);
    EXPECT_EQ(again[0].EldersMeeting, v.EldersMeeting);
    EXPECT_EQ(again[0].StartDate, v.StartDate);
    EXPECT_EQ(again[0].EndDate, v.EndDate);
    EXPECT_EQ(again[0].CircuitOverseerName, v.CircuitOverseerName);
    EXPECT_EQ(again[0].CircuitOverseerSpouseName, v.CircuitOverseerSpouseName);

    // Gives the layout and painting time to settle before the picture is taken.
    QTest::qWait(100);
    EXPECT_TRUE(test::Screenshot(*page, "circuit_overseer_visit"));
}

// Each host chooser asks who hosts the meeting of the row it was opened from.
TEST_F(CircuitOverseerPageTest, EachHostChooserNamesItsMeeting) {
    // The meeting row must exist before the table below is built, since the table holds pointers
    // to the buttons. They stay good through the loop because cancelling a chooser leaves the rows
    // alone.
    auto page = ShownPage();
    page->List()->AddButton()->click();
    page->Form()->AddSlotButton()->click();
    const struct Case {
        const char* what;
        QPushButton* opener;
        core::events::VisitMeeting meeting;
        const char* screenshot;
    } cases[] = {
        {"field service", page->Form()->SlotEditors()[0]->HostButton(), core::events::VisitMeeting::FieldService,
         nullptr},
        {"pioneers", page->Form()->PioneerMeetingEditor()->HostButton(), core::events::VisitMeeting::Pioneers,
         "visit_host_chooser_pioneers"},
        {"elders", page->Form()->EldersMeetingEditor()->HostButton(), core::events::VisitMeeting::Elders, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerPicker(page.get(), c.opener, [&](dialogs::PersonPickerPage* picker) {
            QStringList texts;
            // The question may stand in any label of the chooser, so all label texts are
            // collected. They are joined for the failure message, which then shows what was there
            // instead.
            for (QLabel* label : picker->findChildren<QLabel*>()) texts << label->text();
            EXPECT_TRUE(texts.contains(QString::fromUtf8(core::events::HostQuestion(c.meeting).data())))
                << texts.join(QStringLiteral(" | ")).toStdString();
            // A null name means that this case takes no picture.
            if (c.screenshot) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
                EXPECT_TRUE(test::Screenshot(*picker, c.screenshot));
            }
            // Cancel leaves the row without a host and closes the chooser, which AnswerPicker
            // waits for before the next case opens its own.
            picker->CancelButton()->click();
        });
    }
}

// The new-visit form opens at its top, with its dates in view, wherever the last visit's form was scrolled;
// the visit saved and shown again stays where the user was.
TEST_F(CircuitOverseerPageTest, TheNewVisitFormOpensAtItsTop) {
    for (bool dark : {false, true}) {
        // Declared before the page, so the page is destroyed first and the dark theme outlives it.
        // In the light round it stays empty.
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        auto page = ShownPage();
        // The sidebar's width is taken off because the page stands alone here; this is the room it
        // has in a window of minimum size.
        page->resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
        PlanWeek(*page);
        page->Form()->SaveButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
        VisitFormPanel* form = page->Form();
        QScrollBar* bar = form->verticalScrollBar();
        // The scroll range is worked out by the layout, which needs the event loop. Setting the
        // bar earlier would leave it at zero, and the check for the top further down would prove
        // nothing.
        ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; })) << "the full form is taller than the view";
        bar->setValue(bar->maximum());
        page->Form()->SaveButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
        // Saving reloads the visit into the form, and that alone must not move the view. This is
        // the opposite of the new visit below, which starts at zero.
        EXPECT_EQ(bar->value(), bar->maximum()) << "the same visit again";

        page->List()->AddButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), 0);
        // The field's place is taken relative to the visible part of the scroll area, so it
        // accounts for the scrolling. The whole rectangle has to lie inside, not just its corner.
        const QRect start(form->StartDatePicker()->mapTo(form->viewport(), QPoint(0, 0)),
                          form->StartDatePicker()->size());
        EXPECT_TRUE(form->viewport()->rect().contains(start)) << "the dates are in view";
        EXPECT_TRUE(test::Screenshot(*page, dark ? "circuit_overseer_new_visit_at_top_dark"
                                                 : "circuit_overseer_new_visit_at_top"));
    }
}

// At the window's minimum size the whole form, full programme and long names included, fits the panel: no
// horizontal scrolling, every button inside the view, a long name cut with the whole name as its tooltip.
TEST_F(CircuitOverseerPageTest, TheFullFormFitsItsPanelAtTheWindowsMinimumSize) {
    for (bool dark : {false, true}) {
        std::optional<test::DarkTheme> theme;
        if (dark) theme.emplace();
        auto page = ShownPage();
        resources::MarkAs(page.get(), resources::Target::Page);
        // The same narrow size as in the test above, here to check the width of the form instead
        // of its scroll position.
        page->resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
        PlanWeek(*page);
        const QString longName = QStringLiteral("Conrad Clemensdottir-Whitfield of the Northern Hills");
        QPushButton* lunch = page->Form()->LunchEditors()[1]->PersonButton();
        // The long name goes into a lunch row and a meeting row, so both kinds of row are put
        // under strain.
        PickPerson(page.get(), lunch, longName);
        PickPerson(page.get(), page->Form()->SlotEditors()[1]->HostButton(), longName);
        QTest::qWait(50);

        VisitFormPanel* form = page->Form();
        QWidget* viewport = form->viewport();
        EXPECT_FALSE(form->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(form->verticalScrollBar()->isVisible()) << "the full form is taller than the window";
        EXPECT_LE(form->DetailPanel()->width(), viewport->width());
        for (QPushButton* button : form->DetailPanel()->findChildren<QPushButton*>()) {
            // Buttons hidden by the form's state are passed over, as a hidden widget need not have
            // been laid out and its position would mean nothing.
            if (!button->isVisibleTo(form->DetailPanel())) continue;
            // Positions are taken inside the form's panel. QRect counts its right edge as the last
            // pixel it covers: a button at 300 with a width of 100 ends at 399, which just fits a
            // view 400 wide.
            const QRect at(button->mapTo(form->DetailPanel(), QPoint(0, 0)), button->size());
            EXPECT_LE(at.right(), viewport->width() - 1) << button->text().toStdString();
        }
        // The button still reports the whole name as its text, as the shortening is a matter of
        // painting. The tooltip is what tells that it was cut.
        EXPECT_EQ(lunch->text(), longName);
        EXPECT_EQ(lunch->toolTip(), longName) << "the name is cut on the button";
        OutreachEditor* call = form->OutreachEditors()[0].get();
        // In a narrow panel the row breaks into a second line. The test of the wide panel checks
        // the other case, where both stand at the same height.
        EXPECT_GT(call->CompanionButton()->mapTo(call->View(), QPoint(0, 0)).y(),
                  call->TimeEntry()->mapTo(call->View(), QPoint(0, 0)).y())
            << "the companion goes below the day and time";

        const std::string name = dark ? "circuit_overseer_visit_min_size_dark" : "circuit_overseer_visit_min_size";
        EXPECT_TRUE(test::Screenshot(*page, name));
        // The form is taller than the view, so a second picture shows its lower end.
        form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
        QTest::qWait(20);
        EXPECT_TRUE(test::Screenshot(*page, name + "_end"));
    }
}

// At the window's minimum size an outreach call names its two people with a caption each, and its kind of
// call stands whole in its drop-down; a text too long for its drop-down is cut with the whole text as tooltip.
TEST_F(CircuitOverseerPageTest, AnOutreachCallCaptionsItsPeopleAndShowsItsChoices) {
    auto page = ShownPage();
    page->resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, AppShell::kMinimumHeight);
    page->List()->AddButton()->click();
    page->Form()->AddOutreachButton()->click();
    OutreachEditor* call = page->Form()->OutreachEditors()[0].get();
    // Brings the row into view and paints it. Shown text and tooltip are worked out during
    // painting, so they would be out of date without the grab.
    auto shown = [&] {
        QTest::qWait(20);
        page->Form()->ensureWidgetVisible(call->View());
        page->grab();  // the pickers cut their text as they paint
    };
    shown();
    auto inView = [&](QWidget* w) { return w->mapTo(call->View(), QPoint(0, 0)); };
    const std::pair<QLabel*, QPushButton*> fields[] = {{call->CompanionCaption(), call->CompanionButton()},
                                                       {call->TargetCaption(), call->TargetButton()}};
    // The distance between the vertical centres of a caption and its button. A caption at 10 with
    // height 20 and a button at 6 with height 30 have centres at 20 and 21, which gives 1.
    auto centreOffset = [&](QWidget* caption, QWidget* button) {
        return std::abs(inView(caption).y() + caption->height() / 2 - inView(button).y() - button->height() / 2);
    };
    // The row lays itself out again once it has its width, which a slow build takes a while to reach.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A height of zero means that the row has not been laid out yet. Without this test two
            // unplaced widgets could seem to line up.
            for (auto [caption, button] : fields)
                if (caption->height() == 0 || centreOffset(caption, button) >= 3) return false;
            return true;
        },
        5000));
    for (auto [caption, button] : fields) {
        EXPECT_TRUE(caption->isVisible()) << caption->text().toStdString();
        // Named by its caption, the call it belongs to and the person it shows.
        EXPECT_TRUE(button->accessibleName().startsWith(caption->text() + QStringLiteral(" on call ")))
            << button->accessibleName().toStdString();
        // The accessible name ends with the button's text, so a screen reader also hears who is
        // chosen, not just which field this is.
        EXPECT_TRUE(button->accessibleName().endsWith(button->text())) << button->accessibleName().toStdString();
        EXPECT_LT(inView(caption).x(), inView(button).x()) << "the caption stands before its field";
        EXPECT_LT(centreOffset(caption, button), 3);
    }
    EXPECT_EQ(call->CompanionCaption()->text(), kCompanionTitle);
    EXPECT_EQ(call->TargetCaption()->text(), kTargetTitle);

    widgets::DropDown* type = call->TypePicker();
    EXPECT_EQ(type->CurrentTitle(), QStringLiteral("Call on a person"));
    // The title's width in the picker's own font must not exceed the picker, and an uncut title
    // has no tooltip.
    EXPECT_LE(type->fontMetrics().horizontalAdvance(type->CurrentTitle()), type->width());
    EXPECT_TRUE(type->toolTip().isEmpty());
    widgets::DropDown* with = call->WithPicker();
    // This switches the call to the spouse, which also makes it a general call and takes the
    // target away.
    with->setCurrentIndex(1);
    shown();
    // Whether this longer choice fits depends on the font in use, so the test works out which case
    // applies and expects the matching tooltip: none when it fits, the full title when it is cut.
    const bool whole = with->fontMetrics().horizontalAdvance(with->CurrentTitle()) <= with->width();
    EXPECT_EQ(with->toolTip(), whole ? QString() : with->CurrentTitle());
    // A general call has nobody to visit: the caption goes with its field.
    EXPECT_FALSE(call->TargetCaption()->isVisible());
    EXPECT_FALSE(call->TargetButton()->isVisible());
    EXPECT_TRUE(call->CompanionCaption()->isVisible());

    // The day and kind drop-downs are as wide as their widest item in the pickers' own font and style: each
    // item stands whole, and the widest fills the room the picker has.
    with->setCurrentIndex(0);
    shown();
    EXPECT_EQ(with->ShownText().toStdString(), with->CurrentTitle().toStdString())
        << "the shorter choice stands whole";
    // This walk changes the kind of call and leaves both pickers on their last item, so it stands
    // at the end of the test.
    for (widgets::DropDown* picker : {call->DayPicker(), type}) {
        const int room = picker->TextRoom(picker->width());
        int widest = 0;
        for (int i = 0; i < picker->count(); ++i) {
            picker->setCurrentIndex(i);
            EXPECT_EQ(picker->ShownText(), picker->CurrentTitle());
            EXPECT_TRUE(picker->toolTip().isEmpty()) << picker->CurrentTitle().toStdString();
            // The widest item is measured with the same font metrics the picker has, so the
            // comparison holds for whatever font the machine supplies.
            widest = std::max(widest, picker->fontMetrics().horizontalAdvance(picker->CurrentTitle()));
        }
        EXPECT_GE(room, widest);
        // Two pixels of slack are allowed: with a widest item of 120, the room may be 120 to 122.
        EXPECT_LE(room, widest + 2) << "no room to spare beyond the widest item";
    }
}

// With nobody who may go along, the companion's chooser says who could and why nobody can.
TEST_F(CircuitOverseerPageTest, TheCompanionChooserSaysWhyNobodyCanGoAlong) {
    auto repo = services.Provider().GetRepository();
    // Everyone is set to Publisher before the page is built, so its first load already sees a
    // congregation without possible companions.
    for (Person p : repo->People().GetAllPeople()) {
        p.Privilege = RidedorudurePrivilege::Publisher;
        repo->People().SavePerson(p);
    }
    auto page = ShownPage();
    page->List()->AddButton()->click();
    page->Form()->AddOutreachButton()->click();
    // Two texts are checked: the one in place of the empty list, and a label that says who could
    // go along. The second is searched among all labels because the chooser is asked for no
    // accessor to it.
    AnswerPicker(page.get(), page->Form()->OutreachEditors()[0]->CompanionButton(), [](dialogs::PersonPickerPage* p) {
        EXPECT_TRUE(p->ShowsEmptyText());
        EXPECT_EQ(p->EmptyLabel()->text().toStdString(), core::events::VisitPeople::kNoCompanionsText);
        const auto labels = p->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text().toStdString() == core::events::VisitPeople::kCompanionsText;
        })) << "the subheading names who may go along";
        p->CancelButton()->click();
    });
    // The person visited may be anybody active.
    AnswerPicker(page.get(), page->Form()->OutreachEditors()[0]->TargetButton(), [](dialogs::PersonPickerPage* p) {
        // The same people are offered here, so the privilege limits the companion and not the
        // person visited.
        EXPECT_FALSE(p->ShowsEmptyText());
        p->CancelButton()->click();
    });
}

// A wide panel keeps each outreach call on one line.
TEST_F(CircuitOverseerPageTest, AWidePanelKeepsAnOutreachCallOnOneLine) {
    auto page = ShownPage();
    page->resize(1600, 900);
    page->Form()->FullProgramSwitch()->setChecked(true);
    page->List()->AddButton()->click();
    page->Form()->AddOutreachButton()->click();
    OutreachEditor* call = page->Form()->OutreachEditors()[0].get();
    // The height of a widget's top edge inside the call's row; equal heights mean that both stand
    // on one line.
    auto top = [&](QWidget* w) { return w->mapTo(call->View(), QPoint(0, 0)).y(); };
    // The row may first be laid out narrow and join into one line once it has its full width,
    // hence the wait. On failure both heights are printed.
    EXPECT_TRUE(WaitUntil([&] { return top(call->CompanionButton()) == top(call->TimeEntry()); }, 2000))
        << top(call->CompanionButton()) << " " << top(call->TimeEntry());
}

// The switch shows what is stored: when the preference cannot be written it goes back, and the failure is
// told once.
TEST_F(CircuitOverseerPageTest, TheFullProgrammeSwitchShowsWhatIsStored) {
    // The preference is written as off while the file can still be changed. The attempts below
    // then try to turn it on against a file that refuses the write.
    ASSERT_TRUE(services.Settings().SetFullCircuitOverseerProgram(false));
    auto page = ShownPage();
    ASSERT_FALSE(page->Form()->FullProgramSwitch()->isChecked());
    test::ImmutableFile fixed(SettingsAppPreferences::FilePath());
    // Where the file can't be held, the write would succeed and the checks below would be
    // meaningless, so the test is skipped.
    if (!fixed.Held()) GTEST_SKIP() << "this file system keeps no file from its owner";
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.ClearAnswers();
    dialogs.SetNextAnswer({});
    // Two attempts with a single answer in the queue: the switch must fall back both times, while
    // the message may come just once.
    for (int i = 0; i < 2; ++i) {
        page->Form()->FullProgramSwitch()->setChecked(true);
        EXPECT_FALSE(page->Form()->FullProgramSwitch()->isChecked());
        EXPECT_FALSE(page->Form()->FullProgramPanel()->isVisible());
    }
    EXPECT_FALSE(services.Settings().FullCircuitOverseerProgram());
    // The message arrives through the event loop, not during the click. Events are processed once
    // more after it, so that a second message would have had its chance before the count is
    // checked.
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.Answered().empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered().front().Text, UnwritablePreferencesText());
    dialogs.ClearAnswers();
}

// Checks that saving with the programme switched off leaves the hidden parts of the visit as they
// were stored, even if their widgets have been changed meanwhile.
TEST_F(CircuitOverseerPageTest, KeepsHiddenPlansWhenTheFullProgrammeIsOff) {
    auto page = ShownPage();
    PlanWeek(*page);
    page->Form()->SaveButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
    // A copy of the stored visit, taken before the edits, so the later save can't change what is
    // compared.
    RidedorudureEvent before = Stored()[0];
    page->Form()->FullProgramSwitch()->setChecked(false);
    EXPECT_FALSE(services.Settings().FullCircuitOverseerProgram());
    EXPECT_FALSE(page->Form()->FullProgramPanel()->isVisible());
    // A hidden lunch is cleared and a hidden call gets a time that can't be read. The save must
    // neither store the first nor be refused over the second.
    page->Form()->LunchEditors()[0]->ClearButton()->click();
    page->Form()->OutreachEditors()[0]->TimeEntry()->setText(QStringLiteral("nonsense"));
    page->Form()->OverseerEntry()->setText(QStringLiteral("Jon Vale Jr"));
    page->Form()->SaveButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
    RidedorudureEvent after = Stored()[0];
    // The one visible change does arrive, which shows that the save took place and the plans below
    // were not kept merely because nothing was written.
    EXPECT_EQ(after.CircuitOverseerName, Text("Jon Vale Jr"));
    EXPECT_EQ(after.LunchPlan, before.LunchPlan);
    EXPECT_EQ(after.OutreachPlan, before.OutreachPlan);
    EXPECT_EQ(after.PioneerMeeting, before.PioneerMeeting);
    EXPECT_EQ(after.EldersMeeting, before.EldersMeeting);
}

// Save stays under the pointer as the form's refusal comes and goes.
TEST_F(CircuitOverseerPageTest, SaveStaysWhereItIsWhileTheRefusalComesAndGoes) {
    auto page = ShownPage();
    page->List()->AddButton()->click();
    VisitFormPanel* form = page->Form();
    form->AddSlotButton()->click();  // a meeting for field service, with nobody to host it
    // The position is taken within the form's content and not within the view, so scrolling does
    // not count as movement. Pending events run first, so the layout is up to date.
    auto saveAt = [&] {
        QApplication::processEvents();
        return form->SaveButton()->mapTo(form->widget(), QPoint(0, 0));
    };
    // The new slot's row settles in two passes (the scroll bar comes with the second).
    QPoint before = saveAt();
    // Repeats until two readings in a row agree, at most five times. Without it the settling of
    // the new row could be taken for a movement caused by the refusal.
    for (int pass = 0; pass < 5 && saveAt() != before; ++pass) before = saveAt();
    form->SaveButton()->click();
    ASSERT_TRUE(form->ErrorLabel()->isVisible());
    EXPECT_EQ(form->ErrorLabel()->text().toStdString(), std::string(VisitPlanEditing::kHostRequiredText));
    EXPECT_EQ(saveAt(), before);
    // Taking the message away must not close up the space either, so the same position is expected
    // a third time.
    form->HideError();
    EXPECT_EQ(saveAt(), before);
}

// Walks one form through three refusals in turn: an unreadable time, a missing host, and a last
// day before the first. None of them may start a save.
TEST_F(CircuitOverseerPageTest, AValidationErrorShowsInlineAndSavesNothing) {
    auto page = ShownPage();
    page->List()->AddButton()->click();
    page->Form()->AddSlotButton()->click();
    QLineEdit* time = page->Form()->SlotEditors()[0]->TimeEntry();
    EXPECT_FALSE(time->property(widgets::TimeField::kInvalidProperty).toBool());
    // The tags and spaces must come back in the message just as typed, which is why the label's
    // format has to be plain text.
    time->setText(QStringLiteral(" <i>9</i> "));
    EXPECT_TRUE(time->property(widgets::TimeField::kInvalidProperty).toBool()) << "marked before Save";
    page->Form()->SaveButton()->click();
    EXPECT_TRUE(page->Form()->ErrorLabel()->isVisible());
    EXPECT_EQ(page->Form()->ErrorLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->Form()->ErrorLabel()->text().toStdString(),
              InvalidTimeText(" <i>9</i> ", kMeetingTimeSuffix));
    // With the time mended the next fault comes up: the meeting still has no host, so the message
    // changes instead of going away.
    time->setText(QStringLiteral("10:00"));
    EXPECT_FALSE(time->property(widgets::TimeField::kInvalidProperty).toBool());
    EXPECT_EQ(page->Form()->ErrorLabel()->text().toStdString(),
              std::string(VisitPlanEditing::kHostRequiredText))
        << "the refusal follows the corrected time before the next Save";
    page->Form()->SaveButton()->click();
    EXPECT_EQ(page->Form()->ErrorLabel()->text().toStdString(), std::string(VisitPlanEditing::kHostRequiredText));
    // The host is still missing, yet the message is about the dates. The order of the days is
    // therefore checked ahead of the meetings.
    page->Form()->EndDatePicker()->SetValue(page->Form()->StartDatePicker()->Value()->AddDays(-1));
    page->Form()->SaveButton()->click();
    EXPECT_EQ(page->Form()->ErrorLabel()->text().toStdString(), std::string(VisitPlanEditing::kEndBeforeStartText));
    // The refusal is decided within the click, so the page has not become busy and there is
    // nothing to wait for.
    EXPECT_FALSE(page->IsBusy());
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(page->List()->List()->count(), 0);
}

// A time's refusal goes as soon as the time is corrected, key by key, without another Save; Save stays put.
TEST_F(CircuitOverseerPageTest, ATimesRefusalGoesOnceTheTimeIsCorrected) {
    struct Case {
        const char* name;
        // Adds the row the case is about and returns its time field. All else in the row must be
        // acceptable, so that the time is the sole reason for a refusal.
        std::function<QLineEdit*(CircuitOverseerPage*, VisitFormPanel*)> entry;
        std::string_view suffix;
    };
    const Case cases[] = {
        {"field_service",
         [](CircuitOverseerPage* page, VisitFormPanel* f) {
             f->AddSlotButton()->click();
             // The hall is chosen as host; without one, correcting the time would bring up the
             // message about the host and the label would stay.
             PickKingdomHall(page, f->SlotEditors().back()->HostButton());
             return f->SlotEditors().back()->TimeEntry();
         },
         kMeetingTimeSuffix},
        {"outreach",
         [](CircuitOverseerPage*, VisitFormPanel* f) {
             f->AddOutreachButton()->click();
             return f->OutreachEditors().back()->TimeEntry();
         },
         kOutreachTimeSuffix},
    };
    auto page = ShownPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new visit, so the rows of the case before are no longer in the
        // form.
        page->List()->AddButton()->click();
        VisitFormPanel* form = page->Form();
        QLineEdit* time = c.entry(page.get(), form);
        // The proposed time is selected, so the typed keys replace it instead of being added to
        // it.
        time->selectAll();
        QTest::keyClicks(time, QStringLiteral("9h"));
        auto saveAt = [&] {
            QApplication::processEvents();
            return form->SaveButton()->mapTo(form->widget(), QPoint(0, 0));
        };
        QPoint before = saveAt();  // a new row settles in two passes
        for (int pass = 0; pass < 5 && saveAt() != before; ++pass) before = saveAt();
        form->SaveButton()->click();
        ASSERT_TRUE(form->ErrorLabel()->isVisible());
        EXPECT_EQ(form->ErrorLabel()->text().toStdString(), InvalidTimeText("9h", c.suffix));
        // Key by key the text goes from "9h" to "9" and then to "9:30". The message has to quote
        // the text as it now stands, and it goes away with the first readable time.
        QTest::keyClick(time, Qt::Key_Backspace);
        EXPECT_TRUE(form->ErrorLabel()->isVisible()) << "“9” is no time either";
        EXPECT_EQ(form->ErrorLabel()->text().toStdString(), InvalidTimeText("9", c.suffix));
        QTest::keyClicks(time, QStringLiteral(":30"));
        EXPECT_FALSE(form->ErrorLabel()->isVisible());
        EXPECT_EQ(saveAt(), before);
        // Rows of the previous visit are deleted later through the event loop. Sending those
        // deletions now keeps leftovers out of the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last visit's rows
        QApplication::processEvents();
        EXPECT_TRUE(test::Screenshot(*page, std::string("visit_time_refusal_gone_") + c.name));
        EXPECT_FALSE(page->IsBusy());
    }
    EXPECT_TRUE(Stored().empty()) << "nothing was saved";
}

// Each date field of the visit saves the date as typed, or shows at once that its text is no date and Save
// refuses it with the error label.
TEST_F(CircuitOverseerPageTest, TypedDatesAreSavedAsTypedOrRefused) {
    auto page = ShownPage();
    // The number of visits expected in the store. It grows with each accepted date and must stand
    // still after a refused one.
    std::size_t saved = 0;
    for (bool firstDay : {true, false}) {
        for (const auto& c : test::kDateTypingCases) {
            SCOPED_TRACE(::testing::Message() << (firstDay ? "First day: " : "Last day: ") << c.Name);
            page->List()->AddButton()->click();
            widgets::DateField* field = firstDay ? page->Form()->StartDatePicker() : page->Form()->EndDatePicker();
            (firstDay ? page->Form()->EndDatePicker() : page->Form()->StartDatePicker())->SetValue(firstDay ? Date(2027, 12, 31) : Date(2027, 1, 1));
            // The other date has just been set to the far end of the year, so the typed date is
            // judged by itself and not refused for the order of the two days.
            test::TypeInto(field, c);
            // The mark on the field has to be there before Save is clicked; a case without an
            // expected date is one that must be refused.
            EXPECT_EQ(field->IsMarkedInvalid(), !c.Expected);
            page->Form()->SaveButton()->click();
            if (c.Expected) {
                // Waiting for the exact count shows that one visit was added, and the idle page
                // means that the next case can start a new one.
                ASSERT_TRUE(WaitUntil([&] { return Stored().size() == saved + 1 && !page->IsBusy(); }));
                ++saved;
                const auto stored = Stored();
                // Visits from earlier cases are in the store too, so the date is searched among
                // all of them. The last day is read through the rules' inclusive end, not from the
                // field itself.
                EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&](const RidedorudureEvent& v) {
                    return (firstDay ? v.StartDate : core::events::RidedorudureEventRules::InclusiveEnd(v)) == *c.Expected;
                }));
            } else {
                EXPECT_TRUE(page->Form()->ErrorLabel()->isVisible());
                EXPECT_EQ(page->Form()->ErrorLabel()->text().toStdString(),
                          core::scheduling::InvalidDateText(firstDay ? "First day" : "Last day", c.Typed));
                EXPECT_FALSE(page->IsBusy());
                EXPECT_EQ(Stored().size(), saved);
            }
        }
    }
}

TEST_F(CircuitOverseerPageTest, DeletesAfterConfirmationOnly) {
    auto page = ShownPage();
    PlanWeek(*page);
    page->Form()->SaveButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
    auto& d = dialogs::Dialogs::Instance();
    d.ClearAnswers();
    // The first answer is a no: the visit must stay, and the page must not even become busy.
    d.SetNextAnswer({false, {}});
    page->List()->DeleteButton()->click();
    EXPECT_FALSE(page->IsBusy());
    EXPECT_EQ(Stored().size(), 1u);
    ASSERT_EQ(d.Answered().size(), 1u);
    // The question names the visit by its first day, written as day, month and year with leading
    // zeros.
    EXPECT_TRUE(d.Answered()[0].Text.contains(QStringLiteral("09.03.2027")));
    d.SetNextAnswer({true, {}});
    page->List()->DeleteButton()->click();
    // The store is emptied first and the list follows, so the list gets a wait of its own before
    // the empty page is checked.
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy(); }));
    EXPECT_TRUE(WaitUntil([&] { return page->List()->List()->count() == 0; }));
    EXPECT_TRUE(Stored().empty());
    EXPECT_FALSE(page->OpenVisit());
    EXPECT_TRUE(page->EmptyStateLabel()->isVisible());
    d.ClearAnswers();
}

// A visit typed into the form is input not saved, as a meeting time is: the close asks, Save saves it,
// Discard leaves it, Cancel keeps the window and the text. A new form left as it opened holds nothing.
TEST(CircuitOverseerCloseTest, AVisitTypedIntoTheFormIsAskedForAtTheClose) {
    // One way of closing the window: whether something was typed, the answer given, whether the
    // window then closes, and how many visits the store holds afterwards. Where nothing is typed
    // the choice is not used, since no question may come.
    struct Case {
        const char* name;
        bool typed;
        dialogs::SaveChoice choice;
        bool goes;
        std::size_t stored;
    };
    const Case cases[] = {
        {"nothing typed", false, dialogs::SaveChoice::Cancel, true, 0},
        {"Save", true, dialogs::SaveChoice::Save, true, 1},
        {"Discard", true, dialogs::SaveChoice::Discard, true, 0},
        {"Cancel", true, dialogs::SaveChoice::Cancel, false, 0},
    };
    auto& asked = dialogs::Dialogs::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.ClearAnswers();
        // The folder is declared before the window and so outlives it, and a fresh pair for each
        // case keeps the stored counts apart.
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::CircuitOverseer);
        auto* page = dynamic_cast<CircuitOverseerPage*>(shell.page);
        ASSERT_TRUE(page);
        ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy(); }));
        page->List()->AddButton()->click();
        // The form opens with proposed dates already in it. They must not count as input, or each
        // untouched new form would raise the question.
        EXPECT_TRUE(page->UnsavedInput().isEmpty()) << "the form as it opened";
        if (c.typed) {
            // Sent as key presses, the way a user types. The list's status line must show the
            // pending text at once, before any save.
            QTest::keyClicks(page->Form()->OverseerEntry(), QStringLiteral("Jon Vale"));
            EXPECT_EQ(page->List()->StatusLabel()->text(), CircuitOverseerPage::kPendingText);
            dialogs::DialogAnswer answer;
            answer.Choice = c.choice;
            // The answer has to be in the queue before the window is closed, because closing is
            // what opens the question.
            asked.SetNextAnswer(answer);
        }
        shell.window->close();
        if (c.goes) {
            ASSERT_TRUE(WaitUntil([&] { return !shell.window->isVisible(); }));
        } else {
            // After Cancel the window stays, the typed name is still in its field, and the input
            // still counts as unsaved.
            EXPECT_TRUE(shell.window->isVisible());
            EXPECT_EQ(page->Form()->OverseerEntry()->text(), QStringLiteral("Jon Vale"));
            EXPECT_EQ(page->UnsavedInput(), CircuitOverseerPage::kUnsavedInputText);
        }
        const auto& told = asked.Answered();
        if (!c.typed) {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].Kind, dialogs::DialogKind::SaveChoice);
            // The question carries the page's title in front of its text, so the user can tell
            // which page holds the input.
            EXPECT_TRUE(told[0].Text.contains(CircuitOverseerPage::kTitle + QStringLiteral(": ") +
                                              CircuitOverseerPage::kUnsavedInputText))
                << told[0].Text.toStdString();
        }
        // The visits are read through a repository got from OpenAfresh and not from the page, so
        // what counts is what reached the store.
        const auto stored = shell.OpenAfresh()->Events().GetAllRidedorudureEvents({});
        ASSERT_EQ(stored.size(), c.stored);
        if (c.stored) {
            EXPECT_EQ(stored[0].CircuitOverseerName, "Jon Vale");
        }
    }
    asked.ClearAnswers();
}

// The form's Tab order is the order it reads: a meeting added stands between its Add and what follows, and
// a row added later still does.
TEST(CircuitOverseerKeysTest, TabAfterAddGoesThroughTheNewRowAndOnDownTheForm) {
    test::TempDir folder;
    test::SampleWindow shell(folder, MainPage::CircuitOverseer);
    auto* page = dynamic_cast<CircuitOverseerPage*>(shell.page);
    // Focus goes to a widget only in an active window, so without the activation the focus checks
    // below could not hold.
    ASSERT_TRUE(page && test::Activate(*shell.window));
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy(); }));
    page->List()->AddButton()->setFocus();
    QTest::keyClick(page->List()->AddButton(), Qt::Key_Space);
    VisitFormPanel* form = page->Form();
    // The new visit's first field has the keys, so what is typed next lands in the form.
    QWidget* first = QApplication::focusWidget();
    EXPECT_TRUE(first == form->StartDatePicker() || form->StartDatePicker()->isAncestorOf(first))
        << (first ? first->metaObject()->className() : "nobody");
    // Turned on if needed, so that the programme's rows take part in the Tab order checked at the
    // end.
    if (!form->FullProgramSwitch()->isChecked()) form->FullProgramSwitch()->click();  // every row in view
    // The second round adds a row after the order has been checked once, which shows that a later
    // row is also placed before the switch and not at the end of the chain.
    for (int rows = 1; rows <= 2; ++rows) {
        SCOPED_TRACE(rows);
        form->AddSlotButton()->setFocus();
        QTest::keyClick(form->AddSlotButton(), Qt::Key_Space);
        ASSERT_EQ(static_cast<int>(form->SlotEditors().size()), rows);
        // The row shows once the loop runs, before a next key arrives, with the keys on its first field.
        ASSERT_TRUE(WaitUntil([&] { return form->SlotEditors().back()->DayPicker()->isVisible(); }));
        EXPECT_EQ(QApplication::focusWidget(), form->SlotEditors().back()->DayPicker());
        // The new row has taken the focus, so it is put back on Add, where the walk begins.
        form->AddSlotButton()->setFocus();
        // Four stops for each row, then the switch. With two rows that makes nine presses of Tab.
        std::vector<QWidget*> expected;
        for (const auto& row : form->SlotEditors())
            for (QWidget* w : std::initializer_list<QWidget*>{row->DayPicker(), row->TimeEntry(), row->HostButton(),
                                                              row->LastButton()})
                expected.push_back(w);
        expected.push_back(form->FullProgramSwitch());
        for (QWidget* next : expected) {
            // Each key goes to the widget that has the focus at that moment, as it would for a
            // user. The ASSERT ends the walk at the first wrong stop, since all later ones would
            // be wrong as well.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), next)
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nobody");
        }
    }
    // On down the form, Save last.
    QWidget* last = nullptr;
    // The walk goes on from the switch. The bound of 80 ends it if Save can't be reached, and the
    // check below then fails instead of the test hanging.
    for (int i = 0; i < 80 && QApplication::focusWidget() != form->SaveButton(); ++i) {
        // Remembers the stop before the key is sent, so after the loop it is the widget that stood
        // just ahead of Save.
        last = QApplication::focusWidget();
        QTest::keyClick(last, Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), form->SaveButton());
    EXPECT_EQ(last, form->EldersMeetingEditor()->LastButton()) << "Save follows the form's last row";
}

// A change to a row of a saved visit (one Down on its day) is input not saved, and marked so; the row put
// back as it was holds none.
TEST_F(CircuitOverseerPageTest, ADownOnARowsDayMarksTheVisitUnsaved) {
    auto page = ShownPage();
    PlanWeek(*page);
    page->Form()->SaveButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && page->OpenVisit(); }));
    // The line as it reads with nothing pending. It is kept so the end of the test can ask for
    // this exact text again.
    const QString count = page->List()->StatusLabel()->text();
    EXPECT_TRUE(page->UnsavedInput().isEmpty());
    EXPECT_NE(count, CircuitOverseerPage::kPendingText);
    widgets::DropDown* day = page->Form()->SlotEditors()[0]->DayPicker();
    const int saved = day->currentIndex();
    QTest::keyClick(day, Qt::Key_Down);
    // The key must really have moved the choice, or the checks that follow would be about an
    // unchanged row.
    ASSERT_NE(day->currentIndex(), saved);
    EXPECT_EQ(page->UnsavedInput(), CircuitOverseerPage::kUnsavedInputText);
    EXPECT_EQ(page->List()->StatusLabel()->text(), CircuitOverseerPage::kPendingText);
    QTest::keyClick(day, Qt::Key_Up);
    ASSERT_EQ(day->currentIndex(), saved);
    // With the day back where it was, the visit counts as saved again. A mark that is merely set
    // by any edit would not pass here.
    EXPECT_TRUE(page->UnsavedInput().isEmpty());
    EXPECT_EQ(page->List()->StatusLabel()->text(), count);
}

// A removed row's keys go on to the next row's remove button, and after the last row to its section's Add.
TEST_F(CircuitOverseerPageTest, TheKeysStayInTheFormWhenARowIsRemoved) {
    auto page = ShownPage();
    ASSERT_TRUE(test::Activate(*page));
    page->List()->AddButton()->click();
    VisitFormPanel* form = page->Form();
    form->AddSlotButton()->click();
    form->AddSlotButton()->click();
    // The button is noted before the first row goes, because afterwards its row has moved up to
    // index 0. Comparing pointers shows that the focus reached this same widget and not a rebuilt
    // one.
    QPushButton* second = form->SlotEditors()[1]->LastButton();
    form->SlotEditors()[0]->LastButton()->setFocus();
    // The space bar presses the focused remove button, so the widget that has the focus is the one
    // that disappears.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(form->SlotEditors().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(form->SlotEditors().empty());
    // No row is left to take the focus, so it goes to the button that would add one.
    EXPECT_EQ(QApplication::focusWidget(), form->AddSlotButton());
    form->AddOutreachButton()->click();
    // The call's remove button is found by its object name within the row.
    form->OutreachEditors()[0]->View()->findChild<QPushButton*>(QStringLiteral("removeCall"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(form->OutreachEditors().empty());
    EXPECT_EQ(QApplication::focusWidget(), form->AddOutreachButton());
}

// Builds its own services in place of the fixture, whose constructor writes to the store and could
// not do so with a failing key store.
TEST(CircuitOverseerPageFailureTest, AStoreFailureKeepsTheFormAndShowsItsMessage) {
    test::TempDir dir;
    AppServicesOptions o;
    o.DatabasePath = dir / "tavrel.db";
    auto keys = std::make_unique<test::FakeKeyStore>();
    // Set before the key store is handed over, so the first attempt to open the database already
    // fails.
    keys->failReads = true;
    o.KeyStore = std::move(keys);
    AppServices services(std::move(o));
    CircuitOverseerPage page(services.Provider(), services.Settings(), services.Dialogs());
    page.show();
    ASSERT_TRUE(WaitUntil([&] { return !page.IsBusy(); }));
    // The page must come to rest after the failed load and tell of it in the status line, as plain
    // text.
    EXPECT_TRUE(page.List()->StatusLabel()->text().startsWith(CircuitOverseerPage::kLoadFailedPrefix));
    EXPECT_EQ(page.List()->StatusLabel()->textFormat(), Qt::PlainText);
    page.List()->AddButton()->click();
    page.Form()->OverseerEntry()->setText(QStringLiteral("Jon Vale"));
    page.Form()->SaveButton()->click();
    // The save has started and not yet come back, because no events have run since the click. Save
    // is disabled meanwhile, so a second click can't start another.
    EXPECT_TRUE(page.IsBusy());
    EXPECT_FALSE(page.Form()->SaveButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !page.IsBusy(); }));
    EXPECT_TRUE(page.Form()->ErrorLabel()->isVisible());
    EXPECT_TRUE(page.Form()->ErrorLabel()->text().startsWith(CircuitOverseerPage::kSaveFailedPrefix));
    EXPECT_TRUE(page.Form()->ErrorLabel()->text().contains(
        QStringLiteral("the database could not be opened (the notice")))
        << "the window's notice says why";
    // After the failure the visit is still open with its typed name, so the user can try again
    // without typing it anew.
    ASSERT_TRUE(page.OpenVisit());
    EXPECT_EQ(page.Form()->OverseerEntry()->text(), QStringLiteral("Jon Vale"));
    EXPECT_TRUE(page.Form()->DetailPanel()->isVisibleTo(&page));
}

}  // namespace
}  // namespace tavrel::app::circuit_overseer

namespace tavrel::app::circuit_overseer {
namespace {

// The accessible name of a row of a list, as a screen reader reads it.
std::string SpokenRow(QAbstractItemView* list, int row) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    // Gives an empty text if the list offers no table to assistive tools, so that a comparison
    // fails cleanly instead of following a null pointer.
    if (!iface || !iface->tableInterface()) return {};
    QAccessibleInterface* cell = iface->tableInterface()->cellAt(row, 0);
    return cell ? cell->text(QAccessible::Name).toStdString() : std::string();
}

// The text last put on the window's announcement widget, or an empty one if there is no such
// widget.
std::string Announced(QWidget* page) {
    auto* spoken = page->window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
    return spoken ? QAccessible::queryAccessibleInterface(spoken)->text(QAccessible::Name).toStdString()
                  : std::string();
}

// Adds stored visits to the page fixture. The dates are counted from today, because which visit is
// under way depends on the day the test runs.
class VisitListKeysTest : public CircuitOverseerPageTest {
protected:
    // Writes a visit straight to the repository, without the form. It has to be called before
    // ShownPage, so that the page's first load finds the visit. A missing name is allowed.
    void StoreVisit(Date start, Date end, Text overseer, bool full = false) {
        RidedorudureEvent v = VisitPlanEditing::NewVisit(start, Instant(start, TimeOfDay(8, 0)));
        v.StartDate = start;
        v.EndDate = end;
        v.CircuitOverseerName = std::move(overseer);
        // One elders' meeting is enough for the list to speak of the full programme.
        if (full) v.EldersMeeting = CoEldersMeetingSlot(DayOfWeek::Saturday, TimeOfDay(17, 0), hostId, false);
        services.Provider().GetRepository()->Events().SaveRidedorudureEvent(v);
    }
    Date today = SystemClock::Shared()->Today();
};

// Each visit says its dates, its overseer and whether it holds the full programme; reached by Tab, the list
// stands on the visit under way, and the arrows read the others.
TEST_F(VisitListKeysTest, EachVisitSpeaksItsDatesAndOverseerAndTheListOpensOnTheCurrentVisit) {
    StoreVisit(today.AddDays(60), today.AddDays(65), "Jon Vale");
    StoreVisit(today.AddDays(-2), today.AddDays(3), "Ada Stone", true);
    StoreVisit(today.AddDays(-200), today.AddDays(-195), std::nullopt);
    auto page = ShownPage();
    ASSERT_TRUE(test::Activate(*page));
    QListWidget* list = page->List()->List();
    // The rows stand by date with the latest first: the visit 60 days ahead, the one under way,
    // and the one 200 days back. They were stored in that order too.
    ASSERT_EQ(list->count(), 3);
    // Builds the expected dates with leading zeros, so 9 March 2027 reads 09.03.2027, and takes
    // the separator from the page's own rules.
    auto range = [](Date a, Date b) {
        return fmt::format("{:02}.{:02}.{}{}{:02}.{:02}.{}", a.Day(), a.Month(), a.Year(),
                           VisitPlanEditing::kRangeSeparator, b.Day(), b.Month(), b.Year());
    };
    EXPECT_EQ(SpokenRow(list, 0), range(today.AddDays(60), today.AddDays(65)) + ", Jon Vale");
    EXPECT_EQ(SpokenRow(list, 1), range(today.AddDays(-2), today.AddDays(3)) + ", Ada Stone, full programme");
    // A visit stored without an overseer still says so, instead of ending after its dates.
    EXPECT_EQ(SpokenRow(list, 2), range(today.AddDays(-200), today.AddDays(-195)) + ", no name");
    page->List()->AddButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    // Row 1 began two days ago and ends in three, so it holds today. Row 0 would be the plain
    // default, which is why the current visit isn't stored as the first.
    EXPECT_EQ(list->currentRow(), 1);
}

// After a visit is deleted the keys stand on the visit that took its place, else on New visit once none is
// left; the deletion is spoken with what the list holds.
TEST_F(VisitListKeysTest, AfterADeletionTheKeysStandOnTheNextVisitElseOnNewVisit) {
    StoreVisit(today.AddDays(60), today.AddDays(65), "Jon Vale");
    StoreVisit(today.AddDays(-2), today.AddDays(3), "Ada Stone");
    auto page = ShownPage();
    ASSERT_TRUE(test::Activate(*page));
    QListWidget* list = page->List()->List();
    auto& d = dialogs::Dialogs::Instance();
    d.ClearAnswers();
    struct Case {
        int row;
        std::string left;  // the overseer of the visit left, empty: none
    };
    // The two rounds build on each other: the first deletes Jon Vale's visit and leaves Ada
    // Stone's at row 0, the second deletes that one and empties the list.
    for (const Case& c : std::vector<Case>{{0, "Ada Stone"}, {0, ""}}) {
        list->setCurrentRow(c.row);
        ASSERT_TRUE(page->OpenVisit());
        // Taken before the deletion, since the announcement names a visit that is no longer open
        // by then.
        const std::string range = VisitPlanEditing::RangeLabel(*page->OpenVisit());
        page->List()->DeleteButton()->setFocus();
        d.SetNextAnswer({true, {}});
        page->List()->DeleteButton()->click();
        // The count of rows tells that the list was read again; the idle page alone would not.
        ASSERT_TRUE(WaitUntil([&] { return !page->IsBusy() && list->count() == (c.left.empty() ? 0 : 1); }));
        QApplication::processEvents();
        if (c.left.empty()) {
            EXPECT_TRUE(page->List()->AddButton()->hasFocus());
            EXPECT_EQ(Announced(page.get()), fmt::format("The visit of {} was deleted. No visits planned.", range));
        } else {
            EXPECT_TRUE(list->hasFocus());
            EXPECT_EQ(list->currentRow(), 0);
            EXPECT_NE(SpokenRow(list, 0).find(c.left), std::string::npos);
            // The announcement joins two facts: which visit went, by its dates, and how many are
            // left.
            EXPECT_EQ(Announced(page.get()), fmt::format("The visit of {} was deleted. 1 planned.", range));
        }
    }
    d.ClearAnswers();
}

// A refused visit gives the keys to the field that must change, whose description says why; the refusal
// gone, the description goes with it.
TEST_F(VisitListKeysTest, ARefusedVisitGivesTheKeysToTheFieldThatMustChangeWhichSaysWhy) {
    auto page = ShownPage();
    ASSERT_TRUE(test::Activate(*page));
    VisitFormPanel* form = page->Form();
    // One refusal: how to bring it about, which field must then get the keys, and how to put it
    // right. The field is looked up by a function because a row may not exist until the fault has
    // been made.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<QWidget*()> field;
        std::function<void()> mend;
    };
    const std::vector<Case> cases{
        {"a meeting without a host", [&] { form->AddSlotButton()->click(); },
         [&] { return form->SlotEditors()[0]->HostButton(); },
         [&] { PickKingdomHall(page.get(), form->SlotEditors()[0]->HostButton()); }},
        {"a meeting's time", [&] { form->SlotEditors()[0]->TimeEntry()->setText(QStringLiteral("9 o'clock")); },
         [&] { return form->SlotEditors()[0]->TimeEntry(); },
         [&] { form->SlotEditors()[0]->TimeEntry()->setText(QStringLiteral("9:30")); }},
        {"the last day before the first",
         [&] { form->EndDatePicker()->SetValue(form->StartDatePicker()->Value()->AddDays(-1)); },
         [&] { return form->EndDatePicker(); },
         [&] { form->EndDatePicker()->SetValue(form->StartDatePicker()->Value()->AddDays(5)); }},
        {"a first day that is no date", [&] { form->StartDatePicker()->setText(QStringLiteral("31.02.2027")); },
         [&] { return form->StartDatePicker(); },
         [&] { form->StartDatePicker()->SetValue(form->EndDatePicker()->Value()->AddDays(-5)); }},
    };
    page->List()->AddButton()->click();
    // All cases work on the same form in this order. The second relies on the meeting row that the
    // first one adds, and each must be mended fully, or its fault would be reported again in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::Activate(*page));  // again after a chooser
        c.spoil();
        // The focus is put on Save first, so a field that has it afterwards got it through the
        // refusal.
        form->SaveButton()->setFocus();
        form->SaveButton()->click();
        QWidget* field = c.field();
        EXPECT_TRUE(WaitUntil([&] { return field->hasFocus(); }, 2000));
        EXPECT_FALSE(form->ErrorLabel()->text().isEmpty());
        // The description read out with the field is the same text the error label shows.
        EXPECT_EQ(field->accessibleDescription(), form->ErrorLabel()->text());
        // Just the date fields are checked for a selection; for the other fields the cast gives
        // null.
        if (auto* date = dynamic_cast<widgets::DateField*>(field)) {
            EXPECT_EQ(date->selectedText(), date->text()) << "a date typed replaces the refused one";
        }
        c.mend();
        QApplication::processEvents();
        // The message must go on the correction alone, as Save is not clicked again. The field's
        // description has to go with it, or a screen reader would still read out the old reason.
        EXPECT_TRUE(form->ErrorLabel()->isHidden());
        EXPECT_TRUE(field->accessibleDescription().isEmpty());
    }
}

// "+" gives the keys to the first day's field with its date selected: a date typed replaces it.
TEST_F(VisitListKeysTest, ADateTypedRightAfterNewVisitReplacesTheOneInTheField) {
    auto page = ShownPage();
    ASSERT_TRUE(test::Activate(*page));
    page->List()->AddButton()->setFocus();
    QTest::keyClick(page->List()->AddButton(), Qt::Key_Space);
    // An ASSERT, because the keys below go to whichever widget has the focus and would otherwise
    // land elsewhere.
    ASSERT_TRUE(page->Form()->StartDatePicker()->hasFocus());
    // Nothing is selected or cleared by the test itself. If the proposed date were not selected,
    // the field would hold more than the typed date and the comparison would fail.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("23.02.2027"));
    EXPECT_EQ(page->Form()->StartDatePicker()->text(), QStringLiteral("23.02.2027"));
}

}  // namespace
}  // namespace tavrel::app::circuit_overseer

/*
 * Drives the person picker and the group picker as a user would, with clicks, keys and signals,
 * and checks the rows shown, the answer given and what a screen reader is told. Each test builds
 * its own people or groups and hands them to a page; the expectations then reuse the ids of that
 * same set, since ids are made anew each time. An answer has two levels: an empty optional means
 * the page was left without choosing, while a result that holds no person or an empty list is a
 * real choice. The tests that force a theme change state of the whole application and release it
 * at their end.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/accessible_events.h"
#include "app/dialogs/group_picker.h"
#include "app/dialogs/person_picker.h"
#include "app/page_support.h"
#include "app/resources/theme.h"
#include "app/widgets/dialog_frame.h"
#include "support/screenshot.h"

namespace tavrel::app::dialogs {
namespace {

using core::entities::Person;
using core::entities::ServiceGroup;

// Each call makes a new id, so two people of the same name still differ. An address left out stays
// std::nullopt, which is not the same as a blank one.
Person MakePerson(const char* name, Text address = std::nullopt) {
    Person p;
    p.Id = Guid::NewGuid();
    p.DisplayName = name;
    p.Address = std::move(address);
    return p;
}

// One person for each kind of address: a real one, one of blanks only, and none. Two instances
// never share ids, so a test must take the page's people and the expected ids from the same
// instance.
struct People {
    Person anna = MakePerson("Anna", "Main Street 1");
    Person ben = MakePerson("Ben", "   ");
    Person cara = MakePerson("Cara");
    std::vector<Person> All() const { return {anna, ben, cara}; }
};

// The whole text of a part of the row (its name, its warnings, its mark), also when the row shows it cut.
QString RowText(QListWidget* list, int row, const char* part) {
    // The name and the warnings are read from the item's data, not from what is painted, so
    // cutting does not affect them. A part other than "name" and "conflict" is answered as the
    // mark.
    QListWidgetItem* item = list->item(row);
    const std::string name = part;
    if (name == "name") return item->text();
    if (name == "conflict") return item->data(PersonPickerPage::kConflictRole).toString();
    return item->data(PersonPickerPage::kCurrentRole).toBool() ? PersonPickerPage::kMarkerGlyph : QString();
}

// The tooltip the row shows under the pointer at `at`, in the viewport; empty when none shows.
QString ToolTipAt(QListWidget* list, QPoint at) {
    QToolTip::hideText();
    // The event carries the point twice: in the viewport, where the row is looked up, and on the
    // screen. It is sent, not posted, so it has been handled when the next line asks for the
    // tooltip.
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Emits the list's own signal instead of sending a mouse event, so it also works on a page that
// was never shown. It does not move the current row or the selection.
void ClickRow(QListWidget* list, int row) {
    Q_EMIT list->itemClicked(list->item(row));
}

// Ben is missing from the allowed set, so Anna becomes row 0 and Cara row 1.
TEST(PersonPicker, ListsTheAllowedPeopleWithWarningsAndTheCurrentMark) {
    People p;
    // Cara's entry is an empty list, which must look the same as having no entry: no warning text
    // and no gap in what is spoken.
    std::map<Guid, std::vector<std::string>> conflicts = {{p.anna.Id, {"Unavailable: holiday", "Also at 09:30 as host"}},
                                                          {p.cara.Id, {}}};
    PersonPickerPage page(QStringLiteral("Conductor"), QStringLiteral("Saturday"), QStringLiteral("Groups: 1"),
                          p.All(), std::set<Guid>{p.anna.Id, p.cara.Id}, conflicts, p.cara.Id, false, false);
    // Stops here on a wrong count, because the rows are read by index below.
    ASSERT_EQ(page.Rows().size(), 2u);
    QListWidget* list = page.List();
    EXPECT_EQ(RowText(list, 0, "name"), QStringLiteral("Anna"));
    // Both warnings arrive as one string, in the order given, with the separator between them.
    EXPECT_EQ(RowText(list, 0, "conflict").toStdString(),
              std::string("Unavailable: holiday") + std::string(kWarningSeparator) + "Also at 09:30 as host");
    EXPECT_TRUE(RowText(list, 0, "marker").isEmpty());
    EXPECT_EQ(RowText(list, 1, "name"), QStringLiteral("Cara"));
    EXPECT_TRUE(RowText(list, 1, "conflict").isEmpty());
    EXPECT_EQ(RowText(list, 1, "marker"), PersonPickerPage::kMarkerGlyph);
    // A screen reader says each row as it shows: the name, the warnings, the mark.
    EXPECT_EQ(list->item(0)->data(Qt::AccessibleTextRole).toString().toStdString(),
              "Anna, Unavailable: holiday" + std::string(kWarningSeparator) + "Also at 09:30 as host");
    // The mark is spoken as words, not as its glyph.
    EXPECT_EQ(list->item(1)->data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Cara, ") + PersonPickerPage::kCurrentSpoken);
    EXPECT_FALSE(page.KingdomHallButton());
    EXPECT_FALSE(page.ShowsEmptyText());
}

// Opened, the chooser stands on the chosen person and tells that row as the focus after the list's own, so
// that a screen reader says it before the first Down moves on.
TEST(PersonPicker, OpensOnTheChosenPersonAndTellsThatRow) {
    People p;
    // Made before the page, so that the focus told while the page opens is recorded too.
    test::AccessibleEvents events;
    PersonPickerPage page(QStringLiteral("Conductor"), {}, {}, p.All(), std::nullopt, {}, p.ben.Id, false,
                          false);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QListWidget* list = page.List();
    // The list may get the focus only after the window is exposed, so this waits instead of
    // checking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    // Ben is the second of the three people, and nobody is filtered out, so his row is 1.
    EXPECT_EQ(list->currentRow(), 1);
    // The checks above hold without accessibility; those below need events that would not come.
    if (!test::AccessibleEvents::Told())
        GTEST_SKIP() << "the focus told needs the platform's accessibility on";
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    // An event names a row by its child index in the list, so the cell at row 1 is turned into
    // that index first.
    const int ben = view->indexOfChild(view->tableInterface()->cellAt(1, 0));
    auto lastFocus = [&] {
        const test::AccessibleEvents::Seen* last = nullptr;
        // Later events replace earlier ones, so a focus told for the list itself may come first,
        // but the last one must be Ben's row.
        for (const auto& e : events.All())
            if (e.type == QAccessible::Focus) last = &e;
        return last;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto* last = lastFocus();
        return last && last->object == list && last->child == ben;
    }));
}

// Ben's address is three blanks and adds nothing to his label, just as Cara's missing one; only
// Anna gets a comma and her street.
TEST(PersonPicker, HostModeLabelsWithTheAddressWhenThereIsOne) {
    People p;
    PersonPickerPage page(QStringLiteral("Host"), {}, {}, p.All(), std::nullopt, {}, std::nullopt, true, true);
    ASSERT_EQ(page.Rows().size(), 3u);
    EXPECT_EQ(page.Rows()[0].Label, "Anna, Main Street 1");
    EXPECT_EQ(page.Rows()[1].Label, "Ben");
    EXPECT_EQ(page.Rows()[2].Label, "Cara");
    ASSERT_TRUE(page.KingdomHallButton());
    EXPECT_EQ(page.KingdomHallButton()->text(), QStringLiteral("Kingdom Hall"));
}

// Each case gets a new owner window and a new page, takes one way out, then checks the number of
// calls, the answer, and that only the page has gone.
TEST(PersonPicker, EachWayOutAnswersOnceAndClosesItsOwnWindow) {
    People p;
    struct Case {
        const char* what;
        std::function<void(PersonPickerPage&)> act;
        // Empty when the page is left without an answer. A result without an id is an answer: with
        // false the person is cleared, with true the Kingdom Hall is chosen.
        std::optional<PersonPickResult> expected;
    };
    const Case cases[] = {
        {"row", [](PersonPickerPage& d) { ClickRow(d.List(), 1); }, PersonPickResult{p.ben.Id, false}},
        {"clear", [](PersonPickerPage& d) { QTest::mouseClick(d.ClearButton(), Qt::LeftButton); },
         PersonPickResult{std::nullopt, false}},
        {"kingdom hall", [](PersonPickerPage& d) { QTest::mouseClick(d.KingdomHallButton(), Qt::LeftButton); },
         PersonPickResult{std::nullopt, true}},
        {"cancel", [](PersonPickerPage& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }, std::nullopt},
        {"escape", [](PersonPickerPage& d) { QTest::keyClick(&d, Qt::Key_Escape); }, std::nullopt},
        {"close", [](PersonPickerPage& d) { d.close(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        // Shown, so that the check at the end can tell whether closing the page took its owner
        // along.
        QWidget owner;
        owner.show();
        // Made with new and not deleted by the test: the page has to delete itself after its
        // answer.
        auto* page = new PersonPickerPage(QStringLiteral("Host"), {}, {}, p.All(), std::nullopt, {}, p.ben.Id, true,
                                          true, &owner);
        int calls = 0;
        std::optional<PersonPickResult> answer;
        page->Show([&](std::optional<PersonPickResult> r) {
            ++calls;
            answer = r;
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page)) << c.what;
        // Turns null when the page is destroyed, so it can be asked after the page may have gone.
        QPointer<PersonPickerPage> alive = page;
        c.act(*page);
        // A second answer changes nothing.
        if (alive) QTest::mouseClick(alive->ClearButton(), Qt::LeftButton);
        // Deferred deletion normally waits for an event loop, and none runs here, so those events
        // are delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_EQ(answer, c.expected) << c.what;
        EXPECT_TRUE(owner.isVisible()) << c.what;
        EXPECT_FALSE(alive) << c.what << ": the dialog is still there";
    }
}

TEST(PersonPicker, WithNobodyToChooseShowsTheEmptyTextAndStillClears) {
    People p;
    // An empty set allows nobody, whereas std::nullopt, as in the other tests, allows everybody.
    PersonPickerPage page(QStringLiteral("Technician"), {}, {}, p.All(), std::set<Guid>{}, {}, std::nullopt, false,
                          false);
    EXPECT_TRUE(page.ShowsEmptyText());
    // Set before ShowModal, which does not return until the page is answered; the click then comes
    // from inside its event loop.
    QTimer::singleShot(0, &page, [&] { QTest::mouseClick(page.ClearButton(), Qt::LeftButton); });
    EXPECT_EQ(page.ShowModal(), (PersonPickResult{std::nullopt, false}));
}

// Rows are not merged by id: the same person twice gives two rows, and clicking the second answers
// the id they share.
TEST(PersonPicker, APersonListedTwiceAnswersTheSameId) {
    People p;
    PersonPickerPage page(QStringLiteral("Conductor"), {}, {}, {p.anna, p.anna}, std::nullopt, {}, std::nullopt,
                          false, false);
    ASSERT_EQ(page.List()->count(), 2);
    ClickRow(page.List(), 1);
    EXPECT_EQ(page.Result(), (PersonPickResult{p.anna.Id, false}));
}

// At the picker's own size a long name and a long warning are cut with their whole text as the tooltip, a
// short one stays whole, and the list never scrolls sideways.
TEST(PersonPicker, LongTextsAreCutWithinTheRowAndTheListNeverScrollsSideways) {
    People p;
    const QString longName = QStringLiteral("Conrad Clemensdottir-Whitfield of the Northern Hills and Dales");
    Person conrad = MakePerson(longName.toUtf8().constData(), "Linden Road 4");
    std::map<Guid, std::vector<std::string>> conflicts = {
        {conrad.Id, {"Unavailable: a long holiday by the sea", "Also at 09:30 as conductor"}}};
    PersonPickerPage page(QStringLiteral("Host"), {}, {}, {p.anna, conrad}, std::nullopt, conflicts, conrad.Id, true,
                          true);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Lets pending layout and paint events run before the rectangles of the rows are read.
    QCoreApplication::processEvents();
    QListWidget* list = page.List();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    for (int row = 0; row < list->count(); ++row) {
        const PersonPickerPage::RowShown shown = page.ShownRow(row);
        // QRect::right() is the last column inside the rectangle, so in a viewport 300 wide it may
        // be at most 299.
        for (const QRect& part : {shown.NameRect, shown.ConflictRect, shown.MarkerRect})
            EXPECT_LE(part.right(), list->viewport()->width() - 1) << row;
    }
    const PersonPickerPage::RowShown anna = page.ShownRow(0), cut = page.ShownRow(1);
    EXPECT_EQ(anna.Name, QStringLiteral("Anna, Main Street 1"));
    // A text shown whole needs no tooltip, so pointing at Anna's name must give none.
    EXPECT_TRUE(ToolTipAt(list, anna.NameRect.center()).isEmpty());
    // U+2026 is the ellipsis that ends a cut text. The item keeps the whole text, and the tooltip
    // is compared with that below.
    EXPECT_TRUE(cut.Name.endsWith(QChar(0x2026))) << cut.Name.toStdString();
    EXPECT_TRUE(cut.Conflict.endsWith(QChar(0x2026))) << cut.Conflict.toStdString();
    EXPECT_EQ(ToolTipAt(list, cut.NameRect.center()), list->item(1)->text());
    EXPECT_EQ(ToolTipAt(list, cut.ConflictRect.center()), list->item(1)->data(PersonPickerPage::kConflictRole).toString());
    EXPECT_TRUE(list->item(1)->text().startsWith(longName));
    EXPECT_TRUE(test::Screenshot(page, "person_picker_long_names"));
}

// The current person's mark stands out on the highlighted row, whichever highlight the desktop gives (a light
// theme's and a dark one's blue, on which the mark's own blue is lost; a pale one, on which the highlight's
// white text is), and is its own blue off it.
TEST(PersonPicker, TheCurrentMarkKeepsItsContrastOnTheHighlightedRow) {
    const struct {
        const char* desktop;
        resources::Theme theme;
        QColor highlight, highlightedText;
    } desktops[] = {
        {"light", resources::Theme::Light, QColor(0x35, 0x84, 0xE4), Qt::white},
        {"dark", resources::Theme::Dark, QColor(0x15, 0x53, 0x9E), Qt::white},
        {"pale highlight, white text", resources::Theme::Light, QColor(0xD8, 0xEA, 0xFE), Qt::white},
        {"dark highlight of the pages", resources::Theme::Dark, QColor(0x2B, 0x4A, 0x6F), Qt::white},
    };
    // Kept because the palette belongs to the whole application and each case changes it.
    const QPalette before = QApplication::palette();
    for (const auto& d : desktops) {
        SCOPED_TRACE(d.desktop);
        resources::ForceTheme(d.theme);
        // Read after the theme is forced, so the case's highlight is laid over that theme's other
        // colours.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Highlight, d.highlight);
        palette.setColor(QPalette::HighlightedText, d.highlightedText);
        QApplication::setPalette(palette);
        People p;
        PersonPickerPage page(QStringLiteral("Host"), {}, {}, p.All(), std::nullopt, {}, p.cara.Id, true, true);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QListWidget* list = page.List();
        // Cara is row 2 and the current person. The box is in viewport coordinates, which is why
        // the viewport is what gets grabbed below.
        const QRect marker = page.ShownRow(2).MarkerRect;
        ASSERT_FALSE(marker.isEmpty());
        // The ink of the mark: the pixel of its box that differs most from the colour behind it.
        auto ink = [&](const QColor& behind) {
            QCoreApplication::processEvents();
            const QImage shown = list->viewport()->grab().toImage();
            const QRect box = marker;
            // The result never falls below 1, and a single pixel of the box reaching 3.0 is enough
            // to pass.
            double best = 1;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    best = std::max(best, test::Contrast(shown.pixelColor(x, y), behind));
            return best;
        };
        ASSERT_TRUE(list->item(2)->isSelected()) << "opened on the current person";
        EXPECT_GE(ink(d.highlight), 3.0);  // what a mark needs
        // Moves the selection up to Ben, so Cara's row is painted without the highlight while it
        // still carries the mark.
        QTest::keyClick(list, Qt::Key_Up);
        ASSERT_FALSE(list->item(2)->isSelected());
        const QImage off = list->viewport()->grab().toImage();
        EXPECT_GT(test::PixelsNear(off, marker, widgets::MarkerColor(), 24),
                  0)
            << "off the highlight the mark is its own blue";
    }
    // The forced theme is released first and the saved palette set after it, so that the palette
    // is what remains.
    resources::ForceTheme(std::nullopt);
    QApplication::setPalette(before);
}

// Fills the heading texts, warns about Anna and marks Cara, so that one picture shows the parts of
// the page together.
TEST(PersonPicker, WritesAScreenshot) {
    People p;
    PersonPickerPage page(QStringLiteral("Host"), QStringLiteral("Saturday 09:30"), QStringLiteral("Groups: North"),
                          p.All(), std::nullopt, {{p.anna.Id, {"Unavailable: holiday"}}}, p.cara.Id, true, true);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(test::Screenshot(page, "person_picker"));
}

// The rows follow this order: North 0, South 1, West 2. The ids are new on each call, so a test
// keeps one list for both the page and its expectations.
std::vector<ServiceGroup> Groups() {
    std::vector<ServiceGroup> groups(3);
    const char* names[] = {"North", "South", "West"};
    for (int i = 0; i < 3; ++i) {
        groups[static_cast<std::size_t>(i)].Id = Guid::NewGuid();
        groups[static_cast<std::size_t>(i)].Name = names[i];
    }
    return groups;
}

TEST(GroupPicker, DoneAnswersTheTickedGroupsInRowOrder) {
    auto groups = Groups();
    // The ticked ids come out of row order and include one that belongs to no group; it must tick
    // nothing and must not turn up in the answer.
    GroupPickerPage page(groups, {groups[2].Id, Guid::NewGuid(), groups[0].Id});
    QListWidget* list = page.List();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    list->item(1)->setCheckState(Qt::Checked);
    list->item(0)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(page.DoneButton(), Qt::LeftButton);
    // West and North start ticked; South is then ticked and North unticked, which leaves South and
    // West, in row order.
    EXPECT_EQ(page.Result(), (std::vector<Guid>{groups[1].Id, groups[2].Id}));
}

// Done with no ticks answers an empty list, which is a choice of no groups. Cancel answers
// std::nullopt, so a caller can tell the two apart.
TEST(GroupPicker, NothingTickedIsAnEmptyListAndCancelIsNothing) {
    auto groups = Groups();
    GroupPickerPage none(groups, {});
    QTest::mouseClick(none.DoneButton(), Qt::LeftButton);
    EXPECT_EQ(none.Result(), std::vector<Guid>{});

    // A page without any groups can still be answered, and with the same empty list.
    GroupPickerPage empty({}, {});
    QTest::mouseClick(empty.DoneButton(), Qt::LeftButton);
    EXPECT_EQ(empty.Result(), std::vector<Guid>{});

    GroupPickerPage cancelled(groups, {groups[0].Id});
    QTest::mouseClick(cancelled.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.Result(), std::nullopt);
    QTest::mouseClick(cancelled.DoneButton(), Qt::LeftButton);  // answered already
    EXPECT_EQ(cancelled.Result(), std::nullopt);

    // Rejecting the page without using a button gives no answer either, although a group was
    // ticked.
    GroupPickerPage closed(groups, {groups[0].Id});
    closed.show();
    closed.reject();
    EXPECT_EQ(closed.Result(), std::nullopt);
}

// A screen reader speaks a list item's text, not its checked state: each group says its tick, kept current as
// Space changes it, and the change is spoken; reached, the list tells its current group as the focus.
TEST(GroupPicker, EachGroupSaysItsTickAndSpaceSpeaksTheNewOne) {
    auto groups = Groups();
    test::AccessibleEvents events;
    GroupPickerPage page(groups, {groups[1].Id});
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QListWidget* list = page.List();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    // Asks the accessible cell anew on each call, so it gives the row's words as they are at that
    // moment.
    auto said = [&](int row) { return view->tableInterface()->cellAt(row, 0)->text(QAccessible::Name); };
    EXPECT_EQ(said(0), QStringLiteral("North, not ticked"));
    EXPECT_EQ(said(1), QStringLiteral("South, ticked"));
    EXPECT_EQ(said(2), QStringLiteral("West, not ticked"));
    auto spoken = [&] {
        // Looks only among the page's direct children. A missing widget counts as nothing spoken,
        // which is the state expected before the first change.
        auto* shown = page.findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
        return shown ? QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(spoken(), QString()) << "nothing is spoken before a tick changes";
    list->setFocus();
    // The presses build on each other, so their order matters: South starts ticked and loses its
    // tick, North gains one and loses it again. Nothing is ticked at the end, hence the empty
    // answer below.
    const struct {
        int row;
        QString after;
    } presses[] = {{1, QStringLiteral("South, not ticked")},
                   {0, QStringLiteral("North, ticked")},
                   {0, QStringLiteral("North, not ticked")}};
    for (const auto& press : presses) {
        // Space acts on the current row, so that row has to be set before the key is sent.
        list->setCurrentRow(press.row);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(said(press.row), press.after);
        EXPECT_EQ(spoken(), press.after);
    }
    EXPECT_EQ(said(2), QStringLiteral("West, not ticked")) << "an untouched group keeps its words";
    QTest::mouseClick(page.DoneButton(), Qt::LeftButton);
    EXPECT_EQ(page.Result(), std::vector<Guid>{}) << "the ticks spoken are the ticks answered";
}

TEST(GroupPicker, ReachedTheListTellsItsCurrentGroup) {
    auto groups = Groups();
    test::AccessibleEvents events;
    GroupPickerPage page(groups, {});
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(test::Activate(page)) << "the keys' focus follows the active window";
    QListWidget* list = page.List();
    // Puts the focus elsewhere first, so that giving it to the list later is a real change that
    // gets told.
    page.DoneButton()->setFocus();
    list->setCurrentRow(2);
    // Forgets what the button's focus and the row change caused, so that only events from the list
    // being reached are counted.
    events.Clear();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    if (!test::AccessibleEvents::Told())
        GTEST_SKIP() << "the focus told needs the platform's accessibility on";
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    const int west = view->indexOfChild(view->tableInterface()->cellAt(2, 0));
    // One matching event is enough here, wherever it stands among the others; the person picker's
    // opening test looks at the last one.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return events.Count([&](const test::AccessibleEvents::Seen& e) {
                   return e.type == QAccessible::Focus && e.object == list && e.child == west;
               }) > 0;
    }));
}

// The groups' boxes stand in from the list's left edge, as their names do, in both themes.
TEST(GroupPicker, TheBoxesStandInFromTheListsEdge) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        resources::ForceTheme(dark ? resources::Theme::Dark : resources::Theme::Light);
        auto groups = Groups();
        GroupPickerPage page(groups, {groups[1].Id});
        page.show();
        QListWidget* list = page.List();
        // The list as shown, from its edge (its border past).
        QRect row = list->visualItemRect(list->item(1));  // not the highlighted one
        // The item's rectangle is in viewport coordinates, but the whole list with its border is
        // grabbed, so the rectangle is moved into the list's coordinates.
        row.translate(list->viewport()->mapTo(list, QPoint(0, 0)));
        const QImage image = list->grab().toImage();
        // Taken near the right end of the row, away from the box and the short name at its left.
        const QColor background = image.pixelColor(row.right() - 2, row.center().y());
        int ink = -1;
        // Goes column by column from the left and stops at the first pixel that stands out from
        // the background, so ink is the box's left edge. It starts at 2 to pass the border, and
        // the rows' outer lines are left out in the same way.
        for (int x = 2; x < row.right() && ink < 0; ++x)
            for (int y = row.top() + 2; y < row.bottom() - 2 && ink < 0; ++y)
                if (test::Contrast(image.pixelColor(x, y), background) > 1.5) ink = x;
        EXPECT_TRUE(test::Screenshot(page, dark ? "group_picker_dark" : "group_picker"));
        // If no pixel stood out, ink is still -1, so a box that was not drawn fails here as well.
        EXPECT_GE(ink, 8) << "the box at " << ink << " px from the edge";
    }
    // The forced theme holds for the whole application, so it is released for the tests that
    // follow.
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::dialogs

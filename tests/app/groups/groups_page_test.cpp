/*
 * Drives the page that lists service groups and their members, with clicks and keys on its real
 * widgets, and compares what it shows with what the repository holds. A test first stores its
 * people, groups and links, then opens the page, which loads them. After a load, a save or a
 * deletion it waits until the page is idle before reading results, and it queues the answer to a
 * dialog before the click that asks for it. The later tests measure cut names, tooltips and
 * painted text, and write screenshots. Those that force a theme release it at their end, as the
 * theme is shared by the whole process.
 */
#include "app/groups/groups_page.h"

#include <fmt/format.h>
#include <cstdlib>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/groups/group_row_delegate.h"
#include "app/groups/member_delegate.h"
#include "app/groups/member_list_view.h"
#include "app/resources/theme.h"
#include "core/people/people_texts.h"
#include "support/page_fixture.h"
#include "support/screenshot.h"
#include "support/shown_text.h"

namespace tavrel::app::groups {
namespace {

using core::entities::FieldServiceMeetingTime;
using core::entities::Person;
using core::people::MemberRow;
using dialogs::DialogAnswer;
using dialogs::DialogKind;

// The page gets the fixture's provider, dialogs and clock, so a test controls the stored data, the
// answers and the time the page works with.
class GroupsPageTest : public test::PageFixture {
protected:
    // Whatever is stored before this call is in the list when it returns, because it waits for the
    // window to be exposed and then for the page to finish loading. The caller owns the page, and
    // a failed wait is reported without stopping the test.
    std::unique_ptr<GroupsPage> Open() {
        auto page = std::make_unique<GroupsPage>(provider, dialogs, clock);
        page->resize(1000, 560);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        EXPECT_TRUE(WaitIdle(*page));
        return page;
    }
    // Opens a group through the list's change of current row. A row that is already current causes
    // no such change, so this can't reopen it.
    static void Select(GroupsPage& page, int row) { page.GroupList()->setCurrentRow(row); }
    // The row's name or member count, as its item holds it for the delegate that paints it.
    QString RowText(GroupsPage& page, int row, const char* part) {
        // Only "groupName" asks for the name; any other part gives the count. Making a std::string
        // compares the characters and not the two pointers.
        QListWidgetItem* item = page.GroupList()->item(row);
        return std::string(part) == "groupName" ? item->text() : item->data(GroupRowDelegate::kCountRole).toString();
    }
};

TEST_F(GroupsPageTest, ListsTheGroupsWithCountsAndShowsTheMembersWithTheirRoles) {
    // West is added first but is expected in the second row, as the list goes by name.
    auto west = AddGroup("West"), east = AddGroup("East");
    Person ann = AddPerson("Ann", east.Id);
    ann.CanHostFieldService = true;
    Repo().People().SavePerson(ann, {});
    Person bob = AddPerson("Bob", east.Id);
    bob.Status = core::entities::PersonStatus::Idle;
    Repo().People().SavePerson(bob, {});
    Person gone = AddPerson("Gus", east.Id);
    // Someone who moved away is left out, while an idle member stays in with a marker: East has
    // three people stored and shows "2 in group".
    gone.Status = core::entities::PersonStatus::Moved;
    Repo().People().SavePerson(gone, {});
    // Fay belongs to no group and is the one person the status line counts as such.
    AddPerson("Fay");
    core::scheduling::FieldServiceEligibility links;
    // The conductor role is stored as a link in the schedule, whereas hosting is a flag on the
    // person. Ann has both, so her row shows that the page joins the two sources.
    links.SetConductor(Repo().Schedule(), ann.Id, true);
    auto page = Open();

    ASSERT_EQ(page->GroupList()->count(), 2);
    EXPECT_EQ(RowText(*page, 0, "groupName"), QStringLiteral("East"));
    EXPECT_EQ(RowText(*page, 0, "memberCount"), QStringLiteral("2 in group"));
    EXPECT_EQ(RowText(*page, 1, "memberCount"), QStringLiteral("No members"));
    EXPECT_EQ(page->GroupList()->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("East, 2 in group"));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("2 groups \u00B7 1 person without a group"));
    EXPECT_TRUE(page->EmptyState()->isVisible());
    EXPECT_FALSE(page->DetailPanel()->isVisible());

    Select(*page, 0);
    EXPECT_TRUE(page->DetailPanel()->isVisible());
    EXPECT_TRUE(page->DeleteButton()->isVisible());
    EXPECT_EQ(page->NameEntry()->text(), QStringLiteral("East"));
    // The host role comes before the conductor role, with the separator only between them, so a
    // member without roles has an empty text.
    const std::string roles = std::string(core::people::kHostRole) + std::string(core::people::kRoleSeparator) +
                              std::string(core::people::kConductorRole);
    EXPECT_EQ(page->Members(), (std::vector<MemberRow>{{"Ann", roles}, {"Bob" + std::string(core::people::kIdleMarker), ""}}));
    EXPECT_EQ(page->MemberCountLabel()->text(), QStringLiteral("Members: 2"));
    EXPECT_EQ(page->MemberList()->model()->rowCount(), 2);

    // Appearing again reopens the group that was open.
    page->hide();
    // Stored while the page is hidden, so the third member can only appear if the page loads again
    // when shown.
    AddPerson("Cara", east.Id);
    page->show();
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_TRUE(page->OpenRow());
    EXPECT_EQ(page->OpenRow()->Id, east.Id);
    EXPECT_EQ(page->Members().size(), 3u);
    EXPECT_EQ(page->GroupList()->currentRow(), 0);
    (void)west;
}

TEST_F(GroupsPageTest, AddsAndRenamesAGroupAndRefusesABlankName) {
    auto page = Open();
    QTest::mouseClick(page->AddButton(), Qt::LeftButton);
    EXPECT_TRUE(page->IsNewGroup());
    EXPECT_TRUE(page->DetailPanel()->isVisible());
    EXPECT_FALSE(page->DeleteButton()->isVisible());
    EXPECT_FALSE(page->MemberList()->isVisible());
    // The window's focus child, whether or not the display has made the window active (tests share it).
    EXPECT_EQ(page->window()->focusWidget(), page->NameEntry());

    // Queued ahead of the click, since the refusal is shown as a message and that message takes
    // the next answer.
    dialogs.SetNextAnswer(DialogAnswer{});
    QTest::keyClicks(page->NameEntry(), QStringLiteral("   "));
    QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Kind, DialogKind::Message);
    EXPECT_EQ(dialogs.Answered()[0].Text.toStdString(), core::people::kMissingNameText);
    EXPECT_TRUE(Repo().GroupsAndLinks().GetAllServiceGroups({}).empty());

    // Replaces the typed blanks. The spaces around the name are dropped on saving, so "  North "
    // is stored as "North".
    page->NameEntry()->setText(QStringLiteral("  North "));
    QTest::keyClick(page->NameEntry(), Qt::Key_Return);  // Enter saves
    ASSERT_TRUE(WaitIdle(*page));
    auto groups = Repo().GroupsAndLinks().GetAllServiceGroups({});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Name, "North");
    ASSERT_TRUE(page->OpenRow());
    // The new group stays open under its stored id, which makes the next save a renaming and not a
    // second group.
    EXPECT_EQ(page->OpenRow()->Id, groups[0].Id);
    EXPECT_FALSE(page->IsNewGroup());

    // Gives the renaming a time of its own, so that the checks below can tell the change time,
    // which must follow the clock, from the creation time, which must stay.
    clock->Set(Instant(Date(2026, 7, 1), TimeOfDay(8, 0)));
    page->NameEntry()->setText(QStringLiteral("Alpha"));
    QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    auto renamed = Repo().GroupsAndLinks().GetAllServiceGroups({});
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].Id, groups[0].Id);
    EXPECT_EQ(renamed[0].Name, "Alpha");
    EXPECT_EQ(renamed[0].CreatedAt, groups[0].CreatedAt);
    EXPECT_EQ(renamed[0].UpdatedAt, clock->UtcNow());
    EXPECT_EQ(page->OpenRow()->Name, "Alpha");
}

TEST_F(GroupsPageTest, DeletingAGroupTakesItFromItsMembersAndFromAMeetingTimeThatListsItTwice) {
    auto east = AddGroup("East"), west = AddGroup("West");
    Person ann = AddPerson("Ann", east.Id);
    // East stands in the list twice with West between. The deletion has to take out both entries
    // and keep West, and the question must still count this as one meeting time.
    FieldServiceMeetingTime twice{Guid::NewGuid(), DayOfWeek::Saturday, TimeOfDay(9, 30), "Hall",
                                  List<Guid>{east.Id, west.Id, east.Id}, clock->UtcNow(), Guid()};
    Repo().FieldService().SaveFieldServiceMeetingTime(twice, {});
    auto page = Open();
    Select(*page, 0);

    // Renamed first, then deleted.
    page->NameEntry()->setText(QStringLiteral("East side"));
    QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    // The open row has to carry the saved name by now, because the question below is expected to
    // quote it.
    ASSERT_EQ(page->OpenRow()->Name, "East side");

    // A declined question leaves both groups stored. Its record stays in the list of answered
    // dialogs, which is why the next question is found at index 1.
    dialogs.SetNextAnswer(DialogAnswer{false, {}});
    QTest::mouseClick(page->DeleteButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(Repo().GroupsAndLinks().GetAllServiceGroups({}).size(), 2u);

    dialogs.SetNextAnswer(DialogAnswer{true, {}});
    QTest::mouseClick(page->DeleteButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 2u);
    EXPECT_EQ(dialogs.Answered()[1].Text,
              QStringLiteral("Delete the group East side? 1 meeting time names it and keeps its other groups. Its 1 "
                             "member will have no group."));
    auto groups = Repo().GroupsAndLinks().GetAllServiceGroups({});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Id, west.Id);
    // Ann herself is kept and only loses her group, which makes her the one person without a group
    // in the status line below.
    EXPECT_EQ(Repo().People().FindPerson(ann.Id, {})->ServiceGroupId, std::nullopt);
    auto times = Repo().FieldService().GetAllFieldServiceMeetingTimes({});
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(static_cast<const std::vector<Guid>&>(times[0].GroupIds), std::vector<Guid>{west.Id});
    EXPECT_FALSE(page->OpenRow());
    EXPECT_TRUE(page->EmptyState()->isVisible());
    EXPECT_EQ(page->GroupList()->count(), 1);
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("1 group \u00B7 1 person without a group"));
}

// After a deletion the keys stand on the group that took its place (the next, else the one before), and on
// Add group once none is left; the deletion is spoken with what the list now holds.
TEST_F(GroupsPageTest, AfterADeletionTheKeysStandOnTheNextGroupElseOnAddGroup) {
    AddGroup("East");
    AddGroup("North");
    AddGroup("West");
    auto page = Open();
    // A widget reports having the focus only while its window is active, so the focus checks below
    // need this first.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isActiveWindow(); }));
    struct Case {
        int row;
        std::vector<QString> left;
        std::optional<QString> keysOn;  // the group with the keys, none: Add group
    };
    // The cases run on one page, each starting from what the last one left. From East, North,
    // West, deleting row 0 leaves North in its place. Deleting row 1, West, has no next group, so
    // the keys go back to North. Deleting North empties the list, and the keys go to Add group.
    for (const Case& c : std::vector<Case>{{0, {QStringLiteral("North"), QStringLiteral("West")}, QStringLiteral("North")},
                                           {1, {QStringLiteral("North")}, QStringLiteral("North")},
                                           {0, {}, std::nullopt}}) {
        SCOPED_TRACE(c.left.size());
        // The third case comes this way: the second leaves North current in row 0, and setting the
        // same row again would open nothing.
        if (page->GroupList()->currentRow() == c.row) {
            // The keys stand on the row, not opened: Return opens it.
            QTest::keyClick(page->GroupList(), Qt::Key_Return);
        } else {
            Select(*page, c.row);
        }
        ASSERT_TRUE(page->OpenRow());
        // Read before the deletion takes the row away, as the announcement must name the group.
        const QString name = RowText(*page, c.row, "groupName");
        // Pressing Delete from the keyboard puts the focus on that button at the moment its group
        // goes, so the page itself has to move the keys on.
        page->DeleteButton()->setFocus();
        dialogs.SetNextAnswer(DialogAnswer{true, {}});
        QTest::keyClick(page->DeleteButton(), Qt::Key_Space);
        ASSERT_TRUE(WaitIdle(*page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->GroupList()->count() == static_cast<int>(c.left.size()); }));
        std::vector<QString> left;
        for (int r = 0; r < page->GroupList()->count(); ++r) left.push_back(RowText(*page, r, "groupName"));
        EXPECT_EQ(left, c.left);
        EXPECT_FALSE(page->OpenRow()) << "no group opens by itself";
        if (c.keysOn) {
            EXPECT_TRUE(page->GroupList()->hasFocus());
            EXPECT_EQ(RowText(*page, page->GroupList()->currentRow(), "groupName"), *c.keysOn);
        } else {
            EXPECT_TRUE(page->AddButton()->hasFocus());
        }
        // The announcement is looked up by object name among the window's direct children, and its
        // accessible name holds the text that is spoken.
        auto* spoken = page->window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(spoken);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(spoken)->text(QAccessible::Name),
                  QStringLiteral("%1 was deleted. %2.").arg(name, page->StatusLabel()->text()));
        EXPECT_TRUE(page->StatusLabel()->text().startsWith(
            QString::fromStdString(core::people::GroupCountText(c.left.size()))));
        // Drops this round's answers so that the next one starts without them.
        dialogs.ClearAnswers();
    }
}

// The question counts the meeting times as stored when Delete is pressed, also those saved after the page loaded.
TEST_F(GroupsPageTest, TheDeleteQuestionCountsTheMeetingTimesLeftWithoutAGroup) {
    // This group sorts before "south" and so is row 0. It has no members, so the question below
    // says nothing about members.
    auto nord = AddGroup("nord");
    auto south = AddGroup("south");
    auto page = Open();
    Select(*page, 0);
    ASSERT_EQ(page->OpenRow()->Name, "nord");
    // Stored after the page has loaded. Two times name only nord and would be left without a
    // group, which gives the 2 in the question; the one for south must not be counted.
    for (auto [day, groups] : {std::pair{DayOfWeek::Thursday, List<Guid>{nord.Id}},
                               std::pair{DayOfWeek::Saturday, List<Guid>{nord.Id}},
                               std::pair{DayOfWeek::Monday, List<Guid>{south.Id}}})
        Repo().FieldService().SaveFieldServiceMeetingTime(
            FieldServiceMeetingTime{Guid::NewGuid(), day, TimeOfDay(10, 0), "Hall", groups, clock->UtcNow(), Guid()},
            {});

    const QString question = QStringLiteral(
        "Delete the group nord? 2 meeting times name it and will have no group: everybody may then be chosen for "
        "them.");
    dialogs.SetNextAnswer(DialogAnswer{false, {}});
    QTest::mouseClick(page->DeleteButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Title, QStringLiteral("Delete group"));
    EXPECT_EQ(dialogs.Answered()[0].Text, question);
    EXPECT_EQ(Repo().GroupsAndLinks().GetAllServiceGroups({}).size(), 2u) << "declined";
    EXPECT_TRUE(page->DeleteButton()->isEnabled());

    dialogs.SetNextAnswer(DialogAnswer{true, {}});
    QTest::mouseClick(page->DeleteButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 2u);
    EXPECT_EQ(dialogs.Answered()[1].Text, question);
    int withoutGroup = 0;
    // An empty list adds 1 and any other adds 0, so the two times of nord make 2 and the one that
    // keeps south adds nothing.
    for (const auto& t : Repo().FieldService().GetAllFieldServiceMeetingTimes({})) withoutGroup += t.GroupIds.empty();
    EXPECT_EQ(withoutGroup, 2);
}

// Every member of a group of thousands is listed, a scroll away; a name shows whole while its row has room for
// it, and is cut only where the row has none left beside it, then whole as its tooltip, as plain text.
TEST_F(GroupsPageTest, AGroupOfThousandsListsEveryMemberAndCutsANameOnlyWithoutRoomBesideIt) {
    auto east = AddGroup("East");
    const char* longName = "Benedikt Alexander Okafor-Lindqvist-Schwarzenberg";
    // Reads as markup on purpose: shown as rich text, the tags would vanish and the entity would
    // turn into a plain ampersand, so only plain text gives the same string back.
    const char* markupName = "<b>Dora</b> &amp; Eli von Schwarzenberg-Lindqvist";
    Person host = AddPerson(longName, east.Id);
    host.CanHostFieldService = true;
    Repo().People().SavePerson(host, {});
    AddPerson(markupName, east.Id);  // no role
    core::scheduling::FieldServiceEligibility links;
    links.SetConductor(Repo().Schedule(), host.Id, true);
    links.SetPublicWitnessing(Repo().Schedule(), host.Id, true);
    std::vector<core::storage::PersonSave> saves;
    for (int i = 0; i < 1250; ++i) {
        // The number is padded to four digits, "Member 0000" to "Member 1249", so that the names
        // differ and sort in the order of their numbers. They are collected and saved in one call
        // below.
        Person p = core::people::MakeNewPerson({fmt::format("Member {:04}", i), std::nullopt, east.Id}, *clock);
        saves.push_back({std::nullopt, p});
    }
    Repo().People().SavePeople(saves, {});
    auto page = Open();
    Select(*page, 0);
    MemberListView* list = page->MemberList();
    // The 1250 made in the loop and the two with long names; the last row is therefore 1251.
    ASSERT_EQ(list->model()->rowCount(), 1252);
    // Finds a row by the member's exact name, relying on the page's members and the list's rows
    // having the same order. It gives -1 for a name that isn't there, so both results are checked
    // before they are used as an index.
    const auto rowOf = [&](const char* name) {
        for (std::size_t i = 0; i < page->Members().size(); ++i)
            if (page->Members()[i].Name == name) return static_cast<int>(i);
        return -1;
    };
    const int hostRow = rowOf(longName), markupRow = rowOf(markupName);
    ASSERT_GE(hostRow, 0);
    ASSERT_GE(markupRow, 0);
    const QString roles = QString::fromStdString(page->Members()[static_cast<std::size_t>(hostRow)].Roles);
    ASSERT_FALSE(roles.isEmpty());

    // With room to spare, nothing is cut, and nothing has a tooltip.
    EXPECT_EQ(list->Shown(hostRow).Name, QString::fromUtf8(longName));
    EXPECT_EQ(list->Shown(hostRow).Roles, roles);
    EXPECT_EQ(list->Shown(markupRow).Name, QString::fromUtf8(markupName));
    list->scrollTo(list->model()->index(hostRow, 0));
    EXPECT_TRUE(test::HoveredToolTip(list->viewport(), list->Shown(hostRow).NameRect.center()).isEmpty());
    list->scrollToBottom();
    QApplication::processEvents();
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(1251, 0))));

    // Narrower by 40 px than the host's name and roles need: the name is cut, its roles keep their room, and a
    // row without roles gives its name the whole row.
    const QFontMetrics nameMetrics(MemberDelegate::NameFont(list->font()));
    // The width at which the host's name, the gap and the roles just fit, measured with the
    // delegate's own fonts, so that the cut below doesn't depend on the fonts of the machine.
    const int need = nameMetrics.horizontalAdvance(QString::fromUtf8(longName)) + MemberDelegate::kSpacing +
                     QFontMetrics(MemberDelegate::RolesFont(list->font())).horizontalAdvance(roles);
    // Changes the page's width by what the list's viewport has too much: with a viewport of 700
    // and a wanted room of 500, the page gets 200 narrower. This needs the list to take up the
    // whole change. The layout may follow later, so it waits for the exact width and gives false
    // if that never comes.
    const auto narrowTo = [&](int room) {
        page->resize(page->width() - (list->viewport()->width() - room), page->height());
        return QTest::qWaitFor([&] { return list->viewport()->width() == room; });
    };
    ASSERT_TRUE(narrowTo(need - 40));
    EXPECT_TRUE(list->Shown(hostRow).Name.endsWith(QChar(0x2026))) << list->Shown(hostRow).Name.toStdString();
    EXPECT_EQ(list->Shown(hostRow).Roles, roles) << "the roles keep their room";
    EXPECT_EQ(list->Shown(markupRow).Name, QString::fromUtf8(markupName));
    // Makes the check above mean something: this name is wider than the name column, so it can
    // only show whole by using the room its missing roles leave free.
    EXPECT_GT(nameMetrics.horizontalAdvance(QString::fromUtf8(markupName)), list->NameColumn());
    list->scrollTo(list->model()->index(hostRow, 0));
    EXPECT_EQ(test::HoveredToolTip(list->viewport(), list->Shown(hostRow).NameRect.center()),
              QString::fromUtf8(longName));
    // The roles aren't cut, so hovering over them offers no tooltip even though the name in the
    // same row has one.
    EXPECT_TRUE(test::HoveredToolTip(list->viewport(), list->Shown(hostRow).RolesRect.center()).isEmpty());
    EXPECT_TRUE(test::Screenshot(*page, "groups_page_narrow"));

    // Too narrow for the name without roles as well: cut, and whole as its tooltip, as written.
    ASSERT_TRUE(narrowTo(nameMetrics.horizontalAdvance(QString::fromUtf8(markupName)) - 30));
    list->scrollTo(list->model()->index(markupRow, 0));
    ASSERT_TRUE(list->Shown(markupRow).Name.endsWith(QChar(0x2026)));
    EXPECT_EQ(test::HoveredToolTip(list->viewport(), list->Shown(markupRow).NameRect.center(), "groups_member_tooltip"),
              QString::fromUtf8(markupName));

}

// The first column of the widget's part of the page's picture, in the page's coordinates, that holds a pixel
// of its text.
int InkLeft(GroupsPage& page, QWidget* widget) {
    // The widget's place within the page, used both to cut out its part of the picture and to turn
    // a column of that part back into the page's coordinates: ink in column 1 of a widget at 300
    // gives 301.
    const QRect box(widget->mapTo(&page, QPoint(0, 0)), widget->size());
    const QImage shown = page.grab(box).toImage();
    // The top left pixel stands for the background, so that corner must be free of text.
    const QColor back = shown.pixelColor(0, 0);
    // Goes column by column, so the first hit is the leftmost one. The contrast limit passes over
    // the faint pixels at a letter's edge, and -1 means that no text was found.
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            if (test::Contrast(shown.pixelColor(x, y), back) > 2.0) return box.left() + x;
    return -1;
}

// The members' count stands on the edge of the name field and the list under it, in both themes.
TEST_F(GroupsPageTest, TheMemberCountLinesUpWithTheNameFieldAndTheList) {
    auto north = AddGroup("North");
    AddPerson("Ann", north.Id);
    for (const auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        // Forced before the page is opened, so that each round builds a new page under its own
        // theme.
        resources::ForceTheme(theme);
        auto page = Open();
        Select(*page, 0);
        ASSERT_TRUE(page->MemberCountLabel()->isVisible());
        // Handles the events still waiting after the group was opened, so that the positions are
        // read from a settled layout.
        QCoreApplication::processEvents();
        const int field = page->NameEntry()->mapTo(page.get(), QPoint(0, 0)).x();
        const int list = page->MemberList()->mapTo(page.get(), QPoint(0, 0)).x();
        EXPECT_EQ(list, field);
        // The glyph's own side bearing, a pixel or so, is all that stands between the edge and the ink.
        EXPECT_LE(std::abs(InkLeft(*page, page->MemberCountLabel()) - field), 1);
        EXPECT_LE(std::abs(InkLeft(*page, page->MembersNote()) - field), 1);
        EXPECT_LE(std::abs(InkLeft(*page, page->MemberList()->viewport()) - field), 1);
    }
    resources::ForceTheme(std::nullopt);
}

TEST_F(GroupsPageTest, WritesAScreenshotWithSampleRows) {
    // The sample covers the kinds of row side by side: a member with several roles, one with a
    // single role, an idle one, and a group without members.
    auto east = AddGroup("East"), north = AddGroup("North");
    AddGroup("South (new)");
    Person ann = AddPerson("Ann Weber", east.Id);
    ann.CanHostFieldService = true;
    Repo().People().SavePerson(ann, {});
    Person ben = AddPerson("Benedikt Okafor", east.Id);
    Person cleo = AddPerson("Cleo Diaz", east.Id);
    cleo.Status = core::entities::PersonStatus::Idle;
    Repo().People().SavePerson(cleo, {});
    AddPerson("Dora Lind", north.Id);
    core::scheduling::FieldServiceEligibility links;
    links.SetConductor(Repo().Schedule(), ann.Id, true);
    links.SetTechnician(Repo().Schedule(), ben.Id, true);
    links.SetPublicWitnessing(Repo().Schedule(), ann.Id, true);
    auto page = Open();
    Select(*page, 0);
    EXPECT_TRUE(test::Screenshot(*page, "groups_page"));
    // The open page changes its theme here without being built again, so the second picture also
    // shows how it follows a switch. The events are handled first to let it repaint.
    resources::ForceTheme(resources::Theme::Dark);
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(*page, "groups_page_dark"));
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::groups

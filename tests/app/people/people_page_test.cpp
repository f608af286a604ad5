#include "app/people/people_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QAccessible>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPaintEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <optional>

#include "app/accessible_events.h"
#include "app/widgets/drop_down.h"
#include "app/page_support.h"
#include "app/people/people_delegates.h"
#include "app/people/people_header.h"
#include "app/people/people_layout.h"
#include "app/people/people_list.h"
#include "app/people/people_model.h"
#include "app/people/person_edit_page.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/services/app_services.h"
#include "app/shell/app_shell.h"
#include "core/interchange/unfinished_import.h"
#include "core/people/people_texts.h"
#include "core/storage/db/connection.h"
#include "core/storage/keys/database_key.h"
#include "support/page_fixture.h"

namespace tavrel::app::people {
namespace {

using core::entities::FieldServiceAssignment;
using core::entities::Person;
using core::people::PersonField;
using core::scheduling::FieldServiceEligibility;
using dialogs::DialogAnswer;
using dialogs::DialogKind;

class PeoplePageTest : public test::PageFixture {
protected:
    std::unique_ptr<PeoplePage> Open() {
        auto page = std::make_unique<PeoplePage>(provider, dialogs, clock);
        page->resize(1100, 520);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        EXPECT_TRUE(WaitIdle(*page));
        return page;
    }
    // The person's cell in the list, scrolled into view.
    static QModelIndex CellOf(PeoplePage& page, const Guid& id, int column) {
        const int listRow = page.Model()->ListRowOf(page.RowOf(id));
        EXPECT_GE(listRow, 0);
        const QModelIndex index = page.Model()->index(listRow, column);
        page.List()->scrollTo(index);
        return index;
    }
    static QRect CellRect(PeoplePage& page, const Guid& id, int column) {
        return page.List()->visualRect(CellOf(page, id, column));
    }
    static void Click(PeoplePage& page, const Guid& id, int column) {
        QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, {}, CellRect(page, id, column).center());
    }
    static bool IsTicked(PeoplePage& page, const Guid& id, PersonField field) {
        const int column = PeopleModel::Host + static_cast<int>(field);
        return CellOf(page, id, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    static QString GroupOf(PeoplePage& page, const Guid& id) {
        return CellOf(page, id, PeopleModel::Group).data().toString();
    }
    // The row's group drop-down with its list open, opened by a click on the cell.
    static widgets::DropDown* OpenGroupList(PeoplePage& page, const Guid& id) {
        Click(page, id, PeopleModel::Group);
        widgets::DropDown* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (box = page.List()->Delegate()->OpenEditor()) != nullptr; }));
        return box;
    }
    // A choice in the open list, as the keys make it: the item under the keys, then Return; the drop-down goes
    // once the row has its choice.
    static void ChooseInList(widgets::DropDown* box, int index) {
        QPointer<widgets::DropDown> open(box);
        box->view()->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open; })) << "the drop-down closed";
    }
    static void Choose(PeoplePage& page, const Guid& id, int index) {
        widgets::DropDown* box = OpenGroupList(page, id);
        ASSERT_TRUE(box);
        ChooseInList(box, index);
    }
    // The text the cell shows, cut to its column.
    static QString Shown(PeoplePage& page, const Guid& id, int column) {
        return PeopleDelegate::ShownText(*page.List(), CellOf(page, id, column));
    }
    // The tooltip the cell shows when the pointer rests on it, as a reader sees it; empty for none.
    static QString ToolTipOf(PeoplePage& page, const Guid& id, int column) {
        const QString tip = PeopleDelegate::ToolTipFor(*page.List(), CellOf(page, id, column));
        if (tip.isEmpty()) return {};
        QTextDocument shown;
        shown.setHtml(tip);
        return shown.toPlainText();
    }
    static PersonEditPage* OpenAddDialog(PeoplePage& page) {
        QTest::mouseClick(page.AddButton(), Qt::LeftButton);
        PersonEditPage* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = page.findChild<PersonEditPage*>()) != nullptr; }));
        return dialog;
    }
};

// Groups made on another page show in the summary when the page is shown again; a message of an action stays.
TEST_F(PeoplePageTest, TheSummaryCountsGroupsMadeWhileThePageWasHidden) {
    AddGroup("East");
    auto page = Open();
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("0 people \u00B7 1 group"));
    page->hide();
    AddGroup("West");
    page->show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page->StatusLabel()->text() == QStringLiteral("0 people \u00B7 2 groups"); }, 5000))
        << page->StatusLabel()->text().toStdString();

    page->StatusLabel()->setText(QStringLiteral("Ann Weber was added."));
    page->hide();
    AddGroup("North");
    page->show();
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("Ann Weber was added."));
}

TEST_F(PeoplePageTest, AddsAPersonAndStoresEverySettingChangedInTheRow) {
    auto east = AddGroup("East");
    auto west = AddGroup("West");
    auto page = Open();
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("0 people \u00B7 2 groups"));
    EXPECT_TRUE(page->EmptyText()->isVisible());

    PersonEditPage* dialog = OpenAddDialog(*page);
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->NameEntry(), QStringLiteral("   "));
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->ErrorLabel()->isVisible());
    EXPECT_EQ(dialog->ErrorLabel()->text().toStdString(), core::people::kMissingNameText);
    dialog->NameEntry()->setText(QStringLiteral("  Ann Weber "));
    dialog->AddressEntry()->setText(QStringLiteral("   "));
    ASSERT_EQ(dialog->GroupPicker()->Items().size(), 3);
    dialog->GroupPicker()->setCurrentIndex(1);  // East
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);  // a second press answers nothing more
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("Ann Weber was added."));
    ASSERT_EQ(Repo().People().GetAllPeople({}).size(), 1u);
    Person ann = Repo().People().GetAllPeople({})[0];
    EXPECT_EQ(ann.DisplayName, "Ann Weber");
    EXPECT_EQ(ann.Address, std::nullopt);
    EXPECT_EQ(ann.ServiceGroupId, east.Id);
    EXPECT_TRUE(page->AddButton()->isEnabled());

    // Each setting through its own control, then the group.
    EXPECT_EQ(Shown(*page, ann.Id, PeopleModel::Name), QStringLiteral("Ann Weber"));
    EXPECT_EQ(GroupOf(*page, ann.Id), QStringLiteral("East"));
    for (int column :
         {PeopleModel::Host, PeopleModel::Technician, PeopleModel::Conductor, PeopleModel::PublicWitnessing})
        Click(*page, ann.Id, column);
    Choose(*page, ann.Id, 2);  // West
    ASSERT_TRUE(WaitIdle(*page));

    Person stored = *Repo().People().FindPerson(ann.Id, {});
    EXPECT_TRUE(stored.CanHostFieldService);
    EXPECT_EQ(stored.ServiceGroupId, west.Id);
    EXPECT_EQ(stored.CreatedAt, ann.CreatedAt);
    auto eligibility = FieldServiceEligibility::Load(Repo().Schedule());
    EXPECT_TRUE(eligibility.IsTechnician(ann.Id));
    EXPECT_TRUE(eligibility.IsConductor(ann.Id));
    EXPECT_TRUE(eligibility.IsPublicWitnessingApproved(ann.Id));

    // A new page reads it all back.
    page.reset();
    auto again = Open();
    for (PersonField f : {PersonField::CanHost, PersonField::Technician, PersonField::Conductor,
                          PersonField::PublicWitnessing})
        EXPECT_TRUE(IsTicked(*again, ann.Id, f)) << static_cast<int>(f);
    EXPECT_EQ(GroupOf(*again, ann.Id), QStringLiteral("West"));
    EXPECT_EQ(again->StatusLabel()->text(), QStringLiteral("1 person \u00B7 2 groups"));

    // Unticking takes the link away again.
    Click(*again, ann.Id, PeopleModel::Conductor);
    ASSERT_TRUE(WaitIdle(*again));
    EXPECT_FALSE(FieldServiceEligibility::Load(Repo().Schedule()).IsConductor(ann.Id));
}

// Return in either entry of the new-person form saves it, as the Save button does; without a name it refuses.
TEST_F(PeoplePageTest, ReturnInTheNewPersonFormSavesIt) {
    auto page = Open();
    struct Case {
        const char* name;
        QLineEdit* (PersonEditPage::*entry)() const;
    };
    const Case cases[] = {{"Lena Roth", &PersonEditPage::NameEntry},
                          {"Max Amsel", &PersonEditPage::AddressEntry}};
    std::size_t stored = 0;
    for (const Case& c : cases) {
        PersonEditPage* dialog = OpenAddDialog(*page);
        ASSERT_TRUE(dialog);
        QLineEdit* entry = (dialog->*c.entry)();
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_Return);
        EXPECT_TRUE(dialog->ErrorLabel()->isVisible()) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        dialog->NameEntry()->setText(QString::fromUtf8(c.name));
        QTest::keyClick(entry, Qt::Key_Return);
        ASSERT_TRUE(WaitIdle(*page));
        auto people = Repo().People().GetAllPeople({});
        ASSERT_EQ(people.size(), ++stored) << c.name;
        EXPECT_TRUE(std::any_of(people.begin(), people.end(),
                                [&](const Person& p) { return p.DisplayName == c.name; }));
        EXPECT_EQ(page->StatusLabel()->text(),
                  QStringLiteral("%1 was added.").arg(QString::fromUtf8(c.name)));
    }
}

TEST_F(PeoplePageTest, AFailedSaveIsShownAndTheRowShowsTheStoredValueAgain) {
    auto east = AddGroup("East");
    Person ann = AddPerson("Ann");
    auto page = Open();
    Sql("CREATE TRIGGER no_person_update BEFORE UPDATE ON Person BEGIN SELECT RAISE(ABORT, 'disk is full'); "
        "END;"
        "CREATE TRIGGER no_link BEFORE INSERT ON PersonDutyTypeAssignment BEGIN SELECT RAISE(ABORT, 'disk is "
        "full'); END;");
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> showsStored;
    } cases[] = {
        {"host", [&] { Click(*page, ann.Id, PeopleModel::Host); },
         [&] { return !IsTicked(*page, ann.Id, PersonField::CanHost); }},
        {"conductor", [&] { Click(*page, ann.Id, PeopleModel::Conductor); },
         [&] { return !IsTicked(*page, ann.Id, PersonField::Conductor); }},
        {"group", [&] { Choose(*page, ann.Id, 1); },
         [&] { return CellOf(*page, ann.Id, PeopleModel::Group).data(Qt::EditRole).toInt() == 0; }},
    };
    for (const Case& c : cases) {
        page->StatusLabel()->clear();
        c.change();
        ASSERT_TRUE(WaitIdle(*page)) << c.what;
        EXPECT_TRUE(c.showsStored()) << c.what;
        EXPECT_TRUE(page->StatusLabel()->text().startsWith(QStringLiteral("The change to Ann was not saved")))
            << c.what << ": " << page->StatusLabel()->text().toStdString();
        EXPECT_TRUE(page->StatusLabel()->text().contains(QStringLiteral("disk is full"))) << c.what;
    }
    Person stored = *Repo().People().FindPerson(ann.Id, {});
    EXPECT_FALSE(stored.CanHostFieldService);
    EXPECT_EQ(stored.ServiceGroupId, std::nullopt);
    EXPECT_FALSE(FieldServiceEligibility::Load(Repo().Schedule()).IsConductor(ann.Id));
    (void)east;
}

// A removal by the keys: the keys leave the row that goes as soon as it is confirmed, and once it is stored
// stand on the name of the row that took its place (the next, else the one before), or on Add person once
// nobody is left; the removal is spoken with the list's new count.
TEST_F(PeoplePageTest, AfterARemovalByTheKeysTheKeysStandOnTheNextRowElseOnAdd) {
    Person ann = AddPerson("Ann"), bob = AddPerson("Bob"), cy = AddPerson("Cy");
    auto page = Open();
    ASSERT_TRUE(test::Activate(*page));
    PeopleList* list = page->List();
    struct Case {
        Guid removed;
        std::vector<std::string> left;
        const char* keysOn;  // the name with the keys, none: Add person
    };
    for (const Case& c : std::vector<Case>{{ann.Id, {"Bob", "Cy"}, "Bob"},
                                           {cy.Id, {"Bob"}, "Bob"},
                                           {bob.Id, {}, nullptr}}) {
        SCOPED_TRACE(c.left.size());
        list->setFocus();
        const int row = page->Model()->ListRowOf(page->RowOf(c.removed));
        list->setCurrentIndex(page->Model()->index(row, PeopleModel::Remove));
        dialogs.SetNextAnswer(DialogAnswer{true, {}});
        QTest::keyClick(list, Qt::Key_Space);
        ASSERT_TRUE(test::WaitFor([&] { return dialogs.Answered().size() > 0; }));
        // Once confirmed, the keys are off the row that goes.
        const QModelIndex at = list->currentIndex();
        if (c.left.empty()) {
            EXPECT_TRUE(page->AddButton()->hasFocus());
        } else if (at.isValid()) {
            EXPECT_NE(page->Rows()[static_cast<std::size_t>(page->Model()->RowAtListRow(at.row()))].Id, c.removed);
        }
        ASSERT_TRUE(WaitIdle(*page));
        ASSERT_TRUE(test::WaitFor([&] { return page->RowOf(c.removed) == -1; }));
        QApplication::processEvents();
        std::vector<std::string> left;
        for (const auto& r : page->Rows()) left.push_back(r.Name);
        EXPECT_EQ(left, c.left);
        if (c.keysOn) {
            EXPECT_TRUE(list->hasFocus());
            EXPECT_EQ(list->currentIndex().column(), PeopleModel::Name);
            EXPECT_EQ(list->currentIndex().data().toString().toStdString(), c.keysOn);
        } else {
            EXPECT_TRUE(page->AddButton()->hasFocus());
        }
        auto* spoken = page->window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(spoken);
        const QString said = QAccessible::queryAccessibleInterface(spoken)->text(QAccessible::Name);
        const std::string name = c.removed == ann.Id ? "Ann" : c.removed == bob.Id ? "Bob" : "Cy";
        EXPECT_EQ(said.toStdString(),
                  name + " was removed. " +
                      core::people::PeopleSummaryText(c.left.size(), c.left.size(),
                                                      static_cast<std::size_t>(page->Groups().Count()), false) +
                      ".");
        dialogs.ClearAnswers();
    }
}

TEST_F(PeoplePageTest, RemovingAPersonAfterTheConfirmationTakesAllTheirAssignmentsAndLinks) {
    Person ann = AddPerson("Ann"), bob = AddPerson("Bob");
    const Date today = clock->Today();
    auto assign = [&](Date d, std::optional<Guid> c, std::optional<Guid> h, std::optional<Guid> t) {
        FieldServiceAssignment a;
        a.Date = d;
        a.StartTime = TimeOfDay(9, 30);
        a.ConductorId = c;
        a.HostId = h;
        a.TechnicianId = t;
        Repo().FieldService().SaveFieldServiceAssignment(a, {});
    };
    assign(today, ann.Id, bob.Id, ann.Id);
    assign(today.AddDays(-30), bob.Id, ann.Id, std::nullopt);
    Repo().Absences().SaveUnavailabilityEntry({Guid::NewGuid(), ann.Id, today, today.AddDays(2), "away"}, {});
    Repo().Absences().SaveUnavailabilityEntry({Guid::NewGuid(), bob.Id, today, today, std::nullopt}, {});
    FieldServiceEligibility links;
    links.SetConductor(Repo().Schedule(), ann.Id, true);
    links.SetPublicWitnessing(Repo().Schedule(), ann.Id, true);
    links.SetTechnician(Repo().Schedule(), bob.Id, true);
    auto page = Open();

    // Declined: nothing changes.
    dialogs.SetNextAnswer(DialogAnswer{false, {}});
    Click(*page, ann.Id, PeopleModel::Remove);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(dialogs.Answered()[0].Kind, DialogKind::Confirm);
    EXPECT_EQ(dialogs.Answered()[0].Look, app::dialogs::ConfirmLook::Destructive);
    EXPECT_TRUE(dialogs.Answered()[0].Text.contains(QStringLiteral("Ann: 2 meetings")));
    EXPECT_TRUE(Repo().People().FindPerson(ann.Id, {}));
    EXPECT_EQ(page->Rows().size(), 2u);

    dialogs.SetNextAnswer(DialogAnswer{true, {}});
    Click(*page, ann.Id, PeopleModel::Remove);
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("Ann was removed."));
    EXPECT_EQ(page->RowOf(ann.Id), -1);
    EXPECT_FALSE(Repo().People().FindPerson(ann.Id, {}));
    for (const auto& a :
         Repo().FieldService().GetFieldServiceAssignmentsInRange(today.AddYears(-3), today.AddYears(3), {}))
        EXPECT_FALSE(core::people::NamesPerson(a, ann.Id)) << a.Date.ToIsoString();
    EXPECT_EQ(Repo()
                  .FieldService()
                  .GetFieldServiceAssignmentsInRange(today.AddYears(-3), today.AddYears(3), {})
                  .size(),
              2u);
    auto entries = Repo().Absences().GetAllUnavailability({});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].PersonId, bob.Id);
    auto remaining = Repo().GroupsAndLinks().GetAllPersonDutyTypeAssignments({});
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0].PersonId, bob.Id);
}

TEST_F(PeoplePageTest, ARemovalThatClearsOneMeetingSaysSoInTheSingular) {
    Person ann = AddPerson("Ann");
    FieldServiceAssignment a;
    a.Date = clock->Today();
    a.StartTime = TimeOfDay(9, 30);
    a.ConductorId = ann.Id;
    a.HostId = ann.Id;  // one meeting, however many roles in it
    Repo().FieldService().SaveFieldServiceAssignment(a, {});
    auto page = Open();
    dialogs.SetNextAnswer(DialogAnswer{false, {}});
    Click(*page, ann.Id, PeopleModel::Remove);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_TRUE(dialogs.Answered()[0].Text.startsWith(
        QStringLiteral("Ann: 1 meeting for field service names this person. It will be cleared")))
        << dialogs.Answered()[0].Text.toStdString();
}

// A save refused at line 4: the people of the lines before it stay, the page shows them and says how many
// were saved and which line was refused; the next change in the list replaces that report.
TEST_F(PeoplePageTest, AnImportRefusedPartWayShowsThePeopleSavedBeforeTheRefusedLine) {
    Person kept = AddPerson("Zora Kept");
    auto page = Open();
    Sql("CREATE TRIGGER refuse_carl BEFORE INSERT ON Person WHEN NEW.DisplayName = 'Carl Third' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the store'); END;");
    const QString path = QString::fromStdString((dir / "people.csv").string());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,Group\nAnna First,North\nBen Second,\nCarl Third,South\nDora Fourth,\n");
    file.close();

    dialogs.SetNextAnswer(DialogAnswer{true, path});
    dialogs.SetNextAnswer(DialogAnswer{});
    QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 2u);
    EXPECT_EQ(dialogs.Answered()[0].Kind, DialogKind::OpenFile);
    EXPECT_EQ(dialogs.Answered()[0].Text, QStringLiteral("CSV (*.csv);;All files (*)"));
    EXPECT_EQ(dialogs.Answered()[1].Kind, DialogKind::Message);
    const QString report = QStringLiteral("Line 4 was refused. People saved from the lines before it: 2.");
    EXPECT_TRUE(dialogs.Answered()[1].Text.contains(QStringLiteral("refused by the store")))
        << dialogs.Answered()[1].Text.toStdString();
    EXPECT_TRUE(dialogs.Answered()[1].Text.endsWith(report)) << dialogs.Answered()[1].Text.toStdString();
    EXPECT_EQ(page->StatusLabel()->text(), report);

    std::vector<std::string> shown;
    for (const auto& row : page->Rows()) shown.push_back(row.Name);
    EXPECT_EQ(shown, (std::vector<std::string>{"Anna First", "Ben Second", "Zora Kept"}));
    EXPECT_TRUE(page->ImportButton()->isEnabled());

    Click(*page, kept.Id, PeopleModel::Host);
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("3 people \u00B7 2 groups"));
}

// An import committed two saves at a time whose refused line's chunk cannot be saved again (its commit fails
// on a reference left dangling): the page says exactly the people that a fresh open of the database finds,
// and shows them.
TEST_F(PeoplePageTest, ACutShortImportSaysThePeopleThatAFreshOpenFinds) {
    struct Case {
        const char* dangling;
        const char* refused;
        QString lead;
        QString report;
        std::size_t kept;
    } cases[] = {
        {"Carl Third", "Dora Fourth", QStringLiteral("The people could not all be imported: "),
         QStringLiteral("Line 5 was refused. People saved from the lines before line 4: 2."), 2},
        {"Anna First", "Ben Second", QStringLiteral("The people could not be imported: "),
         QStringLiteral("Line 3 was refused. No person was saved."), 0},
    };
    auto& sqlite = dynamic_cast<core::storage::SqliteRidedorudureRepository&>(Repo());
    sqlite.Db().SetSaveListChunk(2);
    const QString path = QString::fromStdString((dir / "people.csv").string());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name\nAnna First\nBen Second\nCarl Third\nDora Fourth\nEma Fifth\n");
    file.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        Sql("DELETE FROM Person; DROP TRIGGER IF EXISTS dangle; DROP TRIGGER IF EXISTS refuse;"
            "DROP TABLE IF EXISTS child; DROP TABLE IF EXISTS parent; PRAGMA foreign_keys = ON;"
            "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
            "CREATE TABLE child (pid INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED);");
        Sql(std::string("CREATE TRIGGER dangle AFTER INSERT ON Person WHEN NEW.DisplayName = '") +
            c.dangling + "' BEGIN INSERT INTO child VALUES (1); END;");
        Sql(std::string("CREATE TRIGGER refuse BEFORE INSERT ON Person WHEN NEW.DisplayName = '") +
            c.refused + "' BEGIN SELECT RAISE(ABORT, 'refused by the store'); END;");
        auto page = Open();
        dialogs.ClearAnswers();
        dialogs.SetNextAnswer(DialogAnswer{true, path});
        dialogs.SetNextAnswer(DialogAnswer{});
        QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitIdle(*page));
        ASSERT_EQ(dialogs.Answered().size(), 2u);
        const QString message = dialogs.Answered()[1].Text;
        EXPECT_TRUE(message.startsWith(c.lead + QStringLiteral("refused by the store")))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.report)) << message.toStdString();
        EXPECT_EQ(page->StatusLabel()->text(), c.report);

        core::storage::FieldServiceRepositoryProvider fresh(keys, dir / "tavrel.db");
        std::vector<std::string> stored;
        for (const Person& p : fresh.GetRepository()->People().GetAllPeople({}))
            stored.push_back(*p.DisplayName);
        std::sort(stored.begin(), stored.end());
        std::vector<std::string> shown;
        for (const auto& row : page->Rows()) shown.push_back(row.Name);
        EXPECT_EQ(shown, stored);
        EXPECT_EQ(stored.size(), c.kept);
    }
}

// An import that went through, whose reload of the list then failed (a row that no longer reads): the page
// says what was imported and that the list could not be reloaded.
TEST_F(PeoplePageTest, AnImportWhoseReloadFailedSaysWhatWasImported) {
    auto page = Open();
    Sql("CREATE TRIGGER spoil AFTER INSERT ON Person WHEN NEW.DisplayName = 'Ben Second' "
        "BEGIN UPDATE Person SET CreatedAt = 'not an instant' WHERE Id = NEW.Id; END;");
    const QString path = QString::fromStdString((dir / "people.csv").string());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name\nAnna First\nBen Second\n");
    file.close();
    dialogs.SetNextAnswer(DialogAnswer{true, path});
    QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 1u);  // the file only: no alert that nothing was imported
    const QString status = page->StatusLabel()->text();
    EXPECT_TRUE(status.startsWith(
        QStringLiteral("People imported: 2 new, 0 updated. The list could not be reloaded: ")))
        << status.toStdString();
    EXPECT_TRUE(page->ImportButton()->isEnabled());
    core::storage::FieldServiceRepositoryProvider fresh(keys, dir / "tavrel.db");
    auto& stored = dynamic_cast<core::storage::SqliteRidedorudureRepository&>(*fresh.GetRepository());
    EXPECT_EQ(stored.Open()->Scalar("SELECT count(*) FROM Person").AsInteger(), 2);
}

// While no list could be loaded, a search leaves the failure in the status line: the list is not known to be
// empty. The next load that goes through says the counts again.
TEST_F(PeoplePageTest, ASearchKeepsTheFailureOfALoad) {
    Person ann = AddPerson("Ann");
    Sql("UPDATE Person SET CreatedAt = 'not an instant'");
    auto page = Open();
    const QString failure = page->StatusLabel()->text();
    ASSERT_TRUE(failure.startsWith(QStringLiteral("The people could not be loaded: ")))
        << failure.toStdString();
    for (const char* query : {"a", "an", ""}) {
        page->SearchEntry()->setText(QString::fromLatin1(query));
        EXPECT_EQ(page->StatusLabel()->text(), failure) << query;
    }
    EXPECT_FALSE(page->EmptyText()->isVisible()) << "not known to be empty";
    Repo().People().SavePerson(ann, {});
    page->hide();
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Rows().size() == 1u; }));
    ASSERT_TRUE(WaitIdle(*page));
    page->SearchEntry()->setText(QStringLiteral("b"));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("0 of 1 person \u00B7 0 groups"));
}

TEST_F(PeoplePageTest, ImportsACsvFileAndShowsTheCounts) {
    AddPerson("Anna Weber");
    auto page = Open();
    // The same file once as UTF-8 and once as UTF-16 with its byte-order mark: the second run matches
    // everyone.
    QFile source(QStringLiteral(TAVREL_TEST_DATA "/people/import.csv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    const QString utf16Path = QString::fromStdString((dir / "people-utf16.csv").string());
    QFile utf16(utf16Path);
    ASSERT_TRUE(utf16.open(QIODevice::WriteOnly));
    utf16.write("\xFF\xFE", 2);
    utf16.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    utf16.close();

    struct Case {
        QString path;
        QString summary;
    } cases[] = {
        {QStringLiteral(TAVREL_TEST_DATA "/people/import.csv"),
         QStringLiteral(
             "People imported: 2 new, 1 updated. Groups created: 1. Lines skipped for want of a name: 1.")},
        {utf16Path,
         QStringLiteral("People imported: 0 new, 3 updated. Lines skipped for want of a name: 1.")},
    };
    for (const Case& c : cases) {
        dialogs.SetNextAnswer(DialogAnswer{true, c.path});
        QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
        EXPECT_FALSE(page->ImportButton()->isEnabled());
        EXPECT_TRUE(page->BusyIndicator()->isVisible());
        ASSERT_TRUE(WaitIdle(*page));
        EXPECT_EQ(page->StatusLabel()->text(), c.summary);
        EXPECT_FALSE(page->BusyIndicator()->isVisible());
        EXPECT_TRUE(page->ImportButton()->isEnabled());
    }
    ASSERT_EQ(page->Rows().size(), 3u);
    EXPECT_EQ(page->Rows()[0].Name, "anna weber");
    EXPECT_EQ(page->Rows()[0].Address, "Hill Road 2");
    EXPECT_EQ(page->Groups().Count(), 1);
    EXPECT_EQ(page->Groups().NameOf(Repo().GroupsAndLinks().GetAllServiceGroups({})[0].Id), "North");
    EXPECT_EQ(page->Rows()[1].GroupIndex, 1);  // Ben Okafor in North
    EXPECT_EQ(page->Rows()[2].GroupIndex, 0);  // Cara Diaz without a group
}

// A screen reader hears each tick with its state, in the row and on Space, and is told of the one cell that
// changed; each row is named by its person, and its controls are focusable.
TEST_F(PeoplePageTest, ATickSaysItsStateAndOnlyItsCellIsToldOfAChange) {
    Person ann = AddPerson("Ann"), bob = AddPerson("Bob");
    auto page = Open();
    PeopleList* list = page->List();
    ASSERT_TRUE(test::Activate(*page));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(table && table->tableInterface());
    auto cell = [&](const Guid& id, int column) {
        const QModelIndex index = CellOf(*page, id, column);
        return table->tableInterface()->cellAt(index.row(), index.column());
    };
    for (const Person* p : {&ann, &bob}) {
        QAccessibleTableCellInterface* host = cell(p->Id, PeopleModel::Host)->tableCellInterface();
        ASSERT_TRUE(host);
        const QList<QAccessibleInterface*> headers = host->rowHeaderCells();
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers[0]->text(QAccessible::Name).toStdString(), *p->DisplayName);
        // Made for the caller, who owns them: given to the cache to be deleted.
        for (QAccessibleInterface* header : headers)
            QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(header));
    }
    for (int column : {PeopleModel::Group, PeopleModel::Host, PeopleModel::Remove})
        EXPECT_TRUE(cell(ann.Id, column)->state().focusable) << column;
    const std::pair<int, const char*> roles[] = {{PeopleModel::Host, "Host"},
                                                 {PeopleModel::Technician, "Technician"},
                                                 {PeopleModel::Conductor, "Conductor"},
                                                 {PeopleModel::PublicWitnessing, "Public witnessing"}};
    for (const auto& [column, role] : roles)
        EXPECT_EQ(cell(ann.Id, column)->text(QAccessible::Name).toStdString(),
                  std::string(role) + ", not ticked");

    test::AccessibleEvents events;
    QSignalSpy changes(page->Model(), &QAbstractItemModel::dataChanged);
    list->setFocus();
    const QModelIndex conductor = CellOf(*page, ann.Id, PeopleModel::Conductor);
    list->setCurrentIndex(conductor);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(cell(ann.Id, PeopleModel::Conductor)->text(QAccessible::Name),
              QStringLiteral("Conductor, ticked"));
    EXPECT_EQ(cell(ann.Id, PeopleModel::Host)->text(QAccessible::Name), QStringLiteral("Host, not ticked"));
    // A screen reader reads no change of a cell's state: the new one is spoken from the window.
    auto* spoken = page->window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spoken)->text(QAccessible::Name),
              QStringLiteral("Conductor, ticked"));
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_TRUE(IsTicked(*page, ann.Id, PersonField::Conductor));
    // The toggle and its save: the one cell, once.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>(), conductor);
    EXPECT_EQ(changes[0][1].value<QModelIndex>(), conductor);
    EXPECT_TRUE(changes[0][2].value<QList<int>>().contains(Qt::AccessibleTextRole));
    if (test::AccessibleEvents::Told()) {
        EXPECT_EQ(events.Count([](const test::AccessibleEvents::Seen& e) {
                      return e.type == QAccessible::StateChanged && e.changed.checked;
                  }),
                  1);
    }
}

// The keyboard reaches every control of a row, as the mouse does: the list is one Tab stop, the arrows walk
// its name and controls past the address; Space or Return ticks, opens the group's menu or asks to remove.
TEST_F(PeoplePageTest, TheKeyboardReachesEveryControlOfTheRows) {
    AddGroup("East");
    Person ann = AddPerson("Ann"), bob = AddPerson("Bob");
    auto page = Open();
    PeopleList* list = page->List();
    ASSERT_TRUE(test::Activate(*page));
    // Tabbed into from the header's last button, the list starts at the first row's drop-down.
    page->AddButton()->setFocus();
    QTest::keyClick(page->AddButton(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex(), CellOf(*page, ann.Id, PeopleModel::Group));
    // A click makes its control the current one, and the keys go on from there.
    ASSERT_TRUE(test::Activate(*page));
    Click(*page, ann.Id, PeopleModel::Technician);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex(), CellOf(*page, ann.Id, PeopleModel::Technician));
    QTest::keyClick(list, Qt::Key_Space);  // the tick again: unticked
    ASSERT_TRUE(WaitIdle(*page));
    EXPECT_FALSE(IsTicked(*page, ann.Id, PersonField::Technician));
    ASSERT_TRUE(test::Activate(*page));
    using M = PeopleModel;
    // From any control one Tab leaves the list forwards and one Shift+Tab backwards, to the command before it.
    for (auto [key, cell] : {std::pair{Qt::Key_Tab, M::Group}, std::pair{Qt::Key_Tab, M::Conductor},
                             std::pair{Qt::Key_Backtab, M::Group}, std::pair{Qt::Key_Backtab, M::Host}}) {
        ASSERT_TRUE(test::Activate(*page));
        list->setFocus();
        list->setCurrentIndex(CellOf(*page, ann.Id, cell));
        QTest::keyClick(list, key);
        EXPECT_FALSE(list->hasFocus()) << key << " from column " << cell;
        if (key == Qt::Key_Backtab) {
            EXPECT_EQ(QApplication::focusWidget(), page->AddButton());
        }
    }
    ASSERT_TRUE(test::Activate(*page));
    list->setFocus();
    // The arrows walk the controls too: up and down along a column, left and right along a row.
    list->setCurrentIndex(CellOf(*page, ann.Id, M::Host));
    const std::pair<Qt::Key, std::pair<int, int>> arrows[] = {
        {Qt::Key_Down, {1, M::Host}},  {Qt::Key_Left, {1, M::Group}}, {Qt::Key_Up, {0, M::Group}},
        {Qt::Key_Right, {0, M::Host}}, {Qt::Key_Left, {0, M::Group}}, {Qt::Key_Left, {0, M::Name}},
        {Qt::Key_Down, {1, M::Name}},  {Qt::Key_Right, {1, M::Group}}};
    for (const auto& [key, cell] : arrows) {
        QTest::keyClick(list, key);
        EXPECT_EQ(std::make_pair(list->currentIndex().row(), list->currentIndex().column()), cell) << key;
    }
    // Right walks a row's controls to its end.
    list->setCurrentIndex(CellOf(*page, ann.Id, M::Group));
    std::vector<int> walked;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(list, Qt::Key_Right);
        walked.push_back(list->currentIndex().column());
    }
    EXPECT_EQ(walked, (std::vector<int>{M::Host, M::Technician, M::Conductor, M::PublicWitnessing, M::Remove,
                                        M::Remove}));

    struct Case {
        const char* what;
        int column;
        Qt::Key key;
        std::function<bool()> done;
    } cases[] = {
        {"space ticks", M::Host, Qt::Key_Space,
         [&] { return IsTicked(*page, ann.Id, PersonField::CanHost); }},
        {"return ticks", M::Conductor, Qt::Key_Return,
         [&] { return IsTicked(*page, ann.Id, PersonField::Conductor); }},
        {"return opens the list", M::Group, Qt::Key_Return,
         [&] { return page->List()->Delegate()->OpenEditor() != nullptr; }},
        {"F4 opens the list", M::Group, Qt::Key_F4,
         [&] { return page->List()->Delegate()->OpenEditor() != nullptr; }},
        {"F4 does nothing to a tick", M::Technician, Qt::Key_F4,
         [&] { return !IsTicked(*page, ann.Id, PersonField::Technician); }},
        {"space asks to remove", M::Remove, Qt::Key_Space, [&] { return dialogs.Answered().size() == 1; }},
    };
    dialogs.SetNextAnswer(DialogAnswer{false, {}});
    for (const Case& c : cases) {
        ASSERT_TRUE(test::Activate(*page)) << c.what;  // back from a menu
        list->setFocus();
        list->setCurrentIndex(CellOf(*page, ann.Id, c.column));
        QTest::keyClick(list, c.key);
        EXPECT_TRUE(QTest::qWaitFor(c.done, 15000)) << c.what;
        if (widgets::DropDown* box = page->List()->Delegate()->OpenEditor()) box->hidePopup();
        ASSERT_TRUE(WaitIdle(*page)) << c.what;
    }
    EXPECT_TRUE(Repo().People().FindPerson(ann.Id, {})->CanHostFieldService);
    EXPECT_TRUE(FieldServiceEligibility::Load(Repo().Schedule()).IsConductor(ann.Id));
    EXPECT_EQ(Repo().People().GetAllPeople({}).size(), 2u) << "the removal was declined";
}

// The group menu opens on the person's group, so that a key moves from it; Escape leaves the group and the
// focus on the drop-down. What the keys chose is what a fresh open finds.
TEST_F(PeoplePageTest, KeysInTheGroupMenuMoveFromThePersonsGroup) {
    auto east = AddGroup("East");
    AddGroup("West");
    Person ann = AddPerson("Ann", east.Id);
    AddPerson("Bob");
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;  // the first opens the menu, the rest go to it
        const char* stored;
    } cases[] = {
        {"space, down, return", {Qt::Key_Space, Qt::Key_Down, Qt::Key_Return}, "West"},
        {"F4, up, return", {Qt::Key_F4, Qt::Key_Up, Qt::Key_Return}, "No group"},
        {"return, return", {Qt::Key_Return, Qt::Key_Return}, "East"},
        {"space, escape", {Qt::Key_Space, Qt::Key_Escape}, "East"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Person reset = *Repo().People().FindPerson(ann.Id, {});
        reset.ServiceGroupId = east.Id;
        Repo().People().SavePerson(reset, {});
        auto page = Open();
        PeopleList* list = page->List();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        list->setFocus();
        const QModelIndex cell = CellOf(*page, ann.Id, PeopleModel::Group);
        list->setCurrentIndex(cell);
        QTest::keyClick(list, c.keys[0]);
        widgets::DropDown* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = list->Delegate()->OpenEditor()) != nullptr; }));
        EXPECT_EQ(box->view()->currentIndex().data().toString(), QStringLiteral("East"))
            << "opened on the person's group";
        for (std::size_t i = 1; i < c.keys.size(); ++i) QTest::keyClick(box->view(), c.keys[i]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->Delegate()->OpenEditor(); }));
        ASSERT_TRUE(WaitIdle(*page));
        // The offscreen platform has no window manager to give the activation back: the menu's window, once
        // it is deleted (during the save, after a choice), leaves no window active and so no focus anywhere.
        // Where the focus goes after the menu is seen on a display only.
        EXPECT_EQ(list->currentIndex(), cell);
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); })) << "the focus is back on the list";
            // The ring around the drop-down in use shows.
            const QImage shown = list->viewport()->grab().toImage();
            const QRect box = PeopleDelegate::DropdownRect(list->visualRect(cell));
            const QRect ring = box.adjusted(-4, -4, 4, 4);
            EXPECT_GT(test::PixelsNear(shown, QRect(ring.left(), ring.top(), ring.width(), 2),
                                       resources::ThemeColor("AccentGreen", resources::Theme::Light), 40),
                      box.width() / 2);
        }

        core::storage::FieldServiceRepositoryProvider fresh(keys, dir / "tavrel.db");
        const Person stored = *fresh.GetRepository()->People().FindPerson(ann.Id, {});
        const auto groups =
            core::people::GroupCatalog::From(fresh.GetRepository()->GroupsAndLinks().GetAllServiceGroups({}));
        EXPECT_EQ(groups.NameOf(stored.ServiceGroupId), c.stored);
    }
}

// What a widget repainted since the last Clear, from its paint events.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    bool Covers(const QRect& rect) const { return painted_.intersected(rect) == QRegion(rect); }
    void Clear() { painted_ = {}; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion painted_;
};

// The focus ring reaches past its drop-down's cell: when the focus moves to another row's drop-down, and when
// it leaves the list, the repaint takes in each ring's whole room, so that none of it stays behind or shows
// cut.
TEST_F(PeoplePageTest, TheRepaintOfAMovedFocusTakesInTheWholeRing) {
    AddGroup("East");
    Person ann = AddPerson("Ann"), bob = AddPerson("Bob");
    auto page = Open();
    PeopleList* list = page->List();
    ASSERT_TRUE(test::Activate(*page));
    auto ring = [&](const Guid& id) {
        const QRect box = PeopleDelegate::DropdownRect(CellRect(*page, id, PeopleModel::Group));
        return box.adjusted(-kFocusRingReach, -kFocusRingReach, kFocusRingReach, kFocusRingReach);
    };
    list->setFocus();
    list->setCurrentIndex(CellOf(*page, ann.Id, PeopleModel::Group));
    QCoreApplication::processEvents();
    PaintedRegion painted(list->viewport());
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), CellOf(*page, bob.Id, PeopleModel::Group));
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted.Covers(ring(ann.Id)) && painted.Covers(ring(bob.Id)); }))
        << "the ring left behind, or the new one cut";
    painted.Clear();
    page->SearchEntry()->setFocus();
    ASSERT_FALSE(list->hasFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted.Covers(ring(bob.Id)); })) << "the ring left behind";
}

// The headings are the list's own header, from the model's headerData, and every heading and cell keeps its
// place when a search takes the scroll bar away and when it comes back.
TEST_F(PeoplePageTest, TheHeadingsAreTheModelsAndNoColumnMovesWithTheScrollBar) {
    for (int i = 0; i < 25; ++i)
        AddPerson(("Person " + std::to_string(100 + i).substr(1)).c_str(), std::nullopt, "Hill Road 2");
    auto page = Open();
    PeopleList* list = page->List();
    QAbstractItemModel* model = list->model();
    const QStringList headings = {QStringLiteral("Name"),
                                  QStringLiteral("Address"),
                                  QStringLiteral("Group"),
                                  QStringLiteral("Host"),
                                  QStringLiteral("Technician"),
                                  QStringLiteral("Conductor"),
                                  QStringLiteral("Public witnessing"),
                                  QString()};
    for (int c = 0; c < PeopleModel::ColumnCount; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headings[c]) << c;
        EXPECT_FALSE(model->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString().isEmpty()) << c;
    }
    EXPECT_EQ(model->headerData(PeopleModel::Remove, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Remove"));
    ASSERT_TRUE(list->horizontalHeader()->isVisible());
    EXPECT_TRUE(page->findChildren<QLabel*>(QStringLiteral("heading")).isEmpty()) << "no band of labels";

    // Where each heading and each cell of the first row stands, in the page.
    auto places = [&] {
        std::vector<int> xs;
        QHeaderView* header = list->horizontalHeader();
        for (int c = 0; c < PeopleModel::ColumnCount; ++c) {
            xs.push_back(header->mapTo(page.get(), QPoint(header->sectionViewportPosition(c), 0)).x());
            xs.push_back(
                list->viewport()->mapTo(page.get(), list->visualRect(model->index(0, c)).topLeft()).x());
            xs.push_back(list->visualRect(model->index(0, c)).width());
        }
        return xs;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible(); }));
    const auto withBar = places();
    struct Step {
        const char* search;
        bool bar;
    } steps[] = {{"Person 07", false}, {"", true}, {"Person 2", false}};
    for (const Step& s : steps) {
        page->SearchEntry()->setText(QString::fromLatin1(s.search));
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible() == s.bar; }))
            << s.search;
        QCoreApplication::processEvents();
        EXPECT_EQ(places(), withBar) << s.search;
    }
    // With its rows held (their viewport hidden, as while the database cannot be opened) the list still lays
    // its headings over the whole width when the page is resized.
    QHeaderView* header = list->horizontalHeader();
    const int right = list->width() - header->sectionViewportPosition(PeopleModel::Remove);
    list->viewport()->hide();
    page->resize(page->width() + 200, page->height());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return list->width() - header->sectionViewportPosition(PeopleModel::Remove) == right; }));
}

// A search changes which rows show without a new list: a person who still matches stays the current one, and
// a group menu open on that person's row stays open and still chooses for them.
TEST_F(PeoplePageTest, ASearchKeepsTheCurrentPersonAndAnOpenGroupMenu) {
    auto east = AddGroup("East");
    for (const char* name : {"Ada Berg", "Anna Lind", "Annika Roth", "Bert Amsel"}) AddPerson(name);
    Person anna = AddPerson("Annabel Weber");
    auto page = Open();
    PeopleList* list = page->List();
    list->setFocus();
    list->setCurrentIndex(CellOf(*page, anna.Id, PeopleModel::Technician));
    page->SearchEntry()->setFocus();
    for (QChar letter : QStringLiteral("annab")) {
        QTest::keyClick(page->SearchEntry(), letter.toLatin1());
        ASSERT_TRUE(list->currentIndex().isValid()) << page->SearchEntry()->text().toStdString();
        EXPECT_EQ(page->Model()->RowAtListRow(list->currentIndex().row()), page->RowOf(anna.Id));
        EXPECT_EQ(list->currentIndex().column(), PeopleModel::Technician);
    }
    EXPECT_EQ(page->Model()->ShownCount(), 1);

    page->SearchEntry()->clear();
    widgets::DropDown* box = OpenGroupList(*page, anna.Id);
    ASSERT_TRUE(box);
    page->SearchEntry()->setText(QStringLiteral("weber"));
    EXPECT_EQ(page->Model()->ShownCount(), 1);
    ASSERT_EQ(list->Delegate()->OpenEditor(), box) << "still open";
    ChooseInList(box, 1);  // East
    ASSERT_TRUE(WaitIdle(*page));
    core::storage::FieldServiceRepositoryProvider fresh(keys, dir / "tavrel.db");
    EXPECT_EQ(fresh.GetRepository()->People().FindPerson(anna.Id, {})->ServiceGroupId, east.Id);
}

// A file of `count` new people, one a line after the header.
std::string WritePeopleFile(const std::filesystem::path& path, int count) {
    std::string csv = "Name\n";
    for (int i = 0; i < count; ++i) csv += "Person " + std::to_string(100000 + i) + "\n";
    QFile file(QString::fromStdString(path.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv.data(), static_cast<qint64>(csv.size()));
    return path.string();
}

// The people a reader beside the import finds committed, through its own connection.
class StoredCount {
public:
    StoredCount(const std::filesystem::path& path, core::storage::ISecureKeyStore& keys) {
        const auto key = keys.Retrieve(core::storage::FieldServiceRepositoryProvider::kKeyEntryName);
        if (!key || key->size() != 32) throw std::runtime_error("no database key");
        core::storage::KeyPassphrase passphrase{std::span<const std::uint8_t, 32>(key->data(), 32)};
        connection_.emplace(core::storage::db::Connection::OpenEncrypted(path, passphrase.View()));
    }
    std::int64_t operator()() { return connection_->Scalar("SELECT count(*) FROM Person").AsInteger(); }
    // Another program's hold on the database: its write lock taken until Release.
    void HoldWrites() { connection_->ExecuteScript("BEGIN IMMEDIATE;"); }
    void Release() { connection_->ExecuteScript("COMMIT;"); }

private:
    std::optional<core::storage::db::Connection> connection_;
};

// A file chosen by the keys in the real file dialog: while the import runs the keys wait on the list, not on
// "Add person", and once it has ended they are back on "Import…" in the active window, where Tab moves
// them on.
TEST_F(PeoplePageTest, AfterAnImportChosenByTheKeysTheyAreBackOnImport) {
    AddPerson("Anna Weber");
    auto page = Open();
    ASSERT_TRUE(test::Activate(*page));
    page->ImportButton()->setFocus();
    QTimer answer;
    answer.setInterval(10);
    bool answered = false;
    QElapsedTimer since;
    since.start();
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible()) return;
        if (answered) {
            if (since.hasExpired(15000)) chooser->reject();  // Return did not accept it: the test fails
            return;
        }
        answered = true;
        chooser->selectFile(QStringLiteral(TAVREL_TEST_DATA "/people/import.csv"));
        QTest::keyClick(chooser->focusWidget() ? chooser->focusWidget() : chooser, Qt::Key_Return);
    });
    answer.start();
    QTest::keyClick(page->ImportButton(), Qt::Key_Space);
    answer.stop();
    ASSERT_TRUE(answered);
    EXPECT_EQ(page->focusWidget(), page->List()) << "while the import runs";
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_TRUE(page->StatusLabel()->text().startsWith(QStringLiteral("People imported:")))
        << page->StatusLabel()->text().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == page.get(); }));
    EXPECT_EQ(page->focusWidget(), page->ImportButton());
    QTest::keyClick(page->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(page->focusWidget(), page->AddButton());
}

constexpr int kImportLines = 20000;
constexpr int kChunk = 100;

// The report of a stop after `kept` people of the file above: the line of the first person not kept.
QString StoppedReport(std::int64_t kept) {
    return QStringLiteral("The import was stopped. People saved from the lines before line %1: %2.")
        .arg(kept + 2)
        .arg(kept);
}

// Cancel beside the import's progress stops it once some people are stored: what was saved before the stop
// stays, the rest is not saved, and the page says the count that a fresh open finds and lists those people.
TEST_F(PeoplePageTest, CancelStopsAnImportAndSaysHowManyPeopleWereKept) {
    auto& sqlite = dynamic_cast<core::storage::SqliteRidedorudureRepository&>(Repo());
    sqlite.Db().SetSaveListChunk(kChunk);
    const std::string path = WritePeopleFile(dir / "many.csv", kImportLines);
    auto page = Open();
    EXPECT_FALSE(page->CancelImportButton()->isVisible());
    StoredCount stored(dir / "tavrel.db", keys);
    dialogs.SetNextAnswer(DialogAnswer{true, QString::fromStdString(path)});
    QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
    EXPECT_TRUE(page->CancelImportButton()->isVisible());
    EXPECT_TRUE(page->BusyIndicator()->isVisible());
    EXPECT_LE(page->CancelImportButton()->height(), page->StatusLabel()->height())
        << "within the status line";
    EXPECT_TRUE(test::Screenshot(*page, "people_import_cancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored() > 0; }, 15000));
    // While it saves, its record tells a start after a kill that it did not finish; its end removes it.
    const auto record = core::interchange::UnfinishedImportPath(dir / "tavrel.db");
    EXPECT_TRUE(std::filesystem::exists(record));
    // The status says the people saved of how many as the import goes, also while a search narrows the list;
    // a stop keeps each of them.
    const QRegularExpression progress(
        QStringLiteral("^Importing people\u2026 (\\d+) of %1 saved\\.$").arg(kImportLines));
    int saved = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto match = progress.match(page->StatusLabel()->text());
        return match.hasMatch() && (saved = match.captured(1).toInt()) > 1;
    })) << page->StatusLabel()->text().toStdString();
    EXPECT_LE(saved, kImportLines);
    page->SearchEntry()->setText(QStringLiteral("Person 1000"));
    EXPECT_TRUE(progress.match(page->StatusLabel()->text()).hasMatch())
        << page->StatusLabel()->text().toStdString();
    page->SearchEntry()->clear();
    QTest::mouseClick(page->CancelImportButton(), Qt::LeftButton);
    EXPECT_FALSE(page->CancelImportButton()->isEnabled());
    ASSERT_TRUE(WaitIdle(*page));

    EXPECT_FALSE(std::filesystem::exists(record));
    core::storage::FieldServiceRepositoryProvider fresh(keys, dir / "tavrel.db");
    const auto kept = static_cast<std::int64_t>(fresh.GetRepository()->People().GetAllPeople({}).size());
    EXPECT_GE(kept, saved) << "every save told of before the stop is kept";
    EXPECT_LT(kept, kImportLines) << "the stop came too late to show";
    EXPECT_EQ(page->StatusLabel()->text(), StoppedReport(kept));
    EXPECT_EQ(static_cast<std::int64_t>(page->Rows().size()), kept);
    EXPECT_EQ(dialogs.Answered().size(), 1u) << "the file only: a stop asked for is no failure";
    // A search after the import says what it shows, not what the import did.
    page->SearchEntry()->setText(QStringLiteral("Person 10000"));
    EXPECT_EQ(page->StatusLabel()->text(),
              QStringLiteral("%1 of %2 people \u00B7 0 groups").arg(page->Model()->ShownCount()).arg(kept));
    EXPECT_FALSE(page->CancelImportButton()->isVisible());
    EXPECT_FALSE(page->BusyIndicator()->isVisible());
    EXPECT_TRUE(page->ImportButton()->isEnabled());
}

// The whole window over a database of its own in `folder`, its keys kept there too (for a fresh open after
// the window and its services have ended), showing the people page once `people` are stored.
struct ShellWindow {
    ShellWindow(const test::TempDir& folder, const std::vector<std::string>& people)
        : database(folder / "shell" / "tavrel.db"), keys(folder / "keys") {
        std::filesystem::create_directories(database.parent_path());
        std::filesystem::create_directories(keys);
        services = std::make_unique<AppServices>(
            AppServicesOptions{database, std::make_unique<test::FakeKeyStore>(keys)});
        auto repository = services->Provider().GetRepository();
        const FixedClock clock(Instant(Date(2026, 6, 10), TimeOfDay(10, 0)));
        for (const std::string& name : people) {
            Person p = core::people::MakeNewPerson({name, std::nullopt, std::nullopt}, clock);
            repository->People().SavePerson(p);
            ids.push_back(p.Id);
        }
        window = std::make_unique<AppShell>(*services);
        window->show();
        window->ShowPage(MainPage::People);
        page = dynamic_cast<PeoplePage*>(window->PageAt(static_cast<int>(MainPage::People)));
    }
    core::storage::SqliteRidedorudureRepository& Repo() {
        return dynamic_cast<core::storage::SqliteRidedorudureRepository&>(
            *services->Provider().GetRepository());
    }
    // Ends the window, then its services (as the application's end does), and opens the database afresh.
    std::unique_ptr<core::storage::FieldServiceRepositoryProvider> CloseAndOpenAfresh() {
        window.reset();
        services.reset();
        freshKeys = std::make_unique<test::FakeKeyStore>(keys);
        return std::make_unique<core::storage::FieldServiceRepositoryProvider>(*freshKeys, database);
    }

    std::filesystem::path database;
    std::filesystem::path keys;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppShell> window;
    PeoplePage* page = nullptr;
    std::vector<Guid> ids;
    std::unique_ptr<test::FakeKeyStore> freshKeys;
};

// Closing the window during an import stops it: the window stays until the import has ended and said what
// it kept, then closes. What it said, and the list behind it, is what a fresh open finds.
TEST_F(PeoplePageTest, ClosingTheWindowDuringAnImportStopsItSaysWhatWasKeptThenCloses) {
    ShellWindow shell(dir, {});
    shell.Repo().Db().SetSaveListChunk(kChunk);
    const std::string path = WritePeopleFile(dir / "many.csv", kImportLines);
    PeoplePage* page = shell.page;
    ASSERT_TRUE(page);
    ASSERT_TRUE(WaitIdle(*page));
    StoredCount stored(shell.database, shell.services->KeyStore());
    dialogs.SetNextAnswer(DialogAnswer{true, QString::fromStdString(path)});  // the file
    dialogs.SetNextAnswer(DialogAnswer{});                                    // what was kept
    QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored() > 0; }, 15000));
    EXPECT_FALSE(shell.window->close()) << "not while the import runs";
    EXPECT_TRUE(shell.window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window->isVisible(); }, 15000));
    EXPECT_TRUE(page->IsIdle());
    const std::size_t listed = page->Rows().size();
    const bool saidEmpty = !page->EmptyText()->isHidden();

    auto fresh = shell.CloseAndOpenAfresh();
    const auto kept = static_cast<std::int64_t>(fresh->GetRepository()->People().GetAllPeople({}).size());
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kImportLines) << "the stop came too late to show";
    EXPECT_EQ(static_cast<std::int64_t>(listed), kept) << "the list behind the message shows what was stored";
    EXPECT_FALSE(saidEmpty);
    ASSERT_EQ(dialogs.Answered().size(), 2u);
    EXPECT_EQ(dialogs.Answered()[1].Kind, DialogKind::Information);
    EXPECT_EQ(dialogs.Answered()[1].Text, StoppedReport(kept));
}

// Host ticked on six people and the window closed at once, with and without an import running: each tick
// showed at once and its save waited in the page's queue; the window goes only once every one has run (the
// import stopped first), and a fresh open finds all six.
TEST_F(PeoplePageTest, ACloseRightAfterSixTicksStoresAllSixWithOrWithoutAnImport) {
    for (const bool importing : {false, true}) {
        SCOPED_TRACE(importing ? "during an import" : "no import running");
        dialogs.ClearAnswers();
        test::TempDir folder;
        std::vector<std::string> names;
        for (int i = 0; i < 6; ++i) names.push_back("Ticked " + std::to_string(i));
        ShellWindow shell(folder, names);
        PeoplePage* page = shell.page;
        ASSERT_TRUE(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsIdle() && page->Rows().size() == 6; }, 15000));
        if (importing) {
            shell.Repo().Db().SetSaveListChunk(kChunk);
            const std::string path = WritePeopleFile(folder / "many.csv", kImportLines);
            StoredCount stored(shell.database, shell.services->KeyStore());
            dialogs.SetNextAnswer(DialogAnswer{true, QString::fromStdString(path)});  // the file
            dialogs.SetNextAnswer(DialogAnswer{});                                    // what was kept
            QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return stored() > 6; }, 15000));
        }
        for (const Guid& id : shell.ids) {
            Click(*page, id, PeopleModel::Host);
            EXPECT_TRUE(IsTicked(*page, id, PersonField::CanHost)) << "drawn at once";
        }
        EXPECT_FALSE(page->IsIdle()) << "the saves wait in the queue";
        shell.window->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window->isVisible(); }, 20000));
        EXPECT_TRUE(page->IsIdle());

        auto fresh = shell.CloseAndOpenAfresh();
        int ticked = 0;
        for (const Guid& id : shell.ids)
            ticked += fresh->GetRepository()->People().FindPerson(id, {})->CanHostFieldService;
        EXPECT_EQ(ticked, 6);
        ASSERT_EQ(dialogs.Answered().size(), importing ? 2u : 0u) << "no save failed";
        if (importing) {
            EXPECT_EQ(dialogs.Answered()[1].Title, QStringLiteral("Import stopped"));
        }
    }
}

// A tick whose save fails as the window closes is told before the window goes, as any failed save is, whether
// it was still queued at the close or failed just before it (its status line gone with the window); the store
// keeps what it held.
TEST_F(PeoplePageTest, ATickWhoseSaveFailsAtTheCloseIsToldBeforeTheWindowGoes) {
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued at the close" : "failed just before the close");
        dialogs.ClearAnswers();
        test::TempDir folder;
        ShellWindow shell(folder, {"Ann", "Bob"});
        PeoplePage* page = shell.page;
        ASSERT_TRUE(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsIdle() && page->Rows().size() == 2; }, 15000));
        shell.Repo().Open()->ExecuteScript(
            "CREATE TRIGGER no_person_update BEFORE UPDATE ON Person WHEN NEW.DisplayName = 'Ann' "
            "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
        dialogs.SetNextAnswer(DialogAnswer{});
        Click(*page, shell.ids[0], PeopleModel::Host);
        Click(*page, shell.ids[1], PeopleModel::Host);
        if (!queued) {
            ASSERT_TRUE(WaitIdle(*page));
        }
        EXPECT_FALSE(shell.window->close()) << "not before the failure was told";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window->isVisible(); }, 15000));
        ASSERT_EQ(dialogs.Answered().size(), 1u);
        const dialogs::DialogRequest& told = dialogs.Answered()[0];
        EXPECT_EQ(told.Kind, DialogKind::Message);
        EXPECT_EQ(told.Title, AppShell::kNotSavedTitle);
        EXPECT_TRUE(told.Text.endsWith(QStringLiteral("\n\u2022 The change to Ann was not saved")))
            << told.Text.toStdString();
        EXPECT_FALSE(told.Text.contains(QStringLiteral("Bob")));

        auto fresh = shell.CloseAndOpenAfresh();
        EXPECT_FALSE(fresh->GetRepository()->People().FindPerson(shell.ids[0], {})->CanHostFieldService);
        EXPECT_TRUE(fresh->GetRepository()->People().FindPerson(shell.ids[1], {})->CanHostFieldService);
    }
}

// A save that cannot run before the close's wait is over (another program holds the database's write lock):
// the save stops through its token, so that no work of the page keeps the process alive, and nothing of it is
// stored; the window goes, and the message left on the screen says that the changes of the page named were
// not saved, and why.
TEST_F(PeoplePageTest, ACloseWaitsForTheQueuedSavesOnlyWithinItsBoundSaysSoAndStopsThem) {
    ShellWindow shell(dir, {"Ann"});
    PeoplePage* page = shell.page;
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsIdle() && page->Rows().size() == 1; }, 15000));
    shell.window->SetCloseWait(200);
    StoredCount other(shell.database, shell.services->KeyStore());
    other.HoldWrites();
    dialogs.SetNextAnswer(DialogAnswer{});
    // What the user sees as the message comes: the window gone or still there.
    std::optional<std::size_t> toldWhenHidden;
    struct HideWatch final : QObject {
        std::function<void()> hidden;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) hidden();
            return false;
        }
    } watch;
    watch.hidden = [&] {
        if (!toldWhenHidden) toldWhenHidden = dialogs.Answered().size();
    };
    shell.window->installEventFilter(&watch);
    Click(*page, shell.ids[0], PeopleModel::Host);
    EXPECT_FALSE(shell.window->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window->isVisible(); }, 15000));
    shell.window->removeEventFilter(&watch);
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_EQ(toldWhenHidden, 0u) << "the window went before the message said it had closed";
    EXPECT_EQ(dialogs.Answered()[0].Title, AppShell::kNotSavedTitle);
    EXPECT_EQ(dialogs.Answered()[0].Text, AppShell::CloseWaitText({PeoplePage::kTitle}));
    EXPECT_TRUE(dialogs.Answered()[0].Text.contains(QStringLiteral("were not saved"))) << "that they were not saved";
    EXPECT_TRUE(dialogs.Answered()[0].Text.contains(QStringLiteral("10 seconds"))) << "and why";
    // The lock is still held: the save's own wait for it would last the engine's 30 seconds.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000)) << "the save still waits for the lock";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsIdle(); }, 5000));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("The change to Ann was not saved: ") + PeoplePage::kStoppedText)
        << "in the application's words";
    other.Release();
    auto fresh = shell.CloseAndOpenAfresh();
    EXPECT_FALSE(fresh->GetRepository()->People().FindPerson(shell.ids[0], {})->CanHostFieldService);
}

// Six ticks whose saves fail for one reason as the window closes: the close says the reason once and lists
// the six changes under it.
TEST_F(PeoplePageTest, SixTicksThatFailForOneReasonAreToldAsOneReasonWithTheSixChangesUnderIt) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) names.push_back("Ticked " + std::to_string(i));
    ShellWindow shell(dir, names);
    PeoplePage* page = shell.page;
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->IsIdle() && page->Rows().size() == 6; }, 15000));
    shell.Repo().Open()->ExecuteScript(
        "CREATE TRIGGER no_person_update BEFORE UPDATE ON Person BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    dialogs.SetNextAnswer(DialogAnswer{});
    for (const Guid& id : shell.ids) Click(*page, id, PeopleModel::Host);
    EXPECT_FALSE(shell.window->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window->isVisible(); }, 15000));
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    const QString told = dialogs.Answered()[0].Text;
    const QStringList lines = told.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7) << told.toStdString();
    EXPECT_FALSE(lines[0].isEmpty());
    EXPECT_FALSE(lines[0].startsWith(QStringLiteral("The change"))) << "the reason first";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lines[i + 1], QStringLiteral("\u2022 The change to Ticked %1 was not saved").arg(i));
    auto fresh = shell.CloseAndOpenAfresh();
    for (const Guid& id : shell.ids)
        EXPECT_FALSE(fresh->GetRepository()->People().FindPerson(id, {})->CanHostFieldService);
}

// Host ticked on six people while an import waits for the database: the import's reload is read before those
// saves run, and the rows it shows still show the ticks, then what the store holds once the saves have run
// (one of them fails), as a fresh open finds it.
TEST_F(PeoplePageTest, TicksMadeDuringAnImportShowAsStoredAfterItsReload) {
    const FixedClock at(Instant(Date(2026, 6, 10), TimeOfDay(10, 0)));
    std::vector<Guid> ids;
    for (int i = 0; i < 6; ++i) {
        Person p =
            core::people::MakeNewPerson({"Ticked " + std::to_string(i), std::nullopt, std::nullopt}, at);
        Repo().People().SavePerson(p, {});
        ids.push_back(p.Id);
    }
    const std::string path = WritePeopleFile(dir / "some.csv", 200);
    auto page = Open();
    dynamic_cast<core::storage::SqliteRidedorudureRepository&>(Repo()).Open()->ExecuteScript(
        "CREATE TRIGGER no_person_update BEFORE UPDATE ON Person WHEN NEW.DisplayName = 'Ticked 0' "
        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    StoredCount other(dir / "tavrel.db", keys);
    other.HoldWrites();  // the import waits for the lock, so the ticks' saves queue behind it
    dialogs.SetNextAnswer(DialogAnswer{true, QString::fromStdString(path)});
    QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
    for (const Guid& id : ids) Click(*page, id, PeopleModel::Host);
    other.Release();
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(page->Rows().size(), 206u) << "the import's reload is shown";

    const QString status = page->StatusLabel()->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("The change to Ticked 0 was not saved: ")))
        << status.toStdString();

    core::storage::FieldServiceRepositoryProvider fresh(keys, dir / "tavrel.db");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const bool stored = fresh.GetRepository()->People().FindPerson(ids[i], {})->CanHostFieldService;
        EXPECT_EQ(stored, i != 0);
        EXPECT_EQ(IsTicked(*page, ids[i], PersonField::CanHost), stored) << "the row shows what is stored";
    }
}

TEST_F(PeoplePageTest, ABrokenFileIsReportedInAnAlertAndNothingIsSaved) {
    const std::string broken = (dir / "broken.csv").string();
    QFile f(QString::fromStdString(broken));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name,Group\n\"Ann,North\nBen,South\n");
    f.close();
    auto page = Open();
    dialogs.SetNextAnswer(DialogAnswer{true, QString::fromStdString(broken)});  // the file
    dialogs.SetNextAnswer(DialogAnswer{});                                      // the alert
    QTest::mouseClick(page->ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*page));
    ASSERT_EQ(dialogs.Answered().size(), 2u);
    EXPECT_EQ(dialogs.Answered()[1].Kind, DialogKind::Message);
    EXPECT_TRUE(
        dialogs.Answered()[1].Text.startsWith(QStringLiteral("The people could not be imported: Line 2")))
        << dialogs.Answered()[1].Text.toStdString();
    EXPECT_TRUE(Repo().People().GetAllPeople({}).empty());
    EXPECT_TRUE(Repo().GroupsAndLinks().GetAllServiceGroups({}).empty());
}

TEST_F(PeoplePageTest, SearchFiltersTheRowsAndAppearingAgainDropsADeletedGroup) {
    auto east = AddGroup("East");
    Person ann = AddPerson("Ann", east.Id, "Main Street 4");
    Person bob = AddPerson("Bob");
    Person idle = AddPerson("Cleo");
    idle.Status = core::entities::PersonStatus::Idle;
    Repo().People().SavePerson(idle, {});
    Person gone = AddPerson("Dan");
    gone.Status = core::entities::PersonStatus::Moved;
    Repo().People().SavePerson(gone, {});
    auto page = Open();
    EXPECT_EQ(page->Rows().size(), 3u);
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("3 people \u00B7 1 group"));

    struct Case {
        const char* query;
        std::vector<Guid> shown;
        const char* status;
    } cases[] = {{"main STREET", {ann.Id}, "1 of 3 people \u00B7 1 group"},
                 {"idle", {idle.Id}, "1 of 3 people \u00B7 1 group"},
                 {"no group", {bob.Id, idle.Id}, "2 of 3 people \u00B7 1 group"},
                 {"nobody", {}, "0 of 3 people \u00B7 1 group"},
                 {"  ", {ann.Id, bob.Id, idle.Id}, "3 people \u00B7 1 group"}};
    for (const Case& c : cases) {
        page->SearchEntry()->setText(QString::fromLatin1(c.query));
        std::vector<Guid> shown;
        for (int i = 0; i < static_cast<int>(page->Rows().size()); ++i)
            if (page->IsRowShown(i)) shown.push_back(page->Rows()[static_cast<std::size_t>(i)].Id);
        EXPECT_EQ(shown, c.shown) << c.query;
        EXPECT_EQ(page->List()->model()->rowCount(), static_cast<int>(c.shown.size())) << c.query;
        EXPECT_EQ(page->StatusLabel()->text(), QString::fromUtf8(c.status)) << c.query;
        EXPECT_EQ(page->EmptyText()->isVisible(), c.shown.empty()) << c.query;
    }

    // Deleted on the groups page while this page was hidden: the row's choices no longer offer it.
    page->hide();
    core::people::DeleteGroup(Repo(), east.Id, *clock);
    page->show();
    ASSERT_TRUE(WaitIdle(*page));
    widgets::DropDown* box = OpenGroupList(*page, ann.Id);
    ASSERT_TRUE(box);
    const QStringList items = box->Items();
    box->hidePopup();
    EXPECT_EQ(items, QStringList{QString::fromUtf8(core::people::kNoGroupLabel.data())});
    EXPECT_EQ(CellOf(*page, ann.Id, PeopleModel::Group).data(Qt::EditRole).toInt(), 0);
    EXPECT_EQ(page->SearchEntry()->text(), QStringLiteral("  "));  // not reloaded: the page is as it was left
}

// A search says its result once the typing pauses: nothing on each letter, then what the status line shows.
TEST_F(PeoplePageTest, ASearchSaysItsResultOnceTheTypingPauses) {
    auto east = AddGroup("East");
    AddPerson("Ann", east.Id, "Main Street 4");
    AddPerson("Bob");
    AddPerson("Mara");
    auto page = Open();
    ASSERT_TRUE(test::Activate(*page->window()));
    auto spoken = [&] {
        auto* shown = page->window()->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
        return shown ? QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name) : QString();
    };
    page->SearchEntry()->setFocus();
    QTest::keyClicks(page->SearchEntry(), QStringLiteral("ma"));
    EXPECT_EQ(page->StatusLabel()->text(), QStringLiteral("2 of 3 people \u00B7 1 group"));
    EXPECT_NE(spoken(), page->StatusLabel()->text()) << "nothing while the letters come";
    EXPECT_TRUE(test::WaitFor([&] { return spoken() == page->StatusLabel()->text(); })) << spoken().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), page->SearchEntry()) << "the keys stay in the search";
}

// At the window's minimum width the names get the room they need before the addresses, past a street's room
// that the addresses keep; a name too long for that is cut with its whole text as tooltip, and the addresses
// keep a share of the row.
TEST_F(PeoplePageTest, AtTheMinimumWidthNamesGetTheRoomTheyNeedFirst) {
    Person ben = AddPerson("Ben Okafor", std::nullopt,
                           "A very long street name that does not fit into its column 117, Springfield");
    Person cleo = AddPerson("Cleo Diaz");  // no address
    auto atMinimumWidth = [&] {
        auto page = Open();
        page->resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, 520);
        QTest::qWait(20);
        EXPECT_EQ(page->width(), AppShell::kMinimumWidth - AppShell::kSidebarWidth);
        return page;
    };
    auto page = atMinimumWidth();
    using M = PeopleModel;
    for (const Person& p : {ben, cleo}) {
        EXPECT_EQ(Shown(*page, p.Id, M::Name), QString::fromStdString(*p.DisplayName)) << *p.DisplayName;
        EXPECT_TRUE(ToolTipOf(*page, p.Id, M::Name).isEmpty()) << *p.DisplayName;
    }
    EXPECT_GE(page->List()->AddressWidth(), kMinAddressWidth);
    EXPECT_EQ(ToolTipOf(*page, ben.Id, M::Address), QString::fromStdString(*ben.Address));
    QHeaderView* headings = page->List()->horizontalHeader();
    EXPECT_EQ(headings->sectionViewportPosition(M::Name), CellRect(*page, ben.Id, M::Name).x())
        << "the heading stands over its column";

    Person longest = AddPerson("Benedikt Alexander Okafor-Lindqvist von und zu Hohenberg-Wittelsbach");
    page.reset();
    page = atMinimumWidth();
    const QString longName = QString::fromStdString(*longest.DisplayName);
    auto addressX = [&] {
        return PeopleDelegate::ContentRect(CellRect(*page, ben.Id, M::Address), M::Address).x();
    };
    EXPECT_TRUE(Shown(*page, longest.Id, M::Name).endsWith(QChar(0x2026)));
    EXPECT_EQ(ToolTipOf(*page, longest.Id, M::Name), longName);
    EXPECT_GE(page->List()->AddressWidth(), kMinAddressWidth) << "the addresses keep their share";
    EXPECT_GE(CellRect(*page, ben.Id, M::Address).width(), kMinAddressWidth);
    EXPECT_GE(3 * page->List()->AddressWidth() + 2, page->List()->AddressWidth() + page->List()->NameWidth())
        << "a third of the room";
    // A tick column takes the room of its box and its heading's longest word, no more.
    const QFontMetrics bold(PeopleHeader::HeadingFont(page->List()->horizontalHeader()->font()));
    for (int c = M::Host; c <= M::PublicWitnessing; ++c) {
        int word = 0;
        for (const QString& w : page->List()
                                    ->model()
                                    ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                                    .toString()
                                    .split(QLatin1Char(' ')))
            word = std::max(word, bold.horizontalAdvance(w) + 1);
        const int content = page->List()->columnWidth(c) - kColumnSpacing;
        EXPECT_GE(content, std::max(word, 16)) << c;
        EXPECT_LE(content, std::max(word, 18)) << c;
    }
    const QRect name = PeopleDelegate::ContentRect(CellRect(*page, longest.Id, M::Name), M::Name);
    EXPECT_EQ(name.width(), page->List()->NameWidth());
    EXPECT_EQ(addressX(), name.right() + 1 + 8) << "no overlap";
    EXPECT_TRUE(test::Screenshot(*page, "people_page_min_width"));
    const int narrowAddress = addressX();
    // Wider, the name has its whole room; narrow again, it is cut again (the widths measured once per list).
    page->resize(1800, 520);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(*page, longest.Id, M::Name) == longName; }));
    EXPECT_TRUE(ToolTipOf(*page, longest.Id, M::Name).isEmpty());
    page->resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth, 520);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Shown(*page, longest.Id, M::Name).endsWith(QChar(0x2026)) && addressX() == narrowAddress;
    })) << "the columns as they were at this width";
}

// In the window at its minimum size, in either theme, a long name has at least twice a tick column's room, the
// address its street's room, and no tick column is wider than its heading, wrapped at its words, needs.
TEST(PeopleColumns, AtTheMinimumWindowNamesAddressesAndTicksEachHaveTheirRoom) {
    for (const auto theme : {resources::Theme::Light, resources::Theme::Dark}) {
        const bool dark = theme == resources::Theme::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        resources::ForceTheme(theme);
        test::TempDir folder;
        test::SampleWindow shell(folder, MainPage::Schedule);
        const FixedClock clock(Date(2026, 12, 29));
        const Person longest = core::people::MakeNewPerson(
            {"Aaron Maximilian Okafor-Lindqvist von Hohenberg",
             Text("A very long street name that does not fit into its column 117, Springfield"), std::nullopt},
            clock);
        shell.Repo().People().SavePerson(longest, {});
        shell.window->resize(AppShell::kMinimumWidth, AppShell::kMinimumHeight);
        shell.window->ShowPage(MainPage::People);
        auto* page = dynamic_cast<PeoplePage*>(shell.window->PageAt(static_cast<int>(MainPage::People)));
        ASSERT_TRUE(page);
        ASSERT_TRUE(test::WaitFor([&] { return page->IsIdle() && page->RowOf(longest.Id) >= 0; }));
        ASSERT_EQ(shell.window->size(), QSize(AppShell::kMinimumWidth, AppShell::kMinimumHeight));
        PeopleList* list = page->List();
        const QFontMetrics bold(PeopleHeader::HeadingFont(list->horizontalHeader()->font()));
        const int box = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
        int widestTick = 0;
        for (int c = PeopleModel::Host; c <= PeopleModel::PublicWitnessing; ++c) {
            int word = box;
            for (const QString& w : list->model()->headerData(c, Qt::Horizontal).toString().split(QLatin1Char(' ')))
                word = std::max(word, bold.horizontalAdvance(w) + 1);
            EXPECT_LE(list->columnWidth(c) - kColumnSpacing, word) << "tick column " << c;
            widestTick = std::max(widestTick, list->columnWidth(c));
        }
        EXPECT_GE(list->columnWidth(PeopleModel::Name), 2 * widestTick)
            << "the names beside a tick column of " << widestTick;
        EXPECT_GE(list->AddressWidth(), kMinAddressWidth);
        EXPECT_TRUE(test::Screenshot(*shell.window, dark ? "people_minimum_window_dark" : "people_minimum_window"));
    }
    resources::ForceTheme(std::nullopt);
}

// The name column is as wide as the widest name, whatever its script: measured whole where letters join,
// reorder or carry marks, and by the sum of their advances elsewhere.
TEST_F(PeoplePageTest, TheNameColumnIsAsWideAsTheWidestNameInAnyScript) {
    const char* names[] = {
        "Ann",
        "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        "WWWWWWWWWWWW",
        "Zo\u00EB \u00C5ngstr\u00F6m",
        "\u0399\u03C9\u03AC\u03BD\u03BD\u03B7\u03C2 "
        "\u03A0\u03B1\u03C0\u03B1\u03B4\u03CC\u03C0\u03BF\u03C5\u03BB\u03BF\u03C2",
        "\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432-\u0412\u043E\u0434\u043A\u0438\u043D",
        "\u0645\u062D\u0645\u062F \u0639\u0628\u062F \u0627\u0644\u0631\u062D\u0645\u0646 "
        "\u0627\u0644\u062E\u0637\u064A\u0628",
        "\u0926\u0947\u0935\u0928\u093E\u0917\u0930\u0940 "
        "\u0915\u0943\u0937\u094D\u0923\u092E\u0942\u0930\u094D\u0924\u093F",
        "Jose\u0301 Mari\u0301a Ordo\u0301n\u0303ez"};
    for (const char* name : names) AddPerson(name);
    Person idle = AddPerson("Wilhelmina Wawrzyniak");
    idle.Status = core::entities::PersonStatus::Idle;
    Repo().People().SavePerson(idle, {});
    auto page = Open();
    page->resize(1800, 520);
    const QFontMetricsF metrics(PeopleDelegate::NameFont(page->List()->font()));
    qreal widest = 0;
    for (const auto& row : page->Rows())
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(row.NameLabel())));
    // The widest name's width up to the next whole pixel.
    const int room = static_cast<int>(std::ceil(widest));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->List()->NameWidth() == room; }))
        << page->List()->NameWidth() << " for " << room;
    for (const auto& row : page->Rows())
        EXPECT_TRUE(ToolTipOf(*page, row.Id, PeopleModel::Name).isEmpty()) << row.Name;
}

TEST_F(PeoplePageTest, WritesAScreenshotWithSampleRows) {
    auto east = AddGroup("East"), north = AddGroup("North");
    Person ann = AddPerson("Ann Weber", east.Id, "Hill Road 2, Springfield");
    ann.CanHostFieldService = true;
    Repo().People().SavePerson(ann, {});
    Person ben = AddPerson("Benedikt Alexander Okafor-Lindqvist", north.Id,
                           "A very long street name that does not fit into its column 117, Springfield");
    Person cleo = AddPerson("Cleo Diaz");
    cleo.Status = core::entities::PersonStatus::Idle;
    Repo().People().SavePerson(cleo, {});
    AddPerson("<b>Dora</b> &amp; Eli", std::nullopt, "Lake Street 9");
    FieldServiceEligibility links;
    links.SetConductor(Repo().Schedule(), ann.Id, true);
    links.SetTechnician(Repo().Schedule(), ben.Id, true);
    links.SetPublicWitnessing(Repo().Schedule(), ann.Id, true);
    auto page = Open();
    // Marks in a name are its text: shown as written, and so is the tooltip of a name cut short.
    const Guid dora = page->Rows()[0].Id;
    EXPECT_EQ(Shown(*page, dora, PeopleModel::Name), QStringLiteral("<b>Dora</b> &amp; Eli"));
    page->resize(AppShell::kMinimumWidth - AppShell::kSidebarWidth - 120, 520);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Shown(*page, dora, PeopleModel::Name).endsWith(QChar(0x2026)); }));
    EXPECT_EQ(ToolTipOf(*page, dora, PeopleModel::Name), QStringLiteral("<b>Dora</b> &amp; Eli"));
    page->resize(1100, 520);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Shown(*page, dora, PeopleModel::Name).endsWith(QStringLiteral("Eli")); }));
    EXPECT_TRUE(test::Screenshot(*page, "people_page"));

    resources::ForceTheme(resources::Theme::Dark);
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(*page, "people_page_dark"));
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::people

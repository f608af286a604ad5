#include "app/unavailability/unavailability_page.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/menu_picker.h"
#include "app/page_support.h"
#include "app/unavailability/unavailability_editor.h"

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
    std::string Cell(int row, int column) { return page.Model()->index(row, column).data().toString().toStdString(); }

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
    EXPECT_EQ(page.StatusLabel()->text().toStdString(), "3 periods, 1 of them include today");
    EXPECT_EQ(page.ActivePeople().size(), 5u);
    EXPECT_TRUE(test::Screenshot(page, "unavailability_page"));
    test::DarkTheme dark;
    QApplication::processEvents();
    EXPECT_TRUE(test::Screenshot(page, "unavailability_page_dark"));
}

TEST_F(UnavailabilityPageTest, AddsAPeriodThroughTheFormWithTheReasonTrimmed) {
    ShowAndLoad();
    EXPECT_EQ(page.StatusLabel()->text().toStdString(), core::scheduling::kNoUnavailabilityText);
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    auto* form = test::WaitForDialog<UnavailabilityEditPage>();
    ASSERT_TRUE(form);
    // Nothing chosen, then an end before the start: each check shows its text and the form stays.
    QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(form->ErrorLabel()->text().toStdString(), core::scheduling::kPersonRequiredText);
    form->PersonPicker()->SetSelectedIndex(2);
    form->StartPicker()->setDate(QDate(2027, 3, 10));
    form->EndPicker()->setDate(QDate(2027, 3, 9));
    QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(form->ErrorLabel()->text().toStdString(), core::scheduling::kEndBeforeStartText);
    form->EndPicker()->setDate(QDate(2027, 3, 20));
    QTest::keyClicks(form->ReasonEntry(), QStringLiteral("  Family visit  "));
    EXPECT_TRUE(test::Screenshot(*form, "unavailability_editor"));
    WaitForLoad([&] { QTest::mouseClick(form->ConfirmButton(), Qt::LeftButton); });
    EXPECT_FALSE(test::OpenDialog<UnavailabilityEditPage>());
    auto stored = env.Repo().Absences().GetAllUnavailability({});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PersonId, page.ActivePeople()[2].Id);
    EXPECT_EQ(stored[0].DateRangeStart, Date(2027, 3, 10));
    EXPECT_EQ(stored[0].DateRangeEnd, Date(2027, 3, 20));
    EXPECT_EQ(stored[0].Reason, Text("Family visit"));
    ASSERT_EQ(page.Model()->Count(), 1);
    EXPECT_EQ(Cell(0, UnavailabilityModel::Start), "10.03.2027");
}

TEST_F(UnavailabilityPageTest, DeletesAPeriodOnlyAfterConfirmation) {
    AddEntry(0, today.AddDays(1), today.AddDays(2), "Holiday");
    AddEntry(1, today.AddDays(3), today.AddDays(4), std::nullopt);
    ShowAndLoad();
    ASSERT_EQ(page.Model()->Count(), 2);
    auto& dialogs = dialogs::Dialogs::Instance();
    dialogs.SetNextAnswer({false, {}});
    QTest::mouseClick(page.RemoveButton(1), Qt::LeftButton);
    ASSERT_EQ(dialogs.Answered().size(), 1u);
    EXPECT_TRUE(dialogs.Answered()[0].Text.contains(QStringLiteral("Anna Berger")));
    EXPECT_EQ(env.Repo().Absences().GetAllUnavailability({}).size(), 2u);
    dialogs.SetNextAnswer({true, {}});
    WaitForLoad([&] { QTest::mouseClick(page.RemoveButton(1), Qt::LeftButton); });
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
    form->reject();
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

}  // namespace
}  // namespace tavrel::app::unavailability

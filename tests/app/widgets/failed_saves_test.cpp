// What a close says of the saves that failed before it: each reason once, the saves it failed listed under it.
#include "app/widgets/failed_saves.h"
#include "app/resources/theme.h"
#include "app/widgets/dialog_frame.h"
#include "app/widgets/page_frame.h"
#include "app/widgets/page_style.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace tavrel::app::widgets {
namespace {

TEST(FailedSaves, TheCloseSaysEachReasonOnceWithTheSavesItFailedUnderIt) {
    const QString locked = QStringLiteral("Another program keeps the database locked.");
    const QString full = QStringLiteral("The disk is full.");
    const auto change = [](const char* name) {
        return QStringLiteral("The change to %1 was not saved").arg(QLatin1String(name));
    };
    const QString b = QStringLiteral("\n\u2022 ");  // a save under its reason
    const QString apart = QStringLiteral("\n\n");
    struct Case {
        const char* name;
        std::vector<FailedSave> failures;
        QString text;
    };
    const Case cases[] = {
        {"none", {}, QString()},
        {"one", {{change("Ann"), locked}}, locked + b + change("Ann")},
        {"six for one reason",
         {{change("A"), locked}, {change("B"), locked}, {change("C"), locked}, {change("D"), locked},
          {change("E"), locked}, {change("F"), locked}},
         locked + b + change("A") + b + change("B") + b + change("C") +
             b + change("D") + b + change("E") + b + change("F")},
        {"two reasons in the order they came, the same save twice once",
         {{change("A"), full}, {change("B"), locked}, {change("A"), full}, {change("C"), full}},
         full + b + change("A") + b + change("C") + apart + locked + b +
             change("B")},
        {"a text that says itself what was not saved, and the same again",
         {{QString(), full}, {change("A"), locked}, {QString(), full}},
         full + apart + locked + b + change("A")},
    };
    for (const Case& c : cases) EXPECT_EQ(FailedSavesText(c.failures), c.text) << c.name;
}

// The status line shows "lead: reason", and the failure still shown there is unread, lead and reason apart.
TEST(FailedSaves, ShowsLeadAndReasonAndKeepsThemApartForTheClose) {
    QLabel status;
    QLabel form;
    FailedSaves failed(&status);
    failed.Show(QStringLiteral("The group was not saved"), QStringLiteral("The disk is full."));
    failed.Show(QStringLiteral("Could not save the visit: the disk is full."), &form);
    EXPECT_EQ(status.text(), QStringLiteral("The group was not saved: The disk is full."));
    EXPECT_EQ(form.text(), QStringLiteral("Could not save the visit: the disk is full."));
    EXPECT_EQ(failed.Unread(),
              (std::vector<FailedSave>{{QStringLiteral("The group was not saved"), QStringLiteral("The disk is full.")},
                                       {QString(), QStringLiteral("Could not save the visit: the disk is full.")}}));
}

// A failure in a page's status line shows in the failure colour, in both themes, not in the grey of the
// success before it; the success after it shows in the line's own grey again.
TEST(FailedSaves, AFailureInTheStatusLineShowsInTheFailureColourUntilAnotherTextReplacesIt) {
    for (resources::Theme theme : {resources::Theme::Light, resources::Theme::Dark}) {
        resources::ForceTheme(theme);
        SCOPED_TRACE(theme == resources::Theme::Dark ? "dark" : "light");
        QWidget page;
        auto* root = new QVBoxLayout(&page);
        QLabel* status = AddStatusLine(root, &page).Status;
        ApplyPageStyle(&page);
        page.resize(600, 80);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The colour the line draws its text in, once it has drawn what it shows.
        auto drawn = [&] {
            status->repaint();
            status->repaint();
            return status->palette().color(status->foregroundRole());
        };
        status->setText(QStringLiteral("Saved."));
        const QColor success = drawn();
        EXPECT_EQ(success, MutedTextPair().For(theme == resources::Theme::Dark));
        FailedSaves failed(status);
        failed.Show(QStringLiteral("The change to Ann was not saved"), QStringLiteral("The disk is full."));
        EXPECT_EQ(drawn(), WarningColor());
        ShowFailureText(status, QStringLiteral("The groups could not be loaded: the disk is full."));
        EXPECT_EQ(drawn(), WarningColor()) << "a failure after a failure";
        status->setText(QStringLiteral("Saved."));
        EXPECT_EQ(drawn(), success);
    }
    resources::ForceTheme(std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::widgets

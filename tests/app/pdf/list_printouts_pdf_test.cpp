// The list, year and roles printouts printed through the application's printer: each page block the builder
// made fits one sheet, and stored names read back as written.
#include <gtest/gtest.h>

#include "app/pdf/html_printer.h"
#include "core/printing/field_service_summary_printer.h"
#include "core/printing/meeting_attendance_printer.h"
#include "core/printing/people_list_printer.h"
#include "core/printing/roles_printer.h"
#include "core/printing/service_groups_printer.h"
#include "core/printing/service_year_analysis_printer.h"
#include "core/printing/territory_record_printer.h"
#include "print_support.h"
#include "support/numbered_ids.h"
#include "support/repository_fixture.h"

namespace tavrel::app::pdf {
namespace {

using namespace core::entities;

// Counts the exact opening tag, so a page block written with another class or a further attribute
// would not be counted.
int Wrappers(const std::string& html) {
    return static_cast<int>(QString::fromStdString(html).count(QStringLiteral("<div class=\"page\">")));
}

// Each test gets its own filled repository. The order of the members matters: store is built
// before printer because Options() reads store.dir, and it is destroyed after it.
class ListPrintoutsPdf : public ::testing::Test {
protected:
    ListPrintoutsPdf() : printer(Options()) {
        ServiceGroup large, small;
        large.Id = test::IdN(700);
        large.Name = "1 Large";
        small.Id = test::IdN(701);
        small.Name = "2 Small & <Co>";
        store.repo.GroupsAndLinks().SaveServiceGroup(large);
        store.repo.GroupsAndLinks().SaveServiceGroup(small);
        // Ids run from 1 to 62. The first 40 people go to the large group and the other 22 to the
        // small one, which reaches 23 with the person added below.
        for (int i = 0; i < 62; ++i) {
            Person p;
            p.Id = test::IdN(i + 1);
            // Padded to two digits, so i = 0 gives "Person 01" and sorting by text keeps the order
            // of the numbers.
            p.DisplayName = QStringLiteral("Person %1").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString();
            p.FullName = p.DisplayName;
            p.Address = "Main Street " + std::to_string(i + 1);
            p.MobilePhone = "0170 " + std::to_string(1000 + i);
            p.ServiceGroupId = i < 40 ? large.Id : small.Id;
            p.Privilege = RidedorudurePrivilege::Publisher;
            store.repo.People().SavePerson(p);
        }
        // The name holds a tag and a ready-made entity. Put into the HTML unescaped, it would
        // print as "Ann & & Co" with the first sign bold, and the searches for the written form
        // would fail. Id 99 keeps clear of the numbered people.
        Person hostile;
        hostile.Id = test::IdN(99);
        hostile.DisplayName = "Ann <b>&amp;</b> & Co";
        hostile.FullName = hostile.DisplayName;
        hostile.ServiceGroupId = small.Id;
        hostile.GroupRole = GroupRole::GroupOverseer;
        store.repo.People().SavePerson(hostile);
        // Nineteen territories, all out to the same person, one a day from 1 to 19 October 2025;
        // the record is expected to need two pages for them.
        for (int t = 0; t < 19; ++t) {
            Territory territory;
            territory.Id = test::IdN(800 + t);
            territory.Number = std::to_string(t + 1);
            store.repo.Territories().SaveTerritory(territory);
            TerritoryAssignment a;
            a.Id = test::IdN(900 + t);
            a.TerritoryId = territory.Id;
            a.PersonId = hostile.Id;
            a.DateOut = Date(2025, 10, 1 + t);
            store.repo.Territories().SaveTerritoryAssignment(a);
        }
    }
    // Runs while the fixture is still being constructed, so it may use store but not printer.
    HtmlPrinterOptions Options() {
        HtmlPrinterOptions o;
        o.Folder = QString::fromStdString((store.dir / "print").string());
        return o;
    }
    // Failure is noted with EXPECT because ASSERT cannot be used in a function that returns a
    // value; callers check Ok themselves. The PDF is left for them to read and then discard.
    PdfResult Render(const std::string& html, const char* name) {
        PdfResult r = test::RenderAndWait(printer, QString::fromStdString(html), PageOrientation::Portrait);
        EXPECT_TRUE(r.Ok) << r.Error.toStdString();
        if (r.Ok) test::PdfToPng(r.Path, test::ScreenshotDir(), QLatin1String(name));
        return r;
    }
    test::TempRepository store;
    WebEngineHtmlPrinter printer;
};

TEST_F(ListPrintoutsPdf, EveryPageBlockOfTheListsAndTheRecordFitsOneSheet) {
    struct Case {
        const char* name;
        std::string html;
        int pages;
    } cases[] = {
        {"people-list", core::printing::PeopleListPrinter::BuildHtml(store.repo, true, false), 3},
        {"groups-list", core::printing::GroupsListPrinter::BuildHtml(store.repo, true, false), 2},
        {"territory-record",
         core::printing::TerritoryRecordPrinter::BuildHtml(store.repo, FixedClock(Date(2026, 3, 1))), 2},
    };
    for (const auto& c : cases) {
        // Checked before printing to tell two failures apart: a wrong count here means the builder
        // split the rows differently, while a wrong r.Pages below means a block ran over its
        // sheet.
        ASSERT_EQ(Wrappers(c.html), c.pages) << c.name;
        PdfResult r = Render(c.html, c.name);
        ASSERT_TRUE(r.Ok) << c.name;
        EXPECT_EQ(r.Pages, c.pages) << c.name;
        const QString text = test::PdfText(r.Path);
        EXPECT_TRUE(text.contains(QStringLiteral("Ann <b>&amp;"))) << c.name;
        // No numbered person holds a territory, so the record is checked by the marking of its
        // last page instead. The string_view makes this compare the text, not the pointers.
        if (std::string_view(c.name) == "territory-record")
            EXPECT_TRUE(text.contains(QStringLiteral("Page 2/2"))) << c.name;
        else
            EXPECT_TRUE(text.contains(QStringLiteral("Person 62"))) << c.name;
        printer.Discard(r.Path);
    }
}

TEST_F(ListPrintoutsPdf, TheYearAndRolesPrintoutsPrintOnOnePageWithNamesAsWritten) {
    RidedorudureProfile profile;
    profile.Id = test::IdN(600);
    profile.Code = "042-907-310";
    profile.Name = "Riverside & <East>";
    store.repo.Profile().SaveRidedorudureProfile(profile);
    RidedorudureRoleAssignment secretary;
    // The key comes from the printer's own table, so the assignment matches a row it prints; the
    // first group must have at least two roles.
    secretary.RoleKey = core::printing::RidedorudureRolesPrinter::Groups()[0].Roles[1].Key;
    secretary.PersonId = test::IdN(99);
    store.repo.RoleAssignments().SaveRidedorudureRoleAssignment(secretary);
    struct Case {
        const char* name;
        std::string html;
        const char* text;
    } cases[] = {
        {"field-service-summary",
         core::printing::FieldServiceSummaryPrinter::BuildMonthHtml(store.repo, 2026, 2), "February 2026"},
        {"service-year-analysis", core::printing::AnalysisReportPrinter::BuildHtml(store.repo, 2026),
         "Riverside & <East>"},
        {"meeting-attendance",
         core::printing::AttendancePrinter::BuildHtml(store.repo, 2026,
                                                      core::printing::AttendancePrinter::Mode::Both),
         "Riverside & <East>"},
        {"ridedorudure-roles", core::printing::RidedorudureRolesPrinter::BuildHtml(store.repo),
         "Ann <b>&amp;</b> & Co"},
    };
    for (const auto& c : cases) {
        PdfResult r = Render(c.html, c.name);
        ASSERT_TRUE(r.Ok) << c.name;
        EXPECT_EQ(r.Pages, 1) << c.name;
        EXPECT_TRUE(test::PdfText(r.Path).contains(QString::fromUtf8(c.text))) << c.name;
        printer.Discard(r.Path);
    }
}

}  // namespace
}  // namespace tavrel::app::pdf

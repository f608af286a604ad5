#include "app/shell/month_work.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/backup/backup_page.h"
#include "app/print/print_page.h"
#include "app/shell/app_shell.h"
#include "app/shell/start_up.h"

namespace tavrel::test {
namespace {

using app::AppShell;
using app::MainPage;

// A step: what it does once, and what tells that it has ended (looked at on every turn until then).
struct Step {
    const char* Name;
    std::function<void()> Do;
    std::function<bool()> Ended;
};

// How long one step may take on a machine loaded on every core: the first PDF starts the web engine.
constexpr int kStepBoundMs = 120000;
constexpr int kTurnMs = 50;

QString gFolder;
std::vector<Step> gSteps;
std::size_t gStep = 0;
bool gStarted = false;
int gWaitedMs = 0;
int gCode = 0;

AppShell* Shell() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* shell = dynamic_cast<AppShell*>(w); shell && shell->isVisible()) return shell;
    return nullptr;
}

template <typename Page>
Page* PageOf(MainPage page) {
    AppShell* shell = Shell();
    return shell ? dynamic_cast<Page*>(shell->PageAt(static_cast<int>(page))) : nullptr;
}

QFileDialog* OpenFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// A file dialog that shows is answered: with `name` in the work folder, or cancelled when it is empty.
bool Answer(const QString& name) {
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog) return false;
    if (name.isEmpty()) {
        dialog->reject();
    } else {
        dialog->selectFile(QDir(gFolder).filePath(name));
        static_cast<QDialog*>(dialog)->accept();  // as its Save or Open button does
    }
    return true;
}

bool StatusSays(QLabel* label, const QString& start) { return label && label->text().startsWith(start); }

void Fail(const char* step, const char* why) {
    std::fprintf(stderr, "month's work: %s: %s\n", step, why);
    QCoreApplication::exit(gCode = 3);
}

// A step's doing may open a modal dialog, whose own loop runs the later turns: each turn is asked for first.
void Turn() {
    if (gStep >= gSteps.size() || gCode != 0) return;
    QTimer::singleShot(kTurnMs, Turn);
    // What the application tells on the way is written out for the test, and read as the user reads it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            std::fprintf(stderr, "month's work: told: %s\n", qPrintable(box->text()));
            box->accept();
        }
    Step& step = gSteps[gStep];
    if (!gStarted) {
        gStarted = true;
        gWaitedMs = 0;
        std::fprintf(stderr, "month's work: %s\n", step.Name);
        if (step.Do) step.Do();
        return;
    }
    if (step.Ended()) {
        ++gStep;
        gStarted = false;
    } else if ((gWaitedMs += kTurnMs) > kStepBoundMs) {
        std::fprintf(stderr, "month's work: %s did not end within %d ms\n", step.Name, kStepBoundMs);
        QCoreApplication::exit(gCode = 2);
    }
}

void ShowPage(MainPage page) {
    if (AppShell* shell = Shell()) shell->ShowPage(page);
}

void MakeSteps() {
    gSteps.push_back({"the window shows", nullptr, [] { return Shell() != nullptr; }});
    for (MainPage page :
         {MainPage::Schedule, MainPage::MeetingTimes, MainPage::People, MainPage::Groups,
          MainPage::Unavailability, MainPage::CircuitOverseer, MainPage::Print, MainPage::Backup})
        gSteps.push_back({"a page", [page] { ShowPage(page); },
                          [page] { return Shell() && Shell()->PageAt(static_cast<int>(page)) != nullptr; }});
    // A restore's file dialog, looked around in and cancelled.
    auto cancelled = std::make_shared<bool>(false);
    gSteps.push_back({"a file dialog cancelled",
                      [] {
                          if (auto* page = PageOf<app::BackupPage>(MainPage::Backup))
                              page->ImportButton()->click();
                      },
                      [cancelled] { return *cancelled || (*cancelled = Answer(QString())); }});
    gSteps.push_back({"the dialog gone", nullptr, [] { return OpenFileDialog() == nullptr; }});
    // The month's schedule, then the groups sheet, saved as PDF; not where the start said printouts cannot
    // be made.
    const bool print = std::getenv(kMonthWorkWithoutPrintouts) == nullptr;
    for (auto [report, name] : {std::pair{core::printing::PrintReport::FieldServiceSchedule, "Schedule.pdf"},
                                std::pair{core::printing::PrintReport::GroupsSheet, "Groups.pdf"}}) {
        if (!print) break;
        auto answered = std::make_shared<bool>(false);
        const QString file = QString::fromLatin1(name);
        gSteps.push_back({"a printout saved as PDF",
                          [report] {
                              ShowPage(MainPage::Print);
                              auto* page = PageOf<app::PrintPage>(MainPage::Print);
                              if (!page) return Fail("print", "no print page");
                              page->ReportList()->setCurrentRow(static_cast<int>(report));
                              for (const auto& [monday, box] : page->WeekChecks()) box->setChecked(true);
                              page->StatusLabel()->clear();
                              page->PrintButton()->click();
                          },
                          [answered, file] {
                              if (!*answered) *answered = Answer(file);
                              auto* page = PageOf<app::PrintPage>(MainPage::Print);
                              return *answered && page &&
                                     StatusSays(page->StatusLabel(), QStringLiteral("Saved to")) &&
                                     QFileInfo(QDir(gFolder).filePath(file)).size() > 0;
                          }});
    }
    if (print)
        gSteps.push_back({"a preview",
                          [] {
                              if (auto* page = PageOf<app::PrintPage>(MainPage::Print))
                                  page->PreviewButton()->click();
                          },
                          [] {
                              for (QWidget* w : QApplication::topLevelWidgets())
                                  if (w->isVisible() && w != Shell() && qobject_cast<QDialog*>(w)) {
                                      w->close();
                                      return true;
                                  }
                              return false;
                          }});
    auto answered = std::make_shared<bool>(false);
    gSteps.push_back({"a backup saved",
                      [] {
                          ShowPage(MainPage::Backup);
                          if (auto* page = PageOf<app::BackupPage>(MainPage::Backup))
                              page->ExportButton()->click();
                      },
                      [answered] {
                          if (!*answered) *answered = Answer(QStringLiteral("Backup.json"));
                          auto* page = PageOf<app::BackupPage>(MainPage::Backup);
                          return *answered && page && page->ExportButton()->isEnabled() &&
                                 QFileInfo(QDir(gFolder).filePath(QStringLiteral("Backup.json"))).size() > 0;
                      }});
    gSteps.push_back({"the window closed", [] { Shell()->close(); }, [] { return true; }});
}

void Begin() { QTimer::singleShot(0, Turn); }

}  // namespace

int RunMonthWork(int argc, char** argv, const char* folder) {
    gFolder = QString::fromLocal8Bit(folder);
    MakeSteps();
    // Runs inside the application object's making, so the work starts with its main loop.
    qAddPreRoutine(Begin);
    const int code = app::RunApplication(argc, argv);
    if (gCode != 0) return gCode;
    if (gStep + 1 < gSteps.size()) {  // the close ends the loop before its step is looked at again
        std::fprintf(stderr, "month's work: the application ended at step %zu\n", gStep);
        return 3;
    }
    return code;
}

}  // namespace tavrel::test

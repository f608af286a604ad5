#pragma once
// The print page: the four reports on the left, the options of the selected one on the right, and a bottom
// bar with the status, a busy indicator and the Preview and Print buttons. Reports are built off the main
// thread and rendered by the printer; while one runs both buttons are disabled.
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

#include "app/widgets/announcement.h"
#include "app/widgets/list_hold.h"
#include "app/widgets/busy_keys.h"
#include "app/widgets/shell_page.h"
#include "core/common/date_time.h"
#include "core/printing/print_choices.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
class AppSettings;
using core::storage::FieldServiceRepositoryProvider;
namespace pdf {
class IHtmlPrinter;
}

class PrintPage final : public QWidget, public widgets::ShellPage {
public:
    static inline const QString kTitle = QStringLiteral("Print");
    PrintPage(FieldServiceRepositoryProvider& provider, pdf::IHtmlPrinter& printer, AppSettings& settings,
              QWidget* parent = nullptr);

    void HoldRows(bool held) override { hold_.Set(held); }
    // It saves nothing; a report being built at the close is dropped with the window.
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token) override {
        ended({});
    }

    QListWidget* ReportList() const { return reportList_; }
    QLabel* OptionsTitleLabel() const { return optionsTitle_; }
    QWidget* OptionsPanel() const { return optionsPanel_; }
    QLabel* StatusLabel() const { return status_; }
    QProgressBar* BusyIndicator() const { return busy_; }
    QPushButton* PreviewButton() const { return previewButton_; }
    QPushButton* PrintButton() const { return printButton_; }
    // Shown while a PDF is being made: stops it.
    QPushButton* CancelButton() const { return cancelButton_; }
    const std::vector<std::pair<Date, QCheckBox*>>& WeekChecks() const { return weekChecks_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnReportSelected();
    void BuildOptions();
    void BuildFieldScheduleOptions();
    void RebuildWeeks();
    void ChainTabStops();
    void AddNote(const QString& text);
    QCheckBox* CheckRow(const QString& text, bool initial, std::function<void(bool)> onChanged);
    void Run(bool preview);
    void Finish(const QString& status);

    FieldServiceRepositoryProvider& provider_;
    pdf::IHtmlPrinter& printer_;
    AppSettings& settings_;

    core::printing::PrintReport report_ = core::printing::PrintReport::FieldServiceSchedule;
    int year_;
    int month_;
    bool landscape_ = false;
    bool showPrivileges_ = true;
    bool showSummary_ = true;
    bool includeInactive_ = false;
    bool planOnly_ = false;
    bool running_ = false;
    std::vector<std::pair<Date, QCheckBox*>> weekChecks_;
    QVBoxLayout* weeksHost_ = nullptr;

    QListWidget* reportList_;
    QLabel* optionsTitle_;
    QWidget* optionsPanel_;
    QVBoxLayout* optionsLayout_;
    QLabel* status_;
    QProgressBar* busy_;
    QPushButton* previewButton_;
    QPushButton* printButton_;
    QPushButton* cancelButton_;
    bool stopping_ = false;  // Cancel was pressed for the PDF under way
    widgets::ProgressAnnouncer progressLine_;
    widgets::ListHold hold_;
    widgets::BusyKeys busyKeys_{this};
};

}  // namespace tavrel::app

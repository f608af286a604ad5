#pragma once
// The backup page: export the field-service data to a file, and restore it from one into a new database.
#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "app/widgets/failed_saves.h"
#include "app/widgets/busy_keys.h"
#include "app/widgets/shell_page.h"
#include "core/backup/backup_data.h"
#include "core/backup/backup_service.h"

class QLabel;
class QPushButton;
class QProgressDialog;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
class SerialWork;
}
namespace tavrel::app {

using core::storage::FieldServiceRepositoryProvider;

namespace dialogs {
class IDialogs;
}

class BackupPage final : public QWidget, public widgets::ShellPage {
public:
    static inline const QString kTitle = QStringLiteral("Backup");
    // Its list stays live while the database cannot be opened: a backup may be restored from it.
    void HoldRows(bool) override {}
    // A restore that runs is waited for whole, beyond the close's bound (its progress dialog stands
    // meanwhile), and what it did is told before the window goes; a backup being prepared is dropped.
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token end) override;
    BackupPage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs, QWidget* parent = nullptr);

    QLabel* StatusLabel() const { return status_; }
    QPushButton* ExportButton() const { return export_; }
    QPushButton* ImportButton() const { return import_; }
    // The folder where an earlier run kept the copies an export wrote before they were saved elsewhere; the
    // copies left there are removed at start-up.
    static std::filesystem::path TemporaryFolder();

    void OnExportClicked();
    void OnImportClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A backup read from the stores, waiting for the place the user chooses.
    struct PreparedBackup {
        std::shared_ptr<const core::backup::BackupData> Data;
        std::string Name;  // the name the save dialog offers
        std::size_t People = 0, Assignments = 0;
    };
    // Asks where the prepared backup goes; the write there runs off the main thread.
    void OfferBackup(const PreparedBackup& prepared);
    void SaveBackup(std::shared_ptr<const core::backup::BackupData> data, const std::filesystem::path& to,
                    const QString& summary);
    void SetBusy(bool busy);
    // The status line's text; it shows only while it has one.
    void SetStatus(const QString& text);
    // A failure, in the failure colour until another text replaces it.
    void ShowFailure(const QString& text);
    // From the set-aside to the end of a restore the whole application waits on this dialog.
    void ShowRestoreProgress(std::shared_ptr<const core::backup::RestoreProgress> restore);
    void HideRestoreProgress();
    void ClearEarlierOutcome();

    FieldServiceRepositoryProvider& provider_;
    dialogs::IDialogs& dialogs_;
    QLabel* status_;
    QPushButton* export_;
    QPushButton* import_;
    QProgressDialog* progress_ = nullptr;
    bool busy_ = false;
    bool restoreFailed_ = false;  // the status reports a failed restore
    widgets::BusyKeys busyKeys_{this};
    SerialWork* work_;   // the restore
    std::unique_ptr<widgets::FailedSaves> failedSaves_;
};

}  // namespace tavrel::app

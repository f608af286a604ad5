/*
 * Builds the page that exports the field-service data to a JSON file and restores it from one, and
 * runs both jobs. An export goes through three stages: a background read of the stores into
 * memory, a save dialog on the main thread, and a background write to the chosen place. A restore
 * reads the file in the background, asks for confirmation, then replaces the database through the
 * serial work queue while a modal progress dialog stands. The busy flag spans each chain from its
 * first background step to its last callback, so each path out of a chain has to release it. A
 * second flag remembers that the status line reports a failed restore, which decides when that
 * line may be cleared.
 */
#include "app/backup/backup_page.h"
#include "app/services/failure_report.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <memory>

#include "app/dialogs/dialogs.h"
#include "app/widgets/announcement.h"
#include "app/resources/theme.h"
#include "app/services/background.h"
#include "app/services/serial_work.h"
#include "core/storage/repository_provider.h"
#include "core/backup/backup_service.h"
#include "core/backup/database_replacement.h"
#include "core/backup/restore_failure_text.h"
#include "core/common/errors.h"
#include "core/storage/database/kept_file.h"
#include "core/people/people_texts.h"

namespace tavrel::app {

using core::backup::BackupData;
using core::backup::BackupService;
using resources::LocalProperty;

namespace {

// Serves as section heading, dialog title, progress title and the label of the confirming button,
// so a change here shows in all of them.
const QString kImportTitle = QStringLiteral("Restore backup");
const QString kFileFilter = QStringLiteral("Backup (*.json);;All files (*)");
// The size is passed along because a string view does not promise a terminating zero.
const QString kNotABackupText = QString::fromUtf8(
    core::backup::kNotABackupText.data(), static_cast<qsizetype>(core::backup::kNotABackupText.size()));

// A file that is no readable backup leads with the plain sentence; the reader's detail follows.
QString ReadFailureText(std::exception_ptr failure) {
    // An exception_ptr can't be inspected directly; rethrowing it is how its type is found. Only a
    // FormatError gets the not-a-backup sentence, while everything else, such as an I/O error, is
    // reported as a file that could not be read.
    try {
        std::rethrow_exception(failure);
    } catch (const FormatError&) {
        return kNotABackupText + QStringLiteral("\n\nDetails: ") + FailureText(failure);
    } catch (...) {
        return QStringLiteral("The file could not be read: ") + FailureText(failure);
    }
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "1 person and 3 assignments"
QString Summary(std::size_t people, std::size_t assignments) {
    return Q(core::people::PeopleCountText(people) + " and " +
             CountText(assignments, "assignment", "assignments"));
}

// Adds a themed, word-wrapping label. The label has no parent when created; adding it to the
// column hands it to the widget that carries the layout, which then deletes it.
QLabel* AddLabel(QVBoxLayout* column, const QString& text, std::string_view colour, std::string_view size,
                 bool bold = false) {
    auto* label = new QLabel(text);
    // Without this Qt guesses the format, and a file path or failure text that looks like markup
    // would be rendered instead of shown as written. The status line is made here too, so it
    // relies on this.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    resources::SetLocal(label, LocalProperty::TextColor, colour);
    resources::SetLocal(label, LocalProperty::FontSize, size);
    if (bold) {
        // The font is changed in a copy and set back, since the label hands out its own only for
        // reading.
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    column->addWidget(label);
    return label;
}

// Puts the button in a row of its own, where the trailing stretch takes the spare width so that
// the button isn't drawn across the whole column.
QPushButton* AddButton(QVBoxLayout* column, const QString& text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* button = new QPushButton(text);
    button->setMinimumHeight(36);
    row->addWidget(button);
    row->addStretch(1);
    column->addLayout(row);
    return button;
}

}  // namespace

// Only composes the path below the user's cache location; nothing is created or checked here.
std::filesystem::path BackupPage::TemporaryFolder() {
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString()) /
           "backup";
}

BackupPage::BackupPage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs, QWidget* parent)
    : QWidget(parent), provider_(provider), dialogs_(dialogs) {
    setWindowTitle(kTitle);
    resources::MarkAs(this, resources::Target::Page);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);  // a frame, not a Tab stop: its fields show the keys' place
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    // The holder follows the width of the scroll area, while the content inside it stops growing
    // at 720. In a view 1000 wide the holder is 1000 and the text column stays at 720, which keeps
    // the lines readable.
    content->setMaximumWidth(720);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(16);
    auto* holder = new QWidget;
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    holderRow->addWidget(content, 1);
    holderRow->addStretch(0);
    scroll->setWidget(holder);

    AddLabel(column, QStringLiteral("Export a backup"), "TextPrimary", "FontStep11", true);
    // Kept in a variable because the export button's accessible description repeats it below; the
    // same goes for the warning about encryption.
    const QString window = QStringLiteral(
        "Writes the profile, the groups, the people and their duties, the meeting times, the "
        "field-service assignments of five years back and ahead, unavailability and circuit "
        "overseer visits to one file. Assignments further back or ahead are left out: a "
        "restore of the file does not bring them back.");
    AddLabel(column, window, "TextSecondary", "FontStep5");
    auto* note = new QFrame;
    note->setObjectName(QStringLiteral("backupNote"));
    resources::MarkAs(note, resources::Target::Border);
    resources::SetLocal(note, LocalProperty::BackgroundColor, "YellowTint");
    resources::SetLocal(note, LocalProperty::BorderColor, "Divider");
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(14, 12, 14, 12);
    const QString plain = QStringLiteral(
        "The backup file is not encrypted: it holds names, addresses, phone numbers and notes in plain text. "
        "Keep it where only you can read it, and delete copies you no longer need.");
    auto* noteText = new QLabel(plain);
    noteText->setTextFormat(Qt::PlainText);
    noteText->setWordWrap(true);
    resources::SetLocal(noteText, LocalProperty::TextColor, "TextSecondary");
    resources::SetLocal(noteText, LocalProperty::FontSize, "FontStep3");
    noteLayout->addWidget(noteText);
    column->addWidget(note);
    export_ = AddButton(column, QStringLiteral("Export backup…"));
    // The keys never stop on the texts: the export they warn of says them when it is reached.
    export_->setAccessibleDescription(plain + u' ' + window);
    resources::SetLocal(export_, LocalProperty::BackgroundColor, "AccentGreen");
    resources::SetLocal(export_, LocalProperty::TextColor, "White");

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::NoFrame);
    separator->setFixedHeight(1);
    resources::MarkAs(separator, resources::Target::BoxView);
    resources::SetLocal(separator, LocalProperty::BackgroundColor, "Divider");
    column->addSpacing(10);
    column->addWidget(separator);
    column->addSpacing(10);

    AddLabel(column, kImportTitle, "TextPrimary", "FontStep11", true);
    AddLabel(column,
             QStringLiteral("Replaces the field-service data on this computer with the content of a backup file. "
                            "The current database is kept until the restore has completed, and put back if it "
                            "fails."),
             "TextSecondary", "FontStep5");
    import_ = AddButton(column, QStringLiteral("Choose backup file…"));
    resources::SetLocal(import_, LocalProperty::BackgroundColor, "SubtleButton");
    resources::SetLocal(import_, LocalProperty::TextColor, "TextPrimary");

    status_ = AddLabel(column, QString(), "TextMuted", "FontStep5");
    status_->setObjectName(QStringLiteral("StatusLabel"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setFocusPolicy(Qt::NoFocus);  // selectable by the pointer, not a stop of the keys
    // It starts without a text, so it starts hidden; SetStatus keeps the two in step from here on.
    status_->hide();                        // shown while it has a text
    column->addStretch(1);

    // Only the restore is queued on this object. Export and file reading use RunInBackground,
    // which is why closing waits for a restore and not for them.
    work_ = new SerialWork(this);
    failedSaves_ = std::make_unique<widgets::FailedSaves>(status_);
    connect(export_, &QPushButton::clicked, this, [this] { OnExportClicked(); });
    connect(import_, &QPushButton::clicked, this, [this] { OnImportClicked(); });
}

void BackupPage::StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                              std::stop_token end) {
    StopWorkForClose(*work_, *failedSaves_, std::move(ended), std::move(end));
}

// Tries the database again each time the page is shown after a failed restore, and clears the
// failure line once it opens.
void BackupPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!restoreFailed_ || busy_) return;
    // The failure of a restore stands until the database in place opens again.
    auto* provider = &provider_;
    // The job captures the provider alone and touches no member of the page, since it runs off the
    // main thread.
    RunInBackground(
        this, [provider] { provider->GetRepository(); },
        [this] {
            // Checked again because the page may have moved on while the database was opening. An
            // export started meanwhile has reset the flag and put its own text in the status line,
            // which must not be wiped. If the open fails, the flag and the text stay and the next
            // showing tries again.
            if (!restoreFailed_ || busy_) return;
            restoreFailed_ = false;
            SetStatus(QString());
        },
        [](std::exception_ptr) {});
}

void BackupPage::SetStatus(const QString& text) {
    widgets::ShowAndAnnounce(status_, text);
    status_->setVisible(!text.isEmpty());
}

void BackupPage::ShowFailure(const QString& text) { widgets::ShowFailureText(status_, text); }

// Locks or unlocks both buttons together, so an export and a restore started here never overlap.
// The flag is set before the buttons change, and the click handlers test it as well because they
// can be called without a click.
void BackupPage::SetBusy(bool busy) {
    busy_ = busy;
    busyKeys_.Toggle(busy, [&] {
        export_->setEnabled(!busy);
        import_->setEnabled(!busy);
    });
}

// Shows the modal dialog and polls the counters that the restore updates on its own thread. The
// shared pointer held by the timer's handler keeps those counters alive as long as the dialog
// exists.
void BackupPage::ShowRestoreProgress(std::shared_ptr<const core::backup::RestoreProgress> restore) {
    // A range of 0 to 0 makes Qt draw a moving bar with no percentage, which stands until the
    // total is known.
    progress_ = new QProgressDialog(QStringLiteral("Restoring the backup…"), QString(), 0, 0, window());
    // How far the restore has come, as the import tells its own.
    auto* timer = new QTimer(progress_);
    // The timer is a child of the dialog and is deleted with it, so no tick can reach a dialog
    // that is gone.
    timer->setInterval(200);
    connect(timer, &QTimer::timeout, progress_, [dialog = progress_, restore] {
        const auto total = restore->Total.load();
        // The total is still unknown, so the indeterminate bar stays.
        if (total == 0) return;
        // The two counters are read one after the other, so the written count is held to the total
        // that was just read. With a total of 2000 and a count of 2010 the bar shows 2000.
        const auto written = std::min(restore->Written.load(), total);
        // Qt takes int here; a total of 3,000,000,000 would not fit and is cut to 2,147,483,647.
        dialog->setMaximum(static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
        dialog->setValue(static_cast<int>(std::min<std::size_t>(written, INT_MAX)));
        dialog->setLabelText(QString::fromStdString(restore->Text()));
    });
    timer->start();
    progress_->setWindowTitle(kImportTitle);
    progress_->setWindowModality(Qt::ApplicationModal);
    // The page offers no way to stop a running restore, so the dialog has no button for it.
    progress_->setCancelButton(nullptr);
    progress_->setMinimumDuration(0);
    // By default the dialog resets and hides itself on reaching its maximum. The restore may still
    // have work to finish then, so only HideRestoreProgress takes the dialog away.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->show();
}

// Both outcomes of a restore call this before they show their message, so the progress dialog
// doesn't stand beside it. The pointer is cleared at once, while the dialog itself is deleted
// later from the event loop; a second call does nothing.
void BackupPage::HideRestoreProgress() {
    if (!progress_) return;
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
}

// Starts the chain that goes on in OfferBackup and SaveBackup. The page stays busy across all
// three and is released by whichever step ends it.
void BackupPage::OnExportClicked() {
    if (busy_) return;
    SetBusy(true);
    // The export's text replaces the restore failure in the status line, so a later showing of the
    // page must not treat that line as a failure to clear.
    restoreFailed_ = false;
    SetStatus(QStringLiteral("Preparing the backup…"));
    auto* provider = &provider_;
    RunInBackground(
        this,
        [provider] {
            auto repository = provider->GetRepository();
            // Kept in memory until the user chooses the place: no copy waits on the disk by a name that
            // another program could swap.
            auto data = std::make_shared<const BackupData>(BackupService::Export(*repository));
            // The counts come from the very data that will be written, so the summary matches the
            // file even if the database changes while the save dialog is open.
            return PreparedBackup{data, BackupService::SuggestedFileName(), data->People.size(),
                                  data->Assignments.size()};
        },
        [this](const PreparedBackup& prepared) { OfferBackup(prepared); },
        [this](std::exception_ptr error) {
            ShowFailure(QStringLiteral("Export failed: ") + FailureText(error));
            SetBusy(false);
        });
}

// Runs on the main thread with the page still busy, and either passes the data on to SaveBackup or
// ends the export.
void BackupPage::OfferBackup(const PreparedBackup& prepared) {
    const QString summary = Summary(prepared.People, prepared.Assignments);
    SetStatus(QStringLiteral("Backed up: ") + summary +
                     QStringLiteral(". Choose where to save the file."));
    QString target;
    // A dialog that throws leaves the target empty, so after its failure text it takes the same
    // way out as a cancelled one and the page is released.
    try {
        target =
            dialogs_.SaveFileName(this, QStringLiteral("Save the backup"), Q(prepared.Name), kFileFilter);
    } catch (...) {
        ShowFailure(QStringLiteral("Export failed: ") + FailureText(std::current_exception()));
    }
    if (target.isEmpty()) {
        SetBusy(false);
        return;
    }
    SaveBackup(prepared.Data, target.toStdString(), summary);
}

// The job captures copies of the path and the shared pointer, because the caller's temporary path
// is gone before the write runs.
void BackupPage::SaveBackup(std::shared_ptr<const BackupData> data, const std::filesystem::path& to,
                            const QString& summary) {
    const QString target = Q(to.string());
    SetStatus(QStringLiteral("Saving the backup to ") + target + QStringLiteral("…"));
    // The write and its flushes wait for the chosen disk, which may be slow.
    RunInBackground(
        this,
        [data, to] {
            // A failed write comes back as text and not as an exception, and an empty string means
            // success. The check below relies on that.
            try {
                BackupService::Write(to, *data);
            } catch (...) {
                // Told from the chosen file as the failure left it.
                return core::storage::KeptFileFailureText("The backup", std::current_exception(), to);
            }
            return std::string();
        },
        [this, summary, target](const std::string& failureText) {
            if (failureText.empty()) {
                SetStatus(QStringLiteral("Backed up: ") + summary + QStringLiteral(". Saved to ") + target);
                // Remembered only after a successful write, so a folder that could not be written
                // to is not kept as the last one used.
                dialogs_.RememberFolderOf(target);
            } else {
                ShowFailure(Q(failureText));
            }
            SetBusy(false);
        },
        [this](std::exception_ptr error) {
            ShowFailure(QStringLiteral("Export failed: ") + FailureText(error));
            SetBusy(false);
        });
}

// Runs in stages: pick a file, read it in the background, refuse or confirm on the main thread,
// then restore through the queue. Nothing on this computer is changed before the user confirms.
void BackupPage::OnImportClicked() {
    if (busy_) return;
    QString path = dialogs_.OpenFileName(this, QStringLiteral("Choose a backup file"), kFileFilter);
    // The page isn't busy yet, so a cancelled choice needs no clean-up and leaves the status line
    // as it was.
    if (path.isEmpty()) return;
    SetBusy(true);
    std::filesystem::path file = path.toStdString();
    // Carries the result of the background read to the main thread. An empty optional stands for a
    // file that yielded no backup.
    struct Read {
        std::optional<BackupData> data;
        std::string advice;  // over a database that cannot be read
    };
    auto* inPlace = &provider_;
    RunInBackground(
        this,
        [file, inPlace] {
            auto read = std::make_shared<Read>();
            read->data = BackupService::Read(file);
            // What the latest open found of the database in place decides whether its folder is worth a copy.
            read->advice = core::backup::RestoreOverUnreadableAdvice(
                inPlace->LastOpenFailure(), inPlace->DatabaseFilePath().parent_path());
            return read;
        },
        [this, path](std::shared_ptr<Read> read) {
            // The folder is remembered for any file that yielded a backup, even one that is
            // refused just below.
            if (read->data) dialogs_.RememberFolderOf(path);
            // The text is present exactly when the restore must not go on: either there is no
            // backup at all, or the service names a reason against this one. An empty optional
            // lets the chain continue.
            const auto refusal = read->data ? BackupService::RestoreRefusal(*read->data)
                                            : std::optional<std::string_view>(core::backup::kNotABackupText);
            if (refusal) {
                SetBusy(false);
                ClearEarlierOutcome();
                dialogs_.ShowMessage(this, kImportTitle, Q(std::string(*refusal)));
                return;
            }
            // Moves the content out, so the read result no longer holds usable data; only its
            // advice is used after this.
            auto data = std::make_shared<BackupData>(std::move(*read->data));
            QString summary = Q(BackupService::Describe(*data)) +
                              QStringLiteral("\n\nRestoring replaces all field-service data on this computer.");
            // An empty backup is valid and would clear the people and groups, so the confirmation
            // says so first.
            if (data->People.empty() && data->Groups.empty())
                summary += QStringLiteral(
                    " This backup holds no people and no groups: after the restore there "
                    "are none on this computer.");
            if (!read->advice.empty()) summary += QStringLiteral("\n\n") + Q(read->advice);
            // Declining only releases the page; the status line and any reported restore failure
            // stay as they were.
            if (!dialogs_.Confirm(this, kImportTitle, summary, kImportTitle, QStringLiteral("Cancel"),
                                  dialogs::ConfirmLook::Destructive)) {
                SetBusy(false);
                return;
            }
            SetStatus(QStringLiteral("Restoring the backup…"));
            restoreFailed_ = false;
            auto restore = std::make_shared<core::backup::RestoreProgress>();
            ShowRestoreProgress(restore);
            auto* provider = &provider_;
            // Filled by the job and read by its success callback. Sharing it keeps the counts
            // alive between the two threads, and it is assigned only when the restore returns
            // normally.
            auto stored = std::make_shared<core::backup::RestoredCounts>();
            work_->Queue(
                [provider, data, stored, restore] {
                    // Gives the restore what it needs of the provider: where the database lies,
                    // and a way to run its work through the provider's own replacement.
                    core::backup::DatabaseOwner owner;
                    owner.DatabasePath = provider->DatabaseFilePath();
                    owner.Replace = [provider](const auto& work) { provider->ReplaceDatabase(work); };
                    *stored = core::backup::RestoreReplacingDatabase(owner, *data, *restore);
                },
                [this, stored] {
                    HideRestoreProgress();
                    // Said once, by the message; the status line keeps it in sight.
                    const QString restored = QStringLiteral("Restored ") +
                                             Summary(stored->People, stored->Assignments) +
                                             QStringLiteral(" from file.");
                    // Set directly, because SetStatus would also announce the text and it would be
                    // heard twice.
                    status_->setText(restored);
                    status_->show();
                    SetBusy(false);
                    dialogs_.ShowInformation(this, QStringLiteral("Restore complete"), restored);
                },
                [this](std::exception_ptr error) {
                    HideRestoreProgress();
                    const auto told = core::backup::DescribeRestoreFailure(error);
                    // The reason goes both to the status line and the message; what became of the
                    // data is told in the message only.
                    widgets::ShowFailureText(status_, QStringLiteral("Restore failed: ") + Q(told.Reason),
                                             widgets::Spoken::ByItsMessage);
                    // From here the status line counts as a failure to preserve, until an open
                    // succeeds in showEvent or another export or restore begins.
                    restoreFailed_ = true;
                    SetBusy(false);
                    dialogs_.ShowMessage(this, kImportTitle,
                                         QStringLiteral("The backup was not restored: ") + Q(told.Reason) +
                                             QStringLiteral("\n\n") + Q(told.DataState));
                });
        },
        [this](std::exception_ptr error) {
            // Released before the message opens, so the page is usable again as soon as it is
            // dismissed.
            SetBusy(false);
            ClearEarlierOutcome();
            dialogs_.ShowMessage(this, kImportTitle, ReadFailureText(error));
        });
}

// A refused restore leaves the data as it was, but an earlier backup's line would read as this restore's
// outcome; a restore's failure stands until the database opens again.
void BackupPage::ClearEarlierOutcome() {
    // After an export, a line such as "Backed up: …" is cleared here, while "Restore failed: …"
    // stays.
    if (!restoreFailed_) SetStatus(QString());
}

}  // namespace tavrel::app

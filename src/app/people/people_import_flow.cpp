/*
 * Runs an import of people from a chosen file as queued work and reports how it ended. Start puts
 * the page into its running state and queues Import, which returns an Outcome that Tell turns into
 * the list, the status and the messages. While it runs, a timer reads the counters that the work
 * writes into the shared Progress, and Cancel asks the work to stop through stop_. Each run has
 * its own closing_ holder: StopForClose fills it, and whichever way the run ends calls it last.
 */
#include "app/people/people_import_flow.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "app/widgets/dialog_frame.h"
#include "app/dialogs/dialogs.h"
#include "app/people/text_file.h"
#include "app/resources/theme.h"
#include "app/services/failure_report.h"
#include "app/widgets/page_look.h"
#include "app/services/serial_work.h"
#include "core/interchange/people_import.h"
#include "core/interchange/unfinished_import.h"
#include "core/storage/repository_provider.h"

namespace tavrel::app::people {

using core::interchange::PeopleImport;
using core::people::PeopleLoad;

namespace {

// The lead of an import that kept nobody, with the failure's text.
const QString kNotImported = QStringLiteral("The people could not be imported: %1");
const QString kStopped = QStringLiteral("The import was stopped.");
const QString kFailedTitle = QStringLiteral("Import failed");
const QString kImporting = QStringLiteral("Importing people\u2026");
// How often the status follows the import's progress.
constexpr int kProgressMs = 200;

}  // namespace

PeopleImportFlow::PeopleImportFlow(QWidget* page, core::storage::FieldServiceRepositoryProvider& provider,
                                   dialogs::IDialogs& dialogs, std::shared_ptr<const IClock> clock,
                                   SerialWork& work, QPushButton* importButton, PageHooks hooks)
    : QObject(page),
      page_(page),
      provider_(provider),
      dialogs_(dialogs),
      clock_(std::move(clock)),
      work_(work),
      import_(importButton),
      hooks_(std::move(hooks)),
      cancel_(new QPushButton(widgets::kCancelText, page)),
      progressTimer_(new QTimer(this)),
      keys_(page) {
    progressTimer_->setInterval(kProgressMs);
    connect(progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
    cancel_->setObjectName(QStringLiteral("cancelImportButton"));
    resources::SetStyle(cancel_, "SubtleButton");
    resources::SetLocal(cancel_, resources::LocalProperty::FontSize, widgets::kBodySize);
    // Within the status line's height (a sheet's sizes win over a fixed height), so that the list above keeps
    // its room and the button stands clear of the window's edge.
    cancel_->setStyleSheet(QStringLiteral("padding:0px 12px;min-height:26px;max-height:26px;"));
    // The hidden button keeps its place, so the layout does not shift when an import starts or
    // ends.
    QSizePolicy policy = cancel_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    cancel_->setSizePolicy(policy);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
}

// Only asks for the stop: running_ stays true until the outcome arrives and Finish runs. The timer
// stops here so that a later tick does not write progress over the stopping text.
void PeopleImportFlow::Cancel() {
    if (!running_) return;
    stop_.request_stop();
    progressTimer_->stop();
    cancel_->setEnabled(false);
    hooks_.Status(QStringLiteral("Stopping the import\u2026"));
}

// False means that nothing runs and `ended` is dropped, so the caller goes on by itself. True
// means that `ended` is called later, after the outcome has been told, even if the import
// completes or fails before it notices the stop.
bool PeopleImportFlow::StopForClose(std::function<void()> ended) {
    if (!running_) return false;
    *closing_ = std::move(ended);
    Cancel();
    return true;
}

void PeopleImportFlow::ShowProgress() {
    // Saved is read before People, the reverse of the order in which Import stores them, so a
    // count above zero comes with its People value. Until the first save is counted, the importing
    // text stays.
    const std::size_t saved = progress_->Saved.load();
    if (saved > 0)
        hooks_.Status(QString::fromStdString(PeopleImport::ProgressText(saved, progress_->People.load())));
}

void PeopleImportFlow::Finish() {
    running_ = false;
    progressTimer_->stop();
    cancel_->hide();
    SetImportEnabled(true);
}

void PeopleImportFlow::SetImportEnabled(bool enabled) {
    keys_.Toggle(!enabled, [this, enabled] {
        // Left to Qt, the keys would go on to "Add person", where the next Return opens a form.
        if (!enabled && page_->window()->focusWidget() == import_ && hooks_.KeysWhileRunning)
            hooks_.KeysWhileRunning->setFocus(Qt::OtherFocusReason);
        // Comes after the focus check: disabling the focused button makes Qt move the focus, and
        // the check would no longer find it there.
        import_->setEnabled(enabled);
    });
}

void PeopleImportFlow::Start() {
    const QString path = dialogs_.OpenFileName(page_, QStringLiteral("Import people"),
                                               QStringLiteral("CSV (*.csv);;All files (*)"));
    if (path.isEmpty()) return;
    SetImportEnabled(false);
    running_ = true;
    // A new holder for each run, shared with the callbacks below, so that a function set by
    // StopForClose after the queueing still reaches them.
    closing_ = std::make_shared<std::function<void()>>();
    hooks_.Status(kImporting);
    // Shared with the work, which may go on writing its counters after this object has let go of
    // them.
    progress_ = std::make_shared<Progress>();
    progressTimer_->start();
    cancel_->setEnabled(true);
    cancel_->show();
    auto closing = closing_;
    // The work captures no `this`, only what Import needs. The provider goes in as a plain pointer
    // and must outlive the work.
    stop_ = work_.Queue(
        [provider = &provider_, path, clock = clock_, progress = progress_](std::stop_token stop) {
            return Import(*provider, path, *clock, *progress, stop);
        },
        [this, closing, path](Outcome outcome) {
            if (outcome.Opened) dialogs_.RememberFolderOf(path);
            Tell(std::move(outcome), closing);
        },
        [this, closing](std::exception_ptr e) {
            // Reached when Import throws outside its try blocks, as when the file cannot be read
            // or the repository cannot be had. Later failures travel inside the Outcome.
            Finish();
            dialogs_.ShowMessage(page_, kFailedTitle, kNotImported.arg(FailureText(e)));
            if (*closing) (*closing)();
        },
        true);
}

PeopleImportFlow::Outcome PeopleImportFlow::Import(core::storage::FieldServiceRepositoryProvider& provider,
                                                   const QString& path, const IClock& clock,
                                                   Progress& progress, std::stop_token stop) {
    // Room for a UTF-16 or UTF-32 file whose text is within the import's own limit.
    const std::string text =
        ReadTextFileAsUtf8(path, 4 * static_cast<std::int64_t>(PeopleImport::kMaxFileBytes));
    auto repository = provider.GetRepository();
    Outcome outcome;
    // Set once the file is read and the repository is there; only then is the file's folder
    // remembered.
    outcome.Opened = true;
    try {
        const PeopleImport::Plan plan = PeopleImport::Prepare(*repository, text, clock, stop);
        // Its record stays only when the process ends before the saves do: the next start tells it.
        const core::interchange::ImportUnderWay underWay(
            provider.DatabaseFilePath(),
            core::interchange::UnfinishedImportOf(QFileInfo(path).fileName().toStdString(), plan));
        // Partial is filled through the pointer because Result stays unassigned when Save throws.
        // Tell reads Partial after a stop or a failure.
        outcome.Result = PeopleImport::Save(
            *repository, plan, &outcome.Partial,
            [&progress](std::size_t saved, std::size_t people) {
                // People goes first: in the other order the timer could show 50 saved with People
                // still at 0.
                progress.People.store(people);
                progress.Saved.store(saved);
            },
            stop);
    } catch (...) {
        // A stop also arrives here as an exception; Tell sorts it out with IsStop.
        outcome.Failure = std::current_exception();
    }
    // Also for a close: the list behind what it says of the stop shows what was stored.
    try {
        // In a try of its own, so that a failed reload is told beside the import's result and does
        // not replace it.
        outcome.Load = core::people::LoadPeople(*repository);
    } catch (...) {
        outcome.LoadFailure = std::current_exception();
    }
    return outcome;
}

// Finish comes first, so the timer cannot write over the final status. The reloaded list is
// applied next, whatever the import's result, and the closing function is called last because it
// may close the window.
void PeopleImportFlow::Tell(Outcome outcome, const std::shared_ptr<std::function<void()>>& closing) {
    Finish();
    if (outcome.Load) hooks_.Apply(std::move(*outcome.Load));
    const QString notReloaded = outcome.LoadFailure ? QStringLiteral("The list could not be reloaded: %1")
                                                          .arg(FailureText(outcome.LoadFailure))
                                                    : QString();
    // Adds the reload failure, if there is one, to a text: after a space in the status line, after
    // a blank line in a message.
    auto withReload = [&](const QString& text, const QString& separator) {
        return notReloaded.isEmpty() ? text : text + separator + notReloaded;
    };
    if (!outcome.Failure) {
        hooks_.Status(withReload(QString::fromStdString(outcome.Result.ToString()), QStringLiteral(" ")));
        if (*closing) (*closing)();
        return;
    }
    // Checked before the failures below, so that a stop the user asked for is not shown as a
    // failed import.
    if (IsStop(outcome.Failure)) {
        // Only the saves whose chunk was committed count: what a fresh open finds.
        const QString kept = outcome.Partial.SavesBegan ? QString::fromStdString(outcome.Partial.ToString())
                                                        : QStringLiteral("No person was saved.");
        const QString text = kStopped + QStringLiteral(" ") + kept;
        hooks_.Status(withReload(text, QStringLiteral(" ")));
        // Told once the work has ended (its progress gone), then the window closes.
        if (*closing)
            QMetaObject::invokeMethod(
                this,
                [this, closing, text] {
                    // The text and the holder are captured by value, as Tell has returned by the
                    // time this runs.
                    dialogs_.ShowInformation(page_, QStringLiteral("Import stopped"), text);
                    (*closing)();
                },
                Qt::QueuedConnection);
        return;
    }
    if (!outcome.Partial.SavesBegan) {  // nothing was saved
        dialogs_.ShowMessage(page_, kFailedTitle,
                             withReload(kNotImported.arg(FailureText(outcome.Failure)), QStringLiteral("\n\n")));
    } else {
        const QString partial = QString::fromStdString(outcome.Partial.ToString());
        hooks_.Status(withReload(partial, QStringLiteral(" ")));
        // Saving may have begun without anyone being kept: PeopleSaved at 0 gives the lead of an
        // import that kept nobody, 3 gives the one that says not all.
        const QString lead = outcome.Partial.PeopleSaved > 0
                                 ? QStringLiteral("The people could not all be imported: %1")
                                 : kNotImported;
        dialogs_.ShowMessage(page_, kFailedTitle,
                             withReload(lead.arg(FailureText(outcome.Failure)) + QStringLiteral("\n\n") + partial,
                                        QStringLiteral("\n\n")));
    }
    if (*closing) (*closing)();
}

}  // namespace tavrel::app::people

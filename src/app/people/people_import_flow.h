#pragma once
// The people page's import: the file chosen, the import run as the page's store work with a Cancel beside its
// status, the people saved of how many shown while it runs (a stop keeps each of them), and what it did told from what was stored. A stop
// (Cancel, or the window closing) keeps the chunks already saved and says how many people were kept.
#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "app/widgets/busy_keys.h"
#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/people/people_edits.h"

class QPushButton;
class QTimer;
class QWidget;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app::dialogs {
class IDialogs;
}
namespace tavrel::app {
class SerialWork;
}

namespace tavrel::app::people {

class PeopleImportFlow final : public QObject {
public:
    // What the flow asks of its page: show a new load, show a status text, and where the keys wait while
    // "Import…" is disabled (the list), instead of on the command after it.
    struct PageHooks {
        std::function<void(core::people::PeopleLoad)> Apply;
        std::function<void(const QString&)> Status;
        QWidget* KeysWhileRunning = nullptr;
    };

    PeopleImportFlow(QWidget* page, core::storage::FieldServiceRepositoryProvider& provider,
                     dialogs::IDialogs& dialogs, std::shared_ptr<const IClock> clock,
                     SerialWork& work, QPushButton* importButton, PageHooks hooks);

    // Shown beside the status line while an import runs; it keeps its room while hidden, so that nothing
    // moves under the pointer when it goes.
    QPushButton* CancelButton() const { return cancel_; }
    bool IsRunning() const { return running_; }

    // Asks for a file, then imports it.
    void Start();
    // Stops a running import; it ends with what was saved so far.
    void Cancel();
    // For a window that closes: stops a running import and calls `ended` once it has said what it kept.
    // False (and `ended` is not called) when no import runs.
    bool StopForClose(std::function<void()> ended);

private:
    // How far the saves got: the people stored so far (committed) and the people the import saves, written by
    // the import's thread and shown from the main thread.
    struct Progress {
        std::atomic<std::size_t> Saved{0};
        std::atomic<std::size_t> People{0};
    };
    // What an import did, for the main thread to tell.
    struct Outcome {
        core::interchange::PeopleImport::Result Result;
        core::interchange::PeopleImport::Partial Partial;
        std::exception_ptr Failure;  // of the import, after which the page shows what the store holds
        std::optional<core::people::PeopleLoad> Load;  // none when the reload failed
        std::exception_ptr LoadFailure;
        bool Opened = false;  // the file was read
    };
    // The import of the file and the reload after it, on the store's thread.
    static Outcome Import(core::storage::FieldServiceRepositoryProvider& provider, const QString& path,
                          const IClock& clock, Progress& progress, std::stop_token stop);
    void Tell(Outcome outcome, const std::shared_ptr<std::function<void()>>& closing);
    void Finish();
    void ShowProgress();
    // Enables or disables "Import…"; the keys it had wait on the page's list and come back to it.
    void SetImportEnabled(bool enabled);

    QWidget* page_;
    core::storage::FieldServiceRepositoryProvider& provider_;
    dialogs::IDialogs& dialogs_;
    std::shared_ptr<const IClock> clock_;
    SerialWork& work_;
    QPushButton* import_;
    PageHooks hooks_;
    QPushButton* cancel_;
    bool running_ = false;
    std::stop_source stop_;
    // Set by a close: the import ends, says what it kept, then calls this.
    std::shared_ptr<std::function<void()>> closing_;
    std::shared_ptr<Progress> progress_;
    QTimer* progressTimer_;
    widgets::BusyKeys keys_;
};

}  // namespace tavrel::app::people

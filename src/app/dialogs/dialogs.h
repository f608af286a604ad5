#pragma once
// Message boxes and file dialogs behind one small interface. Texts are always shown as plain text. Tests
// queue the next answers with SetNextAnswer: a queued answer is taken at once and the request is recorded
// instead of showing a window. The file dialogs open in the folder of the last save or open that succeeded,
// kept in the preferences, at first in the user's documents folder. Main thread only.
#include <QString>
#include <QStringList>
#include <deque>
#include <string_view>
#include <vector>

class QWidget;

namespace tavrel::core::storage {
class IAppPreferences;
}

namespace tavrel::app::dialogs {

enum class DialogKind { Message, Information, Confirm, SaveChoice, SaveFile, OpenFile };

// The answer to unsaved input: save it, go on without it, or stay.
enum class SaveChoice { Save, Discard, Cancel };

// The look of a confirmation's accept button: the action colour, or the destructive red for one that deletes,
// removes or replaces what is stored.
enum class ConfirmLook { Action, Destructive };

struct DialogRequest {
    DialogKind Kind;
    QString Title;
    QString Text;  // the message, the suggested file name, or the open dialog's filter
    ConfirmLook Look = ConfirmLook::Action;  // a confirmation's
};

struct DialogAnswer {
    bool Accept = true;                    // confirm: accepted; file dialogs: a file was chosen
    QString Path;                          // file dialogs: the chosen path
    SaveChoice Choice = SaveChoice::Save;  // the save question's
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // A refusal or a failure, with the warning icon.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text) = 0;
    // A completed piece of work, with the information icon.
    virtual void ShowInformation(QWidget* parent, const QString& title, const QString& text) = 0;
    // True when the user takes the accept button, which shows the look.
    virtual bool Confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
                         const QString& cancelText, ConfirmLook look) = 0;
    // Save, Discard or Cancel for unsaved input; Esc and the close button answer Cancel.
    virtual SaveChoice AskToSave(QWidget* parent, const QString& title, const QString& text) = 0;
    // The chosen path, or the empty text on cancel. A suggested bare file name is offered in the dialogs' folder.
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                                 const QString& filter) = 0;
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
    // The folder of `path`, where a save or an open chosen in a file dialog has just succeeded, is where the
    // next file dialog opens.
    virtual void RememberFolderOf(const QString& path) = 0;
};

class Dialogs final : public IDialogs {
public:
    static Dialogs& Instance();

    void ShowMessage(QWidget* parent, const QString& title, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& title, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
                 const QString& cancelText, ConfirmLook look) override;
    SaveChoice AskToSave(QWidget* parent, const QString& title, const QString& text) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                         const QString& filter) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
    // Through the preferences and their rules; nothing without them.
    void RememberFolderOf(const QString& path) override;

    // Where the remembered folder is kept (the start's preferences); null: none is kept.
    void SetPreferences(core::storage::IAppPreferences* preferences) { preferences_ = preferences; }
    // The folder the next file dialog opens in: the remembered one while it exists, else the documents folder
    // (the home folder when there is none).
    QString StartFolder() const;
    static constexpr std::string_view kFolderKey = "FileDialogFolder";

    // Test hook: the next dialog answers this at once, without a window.
    void SetNextAnswer(DialogAnswer answer);
    // The requests that queued answers served, oldest first; cleared with the queue.
    const std::vector<DialogRequest>& Answered() const { return answered_; }
    void ClearAnswers();

private:
    bool TakeAnswer(DialogRequest request, DialogAnswer& out);
    core::storage::IAppPreferences* preferences_ = nullptr;
    std::deque<DialogAnswer> next_;
    std::vector<DialogRequest> answered_;
};

}  // namespace tavrel::app::dialogs

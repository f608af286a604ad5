#pragma once
// The frame of the code-built editors: a scroll view holding one stack (22/18, spacing 14), an inline error
// label whose room is kept while it is hidden, and a bar of Cancel and the confirming button. It answers
// once. With a submit handler the dialog stays open after a valid confirmation until the handler calls
// Finish() (the work succeeded) or Fail() (the message shows and the input stays); while busy it cannot be
// cancelled or confirmed again. Shown, it is as tall as its content in the fonts and style it is shown with,
// within its window.
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tavrel::app::widgets {

class EditorDialog : public QDialog {
public:
    EditorDialog(const QString& title, QWidget* parent);

    void SetSubmitHandler(std::function<void()> handler) { submit_ = std::move(handler); }
    // Shows the message in the error label; ends the busy state.
    void Fail(const QString& message);
    void SetBusy(bool busy);
    bool IsBusy() const { return busy_; }
    // Accepts once.
    void Finish();
    bool Confirmed() const { return confirmed_; }

    QPushButton* ConfirmButton() const { return confirm_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* ErrorLabel() const { return error_; }

    void reject() override;
    void done(int r) override;

    // A row of a caption of the width (centred vertically) and the view taking the rest.
    static QWidget* CaptionRow(const QString& caption, int captionWidth, QWidget* view);

protected:
    QVBoxLayout* Stack() const { return stack_; }
    // The width of the dialog; its height follows the content when it is first shown.
    void SetWidth(int width) { resize(width, height()); }
    void showEvent(QShowEvent* event) override;
    // Adds the error label and the button bar at the end of the stack.
    void AddButtons(const QString& confirmText);
    // The lines of message that the error label keeps room for (one unless set), before it is shown.
    void KeepErrorLines(int lines) { errorLines_ = lines; }
    // False (after Fail) when the input cannot be confirmed.
    virtual bool Validate() { return true; }
    // Shows the check's refusal of the input as it stands, as Fail does; FollowInput keeps it up to date.
    void Refuse(const QString& message);
    // After an input change: a refusal shown by Refuse gives way to the check's current one, or goes when
    // none is left; any other message (a failed save's) stays until the next confirmation.
    void FollowInput(const std::optional<QString>& refusal);

private:
    void Submit();
    void FocusFirstField();
    // The content's height, within the window; `growOnly` keeps a taller dialog as it is.
    void FitHeight(bool growOnly = false);
    // The error label's least height: a line, or the lines of the message it shows.
    void ReserveErrorRoom();

    QWidget* content_;
    QVBoxLayout* stack_;
    QLabel* error_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
    std::function<void()> submit_;
    bool busy_ = false;
    bool confirmed_ = false;
    bool completed_ = false;
    bool fitted_ = false;
    int errorLines_ = 1;
    QString refusal_;  // the last refusal of Refuse, while it is shown
};

}  // namespace tavrel::app::widgets

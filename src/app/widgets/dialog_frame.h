#pragma once
// The frame shared by the code-built dialogs: a header, a list and a button row in three rows, with the
// common texts and colours, and the answer-once rule.
#include <QColor>
#include <QDialog>
#include <QString>

#include "app/resources/resource_tables.h"

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace tavrel::app::widgets {

inline const QString kCancelText = QStringLiteral("Cancel");
// Inline error labels and warnings beside names; the primary button; the current person's marker.
inline QColor WarningColor() { return resources::Color("DangerRed"); }
inline QColor AccentGreen() { return resources::Color("AccentGreen"); }
inline QColor MarkerColor() { return resources::Color("ActionBlue"); }

// A window-modal dialog that answers once: Complete() keeps the first answer and closes this window only;
// Esc, the close button and reject() answer "nothing" unless an answer was given.
class AnswerOnceDialog : public QDialog {
public:
    explicit AnswerOnceDialog(QWidget* parent);
    bool Answered() const { return answered_; }
    void done(int r) override;

protected:
    // Sets the answered flag; false when the dialog had answered already.
    bool BeginAnswer();
    QVBoxLayout* Frame() const { return frame_; }
    // A button row with Cancel first; buttons are added to its end in order.
    QHBoxLayout* AddButtonRow();
    QPushButton* AddButton(QHBoxLayout* row, const QString& text, bool primary);
    virtual void AnswerNothing() = 0;

private:
    QVBoxLayout* frame_;
    bool answered_ = false;
};

}  // namespace tavrel::app::widgets
